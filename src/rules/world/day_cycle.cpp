#include "rules/world/day_cycle.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"

namespace tolvary {

namespace {

// x modulo m into [0, m); a non-finite x counts as 0.
double wrap(double x, double m) {
  if (!std::isfinite(x)) return 0.0;
  double r = std::fmod(x, m);
  if (r < 0.0) r += m;
  if (r >= m) r = 0.0;  // a tiny negative x wraps to m after the addition
  return r;
}

Rgb lerp_rgb(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

double DayCycle::local_hour(double utc, int offset_minutes) {
  return wrap((utc + static_cast<double>(offset_minutes) * 60.0) / 3600.0, 24.0);
}

bool DayCycle::is_night(double hour) {
  return hour >= NIGHT_START || hour < NIGHT_END;
}

std::string DayCycle::format_hour(double hour) {
  const double minutes = wrap(std::floor(hour * 60.0), 24.0 * 60.0);
  const int whole = static_cast<int>(minutes);
  return strf("%02d:%02d", whole / 60, whole % 60);
}

DaySample DayCycle::sample(double hour) {
  const double h = wrap(hour, 24.0);
  size_t first = 0;
  for (size_t i = 0; i + 1 < KEYS.size(); ++i) {
    if (KEYS[i].hour <= h && h <= KEYS[i + 1].hour) {
      first = i;
      break;
    }
  }
  const DayKey& a = KEYS[first];
  const DayKey& b = KEYS[first + 1];
  const double span = b.hour - a.hour;
  double t = span == 0.0 ? 0.0 : (h - a.hour) / span;
  t = t * t * (3.0 - 2.0 * t);
  return {a.light.sun_energy + (b.light.sun_energy - a.light.sun_energy) * t,
          lerp_rgb(a.light.sun_color, b.light.sun_color, t),
          lerp_rgb(a.light.ambient_color, b.light.ambient_color, t)};
}

Rgb DayCycle::tint(const DaySample& sample) {
  const Rgb light = lerp_rgb(sample.sun_color, sample.ambient_color, 0.45);
  const double k = std::clamp(0.42 + 0.78 * sample.sun_energy, 0.5, 1.0);
  // Full daylight keeps more of the white; below it the light takes over (a visible step).
  const double weight = k >= 0.9 ? 0.55 : 0.85;
  return lerp_rgb(Rgb{1.0, 1.0, 1.0}, Rgb{light.r * k, light.g * k, light.b * k}, weight);
}

}  // namespace tolvary
