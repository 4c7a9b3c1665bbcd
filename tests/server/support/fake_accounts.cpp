#include "server/support/fake_accounts.h"

namespace tolvary {

Task<ApiReply> FakeAccounts::request(std::string method, std::string path, std::string token,
                                     Json body) {
  calls.push_back({method, path, token, body});
  if (hold) {
    Pending<bool> gate(scheduler_);
    held_.push_back(gate);
    co_await gate;
  }
  if (delay_ms > 0) co_await scheduler_.sleep_ms(delay_ms);
  co_return answer(method, path, token, body);
}

ApiReply FakeAccounts::answer(const std::string& method, const std::string& path,
                              const std::string& token, const Json& body) {
  if (down) return {};
  const auto it = by_token.find(token);
  if (it == by_token.end()) return {401, {{"error", "unauthorized"}}};
  FakeAccount& a = it->second;
  if (method == "GET" && path == "/me") {
    if (!me_override.is_null()) return {200, me_override};
    return {200, {{"email", a.email}, {"display_name", a.display_name},
                  {"save_revision", a.revision}}};
  }
  if (method == "GET" && path == "/save") return {200, {{"data", a.save}, {"revision", a.revision}}};
  if (method == "PUT" && path == "/save") {
    if (put_status != 200) return {put_status, {{"error", "boom"}}};
    if (body.value("base_revision", -1) != a.revision) return {409, {{"error", "stale_revision"}}};
    a.save = body.value("data", Json());
    a.revision += 1;
    return {200, {{"revision", a.revision}}};
  }
  return {404, Json::object()};
}

void FakeAccounts::release_held() {
  auto held = std::move(held_);
  held_.clear();
  for (auto& p : held) p.resolve(true);
}

size_t FakeAccounts::count(const std::string& method, const std::string& path) const {
  size_t n = 0;
  for (const auto& c : calls) n += c.method == method && c.path == path ? 1 : 0;
  return n;
}

}  // namespace tolvary
