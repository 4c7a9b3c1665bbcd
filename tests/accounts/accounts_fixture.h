// Fixture of the account service's integration tests: the real binary on a free loopback
// port with a temporary database, a client, account helpers, and at the end a check that no
// password, token or save text given to the service appears in anything it logged.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accounts/loopback_client.h"
#include "accounts/service_process.h"
#include "base/json.h"

namespace tolvary {

struct TestAccount {
  std::string email;
  std::string password;
  std::string token;
};

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)starts the service on the same database with these extra switches.
  void start_service(const std::vector<std::string>& extra = {});
  void stop_service();

  // A client of the running service (one per thread for concurrent use).
  std::unique_ptr<LoopbackClient> new_client() const;
  LoopbackClient& client();

  std::string url(const std::string& path) const { return "/v1" + path; }
  uint16_t port() const;

  LoopbackReply register_account(const std::string& email, const std::string& password,
                                 const std::string& display_name = "Gardienne");
  // A fresh account (unique e-mail and password), logged in.
  TestAccount new_account(const std::string& display_name = "Gardienne");
  std::string login(const std::string& email, const std::string& password);

  // A save document with a companion and `residents` creatures, carrying a marker that is
  // remembered as secret.
  Json save_document(int residents, const std::string& tag = "");
  LoopbackReply put_save(const std::string& token, int64_t base, const Json& data,
                         const std::string& op_id = "");
  LoopbackReply get_save(const std::string& token);

  // Texts that must never reach the log.
  void remember_secret(const std::string& text);
  // Every line logged so far by every run of the service in this test.
  std::vector<std::string> log_lines() const;

  std::string dir_;
  std::string db_path_;

 private:
  std::unique_ptr<ServiceProcess> process_;
  std::unique_ptr<LoopbackClient> client_;
  std::vector<std::string> past_lines_;
  mutable std::mutex secrets_mutex_;
  std::vector<std::string> secrets_;
};

}  // namespace tolvary
