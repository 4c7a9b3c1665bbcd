// The game server's calls to the account service: one request with the player's token,
// answered as an ApiReply once the service answers or the time-out passes. The server holds
// it through this interface so that tests can stand a scripted service in its place.
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"
#include "base/task.h"
#include "net/http_api.h"  // ApiReply

namespace tolvary {

// Every call of the game server to the account service gives up after this long.
constexpr int64_t SERVER_API_TIMEOUT_MS = 10000;

class AccountApi {
 public:
  virtual ~AccountApi() = default;
  // method "GET", "PUT" or "POST", path below the base address ("/me"), body {} for none.
  virtual Task<ApiReply> request(std::string method, std::string path, std::string token,
                                 Json body) = 0;
  // Once a frame: moves the transfers on.
  virtual void poll() {}
};

}  // namespace tolvary
