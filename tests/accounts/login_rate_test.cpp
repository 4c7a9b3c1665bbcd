// The failed-login rate over time, in-process on a fake clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "accounts/account_service.h"
#include "accounts/sqlite_store.h"

namespace tolvary {
namespace {

// Drives AccountService in-process over a temporary SQLite file, registering an account and then
// logging in with wrong and right passwords. The service reads its time from a local variable
// through a lambda, so adding seconds to it moves the window without sleeping.
TEST(LoginRate, AWindowEndsAndASuccessClearsTheE_mail) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/tolvary-login-rate-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    std::string error;
    auto store = SqliteStore::open(dir + "/accounts.sqlite3", error);
    ASSERT_TRUE(store) << error;
    const PasswordHasher hasher(true);
    int64_t now = 1'800'000'000;
    // Two failures are allowed per 60 s window; the limit of 100 is never reached here.
    AccountService service(*store, hasher, [&] { return now; }, LoginLimits{2, 100, 60});
    const auto call = [&](const Json& body, const char* path = "/sessions") {
      ApiRequest r;
      r.method = "POST";
      r.path = path;
      r.body = compact_text(body);
      r.peer = "127.0.0.1";
      return service.handle(r);
    };
    ASSERT_EQ(call(Json{{"email", "ana@exemple.fr"},
                        {"password", "mot-de-passe-1"},
                        {"consent", Json{{"privacy_version", "2026-11-14"}, {"minimum_age", true}}}},
                   "/accounts")
                  .status,
              201);
    const Json wrong = {{"email", "ana@exemple.fr"}, {"password", "mauvais-mdp"}};
    const Json right = {{"email", "ana@exemple.fr"}, {"password", "mot-de-passe-1"}};
    EXPECT_EQ(call(wrong).status, 401);
    EXPECT_EQ(call(wrong).status, 401);
    now += 20;
    const ApiAnswer limited = call(right);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.retry_after, 40);  // what is left of the 60 s window
    // 20 + 40 brings the clock to 60 s after the failures.
    now += 40;
    // The window is over: the right password works, and clears the e-mail's count.
    EXPECT_EQ(call(right).status, 200);
    EXPECT_EQ(call(wrong).status, 401);
    EXPECT_EQ(call(wrong).status, 401);
    // Two 401s before this 429 show that the full allowance of two was available again.
    EXPECT_EQ(call(wrong).status, 429);
  }
  // The store's scope has ended, so it is destroyed before its folder is removed.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace tolvary
