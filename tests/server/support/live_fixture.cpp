/*
 * Runs a test against separate processes: the account service comes up first because the server is
 * given its port on the command line. Teardown goes the other way, so the server can still reach
 * the accounts while it stops. Server output is gathered across restarts, and clients poll one
 * another while waiting.
 */
#include "server/support/live_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/random.h"
#include "base/strings.h"
#include "server/support/server_fixture.h"
#include "server/support/test_system.h"

namespace tolvary {

void LiveTest::SetUp() {
  dir_ = make_test_folder("server-test").string();
  ASSERT_FALSE(dir_.empty());
  start_accounts();
  start_server();
}

void LiveTest::TearDown() {
  // A test may have stopped or killed the server itself, in which case there is no exit code left
  // to check.
  if (server_) {
    EXPECT_EQ(stop_server(), 0) << "the server did not stop cleanly";
  }
  stop_accounts();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Port 0 lets the system choose, and the real port is read back below. To restart the service
// under a running server, pass the earlier accounts_port_, since the server keeps the URL it was
// started with. The database lives in dir_, so accounts outlast the restart.
void LiveTest::start_accounts(uint16_t port) {
  accounts_ = std::make_unique<ServiceProcess>();
  ASSERT_TRUE(accounts_->start({strf("--port=%d", port), "--db=" + dir_ + "/accounts.sqlite3",
                                "--fast-hash"}));
  accounts_port_ = accounts_->port();
  http_ = std::make_unique<LoopbackClient>(accounts_port_);
}

void LiveTest::stop_accounts() {
  http_.reset();
  if (accounts_) accounts_->stop();
  accounts_.reset();
}

void LiveTest::start_server() {
  server_ = std::make_unique<ServiceProcess>(server_exe_, "TOLVARY_SERVER_READY ");
  ASSERT_TRUE(server_->start(
      {"--server", "--port=0", strf("--api-url=http://127.0.0.1:%d/v1", accounts_port_)}))
      << "tolvary --server did not start";
}

int LiveTest::stop_server() {
  const int code = server_->stop();
  // Read after the stop, to include what was logged on the way out, and before the reset destroys
  // the process object that holds the lines.
  const auto lines = server_->lines();
  past_server_lines_.insert(past_server_lines_.end(), lines.begin(), lines.end());
  server_.reset();
  return code;
}

int LiveTest::kill_server() {
  const int code = server_->kill_hard();
  const auto lines = server_->lines();
  past_server_lines_.insert(past_server_lines_.end(), lines.begin(), lines.end());
  server_.reset();
  return code;
}

// Lines of ended servers come first, then those of the running one, so the order stays
// chronological across restarts.
std::vector<std::string> LiveTest::server_lines() const {
  std::vector<std::string> all = past_server_lines_;
  if (server_) {
    const auto now = server_->lines();
    all.insert(all.end(), now.begin(), now.end());
  }
  return all;
}

long LiveTest::server_rss_kib() const {
  return process_rss_kib(static_cast<int>(server_->pid()));
}

// Registers, logs in for a token, then stores a first save at base revision 0. The checks do not
// abort, so after a failure the caller still receives an account, perhaps with an empty token.
LiveAccount LiveTest::new_account(const std::string& name) {
  LiveAccount a;
  // Random, so two accounts made with the same display name do not collide on the address.
  a.email = "gardien-" + random_hex(10) + "@exemple.fr";
  a.name = name;
  const std::string password = "mdp-" + random_hex(16);
  const LoopbackReply reg = http_->call_json(
      "POST", "/v1/accounts",
      Json{{"email", a.email},
           {"password", password},
           {"display_name", name},
           {"consent", Json{{"privacy_version", "2026-11-14"}, {"minimum_age", true}}}});
  EXPECT_EQ(reg.status, 201) << reg.text;
  const LoopbackReply login = http_->call_json(
      "POST", "/v1/sessions", Json{{"email", a.email}, {"password", password}});
  a.token = read_text(login.data, "token");
  EXPECT_FALSE(a.token.empty()) << login.text;
  const LoopbackReply put = http_->call_json(
      "PUT", "/v1/save",
      Json{{"op_id", "save-" + random_hex(24)}, {"base_revision", 0}, {"data", make_save(clock_)}},
      a.token);
  EXPECT_EQ(put.status, 200) << put.text;
  return a;
}

LoopbackReply LiveTest::stored_save(const LiveAccount& a) {
  return http_->call("GET", "/v1/save", "", a.token);
}

std::shared_ptr<WsTestClient> LiveTest::connect() {
  auto c = std::make_shared<WsTestClient>([this] {
    // The wait step given to the client: it polls the other clients too, then sleeps 1 ms to keep
    // the loop from spinning. Holding weak pointers lets a test end a connection by letting go of
    // its client.
    for (const auto& w : clients_) {
      if (auto other = w.lock()) other->poll_io();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_TRUE(c->connect(server_->port()));
  std::erase_if(clients_, [](const auto& w) { return w.expired(); });
  clients_.push_back(c);
  return c;
}

std::optional<Json> LiveTest::join(WsTestClient& c, const LiveAccount& a,
                                   const std::string& version) {
  c.send({{"t", "hello"}, {"proto", 1}, {"token", a.token}, {"version", version}, {"tz", 60}});
  // Only the first frame counts: if it is something else, it is consumed and the join answers
  // none.
  std::optional<Json> j = c.next(15000);
  if (!j || j->value("t", "") != "welcome") return std::nullopt;
  return j;
}

}  // namespace tolvary
