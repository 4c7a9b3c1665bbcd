// Time of day: the local hour of a moment, night, the hour as text, and the light of the hour
// that the place is tinted by. Pure rules: the caller passes the moment and the time-zone offset.
#pragma once

#include <array>
#include <string>

#include "rules/creature/species_data.h"  // Rgb

namespace tolvary {

// The light of one moment of the day.
struct DaySample {
  double sun_energy = 0.0;
  Rgb sun_color;
  Rgb ambient_color;

  bool operator==(const DaySample&) const = default;
};

// One key hour of the day's light; the light between two keys is eased between them.
struct DayKey {
  double hour;
  DaySample light;
};

class DayCycle {
 public:
  static constexpr double NIGHT_START = 21.5;
  static constexpr double NIGHT_END = 6.5;
  static constexpr double UPDATE_SECONDS = 0.5;

  static constexpr std::array<DayKey, 8> KEYS = {{
      {0.0, {0.18, {0.55, 0.62, 1.0}, {0.45, 0.5, 0.85}}},
      {5.5, {0.2, {0.6, 0.62, 1.0}, {0.5, 0.52, 0.85}}},
      {7.0, {0.6, {1.0, 0.75, 0.55}, {0.85, 0.72, 0.75}}},
      {10.0, {0.75, {1.0, 0.95, 0.86}, {0.75, 0.76, 0.95}}},
      {16.0, {0.75, {1.0, 0.95, 0.86}, {0.75, 0.76, 0.95}}},
      {19.0, {0.6, {1.0, 0.65, 0.4}, {0.9, 0.68, 0.7}}},
      {21.0, {0.25, {0.65, 0.6, 1.0}, {0.5, 0.5, 0.85}}},
      {24.0, {0.18, {0.55, 0.62, 1.0}, {0.45, 0.5, 0.85}}},
  }};

  // Local hour in [0, 24) of a UTC moment (seconds); offset_minutes is the time-zone offset,
  // positive east of UTC (local = UTC + offset).
  static double local_hour(double utc, int offset_minutes);
  // Night runs from NIGHT_START up to (not including) NIGHT_END.
  static bool is_night(double hour);
  // "%02d:%02d" of the whole minutes of the hour, modulo 24 hours.
  static std::string format_hour(double hour);
  // The light of an hour (taken modulo 24), eased between the neighbouring key hours.
  static DaySample sample(double hour);
  // The colour the place is multiplied by for that light (opacity 1).
  static Rgb tint(const DaySample& sample);
};

}  // namespace tolvary
