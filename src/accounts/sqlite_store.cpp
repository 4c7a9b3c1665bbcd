/*
 * Keeps accounts, sessions, saves and the ids of past operations in one SQLite file. Opening
 * prepares the folder, sets the connection up and migrates the schema before a store is handed
 * out. The public operations then take the mutex, because they share one connection and its cached
 * statements, while the private helpers expect it to be held already. Writes of several steps run
 * in a transaction that rolls back on an early return. Saves carry a revision that rises by one
 * with each write, and remembered operation ids let a repeated request get its first answer again.
 */
#include "accounts/sqlite_store.h"

#include <sys/stat.h>

#include <filesystem>

#include "accounts/credentials.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// Schema steps: entry i brings a file from version i to version i + 1. Never edit a step
// that has shipped; add a new one.
const char* const MIGRATIONS[ACCOUNTS_SCHEMA_VERSION] = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL,
  privacy_version TEXT NOT NULL,
  minimum_age INTEGER NOT NULL,
  consent_utc INTEGER NOT NULL,
  created_utc INTEGER NOT NULL
);
CREATE TABLE sessions (
  seq INTEGER PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_utc INTEGER NOT NULL
);
CREATE INDEX sessions_by_account ON sessions(account_id);
CREATE TABLE saves (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  revision INTEGER NOT NULL,
  data TEXT NOT NULL,
  saved_utc INTEGER NOT NULL
);
CREATE TABLE save_ops (
  seq INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  op_id TEXT NOT NULL,
  revision INTEGER NOT NULL,
  UNIQUE (account_id, op_id)
);
)sql",
    // Operation ids know what they were used for, so that a save and a trade (or two trades
    // with different partners) can no longer share one. Trades of older files are those whose
    // op_id two accounts hold.
    R"sql(
ALTER TABLE save_ops ADD COLUMN kind INTEGER NOT NULL DEFAULT 0;
ALTER TABLE save_ops ADD COLUMN partner_id INTEGER NOT NULL DEFAULT 0;
UPDATE save_ops SET kind = 1, partner_id = (
  SELECT o.account_id FROM save_ops o
  WHERE o.op_id = save_ops.op_id AND o.account_id <> save_ops.account_id ORDER BY o.seq LIMIT 1)
WHERE EXISTS (SELECT 1 FROM save_ops o
              WHERE o.op_id = save_ops.op_id AND o.account_id <> save_ops.account_id);
)sql",
};

// Stored in save_ops.kind. The values must stay as they are: the second schema step gives old rows
// 0 by default and marks trades with 1.
constexpr int64_t OP_SAVE = 0;
constexpr int64_t OP_TRADE = 1;

// read_account() reads these by position, so a change of order here must be made there too.
constexpr const char* ACCOUNT_COLUMNS =
    "id, email, password_hash, display_name, privacy_version, minimum_age, consent_utc, "
    "created_utc";

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder, and nothing needs creating.
  if (!folder.empty()) {
    std::error_code ec;
    // Must be asked before make_dirs(), which would make the answer true in any case.
    const bool existed = std::filesystem::exists(folder, ec);
    if (!make_dirs(folder.string())) {
      error = strf("Dossier de données %s impossible à créer.", folder.string().c_str());
      return nullptr;
    }
    // Personal data: a folder we made is for this user only.
    if (!existed) ::chmod(folder.c_str(), 0700);
  }
  auto db = SqliteDb::open(path, error);
  if (!db) return nullptr;
  ::chmod(path.c_str(), 0600);
  // WAL: readers never wait for the writer; FULL: an answered write survives a power cut;
  // secure_delete: a deleted account's bytes are overwritten, not left in free pages.
  if (!db->exec("PRAGMA busy_timeout = 5000") || !db->exec("PRAGMA journal_mode = WAL") ||
      !db->exec("PRAGMA synchronous = FULL") || !db->exec("PRAGMA foreign_keys = ON") ||
      !db->exec("PRAGMA secure_delete = ON")) {
    error = strf("Base %s inutilisable (réglages refusés).", path.c_str());
    return nullptr;
  }
  {
    // Asking for WAL can succeed as a statement while the file stays in another mode, so the mode
    // in force is read back.
    SqliteQuery mode = db->query("PRAGMA journal_mode");
    if (!mode.next_row() || to_lower_ascii(mode.column_text(0)) != "wal") {
      error = strf("Base %s : mode WAL indisponible.", path.c_str());
      return nullptr;
    }
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(db)));
  // On success this also empties the caller's error text.
  error = store->migrate();
  if (!error.empty()) return nullptr;
  return store;
}

