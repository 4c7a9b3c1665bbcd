/*
 * Turns one account-service call into an HTTP request and awaits its answer; poll() must run each
 * frame to move the transfer on.
 */
#include "server/http_account_api.h"

#include "net/http_api.h"
#include "net/http_auth.h"

namespace tolvary {

HttpAccountApi::HttpAccountApi(Scheduler& scheduler, std::string base_url)
    : base_(std::move(base_url)), http_(scheduler) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

Task<ApiReply> HttpAccountApi::request(std::string method, std::string path, std::string token,
                                       Json body) {
  HttpRequest req;
  req.method = std::move(method);
  req.url = base_ + path;
  req.headers.emplace_back("Content-Type", "application/json");
  const std::string auth = bearer_header_value(token);
  if (!auth.empty()) req.headers.emplace_back("Authorization", auth);
  // An empty object means no body at all, not "{}".
  if (body.is_object() && !body.empty()) req.body = compact_text(body);
  req.timeout_ms = SERVER_API_TIMEOUT_MS;
  const HttpAnswer answer = co_await http_.fetch(std::move(req));
  co_return api_reply_of(answer);
}

}  // namespace tolvary
