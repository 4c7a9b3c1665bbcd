/*
 * Reads JSON text in two ways. One builds a tree with the JSON library and turns down bad or
 * repeated input. The other walks the bytes once and only answers whether they already have the
 * writer's compact form, handing back views of the top object's members. The scanner moves a
 * single cursor forward through mutually recursive methods, each of which starts on the first byte
 * of its construct and stops just past the last. The first false ends the scan, so the cursor and
 * depth are not restored after a failure.
 */
#include "accounts/request_json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "base/strings.h"

namespace tolvary {

// Depth is measured on the raw text, so text nested too deeply never becomes a tree. Empty text
// fails in the parser and also gives nullopt.
std::optional<Json> parse_body(std::string_view text) {
  if (holds_nul(text) || !nesting_within(text, JSON_MAX_DEPTH)) return std::nullopt;
  // One set of keys for each object still being read, innermost last. The same key in a parent and
  // in its child is therefore no repeat.
  std::vector<std::set<std::string, std::less<>>> open;
  bool repeated = false;
  const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case Json::parse_event_t::key:
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second) {
          repeated = true;
        }
        break;
      case Json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      default:
        break;
    }
    // Returning true keeps the value; a repeat is only noted here, and the whole result is dropped
    // after the parse.
    return true;
  };
  // The final false turns exceptions off: a syntax error comes back as a discarded value, tested
  // below.
  Json j = Json::parse(text.begin(), text.end(), watch, false);
  if (j.is_discarded() || repeated) return std::nullopt;
  return j;
}

namespace {

// One pass over compact text. Every check is conservative: anything the writer would not
// have produced byte for byte makes the scan give up.
class CompactScanner {
 public:
  explicit CompactScanner(std::string_view text)
      : p_(text.data()), end_(text.data() + text.size()) {}

  bool object_at_top(std::vector<JsonMember>& members) {
    members.clear();
    if (p_ == end_ || *p_ != '{') return false;
    if (!object(&members)) return false;
    // Bytes left after the closing brace, even a newline, make the text not compact.
    return p_ == end_;
  }

 private:
  bool value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(nullptr);
      case '[':
        return array();
      case '"':
        return string(false);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // White space and stray bytes also land here and fail, since number() needs a digit.
        return number();
    }
  }

  // Expects the cursor on '{'. Only the outermost call gets a members list; nested objects are
  // checked but not collected.
  bool object(std::vector<JsonMember>* members) {
    if (++depth_ > JSON_MAX_DEPTH) return false;
    ++p_;  // '{'
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      --depth_;
      return true;
    }
    std::string_view previous;
    // A flag rather than an empty previous key, because "" is itself a valid first key and is not
    // less than itself.
    bool first = true;
    while (true) {
      const char* key_start = p_;
      if (p_ == end_ || *p_ != '"' || !string(true)) return false;
      // The cursor is past the closing quote: for "ab" it has moved 4 bytes, and taking off both
      // quotes leaves 2.
      const std::string_view key(key_start + 1, static_cast<size_t>(p_ - key_start - 2));
      // Byte order, as the writer's map keeps them; equal keys would be a repeat.
      if (!first && !(previous < key)) return false;
      previous = key;
      first = false;
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      const char* value_start = p_;
      if (!value()) return false;
      // Both views point into the scanned text, which must outlive the list.
      if (members) members->emplace_back(key, std::string_view(value_start, p_ - value_start));
      if (p_ == end_) return false;
      if (*p_ == ',') {
        // The loop then demands a quote, so a comma before '}' fails.
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      --depth_;
      return true;
    }
  }

  bool array() {
    if (++depth_ > JSON_MAX_DEPTH) return false;
    ++p_;  // '['
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      --depth_;
      return true;
    }
    while (true) {
      if (!value() || p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      --depth_;
      return true;
    }
  }

  // Matches only the word's own bytes; in "truex" the caller meets the x and fails.
  bool literal(const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  // A key may hold no escape at all: its order is then that of its bytes.
  bool string(bool key) {
    ++p_;  // '"'
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        // escape() needs the cursor on the backslash and moves it past the whole sequence.
        if (key || !escape()) return false;
      } else if (c < 0x80) {
        ++p_;
      } else if (!utf8_sequence()) {
        return false;
      }
    }
    return false;
  }

  // The writer escapes only '"', '\', the short control forms and other controls as \u00xx.
  bool escape() {
    if (end_ - p_ < 2) return false;
    switch (p_[1]) {
      case '"':
      case '\\':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        p_ += 2;
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    if (end_ - p_ < 6 || p_[2] != '0' || p_[3] != '0') return false;
    const auto hex = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      return -1;  // upper case is not the writer's
    };
    const int hi = hex(p_[4]);
    const int lo = hex(p_[5]);
    if (hi < 0 || lo < 0) return false;
    const int code = hi * 16 + lo;
    if (code >= 0x20 || code == 0x08 || code == 0x09 || code == 0x0A || code == 0x0C ||
        code == 0x0D) {
      return false;
    }
    p_ += 6;
    return true;
  }

  // A character of two to four bytes, strictly formed.
  bool utf8_sequence() {
    const size_t n = utf8_strict_char_len(std::string_view(p_, static_cast<size_t>(end_ - p_)), 0);
    if (n < 2) return false;
    p_ += n;
    return true;
  }

  bool number() {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    const char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    const size_t int_digits = static_cast<size_t>(p_ - digits);
    // A lone 0 may stand before a fraction, but 01 and a bare minus sign fail.
    if (int_digits == 0 || (int_digits > 1 && *digits == '0')) return false;
    bool real = false;
    if (p_ != end_ && *p_ == '.') {
      real = true;
      ++p_;
      const char* frac = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == frac) return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      real = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      const char* exp = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == exp) return false;
    }
    const std::string_view token(start, static_cast<size_t>(p_ - start));
    if (!real) {
      // Integers of up to 18 digits fit either integer kind of the reader; "-0" reads as 0.
      return int_digits <= 18 && token != "-0";
    }
    // A real stands as the writer's shortest round-trip text of the value read from it.
    double d = 0;
    const auto [read_end, ec] = std::from_chars(start, p_, d);
    if (ec != std::errc() || read_end != p_ || !std::isfinite(d)) return false;
    char out[64];
    const char* out_end = nlohmann::detail::to_chars(out, out + sizeof out, d);
    // "1.5" comes back unchanged and passes; "1.50" is rewritten as "1.5" and "1e2" as "100.0", so
    // both fail.
    return token == std::string_view(out, static_cast<size_t>(out_end - out));
  }

  // Next byte to read; compared with end_ before being dereferenced, as the text need not end in a
  // NUL.
  const char* p_;
  const char* end_;
  // Objects and arrays open at the cursor, the top one included; this also bounds the recursion.
  size_t depth_ = 0;
};

}  // namespace

bool scan_compact_object(std::string_view text, std::vector<JsonMember>& members) {
  CompactScanner scanner(text);
  const bool ok = scanner.object_at_top(members);
  // Members are added as the scan goes, so a late failure would otherwise leave a partial list.
  if (!ok) members.clear();
  return ok;
}

}  // namespace tolvary
