// `tolvary --server` as a process against the real account service on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "base/random.h"
#include "base/strings.h"
#include "server/support/live_fixture.h"

namespace tolvary {
namespace {

// Every call draws a new operation id. With a repeated one the server would replay the earlier
// result and the new name would not be applied.
Json rename_act(const std::string& uuid, const std::string& name) {
  return {{"t", "act"}, {"op", "rename-" + random_hex(16)}, {"kind", "rename"},
          {"uuid", uuid}, {"name", name}};
}

// The welcome must contain "companion": a const Json does not create a missing key. If only the
// uuid is absent, the result is an empty string.
std::string companion_of(const Json& welcome) {
  return welcome["companion"].value("creature_uuid", "");
}

// Polls because the log of another process arrives with some delay. The lines are fetched again on
// each round and compared by their beginning only; the answer is false once the time has run out.
// It runs on real time, since the server's clock can't be moved from here.
bool wait_for_line(LiveTest* t, const std::function<std::vector<std::string>()>& lines,
                   const std::string& prefix, int64_t ms) {
  (void)t;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    for (const auto& l : lines()) {
      if (starts_with(l, prefix)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(LiveTest, ReadyLineAndTheSaveRoundTrip) {
  const auto lines = server_lines();
  ASSERT_FALSE(lines.empty());
  // The port is matched as any number, as it can differ from run to run.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(TOLVARY_SERVER_READY 127\.0\.0\.1:\d+ protocole 1)")))
      << lines[0];
  const LiveAccount a = new_account("Alix");
  auto client = connect();
  const auto welcome = join(*client, a);
  ASSERT_TRUE(welcome.has_value());
  EXPECT_EQ(welcome->value("player", ""), "Alix");
  EXPECT_EQ(welcome->value("revision", 0), 1);
  client->send(rename_act(companion_of(*welcome), "Pistache"));
  std::vector<std::string> order;
  // Stops at "saved", or when no frame comes for 12 s; in that case the order check below shows
  // what was missing.
  while (auto j = client->next(12000)) {
    const std::string t = j->value("t", "");
    // Snapshots come on a timer and may fall between any two frames, so they are left out of the
    // order.
    if (t == "players") continue;
    order.push_back(t);
    if (t == "saved") {
      EXPECT_EQ(j->value("revision", 0), 2);
      break;
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"sync", "result", "saved"}));
  // Asks the account service itself, so the check does not rest on what the game server claims to
  // have saved.
  const LoopbackReply stored = stored_save(a);
  EXPECT_EQ(stored.data.value("revision", 0), 2);
  EXPECT_EQ(stored.data["data"]["companion"].value("nickname", ""), "Pistache");
  EXPECT_TRUE(wait_for_line(this, [this] { return server_lines(); }, "TOLVARY_SERVER_JOIN Alix (révision 1)", 1000));
}

TEST_F(LiveTest, SecondConnectionLoadsTheFirstsFinalSave) {
  const LiveAccount a = new_account("Alix");
  auto first = connect();
  ASSERT_TRUE(join(*first, a).has_value());
  // Only a flush writes a legacy care: here the final one of the replaced connection.
  first->send({{"t", "care"}, {"op", "care-" + random_hex(16)}, {"action", "feed"}});
  const auto state = first->next_of("state", 5000);
  ASSERT_TRUE(state.has_value());
  // If the care were refused there would be nothing to write, and the revision checks below would
  // fail for a misleading reason.
  ASSERT_TRUE(state->value("ok", false)) << state->dump();
  auto second = connect();
  const auto welcome = join(*second, a);
  const auto replaced = first->next_of("error", 5000);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->value("code", ""), "replaced");
  EXPECT_TRUE(first->wait_closed(5000));
  ASSERT_TRUE(welcome.has_value());
  // Revision 2 shows that the load came after the first connection's write; a load that overtook
  // it would give 1.
  EXPECT_EQ(welcome->value("revision", 0), 2);
  EXPECT_NEAR((*welcome)["companion"].value("hunger", -100.0),
              (*state)["companion"].value("hunger", 100.0), 1.0);
  EXPECT_EQ(stored_save(a).data.value("revision", 0), 2);
}

TEST_F(LiveTest, ServiceDownLosesNothing) {
  const LiveAccount a = new_account("Alix");
  auto client = connect();
  const auto welcome = join(*client, a);
  ASSERT_TRUE(welcome.has_value());
  // The service has to come back on the same port, because the running server keeps the address it
  // was started with.
  const uint16_t port = accounts_port_;
  stop_accounts();
  client->send(rename_act(companion_of(*welcome), "Pendant"));
  ASSERT_TRUE(client->next_of("result", 12000).has_value());
  // The failed write must be over before the service returns. Otherwise it might still get
  // through, and the two renames would no longer share one write.
  ASSERT_TRUE(wait_for_line(this, [this] { return server_lines(); },
                            "TOLVARY_SERVER_SAVE_FAILED Alix : 0", 12000));
  // A hello meanwhile fails cleanly.
  auto late = connect();
  // The player is still connected on the first client, but without the service the token can't be
  // checked, so this hello is refused and the session in play is left alone.
  late->send({{"t", "hello"}, {"proto", 1}, {"token", a.token}});
  const auto refused = late->next_of("error", 12000);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->value("code", ""), "auth_failed");
  EXPECT_TRUE(late->wait_closed(3000));
  // Back up: the next changing act writes both changes at once.
  start_accounts(port);
  client->send(rename_act(companion_of(*welcome), "Apres"));
  const auto saved = client->next_of("saved", 12000);
  ASSERT_TRUE(saved.has_value());
  // One step from 1 to 2 for two renames: the first stayed pending in the server and went out with
  // the second.
  EXPECT_EQ(saved->value("revision", 0), 2);
  const LoopbackReply stored = stored_save(a);
  EXPECT_EQ(stored.data["data"]["companion"].value("nickname", ""), "Apres");
  EXPECT_FALSE(client->closed());
}

// The care is not written at once as a rename is, so it is still unsaved when the server is told
// to stop. Revision 2 afterwards shows that the shutdown wrote it.
TEST_F(LiveTest, StoppingTheServerSavesEveryPlayer) {
  const LiveAccount a = new_account("Alix");
  auto client = connect();
  ASSERT_TRUE(join(*client, a).has_value());
  client->send({{"t", "care"}, {"op", "care-" + random_hex(16)}, {"action", "play"}});
  const auto state = client->next_of("state", 5000);
  ASSERT_TRUE(state.has_value());
  ASSERT_TRUE(state->value("ok", false)) << state->dump();
  EXPECT_EQ(stop_server(), 0);
  EXPECT_TRUE(client->wait_closed(3000));
  EXPECT_EQ(stored_save(a).data.value("revision", 0), 2);
}

}  // namespace
}  // namespace tolvary
