// The game clock: the only source of time for every rule. UTC seconds from the system plus
// `offset_seconds`, which the debug buttons and the time switches move forward.
#pragma once

#include <functional>

#include "base/signal.h"

namespace tolvary {

class Clock {
 public:
  // System UTC seconds (a real), and the time-zone offset in minutes east of UTC.
  using TimeSource = std::function<double()>;
  using ZoneSource = std::function<int()>;

  Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Seconds added to the system's UTC time; saved as "clock_offset_seconds".
  double offset_seconds = 0.0;
  // The offset never leaves +-MAX_OFFSET_SECONDS (about 30 000 years).
  static constexpr double MAX_OFFSET_SECONDS = 1e12;

  double now_utc() const { return system_utc_() + offset_seconds; }
  // Minutes east of UTC of the machine running the game (local = UTC + offset).
  int tz_offset_minutes() const { return zone_(); }

  // Adds seconds to the offset (negative moves time back) and emits time_jumped.
  void advance(double seconds);

  // Tests and the server replace the system sources.
  void set_time_source(TimeSource source) { system_utc_ = std::move(source); }
  void set_zone_source(ZoneSource source) { zone_ = std::move(source); }

  Signal<double> time_jumped;

  static double system_utc();
  static int system_zone_minutes();

 private:
  TimeSource system_utc_;
  ZoneSource zone_;
};

}  // namespace tolvary
