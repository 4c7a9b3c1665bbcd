// Small value types of the 2D layer: vectors, rectangles, colours and affine transforms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvary {

// A pair of doubles passed by value. Equality is exact, without a tolerance, so results of
// different calculations may compare unequal.
struct Vec2 {
  double x = 0;
  double y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double k) const { return {x * k, y * k}; }
  constexpr Vec2 operator/(double k) const { return {x / k, y / k}; }
  // Multiplies component by component, as for a scale per axis; dot() gives the scalar product.
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  Vec2& operator*=(double k) { return *this = *this * k; }
  constexpr bool operator==(const Vec2&) const = default;

  constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
  double length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root where only the order of lengths matters.
  constexpr double length_squared() const { return x * x + y * y; }
  Vec2 normalized() const {
    const double l = length();
    // The zero vector stays zero instead of dividing by zero.
    return l > 0 ? Vec2{x / l, y / l} : Vec2{};
  }
  double distance_to(Vec2 o) const { return (*this - o).length(); }
  // t is not clamped: from 0 to 10, a t of 1.5 gives 15.
  Vec2 lerp(Vec2 to, double t) const { return {x + (to.x - x) * t, y + (to.y - y) * t}; }
};

// Whole-number cell coordinates (tile layers, atlas cells).
struct Vec2i {
  int x = 0;
  int y = 0;
  constexpr bool operator==(const Vec2i&) const = default;
  constexpr Vec2i operator+(Vec2i o) const { return {x + o.x, y + o.y}; }
  // Row by row (y, then x): sets and maps of cells walk the map in reading order.
  constexpr bool operator<(Vec2i o) const { return y != o.y ? y < o.y : x < o.x; }
};

struct Rect2 {
  Vec2 position;
  Vec2 size;

  constexpr Rect2() = default;
  constexpr Rect2(double x, double y, double w, double h) : position(x, y), size(w, h) {}
  constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
  constexpr bool operator==(const Rect2&) const = default;

  constexpr Vec2 end() const { return position + size; }
  constexpr Vec2 center() const { return position + size * 0.5; }
  // The left and top edges are inside, the right and bottom ones outside, so a point on the shared
  // edge of two neighbours belongs to one of them. A rectangle of size zero holds no point.
  constexpr bool has_point(Vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
           p.y < position.y + size.y;
  }
  // Strict overlap: rectangles that only touch do not intersect.
  constexpr bool intersects(const Rect2& o) const {
    return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
           position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
  }
  // Smallest rectangle around both. An empty one still counts with its position: a default Rect2
  // merged with (5, 5, 1, 1) gives (0, 0, 6, 6).
  Rect2 merge(const Rect2& o) const {
    const Vec2 a{std::min(position.x, o.position.x), std::min(position.y, o.position.y)};
    const Vec2 b{std::max(end().x, o.end().x), std::max(end().y, o.end().y)};
    return {a, b - a};
  }
};

// Colour as red, green, blue, alpha on 0..1.
struct Color {
  // The default is opaque white, which leaves another colour unchanged when multiplied with it.
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color lerp(const Color& to, double t) const {
    const auto f = static_cast<float>(t);
    return {r + (to.r - r) * f, g + (to.g - g) * f, b + (to.b - b) * f, a + (to.a - a) * f};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  // From 8-bit channels.
  static constexpr Color rgba8(int r, int g, int b, int a = 255) {
    // Channels outside 0..255 are not clamped here; to8 clamps on the way back.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // A channel as 0..255, rounded half away from zero.
  static uint8_t to8(float v) {
    // Clamped before the cast, because converting an out-of-range float to uint8_t is undefined.
    // 0.5 becomes 127.5 and rounds to 128.
    return static_cast<uint8_t>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  }
};

// Affine transform: columns x and y (the basis) and the origin.
struct Transform2D {
  // The defaults form the identity transform.
  Vec2 x{1, 0};
  Vec2 y{0, 1};
  Vec2 origin{};

  // Scales first, then rotates (in radians), then moves. With scale 2, a quarter turn and position
  // (10, 0), the point (1, 0) lands on (10, 2).
  static Transform2D make(Vec2 position, double rotation, Vec2 scale) {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, position};
  }
  static Transform2D translation(Vec2 p) { return {{1, 0}, {0, 1}, p}; }

  Vec2 xform(Vec2 v) const {
    return {x.x * v.x + y.x * v.y + origin.x, x.y * v.x + y.y * v.y + origin.y};
  }
  // Leaves out the origin, for directions and offsets that must not move with the position.
  Vec2 basis_xform(Vec2 v) const { return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y}; }
  // The right-hand transform applies first: a translation by (10, 0) times a scale of 2 takes (1,
  // 0) to (12, 0).
  Transform2D operator*(const Transform2D& o) const {
    return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
  }
  Transform2D affine_inverse() const {
    const double det = x.x * y.y - y.x * x.y;
    // A transform with no inverse, such as one with a zero scale, gives all zeros instead of
    // infinities.
    const double id = det != 0 ? 1.0 / det : 0.0;
    Transform2D r{{y.y * id, -x.y * id}, {-y.x * id, x.x * id}, {}};
    // Uses the basis just inverted, so it has to come second. For scale 2 and origin (10, 0) the
    // new origin is (-5, 0), which takes (12, 0) back to (1, 0).
    r.origin = -r.basis_xform(origin);
    return r;
  }
  double rotation() const { return std::atan2(x.y, x.x); }
  Vec2 scale() const {
    const double det = x.x * y.y - y.x * x.y;
    // A mirror is reported on y whichever axis it was made on: scale (-1, 1) comes back as (1,
    // -1), and rotation() supplies the half turn that makes the two equal.
    return {x.length(), det < 0 ? -y.length() : y.length()};
  }
};

}  // namespace tolvary
