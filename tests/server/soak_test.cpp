// Long runs of the real processes, kept out of the ordinary suite (disabled here, run by the
// "soak" CTest label, `make soak`): 16 scripted players moving at 10 Hz and acting for 60 s,
// and the same load with the server killed by SIGKILL on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/random.h"
#include "base/strings.h"
#include "server/support/live_fixture.h"

namespace tolvary {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int PLAYERS = 16;

// One scripted player: walks around the village, renames its companion once a second and
// cares for it every two seconds; keeps what the server answered.
struct Bot {
  LiveAccount account;
  std::shared_ptr<WsTestClient> ws;
  std::string companion;
  double x = 0, z = 0, heading = 0;
  std::vector<std::string> names;  // names sent, in order
  int last_result = -1;            // index of the last rename answered
  int stored = -1;                 // index of the last rename known to be stored
  int pending = 0;                 // acts and cares sent without an answer yet
  std::vector<std::string> errors;
  std::string welcome_name;  // the companion's nickname in the last welcome

  void take(const Json& j) {
    const std::string t = j.value("t", "");
    if (t == "error") errors.push_back(j.value("code", "?"));
    if (t == "result") {
      --pending;
      if (j.value("kind", "") == "rename" && j.value("ok", false)) {
        last_result = std::max(last_result, index_of(j.value("op", "")));
      }
      if (!j.value("ok", false)) errors.push_back("refused: " + j.value("message", ""));
    }
    if (t == "state") --pending;
    if (t == "saved") stored = last_result;
  }

  int index_of(const std::string& op) const {
    const size_t dash = op.rfind('-');
    long long n = -1;
    if (dash != std::string::npos && parse_int(op.substr(dash + 1, 6), n)) return static_cast<int>(n);
    return -1;
  }

  void act(int k) {
    names.push_back(strf("B%02d", k % 100));
    // The op carries the index of the name: "rename-" + 6 digits + 10 random digits.
    ws->send({{"t", "act"},
              {"op", strf("rename-%06d", static_cast<int>(names.size() - 1)) + random_hex(10)},
              {"kind", "rename"},
              {"uuid", companion},
              {"name", names.back()}});
    ++pending;
  }
};

class SoakTest : public LiveTest {
 protected:
  std::vector<Bot> bots_;

  void join_all() {
    for (Bot& b : bots_) {
      b.ws = std::make_shared<WsTestClient>();
      ASSERT_TRUE(b.ws->connect(server_->port()));
      const auto welcome = join(*b.ws, b.account);
      ASSERT_TRUE(welcome.has_value()) << b.account.name;
      b.companion = (*welcome)["companion"].value("creature_uuid", "");
      b.welcome_name = (*welcome)["companion"].value("nickname", "");
      b.pending = 0;
      b.x = b.z = 0;
      b.ws->send({{"t", "move"}, {"loc", "village"}, {"x", 0}, {"z", 0}, {"ry", 0}, {"s", 0}});
    }
  }

  // Runs the load for `seconds`; `at_second` runs once per whole second.
  void load(double seconds, const std::function<void(int)>& at_second = {}) {
    const auto start = SteadyClock::now();
    int tick = 0;
    while (true) {
      const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
      if (elapsed >= seconds) break;
      if (elapsed * 10 >= tick) {
        for (Bot& b : bots_) {
          b.heading += 0.3;
          b.x = std::clamp(b.x + 0.25 * std::cos(b.heading), -30.0, 30.0);
          b.z = std::clamp(b.z + 0.25 * std::sin(b.heading), -30.0, 30.0);
          b.ws->send({{"t", "move"}, {"loc", "village"}, {"x", std::round(b.x * 100) / 100},
                      {"z", std::round(b.z * 100) / 100}, {"ry", 0}, {"s", 2.5}});
          if (tick % 10 == 0) b.act(tick / 10);
          if (tick % 20 == 5) {
            b.ws->send({{"t", "care"}, {"op", "care-" + random_hex(16)}, {"action", "play"}});
            ++b.pending;
          }
        }
        if (tick % 10 == 0 && at_second) at_second(tick / 10);
        ++tick;
      }
      for (Bot& b : bots_) {
        for (const Json& j : b.ws->drain()) b.take(j);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void answer_all(int64_t ms) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (SteadyClock::now() < end) {
      bool waiting = false;
      for (Bot& b : bots_) {
        for (const Json& j : b.ws->drain()) b.take(j);
        waiting = waiting || b.pending > 0 || b.stored < b.last_result;
      }
      if (!waiting) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void SetUp() override {
    LiveTest::SetUp();
    for (int i = 0; i < PLAYERS; ++i) {
      Bot b;
      b.account = new_account(strf("Bot%02d", i));
      bots_.push_back(b);
    }
    join_all();
  }
};

TEST_F(SoakTest, DISABLED_SixteenPlayersForAMinute) {
  long rss_early = 0;
  load(60.0, [&](int second) {
    if (second == 15) rss_early = server_rss_kib();
  });
  const long rss_late = server_rss_kib();
  answer_all(10000);
  for (Bot& b : bots_) {
    EXPECT_TRUE(b.errors.empty()) << b.account.name << ": " << b.errors.front();
    EXPECT_EQ(b.pending, 0) << b.account.name;
    EXPECT_EQ(b.stored, static_cast<int>(b.names.size()) - 1) << b.account.name;
    b.ws->close();
  }
  // Memory is flat once every player is in: under 4 MiB more between 15 s and 60 s.
  EXPECT_GT(rss_early, 0);
  EXPECT_LT(rss_late - rss_early, 4 * 1024) << rss_early << " KiB then " << rss_late << " KiB";
  ASSERT_EQ(stop_server(), 0);
  for (const Bot& b : bots_) {
    const LoopbackReply stored = stored_save(b.account);
    EXPECT_EQ(stored.data["data"]["companion"].value("nickname", ""), b.names.back())
        << b.account.name;
  }
  for (const auto& l : server_lines()) {
    EXPECT_FALSE(starts_with(l, "TOLVARY_SERVER_SAVE_FAILED")) << l;
    EXPECT_FALSE(starts_with(l, "TOLVARY_SERVER_CLOSE")) << l;
  }
}

TEST_F(SoakTest, DISABLED_KilledServerLosesOnlyUnsavedChanges) {
  load(20.0);
  answer_all(300);
  ASSERT_EQ(kill_server(), 128 + 9);
  start_server();
  for (Bot& b : bots_) {
    b.ws->wait_closed(3000);
    ASSERT_TRUE(b.ws->closed()) << b.account.name;
  }
  join_all();
  for (const Bot& b : bots_) {
    // The welcome is what the service holds.
    const LoopbackReply stored = stored_save(b.account);
    const std::string name = stored.data["data"]["companion"].value("nickname", "");
    EXPECT_EQ(b.welcome_name, name) << b.account.name;
    const auto it = std::find(b.names.begin(), b.names.end(), name);
    ASSERT_NE(it, b.names.end()) << b.account.name << " holds " << name;
    // At most what was not stored yet is lost.
    EXPECT_GE(it - b.names.begin(), b.stored) << b.account.name;
  }
  // Every player goes on from a consistent state.
  load(5.0);
  answer_all(10000);
  for (Bot& b : bots_) {
    EXPECT_TRUE(b.errors.empty()) << b.account.name << ": " << b.errors.front();
    EXPECT_EQ(b.stored, static_cast<int>(b.names.size()) - 1) << b.account.name;
  }
}

}  // namespace
}  // namespace tolvary
