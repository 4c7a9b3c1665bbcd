#include "creature_art.h"

#include <algorithm>
#include <cmath>

#include "base/hash.h"
#include "base/strings.h"
#include "paint.h"

namespace tolvary::gen {

namespace {

Rgba read_colour(const Json& species, const char* key, Rgba def) {
  const Json* v = find_key(species, key);
  if (!v) return def;
  if (v->is_string()) return parse_hex(to_text(*v), def);
  double c[3] = {0, 0, 0};
  if (v->is_array() && v->size() >= 3) {
    for (int i = 0; i < 3; ++i) c[i] = to_real((*v)[i], 0, 0, 255);
  } else if (v->is_object()) {
    c[0] = read_real(*v, "r", 0, 0, 255);
    c[1] = read_real(*v, "g", 0, 0, 255);
    c[2] = read_real(*v, "b", 0, 0, 255);
  } else {
    return def;
  }
  // Colours are reals in 0..1; a table written in 0..255 units is accepted too.
  const double k = (c[0] > 1.0 || c[1] > 1.0 || c[2] > 1.0) ? 255.0 : 1.0;
  return rgb(c[0] / k, c[1] / k, c[2] / k);
}

bool has_word(const std::string& text, const Json& words) {
  for (const Json& w : words) {
    const std::string s = to_lower_ascii(to_text(w));
    if (!s.empty() && text.find(s) != std::string::npos) return true;
  }
  return false;
}

void read_features(const Json& preset, Features& f) {
  f.shape = read_text(preset, "shape", f.shape);
  f.ears = read_text(preset, "ears", f.ears);
  f.tail = read_text(preset, "tail", f.tail);
  f.wings = read_text(preset, "wings", f.wings);
  f.snout = read_text(preset, "snout", f.snout);
  f.top = read_text(preset, "top", f.top);
  f.pattern = read_text(preset, "pattern", f.pattern);
}

// Geometry of one creature in cell pixels.
struct Body {
  double cx, ground;      // feet centre
  double bw, bh, by;      // body half sizes and centre y
  double hw, hh, hy, hx;  // head half sizes and centre
  double unit;            // size of small details
};

Rgba sicken(Rgba c) {
  return mix(c, rgb(0.62, 0.78, 0.46), 0.4);
}

void draw_ears(Image& im, const CreatureDesign& d, const Body& b, const Pose& p, int form,
               Rgba body, Rgba inner) {
  const std::string& e = d.f.ears;
  const double side = p.facing == Facing::Right ? -0.25 : 0.0;
  const double top = b.hy - b.hh;
  for (int s = -1; s <= 1; s += 2) {
    if ((p.facing == Facing::Right) && s == 1 && e != "fins" && e != "frills") continue;
    const double ex = b.hx + (s * 0.55 + side) * b.hw;
    const double k = form == 1 ? 0.7 : 1.0;
    if (e == "pointy" || e == "horns") {
      const double h = b.hh * (e == "horns" ? 0.55 : 0.75) * k;
      const Rgba c = e == "horns" ? d.accent : body;
      polygon(im,
              {{ex - b.hw * 0.28, top + b.hh * 0.35},
               {ex + s * b.hw * 0.08, top - h},
               {ex + b.hw * 0.28, top + b.hh * 0.35}},
              c);
      if (e == "pointy")
        polygon(im,
                {{ex - b.hw * 0.12, top + b.hh * 0.2},
                 {ex + s * b.hw * 0.06, top - h * 0.55},
                 {ex + b.hw * 0.12, top + b.hh * 0.2}},
                inner, false);
    } else if (e == "round") {
      ellipse(im, ex, top + b.hh * 0.15, b.hw * 0.3 * k, b.hh * 0.3 * k, body);
      ellipse(im, ex, top + b.hh * 0.18, b.hw * 0.15 * k, b.hh * 0.15 * k, inner, false);
    } else if (e == "long") {
      ellipse(im, ex, top - b.hh * 0.45 * k, b.hw * 0.2, b.hh * 0.75 * k, body);
      ellipse(im, ex, top - b.hh * 0.4 * k, b.hw * 0.09, b.hh * 0.5 * k, inner, false);
    } else if (e == "fins") {
      polygon(im,
              {{b.hx + s * b.hw * 0.8, b.hy},
               {b.hx + s * b.hw * 1.45, b.hy - b.hh * 0.5},
               {b.hx + s * b.hw * 1.3, b.hy + b.hh * 0.4}},
              d.accent);
    } else if (e == "frills") {
      for (int i = 0; i < 3; ++i) {
        const double fy = b.hy - b.hh * (0.5 - 0.35 * i);
        ellipse(im, b.hx + s * b.hw * (1.05 + 0.05 * (i == 1)), fy, b.hw * 0.3, b.hh * 0.13,
                d.accent);
      }
    } else if (e == "antennae") {
      line(im, ex, top + 1, ex + s * b.hw * 0.35, top - b.hh * 0.55 * k, shade(body, -0.5));
      ellipse(im, ex + s * b.hw * 0.35, top - b.hh * 0.55 * k, 1.3, 1.3, d.accent, false);
    }
  }
}

void draw_tail(Image& im, const CreatureDesign& d, const Body& b, const Pose& p, Rgba body) {
  const std::string& t = d.f.tail;
  if (t == "none") return;
  // Seen from the side the tail trails behind; from the front it peeks out on the right.
  const double dir = p.facing == Facing::Right ? -1.0 : 1.0;
  const double bx = b.cx + dir * b.bw * 0.85, byy = b.by + b.bh * 0.2;
  if (t == "fluffy") {
    ellipse(im, bx + dir * b.bw * 0.25, byy - b.bh * 0.5, b.bw * 0.38, b.bh * 0.55, body);
    ellipse(im, bx + dir * b.bw * 0.35, byy - b.bh * 0.95, b.bw * 0.2, b.bh * 0.2, d.belly, false);
  } else if (t == "thin") {
    line(im, bx, byy, bx + dir * b.bw * 0.45, byy - b.bh * 0.6, shade(body, -0.15));
    line(im, bx + dir * b.bw * 0.45, byy - b.bh * 0.6, bx + dir * b.bw * 0.3, byy - b.bh * 1.0,
         shade(body, -0.15));
  } else if (t == "fish") {
    polygon(im,
            {{bx - dir * 1, byy - b.bh * 0.1},
             {bx + dir * b.bw * 0.6, byy - b.bh * 0.7},
             {bx + dir * b.bw * 0.6, byy + b.bh * 0.5}},
            d.accent);
  } else if (t == "curl") {
    ellipse(im, bx + dir * 1.0, byy - b.bh * 0.2, b.bw * 0.2, b.bw * 0.2, shade(body, -0.1));
    ellipse(im, bx + dir * 1.0, byy - b.bh * 0.2, b.bw * 0.08, b.bw * 0.08, shade(body, 0.2),
            false);
  } else if (t == "stub") {
    ellipse(im, bx, byy, b.bw * 0.18, b.bh * 0.18, body);
  } else if (t == "leaf") {
    polygon(im,
            {{bx - dir, byy},
             {bx + dir * b.bw * 0.5, byy - b.bh * 0.9},
             {bx + dir * b.bw * 0.75, byy - b.bh * 0.2}},
            rgb(0.36, 0.72, 0.3));
  }
}

void draw_wings(Image& im, const CreatureDesign& d, const Body& b, const Pose& p, bool flap) {
  const std::string& w = d.f.wings;
  if (w == "none") return;
  const double up = flap ? -b.bh * 0.35 : 0;
  for (int s = -1; s <= 1; s += 2) {
    if (p.facing == Facing::Right && s == 1) continue;
    const double wx = b.cx + s * b.bw * 0.85;
    if (w == "bird") {
      polygon(im,
              {{wx - s * b.bw * 0.2, b.by - b.bh * 0.4},
               {wx + s * b.bw * 0.55, b.by + up},
               {wx + s * b.bw * 0.3, b.by + b.bh * 0.55},
               {wx - s * b.bw * 0.1, b.by + b.bh * 0.4}},
              d.accent);
    } else {  // insect: two pale panes
      const Rgba pane = rgb(0.82, 0.93, 1.0, 0.85);
      ellipse(im, wx + s * b.bw * 0.35, b.by - b.bh * 0.55 + up * 0.5, b.bw * 0.5, b.bh * 0.3, pane,
              false);
      ellipse(im, wx + s * b.bw * 0.25, b.by - b.bh * 0.05 + up * 0.3, b.bw * 0.38, b.bh * 0.22,
              pane, false);
    }
  }
}

void draw_top(Image& im, const CreatureDesign& d, const Body& b) {
  const std::string& t = d.f.top;
  const double top = b.hy - b.hh;
  if (t == "cap") {
    // A dome: the upper half of a wide ellipse over the head.
    std::vector<Pt> dome;
    const double cy = top + b.hh * 0.55, rx = b.hw * 1.35, ry = b.hh * 0.85;
    for (int i = 0; i <= 12; ++i) {
      const double a = 3.14159265358979 * i / 12;
      dome.push_back({b.hx - rx * std::cos(a), cy - ry * std::sin(a)});
    }
    polygon(im, dome, d.accent);
    for (int i = -1; i <= 1; ++i)
      ellipse(im, b.hx + i * b.hw * 0.6, top + b.hh * (i == 0 ? 0.0 : 0.25), b.hw * 0.16,
              b.hh * 0.12, rgb(0.98, 0.95, 0.88), false);
  } else if (t == "leaf") {
    line(im, b.hx, top + 1, b.hx, top - b.hh * 0.3, rgb(0.3, 0.55, 0.25));
    ellipse(im, b.hx + b.hw * 0.3, top - b.hh * 0.4, b.hw * 0.32, b.hh * 0.16,
            rgb(0.4, 0.78, 0.32));
  } else if (t == "crest") {
    polygon(im,
            {{b.hx - b.hw * 0.2, top + 2},
             {b.hx - b.hw * 0.1, top - b.hh * 0.55},
             {b.hx + b.hw * 0.15, top - b.hh * 0.3},
             {b.hx + b.hw * 0.35, top - b.hh * 0.5},
             {b.hx + b.hw * 0.3, top + 2}},
            d.accent);
  } else if (t == "tuft") {
    ellipse(im, b.hx, top + 0.5, b.hw * 0.35, b.hh * 0.22, d.accent);
  }
}

void draw_mark(Image& im, const CreatureDesign& d, const Body& b, const Pose& p) {
  const double top = b.hy - b.hh;
  const std::string& m = d.element_mark;
  if (m == "flame" && d.f.tail == "none") {
    const double fx = b.cx + (p.facing == Facing::Right ? -1 : 1) * b.bw * 0.95;
    const double fy = b.by + b.bh * 0.1;
    polygon(im, {{fx - 2, fy + 1}, {fx, fy - b.bh * 0.9}, {fx + 2.5, fy + 1}}, rgb(1, 0.5, 0.15));
    polygon(im, {{fx - 1, fy + 1}, {fx + 0.5, fy - b.bh * 0.45}, {fx + 1.5, fy + 1}},
            rgb(1, 0.88, 0.35), false);
  } else if (m == "flame") {
    ellipse(im, b.hx, top + b.hh * 0.25, b.hw * 0.18, b.hh * 0.14, rgb(1, 0.6, 0.2), false);
  } else if (m == "drop" && p.facing != Facing::Up) {
    ellipse(im, b.hx, top + b.hh * 0.35, b.hw * 0.12, b.hh * 0.14, rgb(0.5, 0.8, 1.0), false);
  } else if (m == "star") {
    const double sx = b.hx + b.hw * 0.75, sy = top - b.hh * 0.1;
    const Rgba y = rgb(1, 0.95, 0.55);
    line(im, sx - 1.5, sy, sx + 1.5, sy, y);
    line(im, sx, sy - 1.5, sx, sy + 1.5, y);
  } else if (m == "leaf" && d.f.top == "none" && d.f.ears == "none") {
    ellipse(im, b.hx + b.hw * 0.25, top - b.hh * 0.12, b.hw * 0.3, b.hh * 0.14,
            rgb(0.4, 0.78, 0.32));
  } else if (m == "rock") {
    for (int i = 0; i < 2; ++i)
      ellipse(im, b.cx + (i ? 0.4 : -0.35) * b.bw, b.by + b.bh * (i ? -0.1 : 0.2), b.bw * 0.14,
              b.bh * 0.1, shade(d.accent, -0.2), false);
  }
}

void draw_pattern(Image& im, const CreatureDesign& d, const Body& b, const Pose& p, Rgba belly) {
  if (p.facing == Facing::Up) {
    if (d.f.pattern == "stripes" || d.f.pattern == "spots")
      for (int i = -1; i <= 1; ++i)
        ellipse(im, b.cx + i * b.bw * 0.45, b.by - b.bh * 0.1, b.bw * 0.12, b.bh * 0.3, d.accent,
                false);
    return;
  }
  const double off = p.facing == Facing::Right ? b.bw * 0.25 : 0;
  if (d.f.pattern == "belly" || d.f.pattern == "spots" || d.f.pattern == "stripes")
    ellipse(im, b.cx + off, b.by + b.bh * 0.2, b.bw * 0.55, b.bh * 0.62, belly, false);
  if (d.f.pattern == "spots") {
    const int v = d.variant % 2;
    ellipse(im, b.cx - b.bw * 0.65 + off, b.by - b.bh * (0.25 + 0.1 * v), b.bw * 0.14, b.bh * 0.13,
            d.accent, false);
    ellipse(im, b.cx + b.bw * 0.7, b.by + b.bh * 0.05, b.bw * 0.12, b.bh * 0.12, d.accent, false);
  } else if (d.f.pattern == "stripes") {
    for (int i = 0; i < 2; ++i) {
      const double sy = b.by - b.bh * (0.4 - 0.35 * i);
      line(im, b.cx - b.bw * 0.95, sy, b.cx - b.bw * 0.65, sy + 1, d.accent);
      line(im, b.cx + b.bw * 0.65, sy + 1, b.cx + b.bw * 0.95, sy, d.accent);
    }
  }
}

void draw_face(Image& im, const CreatureDesign& d, const Body& b, const Pose& p, int form) {
  if (p.facing == Facing::Up) return;
  const bool side = p.facing == Facing::Right;
  const double ey = b.hy + b.hh * 0.02;
  const int esz = std::clamp(static_cast<int>(std::round(b.unit)), 1, form == 1 ? 2 : 3);
  const double spread = b.hw * 0.42;
  const Rgba white = rgb(1, 1, 1);
  const Rgba e = ink();
  auto eye = [&](double x) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(ey));
    switch (p.eyes) {
      case Eyes::Open:
      case Eyes::Wide:
        im.fill({ix, iy - esz, esz, esz + 1 + (p.eyes == Eyes::Wide)}, e);
        im.set(ix, iy - esz, white);
        break;
      case Eyes::Closed:
        im.fill({ix - (esz > 1), iy, esz + (esz > 1), 1}, e);
        break;
      case Eyes::Happy:
        im.set(ix - 1, iy, e);
        im.fill({ix, iy - 1, std::max(1, esz - 1), 1}, e);
        im.set(ix + std::max(1, esz - 1), iy, e);
        break;
      case Eyes::Sad:
        im.fill({ix, iy - esz + 1, esz, esz}, e);
        im.set(ix + (x < b.hx ? -1 : esz), iy - esz, e);
        break;
      case Eyes::Sick:
        im.fill({ix - (esz > 1), iy - 1, esz + (esz > 1), 1}, e);
        im.set(ix, iy, e);
        break;
    }
  };
  if (side) {
    eye(b.hx + b.hw * 0.35);
  } else {
    eye(b.hx - spread - (esz - 1) / 2.0);
    eye(b.hx + spread - (esz - 1) / 2.0);
    // Cheeks.
    const Rgba cheek = rgb(1.0, 0.55, 0.6, 0.7);
    im.blend(static_cast<int>(std::floor(b.hx - spread - 1.5)), static_cast<int>(ey + 2), cheek);
    im.blend(static_cast<int>(std::floor(b.hx + spread + esz + 0.5)), static_cast<int>(ey + 2),
             cheek);
  }
  const double mx = side ? b.hx + b.hw * 0.7 : b.hx;
  const double my = ey + b.hh * 0.35;
  const std::string& s = d.f.snout;
  if (s == "beak") {
    const Rgba beak = rgb(1.0, 0.72, 0.25);
    if (side)
      polygon(im, {{mx - 1, my - 2.5}, {mx + b.hw * 0.5, my - 0.5}, {mx - 1, my + 1}}, beak);
    else
      polygon(im, {{mx - 2, my - 1.5}, {mx + 2, my - 1.5}, {mx, my + (p.mouth_open ? 2.5 : 1.0)}},
              beak);
    return;
  }
  if (s == "pig") {
    ellipse(im, mx, my - 0.5, 2.2, 1.5, shade(d.belly, -0.15));
    im.set(static_cast<int>(mx - 1), static_cast<int>(my - 0.5), shade(d.body, -0.5));
    im.set(static_cast<int>(mx + 1), static_cast<int>(my - 0.5), shade(d.body, -0.5));
    return;
  }
  if (s == "muzzle") {
    ellipse(im, mx, my - 0.5, b.hw * 0.3, b.hh * 0.2, d.belly, false);
    im.set(static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my - 1.5)), e);
  }
  const int ix = static_cast<int>(std::floor(mx)), iy = static_cast<int>(std::floor(my));
  if (p.mouth_open) {
    im.fill({ix - 1, iy, 2 + (form > 1), 2}, rgb(0.55, 0.15, 0.2));
  } else if (p.eyes == Eyes::Sad || p.eyes == Eyes::Sick) {
    im.set(ix - 1, iy + 1, e);
    im.set(ix, iy, e);
    im.set(ix + 1, iy + 1, e);
  } else {
    im.set(ix - 1, iy, e);
    im.set(ix, iy + 1, e);
    im.set(ix + 1, iy, e);
  }
}

