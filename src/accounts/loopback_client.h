// A small blocking HTTP/1.1 client for the service's own checks (integration tests,
// benchmarks): one kept-alive connection to a loopback port, JSON in and out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/json.h"

namespace tolvary {

struct LoopbackReply {
  int status = 0;              // 0: no answer (refused, reset, timed out)
  Json data = Json::object();  // the body when it is a JSON object, else empty
  std::string text;            // the body as received
  std::string allow;           // the Allow header
  std::string retry_after;     // the Retry-After header
  bool keep_alive = false;
};

class LoopbackClient {
 public:
  explicit LoopbackClient(uint16_t port, std::string host = "127.0.0.1", double timeout_s = 30.0);
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;
  ~LoopbackClient();

  // Sends "Content-Type: application/json", and "Authorization: Bearer <token>" when a token
  // is given. A kept-alive connection that the server has closed meanwhile is opened again.
  LoopbackReply call(const std::string& method, const std::string& target,
                     const std::string& body = "", const std::string& token = "");
  LoopbackReply call_json(const std::string& method, const std::string& target, const Json& body,
                          const std::string& token = "");
  // Drops the connection; the next call opens a new one.
  void disconnect();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvary
