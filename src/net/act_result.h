// The answer to an act, online or offline: whether it succeeded, the French text to show
// ("" when none) and the kind's reply keys. The session gives the server's "result" message in
// this form, the server's handlers and the pet home's local rules answer it, and screens read
// it through the tolerant readers below instead of poking at raw JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"

namespace tolvary {

struct ActResult {
  bool ok = false;
  std::string message{};
  // The reply keys: everything beyond "t", "op", "kind", "ok", "message" and "changed".
  Json reply = Json::object();
  // A server handler's flag: its success changed the saved state. Never sent.
  bool changed = false;
  // The operation id and kind of a "result" message (empty for a local answer).
  std::string op{};
  std::string kind{};

  static ActResult refusal(std::string message);
  static ActResult success(std::string message = "", Json reply = Json::object());

  // Reads a "result" message or a handler's dictionary tolerantly (a non-object is a refusal
  // with an empty message).
  static ActResult from_json(const Json& j);
  // {"ok", "message", reply keys…}; with_envelope adds "t": "result", "op" and "kind".
  Json to_json(bool with_envelope = false) const;

  // Reply keys, read tolerantly with a default.
  bool has(std::string_view key) const { return has_key(reply, key); }
  const Json& value(std::string_view key) const;
  int64_t int_at(std::string_view key, int64_t def = 0) const;
  double real_at(std::string_view key, double def = 0) const;
  bool bool_at(std::string_view key, bool def = false) const;
  std::string text_at(std::string_view key, const std::string& def = "") const;

  bool operator==(const ActResult&) const = default;
};

}  // namespace tolvary
