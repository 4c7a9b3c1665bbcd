/*
 * Drives HttpClient against a TestServer on this machine and checks answers, refusals, transport
 * failures, downloads, redirects, cancelling and coroutine use. Server, client and scheduler
 * advance only when a test turns them, so the fixture's pump() loop carries each request from
 * start() to its callback. Every exchange is recorded in seen before route picks the reply, which
 * lets tests count what really reached the server. Failures arrive as an HttpAnswer with a failure
 * value and are checked like any other result.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <unistd.h>

#include "base/file_io.h"
#include "net/support/test_server.h"

namespace tolvary {
namespace {

using testing_net::HttpExchange;
using testing_net::HttpReply;
using testing_net::TestServer;

class HttpClientTest : public ::testing::Test {
 protected:
  Scheduler scheduler;
  // Members are built in declaration order and destroyed in reverse: the client takes the
  // scheduler, so the scheduler must stay declared first and outlive it.
  HttpClient http{scheduler};
  TestServer server;
  std::vector<HttpExchange> seen;

  void SetUp() override {
    // The handler looks up route at each call, so a test can replace route between two requests
    // without touching the server. Recording comes first, so a request that is never answered
    // still shows in seen.
    server.http = [this](const HttpExchange& ex) {
      seen.push_back(ex);
      return route(ex);
    };
    // Process id and test name keep the directories of tests running in parallel apart; TearDown
    // removes the whole tree.
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvary_http_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::function<HttpReply(const HttpExchange&)> route = [](const HttpExchange&) {
    return HttpReply{200, {}, "ok"};
  };

  // Runs server, client and scheduler until done() or 5 s of real time.
  void pump(const std::function<bool()>& done) {
    // The limit of 5 s is measured on the real clock, while the scheduler gets a counter that
    // rises by 2 per turn. A request that never ends therefore fails its test instead of hanging
    // it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int64_t ms = 0;
    while (!done() && std::chrono::steady_clock::now() < end) {
      server.poll();
      http.wait(2);
      scheduler.tick(ms += 2);
    }
  }

  HttpAnswer run(HttpRequest req) {
    std::optional<HttpAnswer> got;
    // The callback writes to a local by reference; a request still running when the 5 s are over
    // would outlive that local, so give requests a timeout well below 5 s.
    http.start(std::move(req), [&](HttpAnswer a) { got = std::move(a); });
    pump([&] { return got.has_value(); });
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns one;
    // value_or then gives the caller a default answer to go on with.
    EXPECT_TRUE(got.has_value()) << "no answer";
    return got.value_or(HttpAnswer{});
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndAnswersAnyStatus) {
  struct Case {
    std::string method;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"GET", "", 200}, {"POST", "{\"a\":1}", 201}, {"PUT", "{}", 409}, {"DELETE", "", 500}};
  for (const auto& c : cases) {
    route = [&](const HttpExchange&) { return HttpReply{c.status, {}, "answer " + c.method}; };
    HttpRequest req;
    req.method = c.method;
    req.url = server.http_url("/v1/thing?x=1");
    req.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}};
    req.body = c.body;
    const HttpAnswer a = run(req);
    SCOPED_TRACE(c.method);
    EXPECT_TRUE(a.answered());
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, "answer " + c.method);
    // Only the 200 and 201 rows are successes; 409 and 500 still count as answered, with status
    // and body kept.
    EXPECT_EQ(a.success(), c.status < 300);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().method, c.method);
    EXPECT_EQ(seen.back().target, "/v1/thing?x=1");
    EXPECT_EQ(seen.back().headers["authorization"], "Bearer abc");
    EXPECT_EQ(seen.back().headers["content-type"], "application/json");
    EXPECT_EQ(seen.back().body, c.body);
  }
}

TEST_F(HttpClientTest, RefusesWhatCannotStartAtOnce) {
  const std::vector<HttpRequest> bad = {
      {.url = "ftp://127.0.0.1/x"},
      {.url = "file:///etc/passwd"},
      {.method = "GET\r\nX: y", .url = server.http_url("/")},
      {.url = server.http_url("/"), .headers = {{"X-Evil", "a\r\nInjected: 1"}}},
      {.url = server.http_url("/"), .headers = {{"Bad Name", "v"}}},
  };
  for (const auto& req : bad) {
    std::optional<HttpAnswer> got;
    // No pump() here: start() must call the callback before it returns, and the id 0 says that
    // nothing is running.
    const auto id = http.start(req, [&](HttpAnswer a) { got = std::move(a); });
    EXPECT_EQ(id, 0u);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->failure, HttpFailure::CannotStart);
    EXPECT_EQ(got->status, 0);
  }
  // A refused request must not reach the server, not even the three whose address is good and
  // whose method or header is not.
  EXPECT_TRUE(seen.empty());
}

TEST_F(HttpClientTest, TransportFailuresAreValues) {
  // Nobody listens on a port the server just gave back.
  uint16_t dead_port = 0;
  {
    TestServer gone;
    dead_port = gone.port();
  }
  HttpAnswer refused = run({.url = "http://127.0.0.1:" + std::to_string(dead_port) + "/"});
  EXPECT_EQ(refused.failure, HttpFailure::Connect);
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.error.empty());

  route = [](const HttpExchange&) { return HttpReply{.never_answer = true}; };
  // The 150 ms limit lies far below the 5 s of pump(), so it is the client's own timeout that ends
  // the request.
  HttpAnswer slow = run({.url = server.http_url("/slow"), .timeout_ms = 150});
  EXPECT_EQ(slow.failure, HttpFailure::Timeout);

  route = [](const HttpExchange&) { return HttpReply{200, {}, std::string(1000, 'x')}; };
  // The reply has 1000 bytes against a limit of 100; the part already received is not handed over.
  HttpAnswer big = run({.url = server.http_url("/big"), .max_body_bytes = 100});
  EXPECT_EQ(big.failure, HttpFailure::TooLarge);
  EXPECT_TRUE(big.body.empty());
}

TEST_F(HttpClientTest, CancelEndsTheRequestAndItsFile) {
  route = [](const HttpExchange&) { return HttpReply{.never_answer = true}; };
  std::optional<HttpAnswer> got;
  const auto id = http.start({.url = server.http_url("/hang"), .output_path = path("f.bin")},
                             [&](HttpAnswer a) { got = std::move(a); });
  ASSERT_NE(id, 0u);
  // Waits until the server holds the request, so that cancel() meets a transfer under way and not
  // one that has yet to leave.
  pump([&] { return !seen.empty(); });
  EXPECT_TRUE(http.cancel(id));
  // Nothing is pumped after cancel(), so the callback must have run inside it. A second cancel()
  // of the same id then finds nothing and returns false.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->failure, HttpFailure::Cancelled);
  EXPECT_FALSE(http.cancel(id));
  EXPECT_EQ(http.active(), 0u);
  EXPECT_FALSE(file_exists(path("f.bin")));
}

TEST_F(HttpClientTest, DownloadsIntoAFileWithProgress) {
  const std::string payload(300000, 'p');
  route = [&](const HttpExchange& ex) {
    if (ex.target == "/missing") return HttpReply{404, {}, "introuvable"};
    return HttpReply{200, {}, payload};
  };
  std::vector<std::pair<int64_t, int64_t>> progress;
  HttpRequest req{.url = server.http_url("/pack.zip"), .output_path = path("pack.zip")};
  req.progress = [&](int64_t got, int64_t total) { progress.emplace_back(got, total); };
  HttpAnswer a = run(req);
  EXPECT_TRUE(a.success());
  // With an output path a successful body goes to the file only; received still counts its bytes.
  EXPECT_TRUE(a.body.empty());
  EXPECT_EQ(a.received, int64_t(payload.size()));
  std::string written;
  ASSERT_TRUE(read_file(path("pack.zip"), written));
  EXPECT_EQ(written, payload);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().first, int64_t(payload.size()));
  EXPECT_EQ(progress.back().second, int64_t(payload.size()));
  // Progress may repeat a figure but never goes back.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);

  // An error page is not the file.
  HttpAnswer missing = run({.url = server.http_url("/missing"), .output_path = path("m.zip")});
  EXPECT_EQ(missing.status, 404);
  // The text of an error status lands in body even though an output path was given, so the caller
  // can still show it.
  EXPECT_EQ(missing.body, "introuvable");
  EXPECT_FALSE(file_exists(path("m.zip")));

  // A file that cannot be written fails the download.
  HttpAnswer nowhere =
      run({.url = server.http_url("/pack.zip"), .output_path = path("no/such/dir/x")});
  EXPECT_EQ(nowhere.failure, HttpFailure::File);
}

TEST_F(HttpClientTest, RedirectsOnlyWhereThePolicyAllows) {
  route = [&](const HttpExchange& ex) {
    if (ex.target == "/old") return HttpReply{302, {{"Location", server.http_url("/new")}}, ""};
    if (ex.target == "/loop") return HttpReply{302, {{"Location", server.http_url("/loop")}}, ""};
    return HttpReply{200, {}, "here"};
  };
  // Without a policy the redirect is the answer.
  HttpAnswer plain = run({.url = server.http_url("/old")});
  EXPECT_EQ(plain.status, 302);

  HttpRequest follow{.url = server.http_url("/old")};
  std::vector<std::string> asked;
  follow.redirect_policy = [&](const std::string& from, const std::string& to) {
    asked.push_back(from + " -> " + to);
    return true;
  };
  HttpAnswer followed = run(follow);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "here");
  EXPECT_EQ(followed.url, server.http_url("/new"));
  // The policy is asked once, with the full old and new addresses, before the new one is fetched.
  EXPECT_EQ(asked, std::vector<std::string>{server.http_url("/old") + " -> " + server.http_url("/new")});

  HttpRequest refuse{.url = server.http_url("/old")};
  refuse.redirect_policy = https_redirects_only;
  EXPECT_EQ(run(refuse).failure, HttpFailure::Redirect);

  HttpRequest loop{.url = server.http_url("/loop"), .max_redirects = 3};
  loop.redirect_policy = [](const std::string&, const std::string&) { return true; };
  EXPECT_EQ(run(loop).failure, HttpFailure::Redirect);
  // Requests per run: 1 for the plain one, 2 for the followed one, 1 for the refused one, whose
  // target is never fetched, and 4 for the loop, which is the first request plus max_redirects =
  // 3.
  EXPECT_EQ(seen.size(), 1u + 2u + 1u + 4u);
}

// The address is taken by value so that it lives in the coroutine's frame; http and out are
// references and must outlive the task.
Task<void> ask(HttpClient& http, std::string url, std::optional<HttpAnswer>& out) {
  HttpRequest req;
  req.url = std::move(url);
  req.timeout_ms = 5000;
  Pending<HttpAnswer> answer = http.fetch(std::move(req));
  out = co_await answer;
}

TEST_F(HttpClientTest, CoroutinesAwaitTheAnswer) {
  std::optional<HttpAnswer> a, b;
  auto t1 = ask(http, server.http_url("/a"), a);
  // "nonsense" cannot start, so its answer may be ready before the coroutine waits for it;
  // co_await must deliver it all the same.
  auto t2 = ask(http, "nonsense", b);
  pump([&] { return a.has_value() && b.has_value(); });
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->body, "ok");
  EXPECT_EQ(b->failure, HttpFailure::CannotStart);
  EXPECT_TRUE(t1.done() && t2.done());
}

TEST(HttpClientLifetime, DestroyingTheClientCancelsWhatRuns) {
  Scheduler scheduler;
  TestServer server;
  server.http = [](const HttpExchange&) { return HttpReply{.never_answer = true}; };
  std::optional<HttpAnswer> got;
  {
    HttpClient http(scheduler);
    http.start({.url = server.http_url("/")}, [&](HttpAnswer a) { got = std::move(a); });
    // Twenty turns get the request going; no answer can come, so got is still empty when the block
    // ends.
    for (int i = 0; i < 20; ++i) {
      server.poll();
      http.wait(2);
    }
  }
  // got is declared outside the block because the client's destructor runs the callback, which
  // writes to it.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->failure, HttpFailure::Cancelled);
}

}  // namespace
}  // namespace tolvary
