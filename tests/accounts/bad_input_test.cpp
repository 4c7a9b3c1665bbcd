// Bad input: a clear JSON error with a French message, and nothing changed.
#include "accounts/accounts_fixture.h"
#include "accounts/raw_connection.h"
#include "base/random.h"
#include "base/strings.h"

namespace tolvary {
namespace {

// Runs the account fixture with a body limit of 4096 bytes; documents saved in these tests must
// stay below it.
class BadInputTest : public AccountsTest {
 protected:
  void SetUp() override {
    // The base class must run first, since it creates the directory and the database path that the
    // restart uses.
    AccountsTest::SetUp();
    // A small body limit, so the oversized case stays small.
    start_service({"--body-limit=4096"});
  }
};

// Sends one faulty request after another to the same service, checks each refusal, then checks
// that the account and its save are as before.
TEST_F(BadInputTest, RefusedWithAnErrorAndNothingChanged) {
  const TestAccount a = new_account();
  const Json doc = save_document(1);
  // Leaves the account at revision 1. Most faulty saves below name base 1, the current one, so one
  // accepted by mistake would move the revision to 2 and be seen at the end.
  ASSERT_EQ(put_save(a.token, 0, doc).status, 200);
  // Long enough to pass for a token but never issued, unlike "abc" below, which fails on its form.
  const std::string unknown_token(43, 'A');
  const std::string consent =
      R"("consent": {"privacy_version": "2026-11-14", "minimum_age": true})";
  // This address and password are valid, so a registration that uses them is refused only for the
  // fault its case names.
  const std::string fresh_email = "nouveau-" + random_hex(8) + "@exemple.fr";
  const std::string fresh_password = "mdp-" + random_hex(16);
  // The requests below don't go through register_account, so the password has to be recorded here
  // for the log check.
  remember_secret(fresh_password);
  // Joins the text by hand so that the consent can be left out entirely. Nothing is escaped, so
  // the values must contain no quotes or backslashes.
  const auto account_body = [&](const std::string& email, const std::string& password,
                                const std::string& consent_text) {
    return "{\"email\": \"" + email + "\", \"password\": \"" + password +
           "\", \"display_name\": \"X\"" + (consent_text.empty() ? "" : ", " + consent_text) + "}";
  };

  // One request and the refusal expected for it; `what` names the case in failure messages.
  struct Case {
    const char* what;
    const char* method;
    std::string path;
    std::string body;
    std::string token;
    int status;
    const char* error;
  };
  // Each case has a single fault: those about the body carry a valid token, and those about the
  // token ask for a known path. An unknown e-mail and a wrong password must give the same status
  // and error code, so that these don't reveal which addresses have an account. The last body
  // holds 8000 letters, well over the 4096 limit.
  const Case cases[] = {
      {"malformed JSON", "POST", "/v1/accounts", "{\"email\": ", "", 400, "invalid_json"},
      {"a list, not an object", "POST", "/v1/sessions", "[1, 2]", "", 400, "invalid_json"},
      {"a text, not an object", "PUT", "/v1/save", "\"data\"", a.token, 400, "invalid_json"},
      {"malformed save body", "PUT", "/v1/save", "{\"base_revision\": 1,", a.token, 400,
       "invalid_json"},
      {"no token", "GET", "/v1/me", "", "", 401, "invalid_token"},
      {"token of the wrong form", "GET", "/v1/me", "", "abc", 401, "invalid_token"},
      {"unknown token", "GET", "/v1/save", "", unknown_token, 401, "invalid_token"},
      {"save without token", "PUT", "/v1/save",
       "{\"base_revision\": 1, \"data\": {\"save_version\": 11}}", "", 401, "invalid_token"},
      {"export without token", "GET", "/v1/export", "", "", 401, "invalid_token"},
      {"deletion without token", "POST", "/v1/account/delete", "{\"password\": \"x\"}", "", 401,
       "invalid_token"},
      {"unknown path", "GET", "/v1/nulle-part", "", "", 404, "not_found"},
      {"outside the prefix", "GET", "/v2/me", "", a.token, 404, "not_found"},
      {"prefix as a word start", "GET", "/v1me", "", a.token, 404, "not_found"},
      {"trailing slash", "GET", "/v1/me/", "", a.token, 404, "not_found"},
      {"known path, other method", "PATCH", "/v1/save", "{}", a.token, 405, "method_not_allowed"},
      {"negative base", "PUT", "/v1/save", "{\"base_revision\": -1, \"data\": {}}", a.token, 400,
       "invalid_revision"},
      {"base as text", "PUT", "/v1/save", "{\"base_revision\": \"1\", \"data\": {}}", a.token, 400,
       "invalid_revision"},
      {"fractional base", "PUT", "/v1/save", "{\"base_revision\": 1.5, \"data\": {}}", a.token, 400,
       "invalid_revision"},
      {"no data", "PUT", "/v1/save", "{\"base_revision\": 1}", a.token, 400, "invalid_save"},
      {"data not an object", "PUT", "/v1/save", "{\"base_revision\": 1, \"data\": [1]}", a.token,
       400, "invalid_save"},
      {"op id not a text", "PUT", "/v1/save", "{\"op_id\": 7, \"base_revision\": 1, \"data\": {}}",
       a.token, 400, "invalid_op_id"},
      {"op id with a space", "PUT", "/v1/save",
       "{\"op_id\": \"save 1\", \"base_revision\": 1, \"data\": {}}", a.token, 400,
       "invalid_op_id"},
      {"invalid e-mail", "POST", "/v1/accounts",
       account_body("sans-arobase.fr", fresh_password, consent), "", 400, "invalid_email"},
      {"dot right after @", "POST", "/v1/accounts", account_body("a@.fr", fresh_password, consent),
       "", 400, "invalid_email"},
      {"short password", "POST", "/v1/accounts", account_body(fresh_email, "court", consent), "",
       400, "weak_password"},
      {"no consent", "POST", "/v1/accounts", account_body(fresh_email, fresh_password, ""), "", 400,
       "consent_required"},
      {"consent without age", "POST", "/v1/accounts",
       account_body(fresh_email, fresh_password,
                    R"("consent": {"privacy_version": "2026-11-14", "minimum_age": false})"),
       "", 400, "consent_required"},
      {"wrong password", "POST", "/v1/sessions",
       "{\"email\": \"" + a.email + "\", \"password\": \"" + fresh_password + "\"}", "", 401,
       "invalid_credentials"},
      {"unknown e-mail", "POST", "/v1/sessions",
       "{\"email\": \"" + fresh_email + "\", \"password\": \"" + fresh_password + "\"}", "", 401,
       "invalid_credentials"},
      {"body over the limit", "PUT", "/v1/save",
       "{\"base_revision\": 1, \"data\": {\"x\": \"" + std::string(8000, 'x') + "\"}}", a.token,
       413, "body_too_large"},
  };
  for (const Case& c : cases) {
    const LoopbackReply r = client().call(c.method, c.path, c.body, c.token);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    // The error code is compared exactly, since a client can act on it; the message only has to be
    // present.
    EXPECT_EQ(read_text(r.data, "error"), c.error) << c.what;
    EXPECT_FALSE(read_text(r.data, "message").empty()) << c.what;
    // An error answer never echoes what was sent in confidence.
    for (const std::string& secret : {fresh_password, a.token, a.password}) {
      EXPECT_EQ(r.text.find(secret), std::string::npos) << c.what << ": " << r.text;
    }
  }

  // Nothing changed: the save stands, the refused registrations made no account.
  const LoopbackReply stored = get_save(a.token);
  EXPECT_EQ(stored.data.value("revision", -1), 1);
  EXPECT_EQ(stored.data["data"], doc);
  // No refused registration created the account: its otherwise valid address and password still
  // don't log in.
  EXPECT_TRUE(login(fresh_email, fresh_password).empty());
  const LoopbackReply allow = client().call("PATCH", "/v1/save", "{}", a.token);
  // A 405 answer also lists the methods that the path accepts.
  EXPECT_EQ(allow.allow, "GET, PUT");
}

// A header that is not HTTP gets a 400 and the connection closes; the service goes on.
TEST_F(BadInputTest, UnreadableRequestLineIsRefused) {
  // Spaces separate the parts of an HTTP request line, so a target that contains some can't be
  // read.
  const LoopbackReply r = client().call("GET", "no slash at all", "");
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(read_text(r.data, "error"), "bad_request");
  // A new client is used because the first connection was closed. The 401 for a missing token is a
  // normal answer, so the service is still working.
  EXPECT_EQ(new_client()->call("GET", "/v1/me", "", "").status, 401);
}

// Hostile transport: sizes, framing and bytes that break the rules. Each gets its answer (or,
// for a request cut short, none) and the connection ends; a stalled client blocks nobody.
TEST_F(BadInputTest, HostileRequestsAreAnsweredAndClosed) {
  const TestAccount a = new_account();
  // Stops in the middle of a header name and stays open until the test ends, so every case below
  // runs while this client is waiting.
  RawConnection stalled(port());
  ASSERT_TRUE(stalled.send("PUT /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le"));

  const std::string auth = "Authorization: Bearer " + a.token + "\r\n";
  // Asks for the connection to be closed after the answer, and gives the body's true length so
  // that only its content is at fault.
  const auto put = [&](const std::string& body) {
    return "PUT /v1/save HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + auth +
           strf("Content-Length: %zu\r\n\r\n", body.size()) + body;
  };
  // About 440 bytes, far below the body limit, so the refusal can only come from the depth of the
  // nesting.
  const std::string deep = "{\"base_revision\": 1, \"data\": {\"x\": " + std::string(200, '[') +
                           std::string(200, ']') + "}}";
  const std::string chunked_head = "PUT /v1/save HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                                   auth + "Transfer-Encoding: chunked\r\n\r\n";
  // Base 0 suits an account with no save yet, so this body is accepted. It is sent in two chunks
  // with sizes in hexadecimal, the second taking the remainder: 401 bytes would go as c8 (200) and
  // c9 (201).
  const std::string save_body =
      compact_text(Json{{"base_revision", 0}, {"data", save_document(0)}});
  // Raw bytes to send, whether to close the sending side after them, and the answer expected.
  struct Case {
    const char* what;
    std::string bytes;
    bool half_close;
    int status;  // 0: no answer
    const char* error;
  };
  // The chunked save comes first and moves the account to revision 1. The later bodies with base 1
  // would then raise it to 2 if they were wrongly accepted. A length of 999999999999 is readable
  // but too large, hence 413; one that doesn't fit in 64 bits can't be read, hence 400. The bytes
  // that are not HTTP need an explicit length of 9, because they start with a zero that would end
  // a C string at once.
  const Case cases[] = {
      {"chunked body, in two chunks",
       chunked_head + strf("%zx\r\n", save_body.size() / 2) +
           save_body.substr(0, save_body.size() / 2) +
           strf("\r\n%zx\r\n", save_body.size() - save_body.size() / 2) +
           save_body.substr(save_body.size() / 2) + "\r\n0\r\n\r\n",
       false, 200, ""},
      {"Content-Length far over the limit",
       "PUT /v1/save HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999\r\n\r\n", false, 413,
       "body_too_large"},
      {"Content-Length past 64 bits",
       "PUT /v1/save HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n", false,
       400, "bad_request"},
      {"two Content-Lengths",
       "PUT /v1/save HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
       false, 400, "bad_request"},
      {"chunk over the limit", chunked_head + "FFFFFFFFFFFF\r\n", false, 413, "body_too_large"},
      {"malformed chunk size", chunked_head + "zz\r\n{}\r\n0\r\n\r\n", false, 400, "bad_request"},
      {"header block over its limit",
       "GET /v1/me HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", false,
       431, "headers_too_large"},
      {"body that is not UTF-8", put("{\"base_revision\": 1, \"data\": {\"x\": \"\xff\xfe\"}}"),
       false, 400, "invalid_json"},
      {"JSON nested 200 deep", put(deep), false, 400, "invalid_json"},
      {"bytes that are not HTTP", std::string("\x00\x01\x02\x16\x03\r\n\r\n", 9), false, 400,
       "bad_request"},
      {"half-closed after a whole request", "GET /v1/me HTTP/1.1\r\nHost: x\r\n\r\n", true, 401,
       "invalid_token"},
      {"half-closed mid-body",
       "PUT /v1/save HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: 100\r\n\r\n{\"base", true,
       0, ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own connection, because the one before has ended.
    RawConnection raw(port());
    ASSERT_TRUE(raw.send(c.bytes)) << c.what;
    // Closing only the sending side still lets the answer come back. After a whole request it must
    // arrive; with 6 of the 100 announced bytes sent, there is none.
    if (c.half_close) raw.half_close();
    const std::string answer = raw.read_all();
    const auto [status, error] = status_and_error(answer);
    // A case without an answer expects status 0 and no error code.
    EXPECT_EQ(status, c.status) << c.what << ": " << answer;
    EXPECT_EQ(error, c.error) << c.what;
  }

  // Only the chunked save went through; the service still serves while one client stalls.
  const LoopbackReply stored = get_save(a.token);
  EXPECT_EQ(stored.status, 200);
  // Revision 1 comes from the chunked save alone: none of the other requests wrote anything.
  EXPECT_EQ(stored.data.value("revision", -1), 1);
}

}  // namespace
}  // namespace tolvary
