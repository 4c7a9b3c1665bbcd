// The game server's account-service calls over the project's HTTP client.
#pragma once

#include <string>

#include "net/http_client.h"
#include "server/account_api.h"

namespace tolvary {

class HttpAccountApi : public AccountApi {
 public:
  // base_url: the service's address with its prefix ("http://127.0.0.1:24810/v1").
  HttpAccountApi(Scheduler& scheduler, std::string base_url);

  Task<ApiReply> request(std::string method, std::string path, std::string token,
                         Json body) override;
  void poll() override { http_.poll(); }

 private:
  std::string base_;
  HttpClient http_;
};

}  // namespace tolvary
