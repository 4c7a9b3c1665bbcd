// The act envelope around every handler's answer: operation id checks, the reply cache of a
// connection, and the reply built from the answer.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "base/json.h"

namespace tolvary {

// Refusals of the envelope itself.
constexpr const char* TEXT_BAD_OP = "Opération invalide.";
constexpr const char* TEXT_TRADE_COMMITTING = "Échange en cours…";
constexpr const char* TEXT_UNKNOWN_ACT = "Action inconnue.";

// {"ok": false, "message": message}: a refusal that changes nothing.
Json act_refusal(const std::string& message);

// An operation id as the server keeps it: its first OP_MAX_CHARS characters.
std::string cut_op(std::string_view op);
// Ids shorter than OP_MIN_CHARS are refused before anything runs.
bool op_acceptable(std::string_view op);

struct ActReply {
  Json reply;            // the "result" message
  bool changed = false;  // the handler changed the saved state
};

// Takes "changed" out of a handler's answer and adds "t": "result", "op", "kind" and an empty
// "message" where the answer does not hold them already.
ActReply finish_act_reply(Json answer, const std::string& op, const std::string& kind);

// The replies remembered on one connection, so that an act sent twice with one operation id
// runs once; beyond OP_CACHE replies the oldest is forgotten.
class OpCache {
 public:
  // The remembered reply, or nullptr.
  const Json* find(const std::string& op) const;
  // Remembers (or replaces) the reply under op.
  void remember(const std::string& op, Json reply);
  size_t size() const { return replies_.size(); }

 private:
  std::map<std::string, Json> replies_;
  std::deque<std::string> order_;
};

}  // namespace tolvary
