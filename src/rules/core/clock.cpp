/*
 * Supplies the system time and zone as default sources and moves the game's offset within its
 * limits.
 */
#include "rules/core/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace tolvary {

Clock::Clock() : system_utc_(&Clock::system_utc), zone_(&Clock::system_zone_minutes) {}

void Clock::advance(double seconds) {
  // A non-finite jump would poison every later moment (and every saved time).
  if (!std::isfinite(seconds)) return;
  offset_seconds = std::clamp(offset_seconds + seconds, -MAX_OFFSET_SECONDS, MAX_OFFSET_SECONDS);
  // Emitted after the offset has changed, so listeners that read now_utc() see the new time.
  time_jumped.emit(seconds);
}

double Clock::system_utc() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

int Clock::system_zone_minutes() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds east of UTC: 7200 gives 120 minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace tolvary
