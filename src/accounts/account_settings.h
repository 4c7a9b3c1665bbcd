// Settings of the account service, read from its command-line switches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvary {

constexpr const char* ACCOUNTS_ADDRESS = "127.0.0.1";
constexpr uint16_t ACCOUNTS_PORT = 24810;
constexpr const char* ACCOUNTS_PREFIX = "/v1";
// Two full saves travel in one trade body; a 100-creature save is about 100 KiB.
constexpr size_t ACCOUNTS_BODY_LIMIT = 4 * 1024 * 1024;
// Memory that the bodies of all requests in flight may hold together.
constexpr size_t ACCOUNTS_BODY_BUDGET = 64 * 1024 * 1024;
constexpr int ACCOUNTS_MAX_CONNECTIONS = 1000;
// Argon2id threads; each hash holds 64 MiB while it runs.
constexpr int ACCOUNTS_HASH_THREADS = 2;
// Failed logins allowed per e-mail and per client address within one window.
constexpr int ACCOUNTS_LOGIN_FAILURES_PER_EMAIL = 10;
constexpr int ACCOUNTS_LOGIN_FAILURES_PER_ADDRESS = 100;
constexpr int ACCOUNTS_LOGIN_WINDOW_S = 900;

// The machine's cores (at least 1, at most 64): the default number of serving threads.
int machine_cores();

struct AccountSettings {
  std::string address = ACCOUNTS_ADDRESS;
  uint16_t port = ACCOUNTS_PORT;  // 0: any free port (the ready line names it)
  std::string prefix = ACCOUNTS_PREFIX;
  std::string db_path;  // empty: default_db_path()
  size_t body_limit = ACCOUNTS_BODY_LIMIT;
  size_t body_budget = ACCOUNTS_BODY_BUDGET;
  int threads = machine_cores();
  int max_connections = ACCOUNTS_MAX_CONNECTIONS;
  int hash_threads = ACCOUNTS_HASH_THREADS;
  int login_failures_per_email = ACCOUNTS_LOGIN_FAILURES_PER_EMAIL;
  int login_failures_per_address = ACCOUNTS_LOGIN_FAILURES_PER_ADDRESS;
  int login_window_s = ACCOUNTS_LOGIN_WINDOW_S;
  // Minimum Argon2id limits: for test runs only, never for real accounts.
  bool fast_hash = false;
};

// "<XDG data home>/tolvary-accounts/accounts.sqlite3" (default ~/.local/share/...); "" when
// the user has no home folder (the service then needs "--db=").
std::string default_db_path();

// "/v1", "v1/" and "/v1/" all give "/v1"; "" and "/" give "" (no prefix).
std::string normalise_prefix(const std::string& prefix);

// Reads "--address=", "--port=", "--prefix=", "--db=", "--body-limit=", "--body-budget=",
// "--threads=", "--max-connections=", "--hash-threads=", "--login-failures-per-email=",
// "--login-failures-per-address=", "--login-window=", "--fast-hash" and "--help". Answers "" or a French text naming the faulty switch.
std::string parse_account_args(const std::vector<std::string>& args, AccountSettings& out,
                               bool& help);

// The usage text printed by "--help".
std::string account_usage();

}  // namespace tolvary
