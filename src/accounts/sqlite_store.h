// The embedded store: one SQLite file in WAL mode, its schema created and migrated here.
// One connection, used by one request at a time (the lock); SQLite serialises writers anyway.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "accounts/account_store.h"
#include "accounts/sqlite_db.h"

namespace tolvary {

// The schema version this build writes; older files are migrated step by step at open.
constexpr int ACCOUNTS_SCHEMA_VERSION = 2;
// Sessions kept per account; a new login drops the oldest beyond this.
constexpr int MAX_SESSIONS_PER_ACCOUNT = 20;
// Operation ids remembered per account, for retried writes. Forgetting an old one cannot
// make a write count twice: its base revision is stale by then, so the retry is refused.
constexpr int MAX_OPS_PER_ACCOUNT = 200;

class SqliteStore final : public AccountStore {
 public:
  // Makes the folder, opens the file, applies the pragmas and migrates the schema; nullptr
  // with a French text in error on failure. A file of a newer schema is refused.
  static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);

  StoreResult create_account(AccountRecord& account) override;
  StoreResult find_account_by_email(const std::string& email, AccountRecord& out) override;
  StoreResult find_account(int64_t id, AccountRecord& out) override;
  StoreResult delete_account(int64_t id) override;
  StoreResult add_session(int64_t account_id, const std::string& token_hash,
                          int64_t now_utc) override;
  StoreResult session_account(const std::string& token_hash, int64_t& account_id) override;
  StoreResult remove_session(const std::string& token_hash) override;
  StoreResult load_save(int64_t account_id, SaveRecord& out) override;
  StoreResult save_revision(int64_t account_id, int64_t& revision) override;
  WriteOutcome write_save(int64_t account_id, const std::string& op_id, int64_t base_revision,
                          const std::string& data, int64_t now_utc) override;
  TradeOutcome commit_trade(const std::string& op_id, const TradeSide& a, const TradeSide& b,
                            int64_t now_utc) override;

  int schema_version();

 private:
  explicit SqliteStore(std::unique_ptr<SqliteDb> db) : db_(std::move(db)) {}
  std::string migrate();
  StoreResult read_account(const char* sql, int64_t id, const std::string& email,
                           AccountRecord& out);
  // Inside a transaction: the stored revision (0 when none), -1 on failure.
  int64_t stored_revision(int64_t account_id);
  // An op_id as one account remembers it.
  struct SeenOp {
    int64_t revision = 0;  // 0: unseen; -1: the lookup failed
    bool trade = false;
    int64_t partner_id = 0;
  };
  SeenOp seen_op(int64_t account_id, const std::string& op_id);
  bool store_save(int64_t account_id, int64_t revision, const std::string& data, int64_t now);
  bool remember_op(int64_t account_id, const std::string& op_id, int64_t revision,
                   int64_t partner_id);
  // Brings stored e-mails to normalise_email()'s form where that makes no duplicate.
  bool renormalise_emails();

  std::mutex mutex_;
  std::unique_ptr<SqliteDb> db_;
};

}  // namespace tolvary
