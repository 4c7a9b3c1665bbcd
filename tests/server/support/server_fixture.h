// A game server inside the test process, on a loopback port, with a scripted account service
// and clocks the test moves by hand: frames run while a client waits (without moving time),
// and advance() moves both the tick clock and UTC time, then runs one frame of that length.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/core/game_state.h"
#include "server/game_server.h"
#include "server/support/fake_accounts.h"
#include "server/support/ws_test_client.h"

namespace tolvary {

// The packaged tables, loaded once for every test.
const GameTables& test_tables();

// A save document with a companion of that species; `shape` may add to the game first.
Json make_save(Clock& clock, const std::string& species = "lumeli",
               const std::function<void(GameState&)>& shape = {});

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The tables the server plays with.
  virtual GameTables server_tables() const { return test_tables(); }

  // An account of the fake service with a stored save; answers its token.
  std::string add_account(const std::string& name, Json save = nullptr);
  std::shared_ptr<WsTestClient> connect();
  // hello, then the welcome (none when something else came).
  std::optional<Json> join(WsTestClient& client, const std::string& token,
                           const std::string& version = "0.31.0", std::optional<int> tz = {});
  // A connected, welcomed player.
  std::shared_ptr<WsTestClient> player(const std::string& token,
                                       const std::string& version = "0.31.0");
  // Moves both clocks by ms and runs one frame of that length.
  void advance(int64_t ms);
  // Runs frames until the server's writes have ended.
  void settle();
  // Sends an act and answers its "result" (the frames before it go to `before`).
  Json act(WsTestClient& client, const Json& message, std::vector<Json>* before = nullptr);
  void move(WsTestClient& client, const std::string& loc, double x, double z);
  std::vector<std::string> lines_with(const std::string& tag) const;

  // The companion's uuid in the last welcome.
  std::string companion_uuid() const;

  Json last_welcome_;
  Clock clock_;
  double utc_ = 1'800'000'000.0;  // a fixed moment (2027-01-15 08:00 UTC)
  int64_t tick_ms_ = 5'000'000;
  FakeAccounts* accounts_ = nullptr;
  std::unique_ptr<GameServer> server_;
  std::vector<std::string> lines_;
  int next_account_ = 1;
  // Every client's connection runs while any of them waits, as separate devices would.
  std::vector<std::weak_ptr<WsTestClient>> clients_;
  void pump();
};

}  // namespace tolvary
