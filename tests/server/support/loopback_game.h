// The real game server inside the test process on a loopback port, over accounts held in
// memory or over the account service started as its own process, and the waits of a test that
// plays the server's frames beside its devices'. A fixture mixes it in and says what one of its
// frames is.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "accounts/service_process.h"
#include "base/task.h"
#include "rules/core/game_state.h"
#include "server/game_server.h"
#include "server/http_account_api.h"
#include "server/support/fake_accounts.h"
#include "server/support/test_system.h"

namespace tolvary {

class LoopbackGame {
 public:
  virtual ~LoopbackGame() { stop_game(0); }

  // One frame of the test: the server's and its devices'.
  virtual void frame() = 0;

  // The server over accounts in memory (`accounts`); `ticks` drives its frame gate when set.
  bool start_over_fake_accounts(GameServer::TickSource ticks = {}) {
    ServerSettings settings;
    settings.port = 0;
    server = std::make_unique<GameServer>(settings, server_clock, GameTables::load(),
                                          [this](Scheduler& s) {
                                            auto a = std::make_unique<FakeAccounts>(s);
                                            accounts = a.get();
                                            return a;
                                          });
    if (ticks) server->set_tick_source(std::move(ticks));
    return start_server();
  }
  // The account service on a database in `folder`, then the server over it.
  bool start_over_account_service(const std::filesystem::path& folder) {
    account_service = std::make_unique<ServiceProcess>();
    if (!account_service->start({"--port=0", "--db=" + (folder / "accounts.db").string(),
                                 "--fast-hash", "--threads=2"}))
      return false;
    api = "http://127.0.0.1:" + std::to_string(account_service->port()) + "/v1";
    ServerSettings settings;
    settings.port = 0;
    settings.api_url = api;
    server = std::make_unique<GameServer>(
        settings, server_clock, GameTables::load(),
        [url = api](Scheduler& s) { return std::make_unique<HttpAccountApi>(s, url); });
    return start_server();
  }
  // Stops the server, then the account service; answers the service's exit code (0 without one).
  int stop_game(int64_t wait_ms) {
    if (server) server->shutdown(wait_ms);
    server.reset();
    accounts = nullptr;
    int code = 0;
    if (account_service) code = account_service->stop();
    account_service.reset();
    return code;
  }

  std::string ws_url() const {
    return "ws://127.0.0.1:" + std::to_string(server->port()) + "/tolvary-ws";
  }
  // A token of an account in memory whose stored save is `game`'s.
  std::string fake_account(const std::string& name, const GameState& game) {
    const std::string token = "tok-" + name + "-0123456789abcdef0123";
    FakeAccount a;
    a.email = name + "@exemple.fr";
    a.display_name = name;
    a.save = Json::parse(game.export_save_text());
    a.revision = 1;
    accounts->by_token[token] = a;
    return token;
  }

  // Frames until pred holds: at most `wait_frames` of them, or 20 s of real time when that is 0.
  bool until(const std::function<bool()>& pred) {
    if (wait_frames > 0) return until_frames(pred, wait_frames);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
    }
    return true;
  }
  bool until_frames(const std::function<bool()>& pred, int frames) {
    for (int i = 0; i < frames && !pred(); ++i) frame();
    return pred();
  }
  // Plays frames until the task is done; answers its result.
  template <class T>
  T run(Task<T> task) {
    EXPECT_TRUE(until([&] { return task.done(); }));
    if constexpr (!std::is_void_v<T>) return task.result().value_or(T{});
  }

  Clock server_clock;
  std::unique_ptr<GameServer> server;
  FakeAccounts* accounts = nullptr;                 // with start_over_fake_accounts
  std::unique_ptr<ServiceProcess> account_service;  // with start_over_account_service
  std::string api;                                  // the service's address, "…/v1"
  std::vector<std::string> server_lines;            // what the server logged
  int wait_frames = 0;

 private:
  bool start_server() {
    server->set_line_sink([this](const std::string& line) { server_lines.push_back(line); });
    return server->start();
  }
};

}  // namespace tolvary