void draw_extras(Image& im, const Body& b, const Pose& p) {
  const Rgba blue = rgb(0.55, 0.8, 1.0);
  if (p.tear) {
    const double tx = b.hx - b.hw * 0.55, ty = b.hy + b.hh * 0.45;
    im.set(static_cast<int>(tx), static_cast<int>(ty), blue);
    im.set(static_cast<int>(tx), static_cast<int>(ty + 1), blue);
  }
  if (p.sweat) {
    const double sx = b.hx + b.hw * 0.95, sy = b.hy - b.hh * 0.5;
    ellipse(im, sx, sy, 1.2, 1.7, blue, false);
  }
  for (int i = 0; i < p.zs; ++i) {
    const int zx = static_cast<int>(b.hx + b.hw * 0.9) + 3 * i;
    const int zy = static_cast<int>(b.hy - b.hh) - 3 * i;
    const Rgba w = rgb(0.95, 0.95, 1.0);
    im.fill({zx, zy, 3, 1}, w);
    im.set(zx + 1, zy + 1, w);
    im.fill({zx, zy + 2, 3, 1}, w);
  }
}

}  // namespace

CreatureDesign design_for(const Json& species, const Json& looks) {
  CreatureDesign d;
  d.id = read_text(species, "species_id");
  const uint32_t h = hash_text(d.id);
  d.variant = static_cast<int>(h % 7);
  d.body = read_colour(species, "body_color", rgb(0.93, 0.96, 1.0));
  d.accent = read_colour(species, "accent_color", rgb(0.55, 0.75, 1.0));
  d.glow = read_colour(species, "glow_color", rgb(0.6, 0.85, 1.0));
  d.belly = mix(d.body, rgb(1, 0.98, 0.94), 0.5);
  // A body too close to the accent would lose its pattern: nudge the accent darker.
  const int diff = std::abs(d.body.r - d.accent.r) + std::abs(d.body.g - d.accent.g) +
                   std::abs(d.body.b - d.accent.b);
  if (diff < 60) d.accent = shade(d.accent, -0.3);

  // First preset whose words appear in the family or the id; the fallback list by hash.
  const std::string family = to_lower_ascii(read_text(species, "family"));
  const std::string key = family + " " + to_lower_ascii(d.id);
  const Json& presets = read_list(looks, "presets");
  bool found = false;
  for (const Json& p : presets) {
    if (has_word(key, read_list(p, "match"))) {
      read_features(p, d.f);
      found = true;
      break;
    }
  }
  if (!found && !presets.empty()) read_features(presets[h % presets.size()], d.f);
  // Extras set a feature or two on species of one family that would otherwise look alike.
  for (const Json& e : read_list(looks, "extras"))
    if (has_word(to_lower_ascii(d.id), read_list(e, "match"))) read_features(e, d.f);

  const Json& marks = read_object(looks, "element_marks");
  const Json& aff = read_list(species, "affinities");
  if (!aff.empty()) d.element_mark = read_text(marks, to_text(aff[0]));
  return d;
}

