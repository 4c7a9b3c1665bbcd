#include "base/version.h"

#include <algorithm>

#include "base/strings.h"

namespace tolvary {

std::array<int64_t, 3> version_parts(std::string_view version) {
  std::array<int64_t, 3> out{0, 0, 0};
  const std::vector<std::string> parts = split(version, '.');
  for (size_t i = 0; i < out.size() && i < parts.size(); ++i) {
    long long n = 0;
    if (parse_int(trim(parts[i]), n)) out[i] = std::clamp<long long>(n, 0, 1'000'000'000);
  }
  return out;
}

bool version_before(std::string_view version, std::string_view reference) {
  if (version.empty()) return false;
  return version_parts(version) < version_parts(reference);
}

}  // namespace tolvary
