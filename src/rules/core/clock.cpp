#include "rules/core/clock.h"

#include <chrono>
#include <ctime>

namespace tolvary {

Clock::Clock() : system_utc_(&Clock::system_utc), zone_(&Clock::system_zone_minutes) {}

void Clock::advance(double seconds) {
  offset_seconds += seconds;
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
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace tolvary
