/*
 * Turns untrusted or hand-edited JSON into bounded values. Text passes the NUL and depth checks
 * before the parser builds anything; the resulting value is then read by key, each reader finding
 * the key first and handing the value to the matching coercion. Integers and numeric strings share
 * one route into range, and list and object readers fall back on shared empty values, so callers
 * can loop without testing for null.
 */
#include "base/json.h"

#include <cmath>
#include <cstdlib>

#include "base/strings.h"

namespace tolvary {

// Scans once with a counter and no recursion, so the check itself cannot exhaust the stack. With
// max_depth 1, "[[1]]" is refused at the second bracket.
bool nesting_within(std::string_view text, size_t max_depth) {
  size_t depth = 0;
  bool in_text = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_text) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_text = false;
      }
    } else if (c == '"') {
      in_text = true;
    } else if (c == '[' || c == '{') {
      // The guard keeps the unsigned counter from wrapping on a stray closing bracket; such text
      // is left for the parser to refuse.
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::optional<Json> parse_json(std::string_view text, size_t max_depth) {
  if (holds_nul(text) || !nesting_within(text, max_depth)) return std::nullopt;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::string save_text(const Json& value) {
  return value.dump(1, '\t', false, Json::error_handler_t::replace);
}

std::string compact_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Strict number parse of a whole string (leading/trailing spaces allowed).
std::optional<double> parse_number(const std::string& s) {
  const std::string t = trim(s);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it cannot use, so the end must be the end of the text:
  // "1e3" passes, "12abc" does not.
  if (end != t.c_str() + t.size()) return std::nullopt;
  return d;
}

int64_t clamp_to_int(double d, int64_t def, int64_t lo, int64_t hi) {
  // NaN compares false with everything, so it would slip past both bounds and reach the integer
  // cast.
  if (std::isnan(d)) return def;
  const double dlo = static_cast<double>(lo);
  const double dhi = static_cast<double>(hi);
  // Bounds are tested before the cast because converting an out-of-range double to an integer is
  // undefined. INT64_MAX itself becomes 2^63 as a double, which is why equality already answers
  // hi.
  if (d <= dlo) return lo;
  if (d >= dhi) return hi;  // also catches values that would round past INT64_MAX
  const double t = std::trunc(d);
  if (t >= 9223372036854775807.0) return hi;
  const auto r = static_cast<int64_t>(t);
  return r < lo ? lo : (r > hi ? hi : r);
}

}  // namespace

int64_t to_int(const Json& v, int64_t def, int64_t lo, int64_t hi) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      // Casting such a value to signed would make it negative and clamp it to the wrong end.
      if (u > static_cast<uint64_t>(INT64_MAX)) return hi;
      const auto i = static_cast<int64_t>(u);
      return i < lo ? lo : (i > hi ? hi : i);
    }
    const auto i = v.get<int64_t>();
    return i < lo ? lo : (i > hi ? hi : i);
  }
  if (v.is_number_float()) return clamp_to_int(v.get<double>(), def, lo, hi);
  if (v.is_boolean()) {
    const int64_t i = v.get<bool>() ? 1 : 0;
    return i < lo ? lo : (i > hi ? hi : i);
  }
  if (v.is_string()) {
    const auto d = parse_number(v.get_ref<const std::string&>());
    if (!d) return def;
    return clamp_to_int(*d, def, lo, hi);
  }
  return def;
}

double to_real(const Json& v, double def, double lo, double hi) {
  double d;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_boolean()) {
    d = v.get<bool>() ? 1.0 : 0.0;
  } else if (v.is_string()) {
    const auto p = parse_number(v.get_ref<const std::string&>());
    if (!p) return def;
    d = *p;
  } else {
    return def;
  }
  if (std::isnan(d)) return def;
  return d < lo ? lo : (d > hi ? hi : d);
}

bool to_bool(const Json& v, bool def) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isnan(d) ? def : d != 0.0;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // Exact match: "TRUE" or "1" as a string gives the default.
    if (s == "true") return true;
    if (s == "false") return false;
  }
  return def;
}

std::string to_text(const Json& v, size_t max_chars) {
  std::string s;
  if (v.is_string()) {
    s = v.get<std::string>();
  } else if (v.is_number() || v.is_boolean()) {
    s = v.dump();
  } else {
    return "";
  }
  return utf8_cut(s, max_chars);
}

const Json* find_key(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  // The pointer leads into obj, so it lasts only while obj lives and the entry is not removed.
  return it == obj.end() ? nullptr : &*it;
}

bool has_key(const Json& obj, std::string_view key) { return find_key(obj, key) != nullptr; }

int64_t read_int(const Json& obj, std::string_view key, int64_t def, int64_t lo, int64_t hi) {
  const Json* v = find_key(obj, key);
  // The default is clamped as well: def 0 with lo 1 answers 1 for a missing key.
  if (!v) return def < lo ? lo : (def > hi ? hi : def);
  return to_int(*v, def, lo, hi);
}

double read_real(const Json& obj, std::string_view key, double def, double lo, double hi) {
  const Json* v = find_key(obj, key);
  return v ? to_real(*v, def, lo, hi) : def;
}

bool read_bool(const Json& obj, std::string_view key, bool def) {
  const Json* v = find_key(obj, key);
  return v ? to_bool(*v, def) : def;
}

std::string read_text(const Json& obj, std::string_view key, const std::string& def,
                      size_t max_chars) {
  const Json* v = find_key(obj, key);
  return v ? to_text(*v, max_chars) : def;
}

const Json& empty_list() {
  // Lives until the program ends, so the reference stays valid for callers that keep it.
  static const Json value = Json::array();
  return value;
}

const Json& empty_object() {
  static const Json value = Json::object();
  return value;
}

const Json& read_list(const Json& obj, std::string_view key) {
  const Json* v = find_key(obj, key);
  // The reference leads into obj or to the shared empty list; passing a temporary obj would leave
  // it dangling.
  return (v && v->is_array()) ? *v : empty_list();
}

const Json& read_object(const Json& obj, std::string_view key) {
  const Json* v = find_key(obj, key);
  return (v && v->is_object()) ? *v : empty_object();
}

}  // namespace tolvary
