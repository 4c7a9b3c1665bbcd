/*
 * Formats, cuts, cleans and parses text without keeping any state. The UTF-8 length, cut, sanitize
 * and validity functions all walk the text through utf8_strict_char_len(), so they agree on where
 * a character ends; its 0 means "no character here", and each caller must then step one byte
 * itself or stop. The numeric parsers write their output only on success.
 */
#include "base/strings.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tolvary {

std::string strf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // The measuring pass consumes its argument list, so it works on a copy and leaves args for the
  // pass that writes.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One extra byte for the terminating null that vsnprintf writes; the second resize removes it.
    // A formatting error gives a negative n and so an empty text.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

size_t utf8_strict_char_len(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the byte after the first
  // C0 and C1 are left out because they could only start overlong forms of ASCII; 80 to BF are
  // continuation bytes and cannot lead.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would be a
    // surrogate.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
    // U+10FFFF.
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is refused before its missing bytes are read.
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
  }
  return n;
}

bool utf8_strict(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_strict_char_len(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t utf8_length(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_strict_char_len(s, i);
    i += n == 0 ? 1 : n;
    ++count;
  }
  return count;
}

std::string utf8_cut(std::string_view s, size_t max_chars) {
  size_t i = 0;
  size_t count = 0;
  while (i < s.size() && count < max_chars) {
    const size_t n = utf8_strict_char_len(s, i);
    // A stray byte counts as one character and is kept, which matches utf8_length(); this function
    // does not clean the text.
    i += n == 0 ? 1 : n;
    ++count;
  }
  return std::string(s.substr(0, i));
}

std::string utf8_sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_strict_char_len(s, i);
    if (n == 0) {
      // Only the bad byte is dropped, and the scan resumes at the next one: E2 41 loses E2 but
      // keeps the "A".
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  const size_t a = s.find_first_not_of(ws);
  if (a == std::string_view::npos) return "";
  const size_t b = s.find_last_not_of(ws);
  return std::string(s.substr(a, b - a + 1));
}

std::string to_lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string utf8_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // U+00C0..U+00DE (not U+00D7, the multiplication sign) lower by 0x20.
      auto d = static_cast<unsigned char>(s[i + 1]);
      // É is C3 89 and becomes C3 A9. Both cases share the lead byte, so the text keeps its
      // length.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) d = static_cast<unsigned char>(d + 0x20);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(d));
      ++i;
    } else if (c == 0xC5 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x92) {
      out += "\xC5\x93";  // Œ -> œ
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string join(const std::vector<std::string>& parts, std::string_view sep,
                 std::string_view none) {
  if (parts.empty()) return std::string(none);
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one element.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

bool parse_int(std::string_view s, long long& out) {
  // strtoll needs a terminating null, which a string_view does not promise.
  const std::string t(s);
  if (t.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end != t.c_str() + t.size()) return false;
  out = v;
  return true;
}

bool parse_real(std::string_view s, double& out) {
  const std::string t(s);
  if (t.empty()) return false;
  // Plain decimal only: strtod would also take hexadecimal, "inf" and leading spaces.
  if (t.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // A partial parse such as "1.5-2" stops early and fails; "1e999" overflows to infinity and fails
  // too.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace tolvary
