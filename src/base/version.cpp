/*
 * Parses a version into three numbers and compares the numbers, not the text. Leading zeros are
 * accepted, so "01.2.3" equals "1.2.3"; two invalid texts also compare equal.
 */
#include "base/version.h"

namespace tolvary {

namespace {

constexpr VersionParts INVALID = {-1, -1, -1};
constexpr int PART_MAX = 9999;

}  // namespace

VersionParts version_parts(std::string_view text) {
  VersionParts parts{};
  size_t index = 0;
  size_t pos = 0;
  while (true) {
    const size_t dot = text.find('.', pos);
    const std::string_view piece =
        text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    // Catches an empty text, a doubled or trailing dot and a fourth part before anything is
    // stored.
    if (piece.empty() || index >= parts.size()) return INVALID;
    int value = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') return INVALID;
      value = value * 10 + (c - '0');
      // Checked after each digit, so value stays at or below 99999 and a long run of digits cannot
      // overflow.
      if (value > PART_MAX) return INVALID;
    }
    parts[index++] = value;
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  return index == parts.size() ? parts : INVALID;
}

bool is_valid_version(std::string_view text) {
  return version_parts(text)[0] >= 0;
}

int compare(std::string_view a, std::string_view b) {
  const VersionParts pa = version_parts(a);
  const VersionParts pb = version_parts(b);
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace tolvary
