// Small text helpers. g++ 12 has no <format>: use strf (printf rules) for formatted text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvary {

// printf-style formatting into a std::string.
std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Length in characters (UTF-8 code points; a stray byte counts as one).
size_t utf8_length(std::string_view s);
// The first max_chars characters, never splitting a character.
std::string utf8_cut(std::string_view s, size_t max_chars);
// Drops bytes that are not valid UTF-8.
std::string utf8_sanitize(std::string_view s);
// Strict UTF-8 (RFC 3629: shortest forms only, no surrogates, nothing past U+10FFFF): the byte
// length of the character at s[i], or 0 when it is not one; and whether a whole text is.
size_t utf8_strict_char_len(std::string_view s, size_t i);
bool utf8_strict(std::string_view s);

// Trims ASCII white space (space, tab, CR, LF, VT, FF) at both ends.
std::string trim(std::string_view s);
std::string to_lower_ascii(std::string_view s);
// Lower case for the letters of French: ASCII, the accented capitals of Latin-1 and Œ.
std::string utf8_lower(std::string_view s);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
std::vector<std::string> split(std::string_view s, char sep);
// The parts with sep between each two; none when there are no parts.
std::string join(const std::vector<std::string>& parts, std::string_view sep,
                 std::string_view none = "");

// Strict numeric parses of a whole text: false when the text is not entirely a number.
bool parse_int(std::string_view s, long long& out);
bool parse_real(std::string_view s, double& out);

}  // namespace tolvary
