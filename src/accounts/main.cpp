// tolvary-accounts: the account service of online play, a program of its own.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "accounts/account_server.h"
#include "accounts/account_service.h"
#include "accounts/account_settings.h"
#include "accounts/credentials.h"
#include "accounts/sqlite_store.h"

using namespace tolvary;

int main(int argc, char** argv) {
  AccountSettings settings;
  bool help = false;
  const std::string problem =
      parse_account_args(std::vector<std::string>(argv + 1, argv + argc), settings, help);
  if (help) {
    std::fputs(account_usage().c_str(), stdout);
    return 0;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  if (!init_crypto()) {
    std::fprintf(stderr, "Initialisation de libsodium impossible.\n");
    return 1;
  }
  if (settings.db_path.empty()) settings.db_path = default_db_path();
  if (settings.db_path.empty()) {
    std::fprintf(stderr, "Aucun dossier personnel pour la base de comptes : indique --db=.\n");
    return 2;
  }

  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::open(settings.db_path, error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const PasswordHasher hasher(settings.fast_hash);
  LoginLimits limits;
  limits.per_email = settings.login_failures_per_email;
  limits.per_address = settings.login_failures_per_address;
  limits.window_s = settings.login_window_s;
  AccountService service(*store, hasher, {}, limits);

  // A closed log pipe must not stop the service: writes then fail instead of killing it.
  ::signal(SIGPIPE, SIG_IGN);
  // The serving threads inherit this mask, so only the wait below sees the stop signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  AccountServer server(service, settings);
  error = server.start();
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "%s\n", server.ready_line().c_str());
  std::fflush(stderr);

  int received = 0;
  sigwait(&stop_signals, &received);
  server.stop();
  std::fprintf(stderr, "TOLVARY_ACCOUNTS_STOPPED\n");
  return 0;
}
