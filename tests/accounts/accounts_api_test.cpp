// Accounts, sessions, saves by revision, export and deletion, over real HTTP.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <cstdio>

#include "accounts/accounts_fixture.h"
#include "accounts/sqlite_store.h"
#include "base/random.h"
#include "base/strings.h"

namespace tolvary {
namespace {

// Follows one account from registration to its first reads, with an e-mail and a name that need
// tidying, then tries a wrong password.
TEST_F(AccountsTest, RegisterThenLoginThenMeWithoutSave) {
  const std::string password = "mdp-" + random_hex(16);
  // The name has outer spaces, a bell, a newline and a delete character. The spaces are trimmed
  // and the control characters removed with nothing put in their place, so "la", newline,
  // "gardienne" comes back as "lagardienne".
  const LoopbackReply created =
      register_account("  Lea.Martin@Exemple.FR ", password, "  Léa\x07 la\ngardienne\x7f  ");
  EXPECT_EQ(created.status, 201) << created.text;

  // The e-mail is matched trimmed and in lower case.
  const std::string token = login("LEA.MARTIN@exemple.fr", password);
  // login returns an empty text on failure, so this stops the test before the calls that need a
  // token.
  ASSERT_GE(token.size(), 43u);

  const LoopbackReply me = client().call("GET", url("/me"), "", token);
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(read_text(me.data, "email"), "lea.martin@exemple.fr");
  EXPECT_EQ(read_text(me.data, "display_name"), "Léa lagardienne");
  // The default of -1 tells a missing field from a real revision 0, which means that nothing has
  // been saved yet.
  EXPECT_EQ(me.data.value("save_revision", -1), 0);

  const LoopbackReply save = get_save(token);
  EXPECT_EQ(save.status, 200);
  // The key is checked first, because reading an absent key from a const JSON object is not
  // allowed. The field must be there and hold null.
  EXPECT_TRUE(save.data.contains("data") && save.data["data"].is_null());
  EXPECT_EQ(save.data.value("revision", -1), 0);

  const LoopbackReply wrong =
      client().call_json("POST", url("/sessions"),
                         Json{{"email", "lea.martin@exemple.fr"}, {"password", "mauvais-mdp-1"}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(read_text(wrong.data, "error"), "invalid_credentials");
}

// The name limit counts characters, not bytes. Each "é" takes 2 bytes in UTF-8, so 35 of them make
// 70 bytes and the kept 32 make 64; a cut at 32 bytes would leave only 16 letters.
TEST_F(AccountsTest, LongDisplayNameIsCutAndEmptyOneBecomesGardien) {
  std::string name;
  for (int i = 0; i < 35; ++i) name += "é";
  const TestAccount a = new_account(name);
  // Nothing but spaces and a tab: the name is empty once trimmed, so the default name replaces it.
  const TestAccount b = new_account("   \t ");
  const LoopbackReply me_a = client().call("GET", url("/me"), "", a.token);
  const LoopbackReply me_b = client().call("GET", url("/me"), "", b.token);
  EXPECT_EQ(read_text(me_a.data, "display_name"), name.substr(0, 32 * 2));  // 32 characters
  EXPECT_EQ(read_text(me_b.data, "display_name"), "Gardien");
}

TEST_F(AccountsTest, DuplicateEmailIsRefusedInFrench) {
  const TestAccount a = new_account();
  std::string shouted = a.email;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Capitals and leading spaces must not make a new address. The password is a new one, so the
  // login at the end would fail if this attempt had replaced the first account's password.
  const LoopbackReply again = register_account("  " + shouted, "mdp-" + random_hex(16));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(read_text(again.data, "error"), "email_taken");
  EXPECT_EQ(read_text(again.data, "message"), "Un compte existe déjà avec cette adresse e-mail.");
  // The first account's password still opens it.
  EXPECT_FALSE(login(a.email, a.password).empty());
}

// Each write names the revision it was based on and is accepted only if that is still the current
// one. Here base 0 gives revision 1, a second write on base 0 is refused with 409, and base 1
// gives revision 2.
TEST_F(AccountsTest, SaveRevisionsRefuseAStaleBase) {
  const TestAccount a = new_account();
  const Json first = save_document(2, "premier");
  const LoopbackReply put1 = put_save(a.token, 0, first, "save-" + random_hex(24));
  EXPECT_EQ(put1.status, 200) << put1.text;
  EXPECT_EQ(put1.data.value("revision", -1), 1);

  // The operation id is new, so the service can't take this for a retry of the first write; only
  // the old base can explain the refusal.
  const LoopbackReply stale =
      put_save(a.token, 0, save_document(1, "perdu"), "save-" + random_hex(24));
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(read_text(stale.data, "error"), "stale_revision");
  EXPECT_FALSE(read_text(stale.data, "message").empty());

  // The refused write must leave both the revision and the document as they were.
  const LoopbackReply stored = get_save(a.token);
  EXPECT_EQ(stored.data.value("revision", -1), 1);
  EXPECT_EQ(stored.data["data"], first);

  // This write carries no operation id, which shows that the id is optional.
  const LoopbackReply put2 = put_save(a.token, 1, save_document(3, "second"));
  EXPECT_EQ(put2.data.value("revision", -1), 2);
  const LoopbackReply me = client().call("GET", url("/me"), "", a.token);
  EXPECT_EQ(me.data.value("save_revision", -1), 2);
}

// A client that lost the answer to a save can send it again with the same operation id without
// writing twice.
TEST_F(AccountsTest, RetriedOperationIdWritesOnce) {
  const TestAccount a = new_account();
  const TestAccount b = new_account();
  const std::string op = "srv-" + random_hex(20);
  const Json first = save_document(1, "original");
  EXPECT_EQ(put_save(a.token, 0, first, op).data.value("revision", -1), 1);
  // The retry carries the same id (and here another body): it answers what the first produced.
  const LoopbackReply retry = put_save(a.token, 0, save_document(1, "rejoue"), op);
  // Base 0 is out of date by now, since the account is at revision 1. A 200 therefore shows that a
  // known id is answered before the base could be refused as stale.
  EXPECT_EQ(retry.status, 200);
  EXPECT_EQ(retry.data.value("revision", -1), 1);
  const LoopbackReply stored = get_save(a.token);
  EXPECT_EQ(stored.data.value("revision", -1), 1);
  // The retry's different body was not stored.
  EXPECT_EQ(stored.data["data"], first);

  // Ids belong to one account: the same id on another account is a new write.
  EXPECT_EQ(put_save(b.token, 0, save_document(0), op).data.value("revision", -1), 1);
  // Base 1 is accepted and gives 2, so the retry used up no revision.
  EXPECT_EQ(
      put_save(a.token, 1, save_document(0), "save-" + random_hex(24)).data.value("revision", -1),
      2);
}

TEST_F(AccountsTest, LogoutRevokesOnlyThatSession) {
  const TestAccount a = new_account();
  const std::string second = login(a.email, a.password);
  // With equal tokens the rest of the test would prove nothing about separate sessions.
  ASSERT_NE(second, a.token);

  const LoopbackReply out = client().call("DELETE", url("/sessions"), "", a.token);
  EXPECT_EQ(out.status, 200);
  const LoopbackReply revoked = client().call("GET", url("/me"), "", a.token);
  EXPECT_EQ(revoked.status, 401);
  EXPECT_EQ(read_text(revoked.data, "error"), "invalid_token");
  // The revoked token is refused for writing as well as for reading.
  EXPECT_EQ(put_save(a.token, 0, save_document(0)).status, 401);
  EXPECT_EQ(client().call("GET", url("/me"), "", second).status, 200);
  // Logging out again with the same token gives 401, not a second success.
  EXPECT_EQ(client().call("DELETE", url("/sessions"), "", a.token).status, 401);
}

// new_account already opened one session, so MAX_SESSIONS_PER_ACCOUNT more logins go one over the
// limit. The first token must be the one dropped, and all the later ones must still work.
TEST_F(AccountsTest, OldestSessionsGiveWayBeyondTheLimit) {
  const TestAccount a = new_account();
  std::vector<std::string> later;
  for (int i = 0; i < MAX_SESSIONS_PER_ACCOUNT; ++i) later.push_back(login(a.email, a.password));
  EXPECT_EQ(client().call("GET", url("/me"), "", a.token).status, 401);
  for (const std::string& token : later) {
    EXPECT_EQ(client().call("GET", url("/me"), "", token).status, 200);
  }
}

TEST_F(AccountsTest, ExportHoldsTheAccountAndItsCreatures) {
  const TestAccount a = new_account("Sami");
  const Json doc = save_document(3);
  ASSERT_EQ(put_save(a.token, 0, doc).status, 200);
  const LoopbackReply ex = client().call("GET", url("/export"), "", a.token);
  EXPECT_EQ(ex.status, 200);
  EXPECT_EQ(read_text(ex.data, "email"), a.email);
  EXPECT_EQ(read_text(ex.data, "display_name"), "Sami");
  EXPECT_EQ(ex.data.value("save_revision", -1), 1);
  // The save comes back whole, equal to the document that was sent.
  EXPECT_EQ(ex.data["save"], doc);
  const Json& consent = read_object(ex.data, "consent");
  EXPECT_EQ(read_text(consent, "privacy_version"), "2026-11-14");
  EXPECT_TRUE(read_bool(consent, "minimum_age", false));
  // A missing field reads as 0 and fails here, so the time of consent must really have been
  // recorded.
  EXPECT_GT(read_int(consent, "accepted_utc", 0), 1700000000);
  const Json& creatures = read_list(ex.data, "creatures");
  // The list is the companion followed by the residents: 1 + 3 = 4, with the last resident,
  // residents[2], at index 3. The size is asserted first because the next lines index into the
  // list.
  ASSERT_EQ(creatures.size(), 4u);
  EXPECT_EQ(creatures[0], doc["companion"]);
  EXPECT_EQ(creatures[3], doc["residents"][2]);
  // Encoded Argon2 hashes start with "$argon2", so finding that text would mean the password hash
  // was exported.
  EXPECT_FALSE(ex.text.find("$argon2") != std::string::npos) << "the export shows no hash";

  // An account that has never saved can still be exported, with a null save and no creatures.
  const TestAccount fresh = new_account();
  const LoopbackReply empty = client().call("GET", url("/export"), "", fresh.token);
  EXPECT_TRUE(empty.data["save"].is_null());
  EXPECT_TRUE(read_list(empty.data, "creatures").empty());
}

TEST_F(AccountsTest, DeletionChecksThePasswordThenRemovesEverything) {
  const TestAccount a = new_account();
  // A second session, to check that deletion closes every session and not just the one that asked
  // for it.
  const std::string other_session = login(a.email, a.password);
  ASSERT_EQ(put_save(a.token, 0, save_document(2)).status, 200);

  const LoopbackReply wrong = client().call_json("POST", url("/account/delete"),
                                                 Json{{"password", "pas-le-bon-mdp"}}, a.token);
  // The token is valid and only the password is wrong, hence 403 and not 401. The session stays
  // usable afterwards, as the next call shows.
  EXPECT_EQ(wrong.status, 403);
  EXPECT_FALSE(read_text(wrong.data, "message").empty());
  EXPECT_EQ(client().call("GET", url("/me"), "", a.token).status, 200);

  const LoopbackReply gone =
      client().call_json("POST", url("/account/delete"), Json{{"password", a.password}}, a.token);
  EXPECT_EQ(gone.status, 200);
  EXPECT_EQ(client().call("GET", url("/me"), "", a.token).status, 401);
  EXPECT_EQ(client().call("GET", url("/me"), "", other_session).status, 401);
  // The same password no longer opens the account: the login itself is gone, not only its
  // sessions.
  EXPECT_TRUE(login(a.email, a.password).empty());

  // The address is free again, for a new account without the old save.
  EXPECT_EQ(register_account(a.email, a.password).status, 201);
  const std::string token = login(a.email, a.password);
  // Revision 0 shows that the new account did not inherit the save written at the start of the
  // test.
  EXPECT_EQ(client().call("GET", url("/me"), "", token).data.value("save_revision", -1), 0);
}

TEST_F(AccountsTest, PrefixSettingMovesEveryPath) {
  // Restarts the service on the same database. The setting ends with a slash, yet the paths below
  // join it with a single one.
  start_service({"--prefix=/tolvary-api/v1/"});
  // The account is made by hand because register_account and login go through url(), which always
  // starts with "/v1". They also record the secrets for the log check, so that has to be done here
  // too.
  const TestAccount a = [&] {
    TestAccount t;
    t.email = "prefixe@exemple.fr";
    t.password = "mdp-" + random_hex(16);
    remember_secret(t.password);
    const Json consent = {{"privacy_version", "2026-11-14"}, {"minimum_age", true}};
    EXPECT_EQ(
        client()
            .call_json("POST", "/tolvary-api/v1/accounts",
                       Json{{"email", t.email}, {"password", t.password}, {"consent", consent}})
            .status,
        201);
    const LoopbackReply r = client().call_json("POST", "/tolvary-api/v1/sessions",
                                               Json{{"email", t.email}, {"password", t.password}});
    t.token = read_text(r.data, "token");
    remember_secret(t.token);
    return t;
  }();
  EXPECT_EQ(client().call("GET", "/tolvary-api/v1/me", "", a.token).status, 200);
  // The default prefix must stop working, not stay as a second way in.
  EXPECT_EQ(client().call("GET", "/v1/me", "", a.token).status, 404);
}

// HTTP clients hold a large body back until the server says "100 Continue".
TEST_F(AccountsTest, UploadWaitingForContinueIsServed) {
  namespace asio = boost::asio;
  const TestAccount a = new_account();
  // The body is built first because the head must announce its exact length before any of it is
  // sent.
  const std::string body = compact_text(Json{{"base_revision", 0}, {"data", save_document(40)}});
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  boost::system::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), port()}, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string head =
      "PUT /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/json\r\nAuthorization: Bearer " +
      a.token + "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n";
  // Only the head is sent. The body waits for the interim answer, so a service that waited for the
  // body first would leave both sides stuck.
  asio::write(socket, asio::buffer(head), ec);
  std::string in;
  // read_until returns the length up to and including the blank line, but the buffer may hold
  // bytes beyond it. Erasing just that length keeps whatever has arrived of the final answer.
  const size_t interim = asio::read_until(socket, asio::dynamic_buffer(in), "\r\n\r\n", ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(in.substr(0, interim), "HTTP/1.1 100 Continue\r\n\r\n");
  in.erase(0, interim);
  asio::write(socket, asio::buffer(body), ec);
  // The request doesn't ask for the connection to be closed, so the end of the answer is found by
  // its last text and not by the end of the stream.
  asio::read_until(socket, asio::dynamic_buffer(in), "\"revision\":1}", ec);
  EXPECT_FALSE(ec) << ec.message() << in;
  EXPECT_EQ(in.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << in;
  EXPECT_EQ(get_save(a.token).data.value("revision", -1), 1);
}

TEST_F(AccountsTest, EveryRequestIsLoggedWithMethodPathStatusAndTime) {
  const TestAccount a = new_account();
  put_save(a.token, 0, save_document(1));
  // The token is put in the query on purpose: if the log kept queries, the check in TearDown would
  // find it.
  client().call("GET", url("/me?token=" + a.token), "", a.token);
  // Stray bytes and an endless method from a client never reach the log as they came.
  const std::string long_method(300, 'X');
  EXPECT_EQ(new_client()->call(long_method, "/v1/\xff\xfe", "").status, 404);
  // Stopping first lets the service finish its log, and stop_service keeps the lines for log_lines
  // to return.
  stop_service();
  int save_lines = 0;
  int me_lines = 0;
  for (const std::string& line : log_lines()) {
    // A line that sanitizing leaves unchanged was already valid UTF-8.
    EXPECT_EQ(utf8_sanitize(line), line) << "not UTF-8: " << line;
    EXPECT_EQ(line.find(long_method), std::string::npos) << line;
    double ms = -1;
    char path[64] = {0};
    int status = 0;
    // %63s leaves room for the final zero in the 64 bytes of path. The result is 3 only if path,
    // status and time were all read, so a line without a time is not counted.
    if (std::sscanf(line.c_str(), "TOLVARY_ACCOUNTS_REQUEST PUT %63s %d %lf ms", path, &status,
                    &ms) == 3) {
      save_lines += std::string(path) == "/v1/save" && status == 200 && ms >= 0;
    }
    if (std::sscanf(line.c_str(), "TOLVARY_ACCOUNTS_REQUEST GET %63s %d", path, &status) == 2) {
      me_lines += std::string(path) == "/v1/me" && status == 200;  // the query is not logged
    }
  }
  // Exactly one line for each request: none missing and none logged twice.
  EXPECT_EQ(save_lines, 1);
  EXPECT_EQ(me_lines, 1);
}

}  // namespace
}  // namespace tolvary
