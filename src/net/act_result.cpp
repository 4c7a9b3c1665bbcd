/*
 * Builds ActResult values from handlers or JSON and writes them back out. The named fields and the
 * reply keys share one flat JSON object, so success, from_json and to_json filter the reply
 * through fixed_key. The readers at the end look only in reply, not in the fields.
 */
#include "net/act_result.h"

namespace tolvary {

namespace {

bool fixed_key(const std::string& key) {
  return key == "t" || key == "op" || key == "kind" || key == "ok" || key == "message" ||
         key == "changed";
}

}  // namespace

ActResult ActResult::refusal(std::string message) {
  ActResult r;
  r.message = std::move(message);
  return r;
}

ActResult ActResult::success(std::string message, Json reply) {
  ActResult r;
  r.ok = true;
  r.message = std::move(message);
  // Anything but an object is dropped and leaves reply empty.
  if (reply.is_object()) {
    for (auto it = reply.begin(); it != reply.end(); ++it) {
      if (!fixed_key(it.key())) r.reply[it.key()] = it.value();
    }
  }
  return r;
}

ActResult ActResult::from_json(const Json& j) {
  ActResult r;
  if (!j.is_object()) return r;
  // A missing "ok" reads as a refusal.
  r.ok = read_bool(j, "ok", false);
  r.message = read_text(j, "message");
  r.changed = read_bool(j, "changed", false);
  r.op = read_text(j, "op");
  r.kind = read_text(j, "kind");
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!fixed_key(it.key())) r.reply[it.key()] = it.value();
  }
  return r;
}

Json ActResult::to_json(bool with_envelope) const {
  Json j = Json::object();
  if (reply.is_object()) {
    for (auto it = reply.begin(); it != reply.end(); ++it) {
      // Filtered again because reply is public and may have been filled directly; changed itself
      // is not written.
      if (!fixed_key(it.key())) j[it.key()] = it.value();
    }
  }
  j["ok"] = ok;
  j["message"] = message;
  if (with_envelope) {
    j["t"] = "result";
    j["op"] = op;
    j["kind"] = kind;
  }
  return j;
}

const Json& ActResult::value(std::string_view key) const {
  const Json* v = find_key(reply, key);
  // Static so that the returned reference outlives the call; a found value lives only as long as
  // reply keeps it.
  static const Json null_value;
  return v ? *v : null_value;
}

int64_t ActResult::int_at(std::string_view key, int64_t def) const {
  return read_int(reply, key, def);
}

double ActResult::real_at(std::string_view key, double def) const {
  return read_real(reply, key, def);
}

bool ActResult::bool_at(std::string_view key, bool def) const {
  return read_bool(reply, key, def);
}

std::string ActResult::text_at(std::string_view key, const std::string& def) const {
  return read_text(reply, key, def);
}

}  // namespace tolvary
