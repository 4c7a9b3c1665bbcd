// Thin RAII layer over SQLite: a connection, cached prepared statements (every value goes in
// through a bind, never into the SQL text) and a transaction guard.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvary {

class SqliteDb;

// One use of a cached statement; resets it (and clears its bindings) when it ends, so no
// read stays open past its scope.
class SqliteQuery {
 public:
  SqliteQuery(SqliteDb& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;
  ~SqliteQuery();

  bool ok() const { return stmt_ != nullptr && ok_; }
  SqliteQuery& bind(int index, int64_t value);
  SqliteQuery& bind(int index, const std::string& value);

  // true while a row is there; check done() after the loop to tell the end from an error.
  bool next_row();
  // Steps a statement that returns no rows; true when it completed.
  bool run();
  bool done() const { return done_; }

  int64_t column_int(int index) const;
  std::string column_text(int index) const;

 private:
  SqliteDb* db_;
  sqlite3_stmt* stmt_;
  bool ok_ = true;
  bool done_ = false;
};

class SqliteDb {
 public:
  // Opens (creating) the file; nullptr with a French text in error on failure.
  static std::unique_ptr<SqliteDb> open(const std::string& path, std::string& error);
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;
  ~SqliteDb();

  // Runs SQL without parameters (schema, pragmas); logs and answers false on failure.
  bool exec(const char* sql);
  // The cached statement for this SQL, ready to bind. A failed prepare gives a query whose
  // ok() is false (logged).
  SqliteQuery query(const char* sql);
  // Number of rows changed by the last statement.
  int64_t changes() const;
  void log_failure(const char* what) const;

 private:
  explicit SqliteDb(sqlite3* db) : db_(db) {}

  struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
  };
  sqlite3* db_;
  std::map<std::string, std::unique_ptr<sqlite3_stmt, StatementDeleter>> statements_;
};

// BEGIN IMMEDIATE at construction; rolled back at the end of its scope unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDb& db);
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  bool ok() const { return open_; }
  bool commit();

 private:
  SqliteDb& db_;
  bool open_ = false;
};

}  // namespace tolvary
