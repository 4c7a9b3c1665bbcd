// What the service keeps on disk: everything survives a restart, secrets only as digests,
// and the schema is the service's own.
#include <sqlite3.h>
#include <sys/stat.h>

#include "accounts/accounts_fixture.h"
#include "accounts/credentials.h"
#include "accounts/sqlite_store.h"
#include "base/random.h"

namespace tolvary {
namespace {

// Runs one SQL statement on the database file and answers the first column of each row.
std::vector<std::string> sql_column(const std::string& path, const char* sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

TEST_F(AccountsTest, RestartKeepsEverything) {
  const TestAccount a = new_account("Ana");
  const TestAccount b = new_account("Bruno");
  const std::string revoked = login(a.email, a.password);
  ASSERT_EQ(client().call("DELETE", url("/sessions"), "", revoked).status, 200);
  const Json doc_a = save_document(4, "a");
  const std::string op = "save-" + random_hex(24);
  ASSERT_EQ(put_save(a.token, 0, doc_a, op).status, 200);
  const Json doc_b = save_document(1, "b");
  ASSERT_EQ(put_save(b.token, 0, doc_b).status, 200);
  const LoopbackReply export_before = client().call("GET", url("/export"), "", a.token);

  start_service();

  EXPECT_EQ(client().call("GET", url("/me"), "", a.token).data.value("save_revision", -1), 1);
  EXPECT_EQ(client().call("GET", url("/me"), "", revoked).status, 401);
  EXPECT_EQ(get_save(b.token).data["data"], doc_b);
  EXPECT_EQ(client().call("GET", url("/export"), "", a.token).data, export_before.data);
  // The retry protection outlives the restart too.
  EXPECT_EQ(put_save(a.token, 0, save_document(0), op).data.value("revision", -1), 1);
  EXPECT_EQ(get_save(a.token).data["data"], doc_a);
  EXPECT_FALSE(login(b.email, b.password).empty());
  EXPECT_EQ(register_account(a.email, "mdp-" + random_hex(16)).status, 409);
}

TEST_F(AccountsTest, StoresPasswordsAsArgon2idAndTokensAsDigests) {
  const TestAccount a = new_account();
  stop_service();
  const std::vector<std::string> hashes =
      sql_column(db_path_, "SELECT password_hash FROM accounts");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].rfind("$argon2id$", 0), 0u) << hashes[0];
  EXPECT_EQ(hashes[0].find(a.password), std::string::npos);
  const std::vector<std::string> digests = sql_column(db_path_, "SELECT token_hash FROM sessions");
  ASSERT_EQ(digests.size(), 1u);
  EXPECT_EQ(digests[0], token_digest(a.token));
  EXPECT_EQ(sql_column(db_path_, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(sql_column(db_path_, "SELECT version FROM schema_version"),
            std::vector<std::string>{std::to_string(ACCOUNTS_SCHEMA_VERSION)});
  start_service();
}

// Permission bits of a file, or -1 when it is missing.
int file_mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST_F(AccountsTest, DeletionLeavesNoRowOfTheAccount) {
  const TestAccount gone = new_account();
  const TestAccount kept = new_account();
  login(gone.email, gone.password);
  ASSERT_EQ(put_save(gone.token, 0, save_document(1), "save-" + random_hex(24)).status, 200);
  ASSERT_EQ(put_save(kept.token, 0, save_document(1), "save-" + random_hex(24)).status, 200);
  const std::string gone_id = sql_column(db_path_, "SELECT id FROM accounts ORDER BY id").at(0);
  ASSERT_EQ(
      client()
          .call_json("POST", url("/account/delete"), Json{{"password", gone.password}}, gone.token)
          .status,
      200);
  stop_service();
  for (const char* table : {"sessions", "saves", "save_ops"}) {
    const std::string rows = "SELECT count(*) FROM " + std::string(table) + " WHERE account_id = ";
    EXPECT_EQ(sql_column(db_path_, (rows + gone_id).c_str()), std::vector<std::string>{"0"})
        << table;
    EXPECT_NE(sql_column(db_path_, (rows + "(SELECT id FROM accounts)").c_str()),
              std::vector<std::string>{"0"})
        << table << " of the other account";
  }
  EXPECT_EQ(sql_column(db_path_, "SELECT email FROM accounts"),
            std::vector<std::string>{kept.email});
  start_service();
}

// Accounts are personal data: the database and its journal are for the service's user only,
// whatever the umask, and so is a data folder the service makes.
TEST_F(AccountsTest, DatabaseFilesAreForTheServiceUserOnly) {
  const mode_t old_umask = ::umask(0);
  start_service({"--db=" + dir_ + "/donnees/accounts.sqlite3"});
  ::umask(old_umask);
  const TestAccount a = new_account();
  ASSERT_EQ(put_save(a.token, 0, save_document(1)).status, 200);
  const std::string db = dir_ + "/donnees/accounts.sqlite3";
  EXPECT_EQ(file_mode(dir_ + "/donnees"), 0700);
  for (const std::string& path : {db, db + "-wal"}) EXPECT_EQ(file_mode(path), 0600) << path;
}

std::string file_bytes(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    std::fclose(f);
  }
  return out;
}

// A deleted account's e-mail and save text are gone from the files at once, the write-ahead
// log included, not only after megabytes of later writes.
TEST_F(AccountsTest, DeletionLeavesNothingReadableInTheFiles) {
  const TestAccount a = new_account("Effacée");
  const Json doc = save_document(3, "effacer");
  ASSERT_EQ(put_save(a.token, 0, doc).status, 200);
  const TestAccount kept = new_account();
  ASSERT_EQ(put_save(kept.token, 0, save_document(1)).status, 200);
  const std::string mark = read_text(doc, "marker");
  ASSERT_NE(file_bytes(db_path_ + "-wal").find(a.email), std::string::npos);
  ASSERT_EQ(client()
                .call_json("POST", url("/account/delete"), Json{{"password", a.password}}, a.token)
                .status,
            200);
  for (const std::string& path : {db_path_, db_path_ + "-wal"}) {
    const std::string bytes = file_bytes(path);
    EXPECT_EQ(bytes.find(a.email), std::string::npos) << path;
    EXPECT_EQ(bytes.find(mark), std::string::npos) << path;
  }
  // The other account is whole.
  EXPECT_EQ(client().call("GET", url("/me"), "", kept.token).data.value("save_revision", -1), 1);
}

// Accounts stored before full normalisation are brought to it when the file is opened, so
// their players log in with any case or composition of their e-mail.
TEST_F(AccountsTest, OlderE_mailsAreNormalisedWhenTheSchemaMoves) {
  const std::string password = "mdp-" + random_hex(16);
  ASSERT_EQ(register_account("celine@exemple.fr", password).status, 201);
  stop_service();
  // As an older service stored it: only ASCII letters lowered; back to the schema before.
  sql_column(db_path_, "UPDATE accounts SET email = 'C\xc3\x89LINE@exemple.fr'");
  sql_column(db_path_, "ALTER TABLE save_ops DROP COLUMN kind");
  sql_column(db_path_, "ALTER TABLE save_ops DROP COLUMN partner_id");
  sql_column(db_path_, "UPDATE schema_version SET version = 1");
  start_service();
  EXPECT_EQ(sql_column(db_path_, "SELECT email FROM accounts"),
            std::vector<std::string>{"c\xc3\xa9line@exemple.fr"});
  EXPECT_FALSE(login("C\xc3\x89line@Exemple.fr", password).empty());
  EXPECT_FALSE(login("ce\xcc\x81line@exemple.fr", password).empty());
}

// A save is stored as compact text with its keys in order, whatever form it was sent in.
TEST_F(AccountsTest, SavesAreStoredInOneFormWhateverTheirSending) {
  const TestAccount a = new_account();
  Json doc = save_document(2);
  doc["real"] = 1.5;
  doc["escaped"] = "ligne\n\"guillemets\" \xc3\xa9";
  const std::string compact = compact_text(Json{{"base_revision", 0}, {"data", doc}});
  const std::string spaced = "{\"op_id\": \"save-1\",\n\t\"data\": " + save_text(doc) +
                             ", \"base_revision\": 1}";
  const std::string escaped = "{\"base_revision\":2,\"data\":{\"z\":1.50,\"a\":\"\\u00e9\\/\"}}";
  ASSERT_EQ(client().call("PUT", url("/save"), compact, a.token).status, 200);
  EXPECT_EQ(sql_column(db_path_, "SELECT data FROM saves"), std::vector<std::string>{compact_text(doc)});
  ASSERT_EQ(client().call("PUT", url("/save"), spaced, a.token).status, 200);
  EXPECT_EQ(sql_column(db_path_, "SELECT data FROM saves"), std::vector<std::string>{compact_text(doc)});
  ASSERT_EQ(client().call("PUT", url("/save"), escaped, a.token).status, 200);
  EXPECT_EQ(sql_column(db_path_, "SELECT data FROM saves"),
            std::vector<std::string>{"{\"a\":\"\xc3\xa9/\",\"z\":1.5}"});
  // A repeated key is refused on either path, and nothing is stored.
  for (const std::string& twice :
       {std::string("{\"base_revision\":3,\"data\":{\"a\":1,\"a\":2}}"),
        std::string("{\"base_revision\": 3, \"data\": {}, \"data\": {}}")}) {
    const LoopbackReply r = client().call("PUT", url("/save"), twice, a.token);
    EXPECT_EQ(r.status, 400) << twice;
    EXPECT_EQ(read_text(r.data, "error"), "invalid_json");
  }
  EXPECT_EQ(get_save(a.token).data.value("revision", -1), 3);
}

TEST_F(AccountsTest, RefusesADatabaseOfANewerSchema) {
  new_account();
  stop_service();
  sql_column(db_path_, "UPDATE schema_version SET version = 99");
  ServiceProcess newer;
  EXPECT_FALSE(newer.start({"--port=0", "--db=" + db_path_, "--fast-hash"}));
  EXPECT_EQ(newer.wait_exit(), 1);
  bool explained = false;
  for (const std::string& line : newer.lines())
    explained |= line.find("schéma 99") != std::string::npos;
  EXPECT_TRUE(explained);
  const std::string current = std::to_string(ACCOUNTS_SCHEMA_VERSION);
  sql_column(db_path_, ("UPDATE schema_version SET version = " + current).c_str());
  start_service();
}

}  // namespace
}  // namespace tolvary
