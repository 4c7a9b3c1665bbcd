// The account service on HTTP/1.1 (Boost.Beast): a listener and one event loop per serving
// thread, password hashing on a few threads of its own. Logs one line per request: method,
// path, status, time.
//
// At its limits: at most max_connections open connections (within the descriptor allowance;
// past it new clients wait in the listen queue while idle connections are closed after 1 s);
// bodies in flight hold at most body_budget bytes together (past it: 503 "busy" with
// "Retry-After"); the route, method and token are checked from the head before any body is
// read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "accounts/account_service.h"
#include "accounts/account_settings.h"

namespace tolvary {

// Receives every log line of the server (without the final newline). The default writes it to
// the error stream.
using ServerLogSink = std::function<void(const std::string& line)>;

// Raises the soft limit of open descriptors to the hard one; answers the limit now in force
// (-1 when it cannot be read).
int raise_descriptor_limit();

class AccountServer {
 public:
  // The service must outlive the server.
  AccountServer(AccountService& service, AccountSettings settings, ServerLogSink sink = {});
  AccountServer(const AccountServer&) = delete;
  AccountServer& operator=(const AccountServer&) = delete;
  ~AccountServer();

  // Binds, listens and starts the threads; "" or a French text saying what failed.
  std::string start();
  // The bound port (the chosen one when the settings asked for 0).
  uint16_t port() const;
  // Stops accepting, drops open connections and joins the threads. Idempotent.
  void stop();

  // "TOLVARY_ACCOUNTS_READY <address>:<port> <prefix>": the line printed once listening.
  std::string ready_line() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvary
