/*
 * Runs SQL on one SQLite connection. SqliteDb prepares a statement the first time its text is
 * asked for, keeps it in a map and lends it out through a SqliteQuery, which binds, steps and
 * finally resets it. Errors are logged where they occur and stay in the query, so a chain of binds
 * ending in run() needs a single check. Two live queries with the same SQL would share one
 * statement: the first must end before the second starts.
 */
#include "accounts/sqlite_db.h"

#include <sqlite3.h>

#include "base/log.h"
#include "base/strings.h"

namespace tolvary {

SqliteQuery::~SqliteQuery() {
  if (stmt_ != nullptr) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

// Parameter indexes start at 1. After a failed bind the later ones do nothing, and the statement
// is not stepped.
SqliteQuery& SqliteQuery::bind(int index, int64_t value) {
  if (ok() && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
    ok_ = false;
    db_->log_failure("liaison d'un paramètre");
  }
  return *this;
}

SqliteQuery& SqliteQuery::bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before the
  // first step.
  if (ok() && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT) != SQLITE_OK) {
    ok_ = false;
    db_->log_failure("liaison d'un paramètre");
  }
  return *this;
}

bool SqliteQuery::next_row() {
  // Stepping a finished statement again would restart it, and an INSERT would then run twice.
  if (!ok() || done_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    done_ = true;
  } else {
    ok_ = false;
    db_->log_failure("lecture");
  }
  return false;
}

bool SqliteQuery::run() {
  while (next_row()) {
  }
  return done_;
}

// Columns count from 0, and reading them needs a next_row() that has just returned true.
int64_t SqliteQuery::column_int(int index) const {
  return sqlite3_column_int64(stmt_, index);
}

std::string SqliteQuery::column_text(int index) const {
  // The text is fetched before its size because the fetch may convert the value. SQL NULL reads as
  // an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::unique_ptr<SqliteDb> SqliteDb::open(const std::string& path, std::string& error) {
  sqlite3* raw = nullptr;
  // NOMUTEX leaves out SQLite's own locking: callers must keep two threads from using the
  // connection at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = strf("Ouverture de la base %s impossible : %s", path.c_str(),
                 raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    // A failed open usually still yields a handle to close, and its message must be read first.
    sqlite3_close(raw);
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  return std::unique_ptr<SqliteDb>(new SqliteDb(raw));
}

SqliteDb::~SqliteDb() {
  // Statements go first, since sqlite3_close() refuses to close a connection that still has some.
  statements_.clear();
  sqlite3_close(db_);
}

void SqliteDb::StatementDeleter::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

bool SqliteDb::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  log_warning(strf("Base de comptes : échec de « %.60s » : %s", sql,
                   message ? message : sqlite3_errmsg(db_)));
  sqlite3_free(message);
  return false;
}

SqliteQuery SqliteDb::query(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      log_failure("préparation d'une requête");
      sqlite3_finalize(stmt);
      return SqliteQuery(*this, nullptr);
    }
    it = statements_.emplace(sql, std::unique_ptr<sqlite3_stmt, StatementDeleter>(stmt)).first;
  }
  // The map keeps ownership; the query only borrows the pointer.
  return SqliteQuery(*this, it->second.get());
}

int64_t SqliteDb::changes() const {
  return sqlite3_changes64(db_);
}

void SqliteDb::log_failure(const char* what) const {
  log_warning(strf("Base de comptes : échec (%s) : %s", what, sqlite3_errmsg(db_)));
}

SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) {
  // IMMEDIATE takes the write lock at once, so what the transaction reads cannot be changed by
  // another connection before it writes.
  open_ = db_.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (open_) db_.exec("ROLLBACK");
}

bool SqliteTransaction::commit() {
  if (!open_) return false;
  // Cleared first, so the destructor does not roll back a second time.
  open_ = false;
  if (db_.exec("COMMIT")) return true;
  // A COMMIT that fails, for instance on a busy file, can leave the transaction open; the
  // connection must not stay inside it.
  db_.exec("ROLLBACK");
  return false;
}

}  // namespace tolvary