void draw_creature(Image& img, Rect cell, const CreatureDesign& d, int form, const Pose& p,
                   double size, int ground) {
  form = std::clamp(form, 1, 3);
  Image im(cell.w, cell.h);
  const Facing face = p.facing == Facing::Left ? Facing::Right : p.facing;
  Pose q = p;
  q.facing = face;

  const double k = form == 1 ? 0.56 : form == 2 ? 0.76 : 0.94;
  double h = size * k * 0.8;  // body height without ears and crests
  double w = h;
  if (form > 1) {
    if (d.f.shape == "tall") w = h * 0.82;
    if (d.f.shape == "wide") w = h * 1.28, h *= 0.88;
    if (d.f.shape == "long") w = h * (face == Facing::Right ? 1.4 : 1.1), h *= 0.85;
  }
  const double sq = std::clamp(p.squash, -0.3, 0.3);
  w *= 1 + sq * 0.5;
  h *= 1 - sq;
  Body b;
  b.cx = cell.w / 2.0 + p.lean;
  b.ground = ground + 1.0 - p.lift;  // the bottom edge of the ground row
  b.unit = std::max(1.0, size / 14.0);
  const double feet = form == 1 ? 0 : std::max(1.0, h * 0.08);
  if (form == 3) {
    b.bw = w * 0.46, b.bh = h * 0.3, b.by = b.ground - feet - b.bh;
    b.hw = w * 0.5, b.hh = h * 0.34, b.hy = b.by - b.bh * 0.6 - b.hh * 0.55;
  } else {
    b.bw = w * 0.5, b.bh = h * 0.5, b.by = b.ground - feet - b.bh;
    b.hw = b.bw * 0.92, b.hh = b.bh * 0.62, b.hy = b.by - b.bh * 0.28;
  }
  b.hx = b.cx + (face == Facing::Right ? b.bw * 0.18 : 0);

  Rgba body = p.sick_tint ? sicken(d.body) : d.body;
  Rgba belly = p.sick_tint ? sicken(d.belly) : d.belly;
  const Rgba dark = shade(body, -0.35);
  const Rgba inner = mix(body, rgb(1, 0.6, 0.65), 0.45);

  const bool flap = p.lift > 1.5;
  if (face == Facing::Up) {
    draw_ears(im, d, b, q, form, body, inner);
  } else {
    draw_tail(im, d, b, q, body);
  }
  if (form > 1 || d.f.wings == "insect") draw_wings(im, d, b, q, flap);
  // Feet.
  if (feet > 0) {
    for (int s = -1; s <= 1; s += 2) {
      const double lift = (p.step >= 0 && ((p.step % 2 == 0) == (s < 0))) ? 1.0 : 0.0;
      const double fx = b.cx + s * b.bw * (face == Facing::Right ? 0.4 : 0.5) +
                        (face == Facing::Right && p.step >= 0 ? s * (p.step % 2 ? 1 : -1) : 0);
      ellipse(im, fx, b.ground - feet * 0.9 - lift, std::max(1.3, b.bw * 0.28), feet + 0.6, dark);
    }
  }
  ellipse(im, b.cx, b.by, b.bw, b.bh, body);
  if (d.f.top == "shell") {
    const double sx = b.cx - (face == Facing::Right ? b.bw * 0.2 : 0);
    ellipse(im, sx, b.by - b.bh * 0.15, b.bw * 0.95, b.bh * 0.8, d.accent);
    if (face != Facing::Up)
      ellipse(im, b.cx + (face == Facing::Right ? b.bw * 0.3 : 0), b.by + b.bh * 0.35, b.bw * 0.6,
              b.bh * 0.45, belly, false);
    line(im, sx - b.bw * 0.5, b.by - b.bh * 0.2, sx + b.bw * 0.5, b.by - b.bh * 0.2,
         shade(d.accent, -0.3));
  } else {
    draw_pattern(im, d, b, q, belly);
  }
  if (form == 3) {
    // The head is lit but not shaded, so no dark seam crosses the chest where it meets the body.
    ellipse(im, b.hx, b.hy, b.hw, b.hh, body, false);
    ellipse(im, b.hx - b.hw * 0.35, b.hy - b.hh * 0.45, b.hw * 0.35, b.hh * 0.28,
            shade(body, LIGHT_TONE * 0.6), false);
  }
  if (face != Facing::Up) draw_ears(im, d, b, q, form, body, inner);
  if (form > 1 || d.f.top == "cap") draw_top(im, d, b);
  if (face == Facing::Up) draw_tail(im, d, b, q, body);
  if (form > 1) draw_mark(im, d, b, q);
  draw_face(im, d, b, q, form);
  if (p.food >= 0 && face != Facing::Up) {
    const double fx = b.hx + b.hw * 0.2, fy = b.hy + b.hh * 0.9;
    const double r = 1.0 + 0.7 * p.food;
    ellipse(im, fx, fy, r, r, rgb(0.9, 0.25, 0.2));
    if (p.food > 0) dot(im, fx, fy - r - 0.5, rgb(0.35, 0.6, 0.25));
  }
  if (p.ball_x >= 0) {
    const double bx = 2.5 + p.ball_x * (cell.w - 5);
    ellipse(im, bx, ground - 2 - p.ball_lift, 2.5, 2.5, rgb(0.95, 0.35, 0.4));
    line(im, bx - 2, ground - 2 - p.ball_lift, bx + 2, ground - 2 - p.ball_lift, rgb(1, 0.9, 0.9));
  }
  // Keep a blank margin so the outline always fits inside the cell.
  for (int y = 0; y < cell.h; ++y)
    for (int x = 0; x < cell.w; ++x)
      if (x == 0 || y == 0 || x == cell.w - 1 || y > ground) im.set(x, y, {});
  im.outline(ink());
  draw_extras(im, b, q);
  if (p.facing == Facing::Left) im = im.mirrored();
  img.paste(im, cell.x, cell.y);
}

