// The real processes on loopback: the account service on a temporary database and
// `tolvary --server` talking to it, with scripted players and accounts made through the
// service's own HTTP interface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/loopback_client.h"
#include "accounts/service_process.h"
#include "base/json.h"
#include "rules/core/clock.h"
#include "server/support/ws_test_client.h"

namespace tolvary {

struct LiveAccount {
  std::string email;
  std::string token;
  std::string name;
};

class LiveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void start_accounts(uint16_t port = 0);
  void stop_accounts();
  void start_server();
  int stop_server();
  int kill_server();

  // A registered, logged-in account whose save holds a companion.
  LiveAccount new_account(const std::string& name);
  LoopbackReply stored_save(const LiveAccount& a);

  std::shared_ptr<WsTestClient> connect();
  // hello and welcome; none when something else came.
  std::optional<Json> join(WsTestClient& c, const LiveAccount& a,
                           const std::string& version = "0.31.0");
  std::vector<std::string> server_lines() const;
  // The server's resident memory in KiB.
  long server_rss_kib() const;

  std::string dir_;
  Clock clock_;
  std::unique_ptr<ServiceProcess> accounts_;
  std::unique_ptr<ServiceProcess> server_;
  std::unique_ptr<LoopbackClient> http_;
  uint16_t accounts_port_ = 0;
  // The game binary start_server runs (a test may run it beside resources of its own).
  std::string server_exe_ = TOLVARY_EXE;
  std::vector<std::string> past_server_lines_;
  // Every client's connection runs while any of them waits, as separate devices would.
  std::vector<std::weak_ptr<WsTestClient>> clients_;
};

}  // namespace tolvary
