// The account service's storage, behind one small interface. Every operation that changes
// more than one row is one transaction: it happens whole or not at all.
#pragma once

#include <cstdint>
#include <string>

namespace tolvary {

enum class StoreResult {
  OK,
  MISSING,    // no such account, session or operation
  DUPLICATE,  // the e-mail already has an account
  STALE,      // the base revision is not the stored one
  CONFLICT,   // the op_id belongs to another operation (a save, a trade, another partner)
  FAILED,     // the storage itself failed (logged by the store)
};

struct AccountRecord {
  int64_t id = 0;
  std::string email;          // normalise_email()
  std::string password_hash;  // Argon2id string form
  std::string display_name;
  std::string privacy_version;  // the policy version consented to
  bool minimum_age = false;
  int64_t consent_utc = 0;
  int64_t created_utc = 0;
};

struct SaveRecord {
  int64_t revision = 0;  // 0: no save stored (data empty)
  std::string data;      // the save document as compact JSON text
  int64_t saved_utc = 0;
};

struct WriteOutcome {
  StoreResult result = StoreResult::FAILED;
  // OK: the new revision (or, for a replayed operation, the one it produced);
  // STALE: the stored revision.
  int64_t revision = 0;
  bool replayed = false;
};

struct TradeSide {
  int64_t account_id = 0;
  int64_t base_revision = 0;
  std::string data;
};

struct TradeOutcome {
  StoreResult result = StoreResult::FAILED;
  // OK: the new revisions (or those of the replayed trade); STALE: the stored ones.
  int64_t revision_a = 0;
  int64_t revision_b = 0;
  bool replayed = false;
};

class AccountStore {
 public:
  virtual ~AccountStore() = default;

  // Fills out.id on OK.
  virtual StoreResult create_account(AccountRecord& account) = 0;
  virtual StoreResult find_account_by_email(const std::string& email, AccountRecord& out) = 0;
  virtual StoreResult find_account(int64_t id, AccountRecord& out) = 0;
  // Removes the account with its sessions, save and operation ids.
  virtual StoreResult delete_account(int64_t id) = 0;

  // Sessions are known only by the SHA-256 of their token. Adding one may drop the
  // account's oldest sessions beyond a fixed number.
  virtual StoreResult add_session(int64_t account_id, const std::string& token_hash,
                                  int64_t now_utc) = 0;
  virtual StoreResult session_account(const std::string& token_hash, int64_t& account_id) = 0;
  virtual StoreResult remove_session(const std::string& token_hash) = 0;

  // OK with revision 0 when the account has no save.
  virtual StoreResult load_save(int64_t account_id, SaveRecord& out) = 0;
  // The stored revision alone (0 when none), without reading the save.
  virtual StoreResult save_revision(int64_t account_id, int64_t& revision) = 0;
  // Stores data as revision base + 1 when base is the stored revision. A non-empty op_id
  // already seen for a save of this account answers the revision it produced and writes
  // nothing; one seen for a trade is a CONFLICT.
  virtual WriteOutcome write_save(int64_t account_id, const std::string& op_id,
                                  int64_t base_revision, const std::string& data,
                                  int64_t now_utc) = 0;
  // Both saves or neither; the op_id is remembered for both accounts. The same trade again
  // (same op_id, same two accounts) replays; an op_id that either account used for anything
  // else is a CONFLICT.
  virtual TradeOutcome commit_trade(const std::string& op_id, const TradeSide& a,
                                    const TradeSide& b, int64_t now_utc) = 0;
};

}  // namespace tolvary