// Brings the file up to the current schema, one transaction for each step. The new version number
// is committed together with the step's changes, so a failure leaves the file at the last finished
// version and the next open resumes there. Returns an empty string on success.
std::string SqliteStore::migrate() {
  if (!db_->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
    return "Table de version du schéma impossible à créer.";
  }
  int version = schema_version();
  if (version < 0) return "Version du schéma illisible.";
  // A file from a newer schema is refused rather than used with statements that may not fit it.
  if (version > ACCOUNTS_SCHEMA_VERSION) {
    return strf("Base d'une version plus récente du service (schéma %d, connu jusqu'à %d).",
                version, ACCOUNTS_SCHEMA_VERSION);
  }
  while (version < ACCOUNTS_SCHEMA_VERSION) {
    SqliteTransaction tx(*db_);
    // Emails are rewritten only in the step from version 1 to 2, inside its transaction.
    if (!tx.ok() || !db_->exec(MIGRATIONS[version]) ||
        (version == 1 && !renormalise_emails())) {
      return strf("Migration du schéma %d vers %d impossible.", version, version + 1);
    }
    // The version table starts without a row: a new file gets INSERT 1 after step 0, then UPDATE
    // to 2 after step 1.
    const bool stamped = version == 0
                             ? db_->query("INSERT INTO schema_version (version) VALUES (?1)")
                                   .bind(1, int64_t{version + 1})
                                   .run()
                             : db_->query("UPDATE schema_version SET version = ?1")
                                   .bind(1, int64_t{version + 1})
                                   .run();
    if (!stamped || !tx.commit()) {
      return strf("Migration du schéma %d vers %d impossible.", version, version + 1);
    }
    ++version;
  }
  return "";
}

// Rewrites stored emails that differ from what normalise_email() now gives, since lookups compare
// the text exactly.
bool SqliteStore::renormalise_emails() {
  // Changes are gathered first and written after the read has ended: updating the table under a
  // running SELECT could make rows show up twice or be missed.
  std::vector<std::pair<int64_t, std::string>> changed;
  {
    SqliteQuery q = db_->query("SELECT id, email FROM accounts");
    while (q.next_row()) {
      const std::string stored = q.column_text(1);
      const std::string normal = normalise_email(stored);
      if (normal != stored) changed.emplace_back(q.column_int(0), normal);
    }
    // The loop also stops on a read error, and a partial list must not pass for a finished step.
    if (!q.done()) return false;
  }
  for (const auto& [id, email] : changed) {
    // A look-alike that already has the normal form keeps its old text.
    if (!db_->query("UPDATE OR IGNORE accounts SET email = ?1 WHERE id = ?2")
             .bind(1, email)
             .bind(2, id)
             .run()) {
      return false;
    }
  }
  return true;
}

// Gives 0 when the table has no row yet, which is a new file, and -1 when the read fails.
int SqliteStore::schema_version() {
  SqliteQuery q = db_->query("SELECT version FROM schema_version LIMIT 1");
  if (q.next_row()) return static_cast<int>(q.column_int(0));
  return q.done() ? 0 : -1;
}