void draw_egg(Image& img, Rect cell, const CreatureDesign& d, double tilt, int crack, double size,
              int ground) {
  Image im(cell.w, cell.h);
  const double eh = size * 0.62, ew = eh * 0.78;
  const double cx = cell.w / 2.0 + tilt * 1.5, base = ground + 0.5;
  const Rgba shell = mix(rgb(0.98, 0.94, 0.84), d.body, 0.35);
  auto egg_at = [&](double top_cut) {
    // The egg shape: taller above its middle, flatter below, leaning with the wobble.
    for (int y = 0; y < cell.h; ++y)
      for (int x = 0; x < cell.w; ++x) {
        const double py = y + 0.5, mid = base - eh * 0.45;
        const double lean = tilt * 0.35 * (mid - py) / eh * 2;
        const double u = (x + 0.5 - cx - lean) / (ew / 2);
        const double v = (py - mid) / (py < mid ? eh * 0.55 : eh * 0.45);
        if (u * u + v * v > 1.0 || py < top_cut) continue;
        const double t = u * 0.55 + v * 0.83;
        Rgba c = t > 0.5 ? shade(shell, SHADOW_TONE) : t < -0.62 ? shade(shell, LIGHT_TONE) : shell;
        im.set(x, y, c);
      }
  };
  const double top = base - eh;
  egg_at(crack >= 4 ? top + eh * 0.45 : -1);
  // Spots in the species' accent.
  const int n = 3 + d.variant % 2;
  for (int i = 0; i < n; ++i) {
    const double sx = cx + (i % 2 ? 1 : -1) * ew * (0.18 + 0.08 * i);
    const double sy = top + eh * (0.3 + 0.17 * i);
    if (crack >= 4 && sy < top + eh * 0.5) continue;
    ellipse(im, sx, sy, std::max(1.0, ew * 0.1), std::max(1.0, eh * 0.07), d.accent, false);
  }
  if (crack >= 4) {
    // Opened: the baby peeks out of the lower shell, shell bits flying.
    CreatureDesign baby = d;
    Pose p;
    p.eyes = Eyes::Happy;
    Image b(cell.w, cell.h);
    draw_creature(b, {0, 0, cell.w, cell.h}, baby, 1, p, size, static_cast<int>(top + eh * 0.75));
    Image lower(cell.w, cell.h);
    lower.paste(im, 0, 0);
    im = Image(cell.w, cell.h);
    im.paste(b, 0, 0);
    im.paste(lower, 0, 0);
    ellipse(im, cx - ew * 0.7, top + 1, 1.5, 1, shell, false);
    ellipse(im, cx + ew * 0.75, top + 2, 1.5, 1, shell, false);
  } else {
    const Rgba c = shade(shell, -0.55);
    double x = cx - ew * 0.3, y = top + eh * 0.4;
    for (int i = 0; i < crack * 2; ++i) {
      const double nx = x + ew * 0.15, ny = y + (i % 2 ? -1.5 : 1.5);
      line(im, x, y, nx, ny, c);
      x = nx, y = ny;
    }
  }
  for (int y = 0; y < cell.h; ++y)
    for (int x = 0; x < cell.w; ++x)
      if (x == 0 || y == 0 || x == cell.w - 1 || y > ground) im.set(x, y, {});
  im.outline(ink());
  if (crack < 4)
    im.set(static_cast<int>(cx - ew * 0.2), static_cast<int>(top + eh * 0.25), rgb(1, 1, 1));
  img.paste(im, cell.x, cell.y);
}

}  // namespace tolvary::gen
