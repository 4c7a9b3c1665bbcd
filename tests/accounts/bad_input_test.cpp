// Bad input: a clear JSON error with a French message, and nothing changed.
#include "accounts/accounts_fixture.h"
#include "base/random.h"

namespace tolvary {
namespace {

class BadInputTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // A small body limit, so the oversized case stays small.
    start_service({"--body-limit=4096"});
  }
};

TEST_F(BadInputTest, RefusedWithAnErrorAndNothingChanged) {
  const TestAccount a = new_account();
  const Json doc = save_document(1);
  ASSERT_EQ(put_save(a.token, 0, doc).status, 200);
  const std::string unknown_token(43, 'A');
  const std::string consent =
      R"("consent": {"privacy_version": "2026-11-14", "minimum_age": true})";
  const std::string fresh_email = "nouveau-" + random_hex(8) + "@exemple.fr";
  const std::string fresh_password = "mdp-" + random_hex(16);
  remember_secret(fresh_password);
  const auto account_body = [&](const std::string& email, const std::string& password,
                                const std::string& consent_text) {
    return "{\"email\": \"" + email + "\", \"password\": \"" + password +
           "\", \"display_name\": \"X\"" + (consent_text.empty() ? "" : ", " + consent_text) + "}";
  };

  struct Case {
    const char* what;
    const char* method;
    std::string path;
    std::string body;
    std::string token;
    int status;
    const char* error;
  };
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
    EXPECT_EQ(read_text(r.data, "error"), c.error) << c.what;
    EXPECT_FALSE(read_text(r.data, "message").empty()) << c.what;
  }

  // Nothing changed: the save stands, the refused registrations made no account.
  const LoopbackReply stored = get_save(a.token);
  EXPECT_EQ(stored.data.value("revision", -1), 1);
  EXPECT_EQ(stored.data["data"], doc);
  EXPECT_TRUE(login(fresh_email, fresh_password).empty());
  const LoopbackReply allow = client().call("PATCH", "/v1/save", "{}", a.token);
  EXPECT_EQ(allow.allow, "GET, PUT");
}

// A header that is not HTTP gets a 400 and the connection closes; the service goes on.
TEST_F(BadInputTest, UnreadableRequestLineIsRefused) {
  const LoopbackReply r = client().call("GET", "no slash at all", "");
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(read_text(r.data, "error"), "bad_request");
  EXPECT_EQ(new_client()->call("GET", "/v1/me", "", "").status, 401);
}

}  // namespace
}  // namespace tolvary
