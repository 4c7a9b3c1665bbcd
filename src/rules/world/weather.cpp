#include "rules/world/weather.h"

#include <cmath>

#include "base/hash.h"
#include "base/strings.h"

namespace tolvary {

bool Weather::is_raining(double utc) {
  // Blocks far beyond any real clock are clamped so the conversion stays defined.
  constexpr double LIMIT = 9.0e15;
  double block = std::isfinite(utc) ? std::floor(utc / (BLOCK_HOURS * 3600.0)) : 0.0;
  block = std::fmax(-LIMIT, std::fmin(LIMIT, block));
  const auto b = static_cast<long long>(block);
  return hash_text(strf("pluie|%lld", b)) % 100u < static_cast<unsigned>(RAIN_CHANCE);
}

}  // namespace tolvary
