// Writes the save's JSON text as it goes, with no tree in between, in exactly the layout of
// save_text(): one tab per level, ": " after a key, "{}" and "[]" when empty, numbers and
// escapes as nlohmann writes them, invalid UTF-8 replaced. The caller gives the keys of each
// object in byte order, as the save's sorted maps hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace tolvary {

class SaveWriter {
 public:
  explicit SaveWriter(std::string& out) : out_(out) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The next member's key; its value follows.
  void key(std::string_view k);

  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(double real);
  void value(int64_t integer);
  void value(int integer) { value(static_cast<int64_t>(integer)); }
  void value(bool flag);
  void null();
  // A whole JSON value, written as save_text() would write it at this depth.
  void value(const Json& j);
  void value(const std::vector<std::string>& texts);

  // A member in one call.
  template <typename T>
  void member(std::string_view k, const T& v) {
    key(k);
    value(v);
  }

 private:
  void before_value();
  void newline_indent(size_t depth);
  void text(std::string_view s);

  std::string& out_;
  // One entry per open object or list: whether it has an element yet.
  std::vector<bool> open_;
  bool after_key_ = false;
};

}  // namespace tolvary
