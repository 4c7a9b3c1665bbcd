/*
 * Runs each test against a real service process with its own temporary directory and database, and
 * collects everything the service logs. SetUp starts the process, and a test may restart it with
 * other switches: the database stays, and the lines of the earlier run are kept. The helpers send
 * requests through the current client and remember every password, token and save marker they
 * handle. TearDown stops the process and searches the lines of all runs for those remembered
 * texts. A test that sends a secret without the helpers must call remember_secret itself, or the
 * search won't cover it.
 */
#include "accounts/accounts_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "base/random.h"
#include "base/strings.h"

namespace tolvary {

void AccountsTest::SetUp() {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/tolvary-accounts-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  dir_ = pattern;
  db_path_ = dir_ + "/accounts.sqlite3";
  start_service();
}

void AccountsTest::TearDown() {
  // Stopping comes first so that the lines written during shutdown are searched too.
  stop_service();
  const std::vector<std::string> lines = log_lines();
  bool logged_requests = false;
  for (const std::string& line : lines) {
    // At least one request line is required; otherwise the search for secrets would pass on an
    // empty log.
    logged_requests = logged_requests || line.rfind("TOLVARY_ACCOUNTS_REQUEST ", 0) == 0;
    std::lock_guard lock(secrets_mutex_);
    for (const std::string& secret : secrets_) {
      EXPECT_EQ(line.find(secret), std::string::npos) << "secret in the log: " << line;
    }
  }
  EXPECT_TRUE(logged_requests) << "the service logged no request line";
  std::error_code ec;
  // The error_code form doesn't throw, so a failed cleanup doesn't fail the test.
  std::filesystem::remove_all(dir_, ec);
}

void AccountsTest::start_service(const std::vector<std::string>& extra) {
  stop_service();
  // Port 0 lets the system pick a free port, so tests can run side by side. The extra switches
  // come after these.
  std::vector<std::string> args{"--port=0", "--db=" + db_path_, "--fast-hash", "--threads=4"};
  args.insert(args.end(), extra.begin(), extra.end());
  process_ = std::make_unique<ServiceProcess>();
  ASSERT_TRUE(process_->start(args)) << "tolvary-accounts did not start";
  // Made only after the start, because the port is not known before.
  client_ = new_client();
}

void AccountsTest::stop_service() {
  client_.reset();
  // With nothing running this does nothing more, so a test may stop the service itself before
  // TearDown does so again.
  if (!process_) return;
  const int code = process_->stop();
  // Read after the stop, to include the last lines, and before process_ is reset, which discards
  // them.
  const std::vector<std::string> lines = process_->lines();
  // A clean stop: a crash or a sanitizer report would end otherwise.
  EXPECT_EQ(code, 0) << (lines.empty() ? "" : lines.back());
  past_lines_.insert(past_lines_.end(), lines.begin(), lines.end());
  process_.reset();
}

uint16_t AccountsTest::port() const {
  return process_ ? process_->port() : 0;
}

std::unique_ptr<LoopbackClient> AccountsTest::new_client() const {
  // The client is bound to the port of the current run. After a restart the port may differ, so a
  // new client is needed.
  return std::make_unique<LoopbackClient>(port());
}

LoopbackClient& AccountsTest::client() {
  return *client_;
}

std::vector<std::string> AccountsTest::log_lines() const {
  // Earlier runs come first, then the running one, so lines stay in the order of the runs.
  std::vector<std::string> all = past_lines_;
  if (process_) {
    const std::vector<std::string> now = process_->lines();
    all.insert(all.end(), now.begin(), now.end());
  }
  return all;
}

void AccountsTest::remember_secret(const std::string& text) {
  // The lock lets tests record secrets from several threads.
  std::lock_guard lock(secrets_mutex_);
  secrets_.push_back(text);
}

LoopbackReply AccountsTest::register_account(const std::string& email, const std::string& password,
                                             const std::string& display_name) {
  remember_secret(password);
  return client().call_json(
      "POST", url("/accounts"),
      Json{{"email", email},
           {"password", password},
           {"display_name", display_name},
           {"consent", Json{{"privacy_version", "2026-11-14"}, {"minimum_age", true}}}});
}

std::string AccountsTest::login(const std::string& email, const std::string& password) {
  const LoopbackReply r =
      client().call_json("POST", url("/sessions"), Json{{"email", email}, {"password", password}});
  const std::string token = read_text(r.data, "token");
  // A token is remembered whatever the status, but returned only with 200. Callers can take an
  // empty result as a refused login.
  if (!token.empty()) remember_secret(token);
  return r.status == 200 ? token : "";
}

TestAccount AccountsTest::new_account(const std::string& display_name) {
  TestAccount a;
  a.email = "gardien-" + random_hex(10) + "@exemple.fr";
  a.password = "mdp-" + random_hex(16);
  const LoopbackReply r = register_account(a.email, a.password, display_name);
  // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(r.status, 201) << r.text;
  a.token = login(a.email, a.password);
  EXPECT_FALSE(a.token.empty());
  return a;
}

Json AccountsTest::save_document(int residents, const std::string& tag) {
  // The marker is in the document and in every nickname, so even one creature copied into the log
  // would be noticed.
  const std::string marker = "sauvegarde-" + random_hex(20);
  remember_secret(marker);
  const auto creature = [&](int i) {
    return Json{{"creature_uuid", uuid_v4()},
                {"species_id", "mochi"},
                {"nickname", strf("%s-%s-%d", marker.c_str(), tag.c_str(), i)},
                {"hunger", 80},
                {"energy", 70},
                {"experience", 12 * i},
                {"location", "refuge"}};
  };
  Json doc = {{"save_version", 11},
              {"player_location", "village"},
              {"companion", creature(0)},
              {"residents", Json::array()},
              {"inventory", Json{{"items", Json{{"baie", 3}}}, {"plots", Json::array()}}},
              {"marker", marker},
              {"tag", tag}};
  // Residents are numbered from 1 because the companion is 0: save_document(2) holds three
  // creatures, with experience 0, 12 and 24.
  for (int i = 1; i <= residents; ++i) doc["residents"].push_back(creature(i));
  return doc;
}

LoopbackReply AccountsTest::put_save(const std::string& token, int64_t base, const Json& data,
                                     const std::string& op_id) {
  Json body = {{"base_revision", base}, {"data", data}};
  // An empty id is left out of the body, not sent as an empty text.
  if (!op_id.empty()) body["op_id"] = op_id;
  return client().call_json("PUT", url("/save"), body, token);
}

LoopbackReply AccountsTest::get_save(const std::string& token) {
  return client().call("GET", url("/save"), "", token);
}

}  // namespace tolvary