// Inserts the account and fills in account.id, which counts only when the result is OK. The email
// is compared and stored as given; it is not normalised here.
StoreResult SqliteStore::create_account(AccountRecord& account) {
  // Declared before the transaction and so destroyed after it: a rollback still happens under the
  // lock. The other writing methods keep this order.
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  if (!tx.ok()) return StoreResult::FAILED;
  {
    // Looking first lets a taken email answer DUPLICATE instead of a general failure. The write
    // lock is already held, so no other connection can add the same email before the insert.
    SqliteQuery taken = db_->query("SELECT 1 FROM accounts WHERE email = ?1");
    taken.bind(1, account.email);
    if (taken.next_row()) return StoreResult::DUPLICATE;
    if (!taken.done()) return StoreResult::FAILED;
  }
  const bool inserted =
      db_->query(
             "INSERT INTO accounts (email, password_hash, display_name, privacy_version, "
             "minimum_age, consent_utc, created_utc) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
          .bind(1, account.email)
          .bind(2, account.password_hash)
          .bind(3, account.display_name)
          .bind(4, account.privacy_version)
          .bind(5, int64_t{account.minimum_age ? 1 : 0})
          .bind(6, account.consent_utc)
          .bind(7, account.created_utc)
          .run();
  if (!inserted) return StoreResult::FAILED;
  // The row id belongs to this connection's latest insert; the mutex keeps another thread from
  // inserting in between.
  SqliteQuery id = db_->query("SELECT last_insert_rowid()");
  if (!id.next_row()) return StoreResult::FAILED;
  account.id = id.column_int(0);
  return tx.commit() ? StoreResult::OK : StoreResult::FAILED;
}

// Shared by both lookups; the caller holds the mutex. The SQL must have a single parameter and
// select ACCOUNT_COLUMNS. A non-empty email is bound to it, otherwise the id is. On a result other
// than OK, out is left untouched.
StoreResult SqliteStore::read_account(const char* sql, int64_t id, const std::string& email,
                                      AccountRecord& out) {
  SqliteQuery q = db_->query(sql);
  if (email.empty()) {
    q.bind(1, id);
  } else {
    q.bind(1, email);
  }
  if (!q.next_row()) return q.done() ? StoreResult::MISSING : StoreResult::FAILED;
  out.id = q.column_int(0);
  out.email = q.column_text(1);
  out.password_hash = q.column_text(2);
  out.display_name = q.column_text(3);
  out.privacy_version = q.column_text(4);
  out.minimum_age = q.column_int(5) != 0;
  out.consent_utc = q.column_int(6);
  out.created_utc = q.column_int(7);
  return StoreResult::OK;
}

StoreResult SqliteStore::find_account_by_email(const std::string& email, AccountRecord& out) {
  // Without this test read_account() would take the empty email as a lookup by id and bind 0.
  if (email.empty()) return StoreResult::MISSING;
  static const std::string sql =
      std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE email = ?1";
  std::lock_guard lock(mutex_);
  return read_account(sql.c_str(), 0, email, out);
}

StoreResult SqliteStore::find_account(int64_t id, AccountRecord& out) {
  static const std::string sql =
      std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE id = ?1";
  // Only the connection needs the lock; the static text above is built once, on the first call.
  std::lock_guard lock(mutex_);
  return read_account(sql.c_str(), id, "", out);
}

StoreResult SqliteStore::delete_account(int64_t id) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  if (!tx.ok()) return StoreResult::FAILED;
  // Explicit deletes, so nothing depends on the foreign-key pragma being on.
  for (const char* sql :
       {"DELETE FROM save_ops WHERE account_id = ?1", "DELETE FROM saves WHERE account_id = ?1",
        "DELETE FROM sessions WHERE account_id = ?1"}) {
    // Returning here drops the transaction, so the rows already deleted come back.
    if (!db_->query(sql).bind(1, id).run()) return StoreResult::FAILED;
  }
  if (!db_->query("DELETE FROM accounts WHERE id = ?1").bind(1, id).run()) {
    return StoreResult::FAILED;
  }
  // Counts the accounts row alone, as that DELETE ran last. With an unknown id it is 0 and the
  // answer is MISSING.
  const bool removed = db_->changes() > 0;
  if (!tx.commit()) return StoreResult::FAILED;
  // The write-ahead log still holds the account's pages until a checkpoint: copy them into
  // the file (where secure_delete has wiped them) and empty the log now.
  if (removed) db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return removed ? StoreResult::OK : StoreResult::MISSING;
}

// Adds a session and drops the account's oldest ones beyond the limit, both in one transaction.
StoreResult SqliteStore::add_session(int64_t account_id, const std::string& token_hash,
                                     int64_t now_utc) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  if (!tx.ok()) return StoreResult::FAILED;
  const bool added =
      db_->query("INSERT INTO sessions (token_hash, account_id, created_utc) VALUES (?1, ?2, ?3)")
          .bind(1, token_hash)
          .bind(2, account_id)
          .bind(3, now_utc)
          .run();
  // OFFSET skips the newest sessions that may stay. With a limit of 3 and seq values 4, 5, 7 and
  // 9, it lands on 4, and rows up to 4 go. With three rows or fewer the subquery is NULL and
  // nothing is deleted.
  const bool pruned =
      added && db_->query(
                      "DELETE FROM sessions WHERE account_id = ?1 AND seq <= (SELECT seq FROM "
                      "sessions WHERE account_id = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2)")
                   .bind(1, account_id)
                   .bind(2, int64_t{MAX_SESSIONS_PER_ACCOUNT})
                   .run();
  return pruned && tx.commit() ? StoreResult::OK : StoreResult::FAILED;
}

// Finds the account by exact token hash; account_id is written only on OK.
StoreResult SqliteStore::session_account(const std::string& token_hash, int64_t& account_id) {
  std::lock_guard lock(mutex_);
  SqliteQuery q = db_->query("SELECT account_id FROM sessions WHERE token_hash = ?1");
  q.bind(1, token_hash);
  if (!q.next_row()) return q.done() ? StoreResult::MISSING : StoreResult::FAILED;
  account_id = q.column_int(0);
  return StoreResult::OK;
}

