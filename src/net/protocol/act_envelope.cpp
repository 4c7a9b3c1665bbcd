/*
 * Builds the reply to an act from a handler's answer, and keeps earlier replies in a map by
 * operation id, beside a queue that records which id came first.
 */
#include "net/protocol/act_envelope.h"

#include "base/strings.h"
#include "net/protocol/limits.h"

namespace tolvary {

Json act_refusal(const std::string& message) {
  return {{"ok", false}, {"message", message}};
}

std::string cut_op(std::string_view op) {
  return utf8_cut(op, OP_MAX_CHARS);
}

bool op_acceptable(std::string_view op) {
  return utf8_length(op) >= OP_MIN_CHARS;
}

ActReply finish_act_reply(Json answer, const std::string& op, const std::string& kind) {
  ActReply out;
  // An answer that is not an object, null included, becomes a refusal here, so the key operations
  // below always work on an object.
  if (!answer.is_object()) answer = act_refusal(TEXT_UNKNOWN_ACT);
  out.changed = read_bool(answer, "changed", false);
  answer.erase("changed");
  const std::pair<const char*, Json> fills[] = {
      {"t", "result"}, {"op", op}, {"kind", kind}, {"message", ""}};
  for (const auto& [key, value] : fills) {
    if (!answer.contains(key)) answer[key] = value;
  }
  out.reply = std::move(answer);
  return out;
}

const Json* OpCache::find(const std::string& op) const {
  const auto it = replies_.find(op);
  return it == replies_.end() ? nullptr : &it->second;
}

void OpCache::remember(const std::string& op, Json reply) {
  const auto [it, inserted] = replies_.insert_or_assign(op, std::move(reply));
  (void)it;
  // Only a new id is queued. A replaced reply keeps its old place, so each id stands once in the
  // queue and both containers stay the same size.
  if (inserted) order_.push_back(op);
  while (order_.size() > OP_CACHE) {
    replies_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace tolvary
