// A colour as red, green, blue on 0..1, as the rules compute it (day light, coat tints). The
// drawing side converts it to its own colour type.
#pragma once

namespace tolvary {

struct Rgb {
  double r = 1.0;
  double g = 1.0;
  double b = 1.0;

  bool operator==(const Rgb&) const = default;
};

// Component-wise linear interpolation from a towards b by t.
constexpr Rgb lerp_rgb(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace tolvary
