// The account service on HTTP/1.1 (Boost.Beast): a listener and a small pool of threads, each
// connection on its own strand. Logs one line per request: method, path, status, time.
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