StoreResult SqliteStore::remove_session(const std::string& token_hash) {
  std::lock_guard lock(mutex_);
  // A single statement is atomic by itself and needs no transaction. The mutex still matters,
  // because changes() below belongs to the connection.
  if (!db_->query("DELETE FROM sessions WHERE token_hash = ?1").bind(1, token_hash).run()) {
    return StoreResult::FAILED;
  }
  return db_->changes() > 0 ? StoreResult::OK : StoreResult::MISSING;
}

// An account that has no save yet is not an error: the answer is OK with a default SaveRecord.
StoreResult SqliteStore::load_save(int64_t account_id, SaveRecord& out) {
  std::lock_guard lock(mutex_);
  SqliteQuery q = db_->query("SELECT revision, data, saved_utc FROM saves WHERE account_id = ?1");
  q.bind(1, account_id);
  // Cleared before the read, so old contents do not survive when there is no row or the read
  // fails.
  out = SaveRecord{};
  if (q.next_row()) {
    out.revision = q.column_int(0);
    out.data = q.column_text(1);
    out.saved_utc = q.column_int(2);
    return StoreResult::OK;
  }
  return q.done() ? StoreResult::OK : StoreResult::FAILED;
}

StoreResult SqliteStore::save_revision(int64_t account_id, int64_t& revision) {
  std::lock_guard lock(mutex_);
  const int64_t stored = stored_revision(account_id);
  // A negative value is the helper's sign of a failed read, not a revision.
  if (stored < 0) return StoreResult::FAILED;
  revision = stored;
  return StoreResult::OK;
}

// Gives 0 when no save exists and -1 on a read error. A first save must therefore come with base
// revision 0, and it is stored as revision 1.
int64_t SqliteStore::stored_revision(int64_t account_id) {
  SqliteQuery q = db_->query("SELECT revision FROM saves WHERE account_id = ?1");
  q.bind(1, account_id);
  if (q.next_row()) return q.column_int(0);
  return q.done() ? 0 : -1;
}

// Looks up what an operation id did for this account. A positive revision is the one that
// operation produced; -1 means the lookup failed.
SqliteStore::SeenOp SqliteStore::seen_op(int64_t account_id, const std::string& op_id) {
  SeenOp seen;
  // An empty id is never recorded by remember_op(), so there is nothing to look for.
  if (op_id.empty()) return seen;
  SqliteQuery q = db_->query(
      "SELECT revision, kind, partner_id FROM save_ops WHERE account_id = ?1 AND op_id = ?2");
  q.bind(1, account_id).bind(2, op_id);
  if (q.next_row()) {
    seen.revision = q.column_int(0);
    seen.trade = q.column_int(1) == OP_TRADE;
    seen.partner_id = q.column_int(2);
  } else if (!q.done()) {
    seen.revision = -1;
  }
  return seen;
}

// Inserts the account's only save row or overwrites it. It does not compare revisions: the caller
// checks them first, in the same transaction.
bool SqliteStore::store_save(int64_t account_id, int64_t revision, const std::string& data,
                             int64_t now) {
  return db_
      ->query(
          "INSERT INTO saves (account_id, revision, data, saved_utc) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (account_id) DO UPDATE SET revision = excluded.revision, "
          "data = excluded.data, saved_utc = excluded.saved_utc")
      .bind(1, account_id)
      .bind(2, revision)
      .bind(3, data)
      .bind(4, now)
      .run();
}

// Records the operation id and then prunes the oldest ones, as add_session() does with sessions. A
// partner_id of 0 marks a save, which is free for this use because SQLite numbers accounts from 1.
// Once an id has been pruned, repeating that save no longer counts as a replay; it meets the
// revision check and comes back STALE, as the stored revision has moved on.
bool SqliteStore::remember_op(int64_t account_id, const std::string& op_id, int64_t revision,
                              int64_t partner_id) {
  // A save without an id is still written, but sending it again cannot be recognised as a repeat.
  if (op_id.empty()) return true;
  return db_->query(
                "INSERT INTO save_ops (account_id, op_id, revision, kind, partner_id) "
                "VALUES (?1, ?2, ?3, ?4, ?5)")
             .bind(1, account_id)
             .bind(2, op_id)
             .bind(3, revision)
             .bind(4, partner_id == 0 ? OP_SAVE : OP_TRADE)
             .bind(5, partner_id)
             .run() &&
         db_->query(
                "DELETE FROM save_ops WHERE account_id = ?1 AND seq <= (SELECT seq FROM save_ops "
                "WHERE account_id = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2)")
             .bind(1, account_id)
             .bind(2, int64_t{MAX_OPS_PER_ACCOUNT})
             .run();
}

// Stores a save if the client worked from the current revision. With revision 4 stored and base 4,
// the save becomes 5. The same op_id sent again gets 5 and replayed, with nothing written. Another
// op_id with base 4 gets STALE and the current revision 5.
WriteOutcome SqliteStore::write_save(int64_t account_id, const std::string& op_id,
                                     int64_t base_revision, const std::string& data,
                                     int64_t now_utc) {
  std::lock_guard lock(mutex_);
  WriteOutcome out;
  SqliteTransaction tx(*db_);
  if (!tx.ok()) return out;
  // Must come before the revision check: a repeated request still carries its old base and would
  // otherwise be called stale.
  const SeenOp seen = seen_op(account_id, op_id);
  if (seen.revision < 0) return out;
  if (seen.revision > 0) {
    // The id already belongs to a trade, so answering with that revision would pass off this save
    // as stored.
    if (seen.trade) {
      out.result = StoreResult::CONFLICT;
      return out;
    }
    out.result = StoreResult::OK;
    // This is the revision the first request produced; later saves may have raised the stored one
    // since. The data sent this time is not compared.
    out.revision = seen.revision;
    out.replayed = true;
    return out;
  }
  const int64_t current = stored_revision(account_id);
  if (current < 0) return out;
  if (current != base_revision) {
    out.result = StoreResult::STALE;
    out.revision = current;
    return out;
  }
  const int64_t next = current + 1;
  // The save and its operation id are committed together. Were the id lost, a repeat could not be
  // told from a new request.
  if (!store_save(account_id, next, data, now_utc) || !remember_op(account_id, op_id, next, 0) ||
      !tx.commit()) {
    return out;
  }
  out.result = StoreResult::OK;
  out.revision = next;
  return out;
}

// Writes both players' saves in one transaction, so neither side can change without the other.
// Each save moves on from its own revision: with 7 and 3 stored, the trade leaves 8 and 4.
TradeOutcome SqliteStore::commit_trade(const std::string& op_id, const TradeSide& a,
                                       const TradeSide& b, int64_t now_utc) {
  std::lock_guard lock(mutex_);
  TradeOutcome out;
  SqliteTransaction tx(*db_);
  if (!tx.ok()) return out;
  const SeenOp seen_a = seen_op(a.account_id, op_id);
  const SeenOp seen_b = seen_op(b.account_id, op_id);
  if (seen_a.revision < 0 || seen_b.revision < 0) return out;
  // One known side is enough to stop a new write: the id has been used, and only the very same
  // trade may get its answer again.
  if (seen_a.revision > 0 || seen_b.revision > 0) {
    // Each record must name the other account as partner. The same id reused with a third player,
    // or first used for a save, is a CONFLICT.
    const bool same_trade = seen_a.trade && seen_b.trade && seen_a.partner_id == b.account_id &&
                            seen_b.partner_id == a.account_id;
    if (!same_trade) {
      out.result = StoreResult::CONFLICT;
      return out;
    }
    out.result = StoreResult::OK;
    out.revision_a = seen_a.revision;
    out.revision_b = seen_b.revision;
    out.replayed = true;
    return out;
  }
  const int64_t current_a = stored_revision(a.account_id);
  const int64_t current_b = stored_revision(b.account_id);
  if (current_a < 0 || current_b < 0) return out;
  // One outdated side blocks the trade. Both current revisions are returned, so the caller can
  // compare them with its own and see which side moved.
  if (current_a != a.base_revision || current_b != b.base_revision) {
    out.result = StoreResult::STALE;
    out.revision_a = current_a;
    out.revision_b = current_b;
    return out;
  }
  // The steps stop at the first failure, and the transaction's destructor then undoes the ones
  // already done.
  if (!store_save(a.account_id, current_a + 1, a.data, now_utc) ||
      !store_save(b.account_id, current_b + 1, b.data, now_utc) ||
      !remember_op(a.account_id, op_id, current_a + 1, b.account_id) ||
      !remember_op(b.account_id, op_id, current_b + 1, a.account_id) || !tx.commit()) {
    return out;
  }
  // The outcome is filled in only after the commit, so OK is not reported for a trade that was
  // rolled back.
  out.result = StoreResult::OK;
  out.revision_a = current_a + 1;
  out.revision_b = current_b + 1;
  return out;
}

}  // namespace tolvary
