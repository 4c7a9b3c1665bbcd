/*
 * Plays the account service in memory for code that speaks AccountApi. A request is logged, may
 * wait on the hold gate and then the delay, and only then is answered from by_token, so changes
 * made during the wait show in the answer. Saves and trades are guarded by base_revision, which
 * must equal the stored revision. Tests steer it by setting its public fields between calls.
 */
#include "server/support/fake_accounts.h"

namespace tolvary {

Task<ApiReply> FakeAccounts::request(std::string method, std::string path, std::string token,
                                     Json body) {
  // Logged before any wait, so count() already sees a request that is still held.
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
    // A missing base_revision reads as -1, which no account here reaches by counting up from 0.
    // With revision 1 stored, base 1 is saved and answers 2; sending base 1 again gets 409.
    if (body.value("base_revision", -1) != a.revision) return {409, {{"error", "stale_revision"}}};
    a.save = body.value("data", Json());
    a.revision += 1;
    return {200, {{"revision", a.revision}}};
  }
  if (method == "POST" && path == "/trade") {
    const ApiReply reply = trade(token, body);
    // The trade is already stored when its answer is dropped. With the counter at 1, the caller
    // sees status 0, and a repeat with the same op_id gets the remembered revisions.
    if (reply.status == 200 && lose_trade_answers > 0) {
      --lose_trade_answers;
      return {};
    }
    return reply;
  }
  return {404, Json::object()};
}

ApiReply FakeAccounts::trade(const std::string& token, const Json& body) {
  const std::string op = body.value("op_id", "");
  // Only completed trades are remembered, so an operation refused with 401 or 409 is judged afresh
  // when repeated.
  if (const auto seen = trades.find(op); seen != trades.end()) return seen->second;
  FakeAccount* sides[2] = {nullptr, nullptr};
  const char* keys[2] = {"a", "b"};
  // Both sides are checked before either is written; merging the two loops could leave one save
  // changed when the second side is refused. Side "a" must carry the caller's own token.
  for (int i = 0; i < 2; ++i) {
    const Json side = body.value(keys[i], Json::object());
    const auto it = by_token.find(side.value("token", ""));
    if (it == by_token.end() || (i == 0 && side.value("token", "") != token)) {
      return {401, {{"error", "partner_invalid_token"},
                    {"message", "La session de l'autre joueur n'est plus valide."}}};
    }
    if (side.value("base_revision", -1) != it->second.revision) {
      return {409, {{"error", "stale_revision"},
                    {"message", "Une des deux parties a changé entre-temps."}}};
    }
    sides[i] = &it->second;
  }
  for (int i = 0; i < 2; ++i) {
    sides[i]->save = body[keys[i]]["data"];
    sides[i]->revision += 1;
  }
  ApiReply reply{200, {{"revisions", Json::array({sides[0]->revision, sides[1]->revision})}}};
  trades[op] = reply;
  return reply;
}

void FakeAccounts::release_held() {
  // The list is emptied before anything resumes, so a request held during the loop waits for the
  // next release.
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
