// Tolerant JSON: the one place where saves, messages and tables are read and written.
// Readers never throw and never hit undefined behaviour: wrong types give the default (or a
// coerced value), numbers are clamped as reals before any conversion, texts are cut by
// characters (UTF-8 code points). Writers replace invalid UTF-8 instead of throwing.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvary {

using Json = nlohmann::json;

constexpr size_t NO_CUT = std::numeric_limits<size_t>::max();
constexpr int64_t INT_LO = std::numeric_limits<int64_t>::min();
constexpr int64_t INT_HI = std::numeric_limits<int64_t>::max();
// The range of a field kept in an int.
constexpr int64_t INT32_LO = std::numeric_limits<int32_t>::min();
constexpr int64_t INT32_HI = std::numeric_limits<int32_t>::max();
constexpr double REAL_LO = -std::numeric_limits<double>::max();
constexpr double REAL_HI = std::numeric_limits<double>::max();

// Parses with exceptions off: nullopt for malformed text, and for text nested deeper than
// max_depth (copying or writing such a value would recurse past the stack).
constexpr size_t JSON_MAX_DEPTH = 128;
std::optional<Json> parse_json(std::string_view text, size_t max_depth = JSON_MAX_DEPTH);
// The JSON library takes a NUL byte for the end of the text, so whatever follows one would be
// dropped unseen. A NUL is never valid in JSON text: every reader refuses a text holding one.
inline bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}
// True when no list or object of the text lies more than max_depth levels deep; brackets
// inside texts do not count. Checked on the raw text, before anything is built from it.
bool nesting_within(std::string_view text, size_t max_depth);

// The save format: keys sorted by byte order (nlohmann's map order), tab indentation.
std::string save_text(const Json& value);
// One line, no spaces: messages on the wire.
std::string compact_text(const Json& value);

// --- value coercions -------------------------------------------------------------------
// Integer: integers and reals (NaN gives the default, others are clamped to [lo, hi] as reals,
// then truncated toward zero), booleans as 0/1, strings holding a number parsed strictly.
int64_t to_int(const Json& v, int64_t def, int64_t lo = INT_LO, int64_t hi = INT_HI);
// Real: numbers, booleans as 0/1, numeric strings; NaN gives the default; clamped to [lo, hi].
double to_real(const Json& v, double def, double lo = REAL_LO, double hi = REAL_HI);
// Boolean: booleans, numbers (non-zero), the strings "true"/"false"; otherwise the default.
bool to_bool(const Json& v, bool def);
// Text: strings (cut to max_chars characters), numbers and booleans in their text form;
// null, lists and objects give "".
std::string to_text(const Json& v, size_t max_chars = NO_CUT);

// --- object readers: a missing key (or a non-object) gives the default ------------------
const Json* find_key(const Json& obj, std::string_view key);
bool has_key(const Json& obj, std::string_view key);
int64_t read_int(const Json& obj, std::string_view key, int64_t def, int64_t lo = INT_LO,
                 int64_t hi = INT_HI);
double read_real(const Json& obj, std::string_view key, double def, double lo = REAL_LO,
                 double hi = REAL_HI);
bool read_bool(const Json& obj, std::string_view key, bool def);
std::string read_text(const Json& obj, std::string_view key, const std::string& def = "",
                      size_t max_chars = NO_CUT);
// An integer kept in an int: read_int within the int's range.
inline int read_int32(const Json& obj, std::string_view key, int def, int64_t lo = INT32_LO) {
  return static_cast<int>(read_int(obj, key, def, lo, INT32_HI));
}
// The list / object under key, or an empty one when missing or of another type.
const Json& read_list(const Json& obj, std::string_view key);
const Json& read_object(const Json& obj, std::string_view key);

// Shared empty values, for readers that hand out references.
const Json& empty_list();
const Json& empty_object();

// An object of one key. Act arguments are built with it outside the coroutines' co_await
// expressions: g++ 12 cannot keep braced initialiser lists alive across a suspension.
template <class T>
Json one_key(const char* key, const T& value) {
  Json args = Json::object();
  args[key] = value;
  return args;
}

}  // namespace tolvary
