// A scripted account service inside the test process: accounts by token, their stored save and
// revision, and switches that make it down, slow, or hold its answers until released.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/task.h"
#include "server/account_api.h"

namespace tolvary {

struct FakeAccount {
  std::string email;
  std::string display_name = "Gardienne";
  Json save = nullptr;  // null: no stored save
  int64_t revision = 0;
};

struct FakeCall {
  std::string method;
  std::string path;
  std::string token;
  Json body;
};

class FakeAccounts : public AccountApi {
 public:
  explicit FakeAccounts(Scheduler& scheduler) : scheduler_(scheduler) {}

  std::map<std::string, FakeAccount> by_token;
  std::vector<FakeCall> calls;
  bool down = false;         // every call answers status 0
  int64_t delay_ms = 0;      // answers come this late
  bool hold = false;         // answers wait for release_held()
  int put_status = 200;      // status of save writes (when not 200 nothing is stored)
  Json me_override = nullptr;  // replaces the "/me" body when set
  // Trades ("POST /trade") store both saves or neither and answer a repeated operation id
  // with the first outcome; this many answers of stored trades are lost (status 0).
  int lose_trade_answers = 0;
  std::map<std::string, ApiReply> trades;  // outcome by operation id

  Task<ApiReply> request(std::string method, std::string path, std::string token,
                         Json body) override;
  void release_held();
  size_t held() const { return held_.size(); }
  size_t count(const std::string& method, const std::string& path) const;

 private:
  ApiReply answer(const std::string& method, const std::string& path, const std::string& token,
                  const Json& body);
  ApiReply trade(const std::string& token, const Json& body);
  Scheduler& scheduler_;
  std::vector<Pending<bool>> held_;
};

}  // namespace tolvary
