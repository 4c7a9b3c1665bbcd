// The service at its limits, against hostile clients on the loopback: idle connections, stalled
// uploads, login guessing and framing that could smuggle a second request.
#include <memory>
#include <vector>

#include "accounts/accounts_fixture.h"
#include "accounts/raw_connection.h"
#include "base/random.h"
#include "base/strings.h"

namespace tolvary {
namespace {

int count_answers(const std::string& bytes) {
  int n = 0;
  for (size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos;
       at = bytes.find("HTTP/1.1 ", at + 1)) {
    ++n;
  }
  return n;
}

// Connections that say nothing take every slot: the service closes idle ones soon and the
// next client is served well before the usual 30 s idle time-out.
TEST_F(AccountsTest, IdleConnectionsAtTheCapGiveWayToNewClients) {
  start_service({"--max-connections=16"});
  const TestAccount a = new_account();
  client().disconnect();
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<RawConnection>(port()));
  LoopbackClient late(port(), "127.0.0.1", 10.0);
  const LoopbackReply r = late.call("GET", url("/me"), "", a.token);
  EXPECT_EQ(r.status, 200) << "a new client waited behind idle connections";
  // The idle ones were closed by the service, not left hanging.
  EXPECT_TRUE(idle.front()->closed_by_service());
}

// The route, the method and the token come from the head: a body to an unknown path or
// without a token is refused before it is sent, and stalled uploads hold at most the budget.
TEST_F(AccountsTest, BodiesAreAdmittedByTheirHeadAndWithinTheBudget) {
  start_service({"--body-budget=1000000"});
  const TestAccount a = new_account();
  const auto head = [](const std::string& method, const std::string& path,
                       const std::string& token, size_t length) {
    return method + " " + path + " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n" +
           (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
           strf("Content-Length: %zu\r\n\r\n", length) + "{\"base";
  };
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    const char* error;
  };
  const Case refused[] = {
      {"unknown path", head("PUT", "/v1/nulle-part", "", 900000), 404, "not_found"},
      {"no token", head("PUT", "/v1/save", "", 900000), 401, "invalid_token"},
      {"unknown token", head("PUT", "/v1/save", std::string(43, 'A'), 900000), 401,
       "invalid_token"},
      {"other method", head("PATCH", "/v1/save", a.token, 900000), 405, "method_not_allowed"},
  };
  for (const Case& c : refused) {
    RawConnection raw(port());
    ASSERT_TRUE(raw.send(c.bytes)) << c.what;
    // The rest of the body never comes: the answer must not wait for it.
    const auto [status, error] = status_and_error(raw.read_all());
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }

  // Two stalled uploads of 400 kB fit the budget of 1 MB; the third does not.
  RawConnection first(port());
  RawConnection second(port());
  for (RawConnection* raw : {&first, &second}) {
    ASSERT_TRUE(raw->send(head("PUT", "/v1/save", a.token, 400000)));
    // "100 Continue" comes once the body's share of the budget is held.
    EXPECT_NE(raw->read_until("\r\n\r\n").find("100 Continue"), std::string::npos);
  }
  RawConnection third(port());
  ASSERT_TRUE(third.send(head("PUT", "/v1/save", a.token, 400000)));
  const std::string busy = third.read_all();
  const auto [status, error] = status_and_error(busy);
  EXPECT_EQ(status, 503);
  EXPECT_EQ(error, "busy");
  EXPECT_NE(busy.find("Retry-After: 1"), std::string::npos) << busy;
  // Small requests still go through, and so do bodies once the stalled ones are gone.
  EXPECT_EQ(put_save(a.token, 0, save_document(1)).status, 200);
}

// A Transfer-Encoding that does not end in "chunked" leaves the body's end unknown: 400 and
// the connection closes, so that the bytes after the head never pass for a second request.
TEST_F(AccountsTest, TransferCodingsThatDoNotEndInChunkedAreRefused) {
  const TestAccount a = new_account();
  const std::string smuggled = "GET /v1/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                               a.token + "\r\n\r\n";
  for (const char* coding : {"gzip", "chunked, gzip", "xchunked", "chunked,identity"}) {
    RawConnection raw(port());
    ASSERT_TRUE(raw.send("POST /v1/sessions HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: " +
                         std::string(coding) + "\r\n\r\n" + smuggled));
    const std::string answer = raw.read_all();
    const auto [status, error] = status_and_error(answer);
    EXPECT_EQ(status, 400) << coding << ": " << answer;
    EXPECT_EQ(error, "bad_transfer_encoding") << coding;
    EXPECT_EQ(count_answers(answer), 1) << coding << ": " << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << coding;
  }
}

// Failed logins are counted per e-mail (known or not) and per client address; past the rate,
// 429 with "Retry-After" and no hashing, even for the right password.
TEST_F(AccountsTest, FailedLoginsPastTheRateAreRefusedWithRetryAfter) {
  start_service({"--login-failures-per-email=3", "--login-failures-per-address=8"});
  const TestAccount a = new_account();
  const auto attempt = [&](const std::string& email, const std::string& password) {
    return client().call_json("POST", url("/sessions"),
                              Json{{"email", email}, {"password", password}});
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(attempt(a.email, "mauvais-" + random_hex(8)).status, 401);
  for (const std::string& password : {std::string("mauvais-encore"), a.password}) {
    const LoopbackReply r = attempt(a.email, password);
    EXPECT_EQ(r.status, 429) << r.text;
    EXPECT_EQ(read_text(r.data, "error"), "too_many_attempts");
    EXPECT_FALSE(read_text(r.data, "message").empty());
    const long long wait = std::atoll(r.retry_after.c_str());
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 900);
  }
  // Unknown e-mails count like known ones (their answer takes as long): the address runs out
  // after 8 failures in all, whatever the e-mails.
  int refused = 0;
  for (int i = 0; i < 6; ++i) {
    const LoopbackReply r = attempt("inconnu-" + random_hex(6) + "@exemple.fr", "mauvais-mdp");
    refused += r.status == 429;
    EXPECT_TRUE(r.status == 401 || r.status == 429) << r.text;
  }
  EXPECT_EQ(refused, 1);
  // Registering is not a login attempt; the new account's first login still waits.
  const std::string email = "nouvelle-" + random_hex(6) + "@exemple.fr";
  ASSERT_EQ(register_account(email, "mdp-" + random_hex(16)).status, 201);
  EXPECT_EQ(attempt(email, "n-importe-quoi").status, 429);
}

}  // namespace
}  // namespace tolvary
