/*
 * Paints creatures and eggs from shapes instead of from stored art. design_for reads a species'
 * colours and feature words into a CreatureDesign; draw_creature combines that design with a form,
 * a pose and a size into one Geo, and the part painters read both. Geo has to be complete before
 * the first painter runs, and the order of the painter calls decides what covers what. Everything
 * is drawn on a cell-sized scratch image, inked once as a whole and only then pasted into the
 * sheet. draw_egg uses the same design, and calls draw_creature for the baby in an opened shell.
 */
#include "creature_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/hash.h"
#include "base/strings.h"
#include "paint.h"
#include "palette.h"

namespace tolvary::gen {

namespace {

// A colour may be a hex string, an array of three or more numbers, or an object with r, g and b. A
// missing key or any other kind of value gives the default, as does an array that is too short.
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
  // One component above 1 switches the whole colour to the larger unit: [255, 128, 0] becomes 1,
  // 0.50, 0. [1, 1, 1] stays in the small unit and is full white, not nearly black.
  return rgb(c[0] / k, c[1] / k, c[2] / k);
}

// This is a substring test, not a whole-word one: the word "cat" also matches "caterpillar". Only
// the words are lowered here, so the caller must pass text that is already lower case.
bool has_word(const std::string& text, const Json& words) {
  for (const Json& w : words) {
    const std::string s = to_lower_ascii(to_text(w));
    // An empty entry has to be skipped, because find reports an empty string at position 0 and the
    // entry would match every species.
    if (!s.empty() && text.find(s) != std::string::npos) return true;
  }
  return false;
}

// Each field passes its present value as the default, so a key that is absent leaves the field
// alone. That lets design_for call this several times on one Features and have later tables
// override only what they name.
void read_features(const Json& preset, Features& f) {
  f.body = read_text(preset, "shape", f.body);
  // Read after "shape", so "body" wins when a table holds both keys.
  f.body = read_text(preset, "body", f.body);
  f.ears = read_text(preset, "ears", f.ears);
  f.tail = read_text(preset, "tail", f.tail);
  f.wings = read_text(preset, "wings", f.wings);
  f.snout = read_text(preset, "snout", f.snout);
  f.top = read_text(preset, "top", f.top);
  f.eyes = read_text(preset, "eyes", f.eyes);
  f.extra = read_text(preset, "extra", f.extra);
  f.pattern = read_text(preset, "pattern", f.pattern);
}

// draw_creature makes tinted copies of the body and belly colours with this when the pose asks for
// it; the accent and glow are left as they are.
Rgba sicken(Rgba c) {
  return mix(c, on_palette(rgb(0.62, 0.78, 0.46)), 0.4);
}

// ---------------------------------------------------------------------------------------------
// Geometry. Sizes are design pixels of an adult drawn at size 27 (a pet cell); `s` scales them.

enum class View { Front, Side, Back };

// Proportions of one body word, before any scaling by form, size or squash. A head radius of 0 is
// a switch as well as a size: draw_creature then sets Geo::merged and places the face on the body.
struct Shape {
  double brx, bry;    // body radii
  double hrx, hry;    // head radii (0: the head is the body)
  double legs;        // leg length
  double hover;       // floats this high
  double stretch;     // body length factor seen from the side
};

// The numbers fill Shape in the order of its fields: "tall" has body radii 6 by 7.5, head radii 6
// by 5, legs of 2, no hover and no side stretch. A word that matches no line falls through to the
// round body, so a misspelt one still draws a creature.
Shape shape_of(const std::string& body) {
  if (body == "tall") return {6, 7.5, 6, 5, 2, 0, 1.0};
  if (body == "wide") return {9, 4.5, 8.5, 5, 2, 0, 1.15};
  if (body == "long") return {7.5, 4.5, 6.5, 5.5, 2, 0, 1.45};
  if (body == "orb") return {7.5, 7.5, 0, 0, 0, 3, 1.0};
  if (body == "drop") return {6.5, 7.5, 0, 0, 0, 1, 1.0};
  if (body == "loaf") return {10.5, 5, 0, 0, 0, 4, 1.0};
  if (body == "dome") return {9.5, 6.5, 0, 0, 0, 0, 1.0};
  if (body == "stem") return {5.5, 6.5, 0, 0, 0, 0, 1.0};
  if (body == "fish") return {7, 5.5, 0, 0, 0, 4, 1.45};
  if (body == "bird") return {6, 5.5, 4.8, 4.5, 2.5, 0, 1.1};
  if (body == "pony") return {6, 4.5, 5, 6.5, 6, 0, 1.4};
  if (body == "low") return {9.5, 5, 5, 4.5, 1.5, 0, 1.2};
  if (body == "bulb") return {6.5, 7, 0, 0, 1.5, 0, 1.0};
  if (body == "chubby") return {8, 7, 6, 5, 1.2, 0, 1.15};
  if (body == "insect") return {2.6, 6.5, 4.6, 4, 0, 4, 1.0};
  return {6.5, 5.5, 7, 6, 2.5, 0, 1.25};  // round
}

// The measurements of one frame in cell pixels, with y growing downward. draw_creature computes
// them in order of dependence (ground, then body, then head, then face), and the painters take the
// result as const.
struct Geo {
  View v = View::Front;
  int form = 3;
  double s = 1;     // design px -> cell px
  // Most painters multiply this by s. A form 1 creature at size 27 has s 0.6 and k 0.7, so its
  // tail and ears come out at 0.42 of their design size.
  double k = 1;     // size of the parts: smaller on the young
  double cx = 16, ground = 31;
  double feet = 31;  // where the feet stand this frame (the ground, less any hop)
  double bx = 16, by = 20, brx = 6, bry = 5;
  double hx = 16, hy = 12, hrx = 6, hry = 6;
  bool merged = false;  // the head is the body
  double legs = 2;
  // draw_creature sets this to 1 for every frame and mirrors the finished cell for the left view.
  // The painters still multiply by it, so new side-view offsets should do the same.
  double dir = 1;        // side view faces +x
  double swing = 0;      // walk: -1..1
  double flap = 0;       // 0..1 wings up
  // Painters of eyes, ears, tops and marks measure from this ellipse, not from the head, so they
  // work unchanged on bodies that have no head of their own.
  double fx = 16, fy = 12, frx = 6, fry = 6;  // where the face is drawn
};

Rgba edge_of(Rgba c) {
  return shade(c, -0.55);
}

// Draws into a scratch layer, outlines it in a dark shade of `c`, and lays it over `im`: parts
// in front keep a line between themselves and the parts behind.
template <typename F>
void part(Image& im, Rgba c, F&& draw) {
  // The layer has the size of the target, so callers draw with the same coordinates as on the main
  // image. Shapes drawn within one call share a single outline; a line between two shapes needs
  // two calls.
  Image l(im.width(), im.height());
  draw(l);
  l.outline(edge_of(c));
  im.paste(l, 0, 0);
}

void tri(Image& im, Pt a, Pt b, Pt c, Rgba col, bool soft = true) {
  polygon(im, {a, b, c}, col, soft);
}

// An ellipse cut flat below `cut` (y): domes, caps, loaves.
void half_ellipse(Image& im, double cx, double cy, double rx, double ry, double cut, Rgba c) {
  // The arc is centred on cy, not on cut. With cy 10 and cut 12 the shape has two pixels of
  // straight side below the arc.
  std::vector<Pt> pts;
  // Twenty steps run from the left end over the top to the right end: i 0 is at cx - rx, i 10 at
  // cy - ry, i 20 at cx + rx.
  for (int i = 0; i <= 20; ++i) {
    const double a = std::numbers::pi * i / 20;
    pts.push_back({cx - rx * std::cos(a), cy - ry * std::sin(a)});
  }
  // The right corner must come first, since the arc has just ended on the right; the other order
  // would make the polygon's edges cross.
  pts.push_back({cx + rx, cut});
  pts.push_back({cx - rx, cut});
  polygon(im, pts, c);
}

// ---------------------------------------------------------------------------------------------
// Parts behind the body.

void draw_tail(Image& im, const CreatureDesign& d, const Geo& g, Rgba body) {
  // The word picks one branch of the chain, and a word with no branch draws nothing.
  const std::string& t = d.f.tail;
  if (t == "none") return;
  const double k = g.k * g.s;
  // From the front the tail shows beside the body, from the side it trails behind, from the
  // back it is drawn over the body (the caller orders that).
  const double side = g.v == View::Side ? -g.dir : 1.0;
  // From behind the root is centred on the body. Otherwise it sits 0.7 of the body radius off
  // centre: 4.2 px for a radius of 6, on the side away from the face in the side view and on the
  // right in the front view.
  const double rootx = g.v == View::Back ? g.bx : g.bx + side * g.brx * 0.7;
  const double rooty = g.by + g.bry * 0.3;
  // The sway follows the walk swing, so a standing creature's tail is still. It is added to the
  // outer points and not to the root, which keeps the tail attached.
  const double wag = g.swing * 1.2 * g.s;
  if (t == "fluffy" || t == "flame") {
    const Rgba c = t == "flame" ? d.accent : body;
    part(im, c, [&](Image& l) {
      const double tx = rootx + side * 4.5 * k + wag, ty = rooty - 6 * k;
      polygon(l, {{rootx, rooty + 1 * k}, {tx + side * 3.5 * k, ty - 1 * k}, {tx + side * 1 * k, ty - 7.5 * k},
                  {tx - side * 1.5 * k, ty - 2 * k}, {rootx - side * 1.5 * k, rooty - 2 * k}},
              c);
      if (t == "flame") {
        tri(l, {tx - side * 1 * k, ty - 5 * k}, {tx + side * 3 * k, ty - 11 * k}, {tx + side * 3 * k, ty - 3 * k}, c);
        tri(l, {tx - side * 3 * k, ty - 1 * k}, {tx - side * 3.5 * k, ty - 7 * k}, {tx, ty - 3 * k}, c);
        ellipse(l, tx + side * 0.5 * k, ty - 1 * k, 2 * k, 2.5 * k, on_palette(rgb(1, 0.92, 0.5)), false);
      } else {
        ellipse(l, tx + side * 1.2 * k, ty - 5.5 * k, 1.8 * k, 1.8 * k, d.belly, false);
      }
    });
  } else if (t == "thin") {
    part(im, body, [&](Image& l) {
      const Rgba c = shade(body, -0.1);
      const double x1 = rootx + side * 4 * k + wag, y1 = rooty - 3 * k;
      const double x2 = x1 - side * 1 * k, y2 = y1 - 6 * k;
      const double x3 = x2 + side * 2.5 * k, y3 = y2 - 2.5 * k;
      // The second pass, 0.7 px to the right, thickens the line so that it does not vanish next to
      // its outline.
      for (double o : {0.0, 0.7}) {
        line(l, rootx + o, rooty, x1 + o, y1, c);
        line(l, x1 + o, y1, x2 + o, y2, c);
        line(l, x2 + o, y2, x3 + o, y3, c);
      }
      dot(l, x3, y3, d.accent);
    });
  } else if (t == "curl") {
    part(im, body, [&](Image& l) {
      const double tx = rootx + side * 2.5 * k, ty = rooty - 5.5 * k;
      ellipse(l, tx, ty, 3.6 * k, 3.6 * k, body);
      ellipse(l, tx, ty, 1.5 * k, 1.5 * k, {0, 0, 0, 0}, false);
      // Clears every pixel whose centre lies within 1.6 k of the middle, which turns the disc of
      // radius 3.6 k into a ring 2 k wide. It must happen before part outlines the layer, so that
      // the outline is made from the ring and not from the disc.
      for (int y = 0; y < l.height(); ++y)
        for (int x = 0; x < l.width(); ++x)
          if (std::hypot(x + 0.5 - tx, y + 0.5 - ty) < 1.6 * k) l.set(x, y, {});
      ellipse(l, tx + side * 1 * k, ty - 2.5 * k, 1.2 * k, 1 * k, d.belly, false);
    });
  } else if (t == "fish" || t == "veil") {
    const bool veil = t == "veil";
    part(im, d.accent, [&](Image& l) {
      if (g.v == View::Side) {
        // The joint lies at 0.8 of the body radius, inside the body, so the body drawn later hides
        // the seam.
        const double x0 = g.bx - g.dir * g.brx * 0.8, y0 = g.by;
        const double len = (veil ? 9 : 6) * k;
        polygon(l, {{x0 + g.dir * 1, y0 - 1.5 * k}, {x0 - g.dir * len, y0 - 5 * k + wag},
                    {x0 - g.dir * len * 0.7, y0 + wag * 0.5}, {x0 - g.dir * len, y0 + (veil ? 7 : 5) * k + wag},
                    {x0 + g.dir * 1, y0 + 1.5 * k}},
                d.accent);
      } else {
        // Seen from the front or back, a fish's tail rises behind it, forked.
        const double x0 = g.bx + wag, y0 = g.by - g.bry * 0.8;
        const double w = (veil ? 6.5 : 5) * k;
        polygon(l, {{x0 - 1.5 * k, y0}, {x0 - w, y0 - 5.5 * k}, {x0, y0 - 3 * k}, {x0 + w, y0 - 5.5 * k},
                    {x0 + 1.5 * k, y0}},
                d.accent);
        if (veil)
          polygon(l, {{g.bx + g.brx * 0.6, g.by}, {g.bx + g.brx + 5 * k, g.by + 4 * k + wag},
                      {g.bx + g.brx + 2 * k, g.by + 6 * k}, {g.bx + g.brx * 0.3, g.by + g.bry * 0.6}},
                  d.accent);
      }
    });
  } else if (t == "stub") {
    part(im, body, [&](Image& l) { ellipse(l, rootx, rooty, 1.8 * k, 1.8 * k, body); });
  } else if (t == "leaf") {
    const Rgba leaf = on_palette(rgb(0.36, 0.72, 0.3));
    part(im, leaf, [&](Image& l) {
      tri(l, {rootx, rooty}, {rootx + side * 5 * k, rooty - 7 * k}, {rootx + side * 6 * k, rooty - 1 * k}, leaf);
    });
  } else if (t == "long") {
    // A lizard's tail: thick at the root, lying on the ground, its tip curling up.
    part(im, body, [&](Image& l) {
      // The tail's outer points are measured from the feet and not from the body, so the tail
      // stays on the ground whatever the leg length, and rises with the creature in a hop.
      const double gy = g.feet - 2.5 * g.s;
      polygon(l, {{rootx - side * 1 * k, rooty - 2 * k}, {rootx + side * 6 * k + wag, gy - 1 * k},
                  {rootx + side * 9.5 * k + wag, gy - 4.5 * k}, {rootx + side * 8 * k + wag, gy + 1 * k},
                  {rootx - side * 1 * k, rooty + 3 * k}},
              body);
      // Each dot takes a larger share of the sway than the one before, 0, then a third, then two
      // thirds, so the markings move with the tail as it bends away from its fixed root.
      for (int i = 0; i < 3; ++i) dot(l, rootx + side * (2 + 2.5 * i) * k + wag * i / 3, gy - 1 * k - i * 0.7 * k, d.accent);
    });
  } else if (t == "fan") {
    part(im, body, [&](Image& l) {
      const Rgba c = shade(body, -0.12);
      if (g.v == View::Side) {
        const double x0 = g.bx - g.dir * g.brx * 0.8, y0 = g.by + g.bry * 0.1;
        polygon(l, {{x0, y0 - 2 * k}, {x0 - g.dir * 6 * k, y0 - 4.5 * k + wag}, {x0 - g.dir * 5.5 * k, y0 + 1 * k}, {x0, y0 + 2 * k}}, c);
      } else {
        const double y0 = g.by + g.bry * 0.5;
        polygon(l, {{g.bx - 2 * k, y0}, {g.bx - 6.5 * k + wag, y0 + 4 * k}, {g.bx + 6.5 * k + wag, y0 + 4 * k}, {g.bx + 2 * k, y0}}, c);
      }
    });
  } else if (t == "segments") {
    part(im, d.accent, [&](Image& l) {
      // A dragonfly's long abdomen: a row of beads hanging below and curling forward.
      for (int i = 0; i < 5; ++i) {
        const double a = i / 4.0;
        // From the side the beads run backwards, from 2 k to 10.8 k behind the middle, and sink by
        // up to 4 k. From the front or back they hang below the body, and the squared term bends
        // the last bead furthest.
        const double x = g.v == View::Side ? g.bx - g.dir * (2 + 2.2 * i) * k : g.bx + (a * a * 3 + wag * a) * k;
        const double y = g.v == View::Side ? g.by + (1 + a * a * 3) * k : g.by + g.bry + (1.8 + 2.2 * i) * k;
        ellipse(l, x, y, 1.5 * k, 1.4 * k, i % 2 ? d.accent : shade(d.accent, -0.2));
      }
    });
  } else if (t == "wisp") {
    part(im, d.glow, [&](Image& l) {
      const double x0 = rootx + side * 1.5 * k, y0 = g.by + g.bry * 0.6;
      polygon(l, {{x0 - side * 1 * k, y0 - 2 * k}, {x0 + side * 5 * k + wag, y0 + 1 * k}, {x0 + side * 7 * k + wag, y0 - 3 * k},
                  {x0 + side * 2 * k, y0 + 2.5 * k}},
              d.glow);
      ellipse(l, x0 + side * 7 * k + wag, y0 - 3.5 * k, 1.3 * k, 1.3 * k, on_palette(rgb(1, 1, 0.85)), false);
    });
  }
}

void draw_wings(Image& im, const CreatureDesign& d, const Geo& g, bool front_layer) {
  // draw_creature calls this twice, with front_layer false before the body and true after the
  // head. Each wing is drawn in exactly one of the two calls, so dropping either call loses wings
  // in some view.
  const std::string& w = d.f.wings;
  if (w == "none") return;
  const double k = g.k * g.s;
  // A full flap raises the wings by 3 k. The branches scale this for the single points, so a tip
  // travels further than the part near the body.
  const double up = g.flap * 3 * k;
  // Front view: wings behind; back view: over the body; side view: the far wing behind, the
  // near one in front.
  for (int sgn = -1; sgn <= 1; sgn += 2) {
    bool in_front = g.v == View::Back;
    if (g.v == View::Side) in_front = sgn == 1;
    if (in_front != front_layer) continue;
    // Seen from the side both wings point backwards, away from the face; otherwise each one points
    // to its own side.
    const double s = g.v == View::Side ? -g.dir : sgn;
    // The far wing is moved 1.5 k forward and up, so that a strip of it shows past the body and
    // the near wing.
    const double off = g.v == View::Side ? (sgn == 1 ? 0.0 : 1.5 * k) : 0.0;
    const double wx = g.bx + (g.v == View::Side ? g.dir * off - g.dir * g.brx * 0.1 : sgn * g.brx * 0.75);
    const double wy = g.by - g.bry * 0.35 - off;
    if (w == "bird") {
      // Folded against the flank, the tips peeking out.
      part(im, d.accent, [&](Image& l) {
        polygon(l, {{wx - s * 1.5 * k, wy - 2 * k}, {wx + s * 3.5 * k, wy - 1 * k - up},
                    {wx + s * 4 * k, wy + 5 * k - up * 0.5}, {wx + s * 1 * k, wy + 6 * k}, {wx - s * 1.5 * k, wy + 3 * k}},
                d.accent);
        line(l, wx + s * 0.5 * k, wy + 1 * k, wx + s * 3 * k, wy + 4 * k, shade(d.accent, -0.25));
      });
    } else if (w == "spread") {
      // Raised wings with three feather tips.
      part(im, d.accent, [&](Image& l) {
        // Wide, held out to the sides and up, so they show past the head.
        const double tip = wy - 5.5 * k - up;
        polygon(l, {{wx - s * 1 * k, wy + 2 * k}, {wx + s * 5 * k, tip}, {wx + s * 11 * k, tip - 2.5 * k},
                    {wx + s * 9 * k, tip + 1.5 * k}, {wx + s * 11 * k, tip + 2.5 * k}, {wx + s * 8.5 * k, tip + 4.5 * k},
                    {wx + s * 9.5 * k, tip + 6 * k}, {wx + s * 2 * k, wy + 4 * k}},
                d.accent);
      });
    } else if (w == "insect") {
      const Rgba pane = on_palette(rgb(0.84, 0.94, 1.0, 0.9));
      // The colour given to part only sets the outline. The darker accent rims the pale panes,
      // which would fade into a light background with an edge made from their own colour.
      part(im, shade(d.accent, -0.2), [&](Image& l) {
        const double y0 = g.by - g.bry * 0.55;
        ellipse(l, wx + s * 6 * k, y0 - 1.5 * k - up * 0.6, 6 * k, 1.9 * k, pane, false);
        ellipse(l, wx + s * 5.5 * k, y0 + 2.5 * k - up * 0.3, 5.2 * k, 1.7 * k, pane, false);
      });
    } else if (w == "butterfly") {
      part(im, d.accent, [&](Image& l) {
        const double y0 = g.by - g.bry * 0.3;
        // Only the upper wing and its spot move with the flap; the lower wing keeps its place.
        ellipse(l, wx + s * 4.5 * k, y0 - 4 * k - up * 0.6, 4.5 * k, 4.5 * k, d.accent);
        ellipse(l, wx + s * 3.5 * k, y0 + 2.5 * k, 3 * k, 3 * k, shade(d.accent, -0.1));
        ellipse(l, wx + s * 5 * k, y0 - 4.5 * k - up * 0.6, 1.8 * k, 1.8 * k, d.glow, false);
      });
    } else if (w == "fins") {
      // Butterfly fins of a flying carp: fans with ribs.
      part(im, d.accent, [&](Image& l) {
        const double y0 = g.by - g.bry * 0.2;
        polygon(l, {{wx - s * 1 * k, y0 - 1 * k}, {wx + s * 4 * k, y0 - 7 * k - up}, {wx + s * 8 * k, y0 - 4 * k - up},
                    {wx + s * 7 * k, y0 + 1 * k}, {wx, y0 + 2 * k}},
                d.accent);
        line(l, wx, y0, wx + s * 5.5 * k, y0 - 5.5 * k - up, shade(d.accent, -0.2));
        line(l, wx, y0, wx + s * 7 * k, y0 - 2 * k - up * 0.5, shade(d.accent, -0.2));
      });
    }
  }
}

void draw_legs(Image& im, Image& near_legs, const CreatureDesign& d, const Geo& g, Rgba body) {
  // Returning here leaves near_legs empty, which the caller reads as nothing to paste. Short legs
  // on the young still pass: a "low" body has 1.5, and at form 1 and size 27 that is 1.5 * 0.6 *
  // 0.45, about 0.41.
  if (g.legs <= 0.2) return;
  // Legs use s alone, unlike the other parts, because g.legs already carries its own shortening
  // for the young.
  const double k = g.s;
  const Rgba c = d.f.extra == "bamboo" || d.f.pattern == "mask" ? shade(d.accent, -0.1) : shade(body, -0.2);
  // The hip starts inside the body, which is painted later and covers the top of the leg.
  const double top = g.by + g.bry * 0.5;
  const bool thin = d.f.body == "bird" || d.f.extra == "talons";
  const bool long_legs = d.f.extra == "legs_long";
  // Draws one leg from a hip at x. lift raises the foot off the ground, and fwd moves it along the
  // walking direction. Only the thin leg slants; the plain one is shifted as a whole.
  auto leg = [&](Image& l, double x, double lift, double fwd) {
    const double foot = g.feet - 1 - lift;
    if (thin) {
      const Rgba o = on_palette(rgb(0.95, 0.62, 0.25));
      line(l, x, top, x + fwd, foot, o);
      line(l, x + fwd - 1.5 * k, foot, x + fwd + 1.5 * k, foot, o);
    } else if (long_legs) {
      // A frog's big legs: a thigh bulging out, a long foot flat on the ground.
      const double out = x < g.bx ? -1 : 1;
      ellipse(l, x + out * 4 * k + fwd, top - 1 * k, 3.5 * k, 4.5 * k, body);
      polygon(l, {{x + out * 2 * k + fwd, top + 1 * k}, {x + out * 6 * k + fwd, top + 2 * k}, {x + out * 4 * k + fwd, foot - 1 * k},
                  {x + out * 8 * k + fwd, foot + 0.5}, {x - out * 1 * k + fwd, foot + 0.5}, {x + fwd, foot - 1.5 * k}},
              c);
    } else {
      const double w = (d.f.body == "pony" ? 1.6 : 2.1) * k;
      block(l, x - w + fwd, top, 2 * w, foot - top + 0.5, c);
      // The hoof covers the lowest 1.5 k of the leg, so it has to be painted after the leg itself.
      if (d.f.body == "pony") block(l, x - w + fwd, foot - 1.5 * k, 2 * w, 1.5 * k + 0.5, shade(d.accent, -0.3), false);
      if (d.f.extra == "webbed" || d.f.extra == "throat")
        ellipse(l, x + fwd, foot - 0.5, w * 1.3, 1.2 * k, d.f.extra == "webbed" ? on_palette(rgb(0.98, 0.6, 0.2)) : d.belly, false);
    }
  };
  if (g.v == View::Side) {
    // Two pairs, front and back, swinging in opposition: the far legs (darker) behind the
    // body, the near ones over it, so every step shows.
    const double spread = g.brx * 0.55;
    const double a_step = 2.4 * k;  // how far a foot reaches forward or back
    // Near legs begin higher than the far ones, at 0.25 instead of 0.5 of the body radius, because
    // they are laid over the body and their hips stay visible.
    const double top_near = g.by + g.bry * 0.25;
    for (int near = 0; near < 2; ++near) {
      const Rgba lc = near ? c : shade(c, -0.18);
      Image l(im.width(), im.height());
      for (int pair = 0; pair < 2; ++pair) {
        const double x = g.bx + (pair ? 1 : -1) * spread - (near ? 0 : g.dir * 1 * k);
        // The two signs make diagonal legs move together. With swing 1 the near front and far rear
        // legs have phase 1, so they reach 2.4 k forward and lift 1.5 k, while the other two have
        // phase -1 and push back along the ground.
        const double phase = (pair ? 1 : -1) * (near ? 1 : -1) * g.swing;
        const double fwd = phase * a_step * g.dir;
        if (near && !thin && !long_legs) {
          const double w = (d.f.body == "pony" ? 1.6 : 2.0) * k;
          const double foot = g.feet - 1 - std::max(0.0, phase) * 1.5 * k;
          // The hip edge stays fixed and only the foot edge moves by fwd, so the near leg slants
          // from the hip instead of sliding along the body.
          polygon(l, {{x - w, top_near}, {x + w, top_near}, {x + w + fwd, foot + 0.5}, {x - w + fwd, foot + 0.5}}, lc);
          if (d.f.body == "pony") block(l, x - w + fwd, foot - 1.5 * k, 2 * w, 1.5 * k + 0.5, shade(d.accent, -0.3), false);
        } else {
          leg(l, x, std::max(0.0, phase) * 1.5 * k, fwd);
        }
      }
      // Each pair is outlined on its own layer, so the darker far legs get a darker line than the
      // near ones.
      l.outline(edge_of(lc));
      if (near) {
        // The near pair cannot be pasted here, as draw_body has not run yet and would paint over
        // it.
        near_legs = l;  // laid over the body by the caller
      } else {
        im.paste(l, 0, 0);
      }
    }
    return;
  }
  part(im, c, [&](Image& l) {
    // The second term takes over once the body radius passes 10 k, and keeps the feet of very wide
    // bodies from drifting out to their edges.
    const double spread = std::min(g.brx * 0.55, 4.5 * k + g.brx * 0.1);
    // One foot lifts while the swing is positive and the other while it is negative. At swing 0
    // both stand on the ground.
    leg(l, g.bx - spread, std::max(0.0, g.swing) * 1.8 * k, 0);
    leg(l, g.bx + spread, std::max(0.0, -g.swing) * 1.8 * k, 0);
  });
}

// ---------------------------------------------------------------------------------------------
// Body and head.

void draw_body(Image& im, const CreatureDesign& d, const Geo& g, Rgba body, Rgba belly) {
  const std::string& b = d.f.body;
  part(im, body, [&](Image& l) {
    const double x = g.bx, y = g.by, rx = g.brx, ry = g.bry;
    if (b == "drop") {
      ellipse(l, x, y + ry * 0.25, rx, ry * 0.75, body);
      // From the side the tip of the drop leans back by 0.3 of the radius, which shows which way
      // it faces.
      tri(l, {x - rx * 0.82, y - ry * 0.05}, {x + (g.v == View::Side ? -g.dir * rx * 0.3 : 0), y - ry * 1.25}, {x + rx * 0.82, y - ry * 0.05}, body);
    } else if (b == "dome" || b == "loaf") {
      // The centre is low and the arc tall, so the dome reaches from 0.9 ry above the middle to a
      // flat base at 1 ry below it. With ry 5 that is 4.5 px up and 5 px down.
      half_ellipse(l, x, y + ry * 0.55, rx, ry * 1.45, y + ry, body);
      if (b == "loaf") {
        for (int i = -2; i <= 2; ++i)  // moss lumps on the top edge
          ellipse(l, x + i * rx * 0.38, y - ry * 0.8 + std::abs(i) * ry * 0.22, rx * 0.26, ry * 0.4, body);
      }
    } else if (b == "bulb") {
      ellipse(l, x, y + ry * 0.15, rx, ry * 0.85, body);
      ellipse(l, x, y - ry * 0.45, rx * 0.65, ry * 0.55, body);
    } else if (b == "stem") {
      polygon(l, {{x - rx * 0.75, y - ry}, {x + rx * 0.75, y - ry}, {x + rx, y + ry}, {x - rx, y + ry}}, body);
      ellipse(l, x, y + ry * 0.9, rx * 1.05, ry * 0.25, body);
    } else {
      ellipse(l, x, y, rx, ry, body);
    }
    // Belly or markings, toward the viewer.
    if (g.v != View::Back && d.f.pattern != "none" && b != "stem") {
      // The belly is drawn in the body's own layer, so no line is drawn round it. From the side it
      // moves toward the face and gets narrower.
      const double off = g.v == View::Side ? g.dir * rx * 0.3 : 0;
      const double ey = b == "dome" || b == "loaf" ? y + ry * 0.35 : y + ry * 0.2;
      ellipse(l, x + off, ey, rx * (g.v == View::Side ? 0.45 : 0.58), ry * 0.6, belly, false);
    }
    // The youngest form has no stripes or spots, and the third spot waits for the adult.
    if (g.form >= 2 && d.f.pattern == "stripes") {
      for (int i = 0; i < 3; ++i) {
        const double sy = y - ry * 0.6 + i * ry * 0.45;
        if (g.v == View::Back) {
          line(l, x - rx * 0.5, sy, x + rx * 0.5, sy, d.accent);
        } else {
          // From the front and the side the stripes are short dashes at the flanks that leave the
          // belly clear; from behind, where no belly is drawn, they cross the back.
          line(l, x - rx * 0.98, sy, x - rx * 0.6, sy + 0.8, d.accent);
          line(l, x + rx * 0.6, sy + 0.8, x + rx * 0.98, sy, d.accent);
        }
      }
    } else if (g.form >= 2 && d.f.pattern == "spots") {
      const double sx = g.v == View::Side ? -g.dir : 1;
      ellipse(l, x - sx * rx * 0.6, y - ry * 0.3, 1.3 * g.s, 1.2 * g.s, d.accent, false);
      ellipse(l, x + sx * rx * 0.65, y + ry * 0.1, 1.1 * g.s, 1.1 * g.s, d.accent, false);
      if (g.form == 3) ellipse(l, x - sx * rx * 0.2, y - ry * 0.75, 0.9 * g.s, 0.9 * g.s, d.accent, false);
    }
    if (d.f.extra == "ring" && g.form >= 2) {  // a glossy collar
      line(l, x - rx * 0.8, y - ry * 0.55, x + rx * 0.8, y - ry * 0.55, shade(d.accent, 0.1));
    }
  });
}

void draw_head(Image& im, const CreatureDesign& d, const Geo& g, Rgba body) {
  // A merged body is its own head. Its head ellipse equals the body's, so drawing it would paint
  // over the belly and the markings.
  if (g.merged) return;
  part(im, body, [&](Image& l) {
    if (d.f.snout == "long" && g.v != View::Back) {
      // A pony's long face: a narrower muzzle below the head.
      const double mx = g.hx + (g.v == View::Side ? g.dir * g.hrx * 0.7 : 0);
      ellipse(l, mx, g.hy + g.hry * 0.55, g.hrx * (g.v == View::Side ? 0.6 : 0.62), g.hry * 0.5, body);
    }
    ellipse(l, g.hx, g.hy, g.hrx, g.hry, body);
    if (d.f.extra == "cheeks" && g.v != View::Back) {
      for (int sg = -1; sg <= 1; sg += 2) {
        // From the side only the cheek on the facing side is drawn.
        if (g.v == View::Side && sg != g.dir) continue;
        ellipse(l, g.hx + sg * g.hrx * 0.9, g.hy + g.hry * 0.5, g.hrx * 0.55, g.hry * 0.5, body);
      }
    }
    if (d.f.pattern == "mask" && g.v == View::Front) {
      // The patches are centred 0.42 of the head radius from the middle, the same distance
      // draw_face uses for ordinary eyes, so the eyes land on them.
      for (int sg = -1; sg <= 1; sg += 2)
        ellipse(l, g.hx + sg * g.hrx * 0.42, g.hy + g.hry * 0.05, g.hrx * 0.27, g.hry * 0.3, shade(d.accent, -0.1), false);
    }
  });
}

void draw_top(Image& im, const CreatureDesign& d, const Geo& g, Rgba body) {
  const std::string& t = d.f.top;
  if (t == "none") return;
  const double k = g.k * g.s;
  // Measured from the face ellipse, so hats and sprouts also fit bodies without a separate head.
  // The spikes, shell and garden branches use the body's centre instead, and draw_creature calls
  // them before the head.
  const double top = g.fy - g.fry;  // top of the head (or of a merged body)
  const double x = g.fx;
  if (t == "cap" || t == "bell") {
    const bool bell = t == "bell";
    part(im, d.accent, [&](Image& l) {
      const double rx = bell ? g.frx * 1.25 + 1.5 * k : g.frx * 1.5 + 1 * k;
      const double ry = bell ? g.fry * 1.1 + 2.5 * k : g.fry * 0.8 + 1 * k;
      // The brim sits below the top of the head, so the cap overlaps the head and does not balance
      // on it.
      const double base = top + (bell ? g.fry * 0.9 : g.fry * 0.6);
      half_ellipse(l, x, base, rx, ry, base + 1.5 * k, d.accent);
      if (bell) {  // drooping rim
        ellipse(l, x - rx + 1 * k, base + 1 * k, 1.5 * k, 2 * k, d.accent);
        ellipse(l, x + rx - 1 * k, base + 1 * k, 1.5 * k, 2 * k, d.accent);
      }
      // Spots come with age: none on form 1, two on form 2 and a third on form 3.
      if (g.form >= 2) {
        const Rgba spot = on_palette(rgb(0.98, 0.95, 0.88));
        const double sy = base - ry * 0.55;
        ellipse(l, x - rx * 0.5, sy + ry * 0.2, 1.4 * k, 1.1 * k, spot, false);
        ellipse(l, x + rx * 0.15, sy - ry * 0.15, 1.6 * k, 1.2 * k, spot, false);
        if (g.form == 3) ellipse(l, x + rx * 0.65, sy + ry * 0.3, 1.1 * k, 1 * k, spot, false);
      }
    });
  } else if (t == "sprout") {
    const Rgba leaf = on_palette(rgb(0.42, 0.8, 0.32));
    part(im, leaf, [&](Image& l) {
      line(l, x, top + 1, x, top - 3 * k, on_palette(rgb(0.3, 0.55, 0.25)));
      ellipse(l, x - 3.5 * k, top - 4 * k, 3.5 * k, 1.9 * k, leaf);
      ellipse(l, x + 3.5 * k, top - 4.8 * k, 3.5 * k, 1.9 * k, shade(leaf, 0.1));
      if (g.form == 3) ellipse(l, x, top - 6.5 * k, 1.3 * k, 1.3 * k, d.accent, false);  // a bud
    });
  } else if (t == "crest" || t == "flame") {
    const Rgba c = t == "flame" ? on_palette(rgb(1, 0.55, 0.18)) : d.accent;
    part(im, c, [&](Image& l) {
      // Mirrors the crest in the side view, where it has to point away from the face.
      const double s = g.v == View::Side ? -g.dir : 1;
      polygon(l, {{x - 2 * k, top + 1.5 * k}, {x - s * 1 * k, top - 4.5 * k}, {x + s * 0.5 * k, top - 1.5 * k},
                  {x + s * 2.5 * k, top - 5 * k}, {x + 2.5 * k, top + 1.5 * k}},
              c);
    });
  } else if (t == "tuft") {
    part(im, body, [&](Image& l) {
      for (int i = -1; i <= 1; ++i)
        line(l, x + i * 0.8 * k, top + 1, x + i * 2 * k, top - 3 * k + std::abs(i) * 1 * k, shade(body, -0.1));
    });
  } else if (t == "dish") {
    // A shallow dish on the back of the head, holding warm water.
    part(im, shade(d.accent, -0.1), [&](Image& l) {
      const double dy = top + 0.5 * k;
      ellipse(l, x, dy, g.frx * 0.95, 2.2 * k, on_palette(rgb(0.92, 0.9, 0.82)));
      ellipse(l, x, dy - 0.5 * k, g.frx * 0.7, 1.2 * k, d.accent, false);
    });
  } else if (t == "spikes") {
    part(im, shade(d.accent, -0.45), [&](Image& l) {
      const Rgba c = shade(body, -0.3);
      // A crown of quills round the back and top of the body.
      // Many short quills over the back, leaning back, not a few long ones out to the sides.
      const int n = g.form == 1 ? 7 : g.form == 2 ? 9 : 12;
      for (int i = 0; i < n; ++i) {
        // Spreads the quills evenly from 0.12 to 0.88 of a half turn, so none grows out level with
        // the middle of the body. The division by n - 1 puts the last quill exactly at the end,
        // and needs n to be at least 2.
        const double a = std::numbers::pi * (0.12 + 0.76 * i / (n - 1));
        // In the side view only the tips are turned, by 0.35 radians, so every quill sweeps
        // backwards while its base stays on the body.
        const double lean = g.v == View::Side ? -g.dir * 0.35 : 0.0;
        const double bx = g.bx - std::cos(a) * g.brx * 0.85, by = g.by - std::sin(a) * g.bry * 0.85;
        const double tx = g.bx - std::cos(a + lean) * (g.brx + 4 * k), ty = g.by - std::sin(a + lean) * (g.bry + 4.5 * k);
        const double px = -std::sin(a) * 1.3 * k, py = std::cos(a) * 1.3 * k;
        tri(l, {bx - px, by + py}, {tx, ty}, {bx + px, by - py}, c);
      }
    });
  } else if (t == "shell" || t == "garden") {
    part(im, d.accent, [&](Image& l) {
      const double sx = g.bx - (g.v == View::Side ? g.dir * g.brx * 0.1 : 0);
      half_ellipse(l, sx, g.by + g.bry * 0.3, g.brx * 1.05, g.bry * 1.6, g.by + g.bry * 0.55, d.accent);
      const Rgba seam = shade(d.accent, -0.3);
      line(l, sx - g.brx * 0.9, g.by + g.bry * 0.3, sx + g.brx * 0.9, g.by + g.bry * 0.3, seam);
      if (g.form >= 2)
        for (int i = -1; i <= 1; ++i) ellipse(l, sx + i * g.brx * 0.5, g.by - g.bry * 0.45, g.brx * 0.18, g.bry * 0.25, shade(d.accent, 0.15), false);
      if (t == "garden") {
        // The crown of the shell drawn above: 0.3 - 1.6 puts it 1.3 body radii over the body's
        // middle. It must follow any change to that half_ellipse call, or the plants float or
        // sink.
        const double gy = g.by + g.bry * 0.3 - g.bry * 1.6;
        const Rgba leaf = on_palette(rgb(0.38, 0.75, 0.3));
        ellipse(l, sx - 3 * k, gy + 0.5 * k, 2.2 * k, 1.6 * k, leaf);
        ellipse(l, sx + 1 * k, gy - 0.5 * k, 2.4 * k, 1.8 * k, shade(leaf, 0.1));
        ellipse(l, sx + 4 * k, gy + 1 * k, 1.8 * k, 1.4 * k, leaf);
        if (g.form >= 2) {
          // A sunflower standing up from the garden, taller on the adult.
          const double stalk = g.form == 3 ? 8 : 4.5;
          line(l, sx + 1 * k, gy - 1 * k, sx + 1.5 * k, gy - stalk * k, on_palette(rgb(0.3, 0.55, 0.25)));
          ellipse(l, sx + 1.5 * k, gy - (stalk + 0.5) * k, 2 * k, 2 * k, on_palette(rgb(1, 0.85, 0.35)), false);
          dot(l, sx + 1.5 * k, gy - (stalk + 0.5) * k, on_palette(rgb(0.55, 0.35, 0.15)));
        }
      }
    });
  } else if (t == "moss") {
    part(im, d.accent, [&](Image& l) {
      for (int i = 0; i < 3; ++i) ellipse(l, x + (i - 1) * 3 * k, top + (i == 1 ? -1 : 0.5) * k, 2 * k, 1.5 * k, d.accent);
    });
  } else if (t == "mane") {
    part(im, d.accent, [&](Image& l) {
      // Spiky locks from the crown down the back of the head.
      const double s = g.v == View::Side ? -g.dir : 1;
      const double mx = g.hx + (g.v == View::Side ? -g.dir * g.hrx * 0.4 : 0);
      for (int i = 0; i < 4; ++i) {
        const double y = top + i * 2.6 * k;
        // From the side the locks drift back by 0.6 k each; from the front or back they alternate
        // left and right so they don't form a single column.
        const double bx = g.v == View::Side ? mx - g.dir * i * 0.6 * k : mx + (i % 2 ? 1.5 : -1.5) * k;
        tri(l, {bx - 2 * k, y + 2.5 * k}, {bx + s * 2.5 * k, y - 2.5 * k}, {bx + 2 * k, y + 2.5 * k}, d.accent);
      }
    });
  }
}

void draw_ears(Image& im, const CreatureDesign& d, const Geo& g, Rgba body) {
  const std::string& e = d.f.ears;
  if (e == "none") return;
  const double k = g.k * g.s;
  const double top = g.fy - g.fry;
  // The inner ear is half body colour and half pink, so it suits any species without a colour of
  // its own in the table.
  const Rgba inner = mix(body, on_palette(rgb(1, 0.62, 0.68)), 0.5);
  for (int sg = -1; sg <= 1; sg += 2) {
    // From the side only the near ear shows, set back on the head (paired fins show both).
    const bool side = g.v == View::Side;
    double ex = g.fx + sg * g.frx * 0.55;
    // The two positions are 0.4 of the face radius apart, around a point slightly behind the
    // middle. Except for gills both ears are drawn, with sg 1 last and therefore on top.
    if (side) ex = g.fx - g.dir * g.frx * 0.15 + sg * g.frx * 0.2;
    // The outward slant shrinks to 0.6 from the side, as the ears are then seen nearly edge on.
    const double s = side ? sg * 0.6 : sg;
    if (e == "pointy" || e == "big_pointy" || e == "small_pointy") {
      const double h = (e == "big_pointy" ? 8.5 : e == "small_pointy" ? 3.8 : 5.5) * k;
      const double w = (e == "big_pointy" ? 3.4 : e == "small_pointy" ? 2.4 : 2.8) * k;
      const double bx = ex + (e == "big_pointy" ? s * 1 * k : 0);
      part(im, body, [&](Image& l) {
        tri(l, {bx - w, top + 2.5 * k}, {bx + s * (e == "big_pointy" ? 2.5 : 1) * k, top - h}, {bx + w, top + 2.5 * k}, body);
        if (!(g.v == View::Back))
          tri(l, {bx - w * 0.45, top + 1.5 * k}, {bx + s * 0.6 * k, top - h * 0.55}, {bx + w * 0.45, top + 1.5 * k},
              e == "big_pointy" ? shade(d.accent, 0.1) : inner, false);
      });
    } else if (e == "round") {
      // With the mask pattern the ears take the same dark accent as the eye patches, and get no
      // pink inside.
      const Rgba c = d.f.pattern == "mask" ? shade(d.accent, -0.1) : body;
      part(im, c, [&](Image& l) {
        ellipse(l, ex + s * 0.8 * k, top + 1 * k, 2.6 * k, 2.6 * k, c);
        if (g.v != View::Back && d.f.pattern != "mask") ellipse(l, ex + s * 0.8 * k, top + 1.3 * k, 1.2 * k, 1.2 * k, inner, false);
      });
    } else if (e == "long") {
      part(im, body, [&](Image& l) {
        ellipse(l, ex + s * 0.5 * k, top - 4.5 * k, 1.9 * k, 6 * k, body);
        ellipse(l, ex + s * 0.5 * k, top - 4 * k, 0.8 * k, 4 * k, inner, false);
      });
    } else if (e == "floppy") {
      part(im, body, [&](Image& l) {
        polygon(l, {{ex - s * 1.5 * k, top + 1 * k}, {ex + s * 4 * k, top - 2.5 * k}, {ex + s * 4.5 * k, top + 4.5 * k}, {ex + s * 1 * k, top + 3 * k}},
                shade(body, -0.08));
      });
    } else if (e == "plumes") {
      part(im, d.accent, [&](Image& l) {
        // Feather ears: long plumes sweeping up and out, each with a light vane.
        const double bx = ex + s * 0.5 * k, by = top + 2 * k;
        polygon(l, {{bx - s * 1 * k, by}, {bx + s * 2.5 * k, by - 6 * k}, {bx + s * 5.5 * k, by - 10 * k},
                    {bx + s * 3.5 * k, by - 5 * k}, {bx + s * 2 * k, by + 0.5 * k}},
                d.accent);
        line(l, bx, by - 0.5 * k, bx + s * 4.5 * k, by - 8.5 * k, shade(d.accent, 0.35));
      });
    } else if (e == "tufts") {
      part(im, body, [&](Image& l) {
        tri(l, {ex - s * 1.5 * k, top + 2 * k}, {ex + s * 2.5 * k, top - 4 * k}, {ex + s * 2.5 * k, top + 2.5 * k}, shade(body, -0.1));
      });
    } else if (e == "antennae") {
      part(im, shade(body, -0.3), [&](Image& l) {
        const double tx = ex + s * 2.5 * k, ty = top - 5 * k;
        line(l, ex, top + 1, tx, ty, shade(body, -0.4));
        ellipse(l, tx, ty, 1.2 * k, 1.2 * k, d.glow, false);
      });
    } else if (e == "horns") {
      part(im, d.accent, [&](Image& l) {
        tri(l, {ex - 1.5 * k, top + 2 * k}, {ex + s * 1.5 * k, top - 5 * k}, {ex + 1.5 * k, top + 2 * k}, d.accent);
      });
    } else if (e == "gills") {
      // Three feathery fronds on each side of the head.
      part(im, d.accent, [&](Image& l) {
        const double gx = side ? g.fx - g.dir * g.frx * 0.2 : g.fx + sg * g.frx * 0.85;
        const double ss = side ? -g.dir : sg;
        // In the side view both passes would compute the same root and direction, so the second
        // one draws nothing and leaves its layer empty.
        if (side && sg == 1) return;
        for (int i = 0; i < 3; ++i) {
          // The fronds leave at -0.9, -0.25 and 0.4 radians: one well up, one slightly up and one
          // down, as negative angles point upward here.
          const double a = -0.9 + i * 0.65;
          const double ex2 = gx + ss * std::cos(a) * 5.5 * k, ey2 = g.fy - g.fry * 0.2 + std::sin(a) * 5 * k;
          line(l, gx, g.fy - g.fry * 0.1 + (i - 1) * 1.5 * k, ex2, ey2, d.accent);
          ellipse(l, ex2, ey2, 1.4 * k, 1.4 * k, d.accent);
        }
      });
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Face and small things.

void draw_face(Image& im, const CreatureDesign& d, const Geo& g, const Pose& p) {
  // Eyes and blush come first, then the snout. The beak and the pig and star noses return early
  // and so get no mouth line; the other snouts go on to the mouth at the end.
  if (g.v == View::Back) return;
  const bool side = g.v == View::Side;
  const double ey = g.fy + g.fry * 0.05;
  // Eyes are two pixels wide only when the combined scale is large enough. At size 27 an adult has
  // 1.0 and gets two; form 2 has 0.8 * 0.85 = 0.68 and gets one.
  const int esz = g.s * g.k >= 0.85 ? 2 : 1;
  const Rgba e = ink(), white = on_palette(rgb(1, 1, 1));
  const std::string& st = d.f.eyes;
  double spread = g.frx * 0.42;
  if (st == "owl" || st == "patch") spread = g.frx * 0.45;
  if (st == "compound") spread = g.frx * 0.6;
  // Eyes are set straight on the image in whole pixels, without a layer or outline, because a soft
  // edge or a rim would swallow marks this small.
  auto eye = [&](double x) {
    const int ix = int(std::floor(x)), iy = int(std::floor(ey));
    switch (p.eyes) {
      case Eyes::Open:
      case Eyes::Wide:
        if (st == "owl") {
          ellipse(im, x + 0.5, iy + 0.5, 2.6 * g.k, 2.6 * g.k, on_palette(rgb(1, 0.85, 0.4)), false);
          // The pupil moves down a row when it is a single pixel, so it stays in the middle of the
          // yellow disc.
          im.fill({ix, iy - 1 + (esz == 1), esz, esz}, e);
        } else if (st == "big" || st == "bulge" || st == "compound") {
          const Rgba iris = st == "compound" ? shade(d.accent, -0.35) : e;
          im.fill({ix - 1, iy - esz, esz + 1, esz + 2}, iris);
          im.set(ix - 1, iy - esz, white);
        } else if (st == "bead") {
          im.fill({ix, iy - 1, 1, 2}, e);
        } else {
          // Open eyes are esz + 1 rows high, and wide ones have one row more: 3 and 4 rows for a
          // two-pixel eye. The other eye styles look the same open and wide.
          im.fill({ix, iy - esz, esz, esz + 1 + (p.eyes == Eyes::Wide)}, e);
          // The highlight replaces the top left pixel, so it has to follow the fill.
          im.set(ix, iy - esz, white);
        }
        break;
      case Eyes::Closed:
        im.fill({ix - 1, iy, esz + 1, 1}, e);
        break;
      case Eyes::Happy:
        // The end pixels sit a row below the middle ones, which bends the eye into an arch.
        im.set(ix - 1, iy, e);
        im.fill({ix, iy - 1, esz, 1}, e);
        im.set(ix + esz, iy, e);
        break;
      case Eyes::Sad:
        im.fill({ix, iy - esz + 1, esz, esz}, e);
        // One pixel above the outer side of each eye gives the drooping look; the comparison with
        // the face centre tells which side is outer.
        im.set(ix + (x < g.fx ? -1 : esz), iy - esz, e);
        break;
      case Eyes::Sick:
        im.fill({ix - 1, iy - 1, esz + 1, 1}, e);
        im.set(ix, iy, e);
        break;
    }
  };
  if (st == "bulge" && !side) {
    // A frog's eyes sit on domes above the head line.
    for (int sg = -1; sg <= 1; sg += 2) {
      Image l(im.width(), im.height());
      ellipse(l, g.fx + sg * g.frx * 0.55, g.fy - g.fry * 0.85, 2.6 * g.k * g.s, 2.4 * g.k * g.s, d.body);
      ellipse(l, g.fx + sg * g.frx * 0.55, g.fy - g.fry * 0.85, 1.6 * g.k * g.s, 1.5 * g.k * g.s, on_palette(rgb(1, 1, 0.95)), false);
      l.outline(edge_of(d.body));
      im.paste(l, 0, 0);
    }
  }
  // This is nonzero for bulging eyes and serves as the flag for them in the front view below. With
  // a face radius of 6 it is -4.6, which lifts the eyes to their domes.
  const double bulge_y = st == "bulge" ? -g.fry * 0.85 + 0.5 : 0;
  if (side) {
    const double x = g.fx + g.dir * g.frx * 0.4;
    Geo gg = g;
    (void)gg;
    const int ix = int(std::floor(x));
    if (st == "bulge") {
      Image l(im.width(), im.height());
      ellipse(l, x, g.fy - g.fry * 0.85, 2.4 * g.k * g.s, 2.2 * g.k * g.s, d.body);
      l.outline(edge_of(d.body));
      im.paste(l, 0, 0);
    }
    // From the side there are two states only: an upright eye for open or wide, and a level line
    // for all the other moods.
    if (p.eyes == Eyes::Open || p.eyes == Eyes::Wide)
      im.fill({ix, int(std::floor(ey + bulge_y)) - esz, esz, esz + 1}, e);
    else
      im.fill({ix - 1, int(std::floor(ey + bulge_y)), esz + 1, 1}, e);
  } else {
    const double sh = bulge_y;
    const double y0 = ey;
    (void)y0;
    Pose q = p;
    (void)q;
    auto at = [&](double x) {
      const double saved = ey;
      (void)saved;
      eye(x);
    };
    if (sh != 0) {
      // Bulging eyes: drawn on their domes.
      const int iy = int(std::floor(g.fy - g.fry * 0.85));
      for (int sg = -1; sg <= 1; sg += 2) {
        const int ix = int(std::floor(g.fx + sg * g.frx * 0.55 - 0.5));
        if (p.eyes == Eyes::Open || p.eyes == Eyes::Wide) im.fill({ix, iy - 1, 2, 2}, e);
        else im.fill({ix - 1, iy, 3, 1}, e);
      }
    } else {
      // Half a pixel is taken off for two-pixel eyes so the pair stays even after rounding down.
      // With the face at 16 and spread 2.94 the eyes cover columns 12 to 13 and 18 to 19, both 3
      // px from the centre; without it the left one would begin at 13.
      at(g.fx - spread - (esz - 1) / 2.0);
      at(g.fx + spread - (esz - 1) / 2.0);
    }
    // The blush is left out where owl discs, compound eyes or cheek pouches already fill that
    // place.
    if (st != "owl" && st != "compound" && d.f.extra != "cheeks") {
      const Rgba cheek = on_palette(rgb(1.0, 0.55, 0.6, 0.6));
      im.blend(int(std::floor(g.fx - spread - 1.5)), int(ey + 2), cheek);
      im.blend(int(std::floor(g.fx + spread + esz + 0.5)), int(ey + 2), cheek);
    }
  }
  // Snout and mouth.
  const double mx = side ? g.fx + g.dir * g.frx * 0.85 : g.fx;
  const double my = ey + g.fry * (st == "bulge" ? 0.3 : 0.38);
  const std::string& sn = d.f.snout;
  const double k = g.k * g.s;
  // Here the beak is the mouth. Only the front view of "beak" shows it opening, with its tip
  // moving from 1.2 k to 2.2 k below the mouth line.
  if (sn == "beak" || sn == "bill") {
    const Rgba beak = sn == "bill" ? on_palette(rgb(1.0, 0.6, 0.2)) : on_palette(rgb(1.0, 0.78, 0.3));
    Image l(im.width(), im.height());
    if (side)
      tri(l, {mx - g.dir * 1, my - 2 * k}, {mx + g.dir * (sn == "bill" ? 4 : 3) * k, my - 0.3 * k}, {mx - g.dir * 1, my + 1 * k}, beak);
    else if (sn == "bill")
      ellipse(l, mx, my - 0.5 * k, 3 * k, 1.5 * k, beak);
    else
      tri(l, {mx - 1.6 * k, my - 1.5 * k}, {mx + 1.6 * k, my - 1.5 * k}, {mx, my + (p.mouth_open ? 2.2 : 1.2) * k}, beak);
    l.outline(edge_of(beak));
    im.paste(l, 0, 0);
    return;
  }
  if (sn == "pig" || sn == "star") {
    Image l(im.width(), im.height());
    const Rgba nose = sn == "star" ? on_palette(rgb(1, 0.62, 0.7)) : mix(d.body, on_palette(rgb(1, 0.6, 0.65)), 0.4);
    const double nx = side ? mx + g.dir * 1 * k : mx;
    ellipse(l, nx, my - 0.5 * k, (side ? 1.5 : 2.3) * k, 1.6 * k, nose);
    if (sn == "star")
      for (int i = 0; i < 4; ++i)
        dot(l, nx + std::cos(i * 1.57) * 2.2 * k, my - 0.5 * k + std::sin(i * 1.57) * 1.9 * k, nose);
    l.outline(edge_of(nose));
    im.paste(l, 0, 0);
    if (sn == "pig" && !side) {
      im.set(int(nx - 1), int(my - 0.5), shade(d.body, -0.5));
      im.set(int(nx + 1), int(my - 0.5), shade(d.body, -0.5));
    }
    return;
  }
  // This branch does not return, so in the front view a mouth is added under the nose.
  if (sn == "muzzle" || sn == "long") {
    const double nx = side ? mx + g.dir * 0.5 * k : mx;
    if (!side) ellipse(im, mx, my - 0.3, g.frx * 0.32, g.fry * 0.22, d.belly, false);
    im.set(int(std::floor(nx)), int(std::floor(my - 1.2)), e);
    if (side) im.set(int(std::floor(nx + g.dir)), int(std::floor(my - 1.2)), e);
  }
  if (side) return;
  const int ix = int(std::floor(mx)), iy = int(std::floor(my));
  if (p.mouth_open) {
    // The open mouth is two pixels wide on the youngest form and three on the others.
    im.fill({ix - 1, iy, 2 + (g.form > 1), 2}, on_palette(rgb(0.55, 0.15, 0.2)));
  } else if (p.eyes == Eyes::Sad || p.eyes == Eyes::Sick) {
    // The ends lie a row below the middle: a frown.
    im.set(ix - 1, iy + 1, e), im.set(ix, iy, e), im.set(ix + 1, iy + 1, e);
  } else if (d.variant % 2 || sn == "muzzle") {
    im.set(ix - 1, iy, e), im.set(ix, iy + 1, e), im.set(ix + 1, iy, e);
  } else {
    im.set(ix, iy, e), im.set(ix + 1, iy, e);
  }
}

void draw_extras_front(Image& im, const CreatureDesign& d, const Geo& g) {
  const double k = g.k * g.s;
  const std::string& x = d.f.extra;
  if (g.v == View::Back) return;
  if (x == "whiskers" && g.form >= 2) {
    const Rgba w = shade(d.body, -0.5);
    const double wy = g.fy + g.fry * 0.4;
    for (int sg = -1; sg <= 1; sg += 2) {
      if (g.v == View::Side && sg != g.dir) continue;
      const double wx = g.fx + sg * g.frx * 0.6;
      line(im, wx, wy, wx + sg * 3 * k, wy - 0.8 * k, w);
      line(im, wx, wy + 1, wx + sg * 3 * k, wy + 1.5 * k, w);
    }
  } else if (x == "claws") {
    // Big digging hands held out at the sides.
    for (int sg = -1; sg <= 1; sg += 2) {
      if (g.v == View::Side && sg != g.dir) continue;
      Image l(im.width(), im.height());
      const double hx = g.bx + sg * (g.brx + 0.5 * k), hy = g.by + g.bry * 0.1;
      ellipse(l, hx, hy, 2.4 * k, 2 * k, on_palette(rgb(1, 0.72, 0.76)));
      for (int i = -1; i <= 1; ++i) line(l, hx + sg * 1.5 * k, hy + i * 1.2 * k, hx + sg * 3.5 * k, hy + i * 1.6 * k, on_palette(rgb(0.95, 0.92, 0.85)));
      l.outline(edge_of(on_palette(rgb(1, 0.72, 0.76))));
      im.paste(l, 0, 0);
    }
  } else if (x == "bamboo" && g.form >= 2) {
    Image l(im.width(), im.height());
    // A bamboo cane held up beside the head, taller than the ears, with a leaf at its tip.
    const double bx = g.bx + (g.v == View::Side ? g.dir * g.brx * 0.75 : g.brx + 0.5 * k), by = g.by + g.bry * 0.4;
    // Measured from the top of the head, so the cane stays taller than the head at any form or
    // squash.
    const double top = g.hy - g.hry - 5 * k;
    block(l, bx - 1, top, 2.4, by - top, on_palette(rgb(0.45, 0.75, 0.3)));
    // A joint every 4 k, counted down from the tip, so a longer cane gets more joints and not
    // longer ones.
    for (double y = top + 4 * k; y < by - 1; y += 4 * k) line(l, bx - 1, y, bx + 1.2, y, on_palette(rgb(0.3, 0.55, 0.2)));
    ellipse(l, bx + 2.8 * k, top + 0.5 * k, 2.8 * k, 1.1 * k, on_palette(rgb(0.4, 0.7, 0.28)), false);
    ellipse(l, bx - 2.4 * k, top + 2.5 * k, 2.4 * k, 1 * k, on_palette(rgb(0.4, 0.7, 0.28)), false);
    l.outline(edge_of(on_palette(rgb(0.45, 0.75, 0.3))));
    im.paste(l, 0, 0);
  } else if (x == "throat" && g.v == View::Front) {
    Image l(im.width(), im.height());
    ellipse(l, g.fx, g.fy + g.fry * 0.85, g.frx * 0.4, g.fry * 0.3, d.accent);
    l.outline(edge_of(d.accent));
    im.paste(l, 0, 0);
  } else if (x == "seed" && g.form >= 2 && g.v == View::Front) {
    Image l(im.width(), im.height());
    ellipse(l, g.bx, g.by + g.bry * 0.1, 1.8 * k, 2.2 * k, on_palette(rgb(0.85, 0.62, 0.3)));
    l.outline(edge_of(on_palette(rgb(0.85, 0.62, 0.3))));
    im.paste(l, 0, 0);
  }
}

void draw_element_mark(Image& im, const CreatureDesign& d, const Geo& g) {
  // Only adults carry the mark, and it is not drawn from behind, where the forehead is hidden.
  if (g.form < 3 || g.v == View::Back) return;
  const std::string& m = d.element_mark;
  // Places the mark on the forehead, a little above half way from the face's centre to its top. It
  // is made of single pixels without an outline of its own.
  const double x = g.fx + (g.v == View::Side ? g.dir * g.frx * 0.1 : 0), y = g.fy - g.fry * 0.55;
  if (m == "star") {
    const Rgba c = on_palette(rgb(1, 0.95, 0.55));
    im.set(int(x), int(y), c), im.set(int(x) - 1, int(y), c), im.set(int(x) + 1, int(y), c);
    im.set(int(x), int(y) - 1, c), im.set(int(x), int(y) + 1, c);
  } else if (m == "flame") {
    im.set(int(x), int(y), on_palette(rgb(1, 0.6, 0.2))), im.set(int(x), int(y) - 1, on_palette(rgb(1, 0.85, 0.4)));
  } else if (m == "drop") {
    im.set(int(x), int(y), on_palette(rgb(0.5, 0.8, 1.0))), im.set(int(x), int(y) + 1, on_palette(rgb(0.4, 0.7, 1.0)));
  } else if (m == "leaf") {
    im.set(int(x), int(y), on_palette(rgb(0.4, 0.78, 0.32))), im.set(int(x) + 1, int(y) - 1, on_palette(rgb(0.4, 0.78, 0.32)));
  }
}

// A "z" with a dark rim round it but not into it, so its strokes stay apart.
void draw_z(Image& im, int x, int y, int size) {
  Image l(im.width(), im.height());
  const Rgba w = on_palette(hex(0x2a3a78)), rim = on_palette(rgb(0.96, 0.97, 1.0));
  l.fill({x, y, size, 1}, w);
  // The diagonal runs down to the left between the two bars. For size 4 it has two pixels, at x +
  // 2 and then x + 1.
  for (int i = 1; i < size - 1; ++i) l.set(x + size - 1 - i, y + i, w);
  l.fill({x, y + size - 1, size, 1}, w);
  l.outline(rim);
  // Outlining also fills the gaps between the strokes, and at 4 or 5 pixels that would close the
  // letter. Rim pixels inside the letter's square are cleared again, so only the ring around it
  // remains.
  for (int j = y; j < y + size; ++j)
    for (int i = x; i < x + size; ++i)
      if (l.get(i, j) == rim) l.set(i, j, {});
  im.paste(l, 0, 0);
}

// Called after the ink outline, so tears, sweat and letters get no dark line, and they may use the
// margin that was cleared from the creature.
void draw_overlays(Image& im, const Geo& g, const Pose& p) {
  const Rgba blue = on_palette(rgb(0.55, 0.8, 1.0));
  if (p.tear) {
    const double tx = g.fx - g.frx * 0.55, ty = g.fy + g.fry * 0.45;
    im.set(int(tx), int(ty), blue), im.set(int(tx), int(ty + 1), blue);
  }
  if (p.sweat) ellipse(im, g.fx + g.frx * 0.95, g.fy - g.fry * 0.5, 1.2, 1.7, blue, false);
  // Sleep letters rise up and to the right, growing, spaced so their rims never touch.
  for (int i = 0; i < p.zs; ++i) {
    const int size = 4 + (i > 0);
    // Leaves room for all the letters at the right edge. In a cell 32 wide with two letters the
    // first starts at column 19 at the latest, so the second covers 24 to 28 and its rim ends at
    // 29.
    const int first = std::min(int(g.fx + g.frx * 0.5) + 1, im.width() - 8 - 5 * (p.zs - 1));
    const int zx = first + 5 * i;
    // Row 1 is the highest allowed start, which keeps row 0 free for the rim.
    const int zy = std::max(1, int(g.fy - g.fry) - 3 - 6 * i);
    draw_z(im, zx, zy, size);
  }
}

}  // namespace

// Features are built in layers, and the order matters: one preset, then every matching extra on
// top, and last the species' own plan, which discards both.
CreatureDesign design_for(const Json& species, const Json& looks) {
  CreatureDesign d;
  d.id = read_text(species, "species_id");
  const uint32_t h = hash_text(d.id);
  // A number from 0 to 6 that depends on the id alone. draw_face uses it to choose the mouth,
  // draw_egg the markings, so renaming a species can change both.
  d.variant = static_cast<int>(h % 7);
  d.body = read_colour(species, "body_color", rgb(0.93, 0.96, 1.0));
  d.accent = read_colour(species, "accent_color", rgb(0.55, 0.75, 1.0));
  d.glow = read_colour(species, "glow_color", rgb(0.6, 0.85, 1.0));
  d.belly = mix(d.body, rgb(1, 0.98, 0.94), 0.5);
  // A body too close to the accent would lose its pattern: nudge the accent darker.
  const int diff = std::abs(d.body.r - d.accent.r) + std::abs(d.body.g - d.accent.g) +
                   std::abs(d.body.b - d.accent.b);
  // The differences of the three channels are added up: body 200, 200, 200 and accent 180, 190,
  // 190 differ by 40, so that accent is darkened. This must come after both colours are read.
  if (diff < 60) d.accent = shade(d.accent, -0.3);

  // First preset whose words appear in the family or the id; the fallback list by hash.
  const std::string family = to_lower_ascii(read_text(species, "family"));
  // The space keeps a word from matching across the join, from the end of the family into the
  // start of the id.
  const std::string key = family + " " + to_lower_ascii(d.id);
  const Json& presets = read_list(looks, "presets");
  bool found = false;
  for (const Json& p : presets) {
    // The search stops at the first match, so narrow presets have to stand before broad ones in
    // the table.
    if (has_word(key, read_list(p, "match"))) {
      read_features(p, d.f);
      found = true;
      break;
    }
  }
  // The check for an empty list also prevents a modulo by zero. The choice depends on the number
  // of presets, so adding one can change the look of species that match none.
  if (!found && !presets.empty()) read_features(presets[h % presets.size()], d.f);
  // Extras set a feature or two on species of one family that would otherwise look alike.
  for (const Json& e : read_list(looks, "extras"))
    if (has_word(to_lower_ascii(d.id), read_list(e, "match"))) read_features(e, d.f);
  // A species of the catalogue has its own plan, which replaces the family's.
  const Json& plans = read_object(looks, "species");
  if (const Json* plan = find_key(plans, d.id.c_str())) {
    d.f = Features{};  // nothing of the family preset leaks into a species' own plan
    read_features(*plan, d.f);
  }

  const Json& marks = read_object(looks, "element_marks");
  const Json& aff = read_list(species, "affinities");
  // Only the first affinity in the list decides the mark; the order in the species table therefore
  // matters.
  if (!aff.empty()) d.element_mark = read_text(marks, to_text(aff[0]));
  return d;
}

// Draws one frame with the feet on row ground of the cell. Forms outside 1 to 3 are clamped. All
// work is done in coordinates of the cell itself, which keeps parts that reach too far from
// spilling into neighbouring cells.
void draw_creature(Image& img, Rect cell, const CreatureDesign& d, int form, const Pose& p,
                   double size, int ground) {
  form = std::clamp(form, 1, 3);
  Image im(cell.w, cell.h);
  Geo g;
  g.form = form;
  g.v = p.facing == Facing::Up ? View::Back : (p.facing == Facing::Down ? View::Front : View::Side);
  g.dir = 1;  // the left view is the right one mirrored
  // The young are smaller, their heads larger for their bodies, their legs and parts shorter.
  const double stage = form == 1 ? 0.6 : form == 2 ? 0.8 : 1.0;
  // The head shrinks less than the body. A round form 1 at size 27 has a head radius of 7 * 0.6 *
  // 1.25 = 5.25 but a body radius of only 6.5 * 0.6 * 0.85, about 3.3.
  const double head_k = form == 1 ? 1.25 : form == 2 ? 1.1 : 1.0;
  g.s = size / 27.0 * stage;
  g.k = form == 1 ? 0.7 : form == 2 ? 0.85 : 1.0;
  const Shape sh = shape_of(d.f.body);
  const bool walking = p.step >= 0;
  // A phase from 0 to 1 is one full stride: 0.25 is the furthest swing one way and 0.75 the
  // furthest the other way.
  const double cycle = std::sin(2 * std::numbers::pi * p.phase);
  g.swing = walking ? cycle : 0.0;
  const double hover = sh.hover * g.s;
  double bob = 0;
  // A walker rises twice per stride, once for each step, as the sign of the cycle is dropped. A
  // hovering body floats up and down once, between 0 and 2 px.
  if (walking) bob = hover > 0 ? 1.0 + cycle : std::fabs(cycle) * 1.2;
  else if (hover > 0) bob = 0.5 + 0.5 * std::sin(p.squash * 30);
  // Walking beats the wings twice per stride. Otherwise they are raised only while the creature is
  // more than 1.5 px off the ground.
  g.flap = walking ? 0.5 + 0.5 * std::sin(2 * std::numbers::pi * p.phase * 2) : (p.lift > 1.5 ? 1.0 : 0.0);
  // The limit keeps the body's height between 0.7 and 1.3 of normal, however strong a squash the
  // pose asks for.
  const double sq = std::clamp(p.squash, -0.3, 0.3);
  g.cx = cell.w / 2.0 + p.lean;
  // Turns the index of the last row into its lower edge: row 30 ends at 31.
  g.ground = ground + 1.0;
  g.legs = sh.legs * g.s * (form == 1 ? 0.45 : form == 2 ? 0.75 : 1.0);
  const double base = g.ground - p.lift - bob - hover;
  // Unlike base this leaves out the hover height, so mist and lying tails stay below a floating
  // body.
  g.feet = g.ground - p.lift - bob;
  // Squash widens the body by half of what it takes off the height: 0.2 gives 1.1 times the width
  // and 0.8 of the height. The extra shrinking of the young applies only to bodies with a separate
  // head.
  g.brx = sh.brx * g.s * (1 + sq * 0.5) * (form == 1 && sh.hrx > 0 ? 0.85 : 1.0);
  g.bry = sh.bry * g.s * (1 - sq) * (form == 1 && sh.hrx > 0 ? 0.8 : 1.0);
  // The stretch has to be applied before the face and head positions below, which are fractions of
  // this radius.
  if (g.v == View::Side) g.brx *= sh.stretch;
  if (g.v == View::Side && d.f.body == "fish") g.bry *= 0.85;
  g.bx = g.cx;
  // The body is stacked up from the ground, so a squashed creature sinks onto its feet and does
  // not lift them.
  g.by = base - g.legs - g.bry;
  g.merged = sh.hrx <= 0;
  if (g.merged) {
    g.hx = g.bx, g.hy = g.by, g.hrx = g.brx, g.hry = g.bry;
    // On a merged body the face is a smaller ellipse inside it, moved toward the facing side in
    // the side view.
    g.fx = g.bx + (g.v == View::Side ? g.dir * g.brx * 0.35 : 0);
    g.fy = g.by - g.bry * (d.f.body == "drop" ? 0.0 : d.f.body == "dome" || d.f.body == "loaf" ? 0.05 : 0.2);
    g.frx = g.brx * (d.f.body == "loaf" || d.f.body == "dome" ? 0.6 : 0.8);
    g.fry = g.bry * (d.f.body == "stem" ? 0.7 : 0.75);
    // Replaces the general face values set just above, because a stem's face has to sit lower,
    // under its cap.
    if (d.f.body == "stem") g.fry = g.bry * 0.6, g.fy = g.by - g.bry * 0.15, g.frx = g.brx * 0.9;
  } else {
    g.hrx = sh.hrx * g.s * head_k * (1 + sq * 0.3);
    g.hry = sh.hry * g.s * head_k * (1 - sq * 0.5);
    double over = 0.55;
    if (d.f.body == "tall") over = 0.3;
    if (d.f.body == "pony") over = 0.75;
    // A larger overlap factor sets the head higher. A standing round adult at size 27 on row 30
    // has its base at 31, so the body's middle is at 31 - 2.5 - 5.5 = 23 and the head's at 23 -
    // 4.125 - 3.3, about 15.6.
    g.hy = g.by - g.bry * 0.75 - g.hry * over;
    if (d.f.body == "low") g.hy = g.by - g.bry * (d.f.top == "garden" ? 0.05 : 0.35);
    if (d.f.body == "insect") g.hy = g.by - g.bry - g.hry * 0.5;
    if (d.f.body == "pony") g.hy -= g.hry * 0.35;
    g.hx = g.bx;
    if (g.v == View::Side) {
      g.hx = g.bx + g.dir * g.brx * (d.f.body == "low" ? 0.8 : d.f.body == "pony" ? 0.6 : 0.35);
      if (d.f.body == "low") g.hy = g.by - g.bry * 0.1;
    }
    g.fx = g.hx, g.fy = g.hy, g.frx = g.hrx, g.fry = g.hry;
  }

  Rgba body = p.sick_tint ? sicken(d.body) : d.body;
  Rgba belly = p.sick_tint ? sicken(d.belly) : d.belly;

  const bool back = g.v == View::Back;
  if (!back) draw_tail(im, d, g, body);
  draw_wings(im, d, g, false);
  // Gills go behind the body and head, except from behind, where they are drawn later with the
  // other ears. The two conditions are opposites, so they are drawn once.
  if (d.f.ears == "gills" && !back) draw_ears(im, d, g, body);
  if (d.f.extra == "mist") {
    // Puffs of morning mist that the creature floats on.
    const double k = g.k * g.s;
    part(im, d.accent, [&](Image& l) {
      for (int i = -1; i <= 1; ++i)
        ellipse(l, g.bx + i * g.brx * 0.75, g.feet - 1.8 * k - (i == 0 ? 0.8 * k : 0), 3.4 * k, 2 * k,
                mix(d.accent, on_palette(rgb(1, 1, 1)), 0.4), false);
    });
  }
  // Stays empty unless draw_legs fills it, which happens only in the side view and for creatures
  // that have legs.
  Image near_legs;
  draw_legs(im, near_legs, d, g, body);
  draw_body(im, d, g, body, belly);
  if (near_legs.width() > 0) im.paste(near_legs, 0, 0);
  // Spikes, shells and gardens belong to the back, so they go over the body but under the head.
  // The call after the ears excludes the same three words; a new top of this kind has to be added
  // in both places.
  if (d.f.top == "spikes") draw_top(im, d, g, body);  // quills over the back, under the head
  if (d.f.top == "shell" || d.f.top == "garden") draw_top(im, d, g, body);
  if (d.f.body == "low" && g.v == View::Front) {
    // The head of a low creature stands in front of its body.
  }
  draw_head(im, d, g, body);
  if (d.f.ears != "gills" || back) draw_ears(im, d, g, body);
  if (d.f.top != "spikes" && d.f.top != "shell" && d.f.top != "garden") draw_top(im, d, g, body);
  draw_wings(im, d, g, true);
  if (back) draw_tail(im, d, g, body);
  draw_face(im, d, g, p);
  draw_extras_front(im, d, g);
  draw_element_mark(im, d, g);
  // A negative value means no food. Otherwise the value sets the radius, from 1.0 at 0 to 3.1 at
  // 3, and the last stage at 0 has lost its stalk.
  if (p.food >= 0 && !back) {
    const double fx = g.fx + g.frx * 0.2, fy = g.fy + g.fry * 0.95;
    const double r = 1.0 + 0.7 * p.food;
    Image l(im.width(), im.height());
    ellipse(l, fx, fy, r, r, on_palette(rgb(0.9, 0.25, 0.2)));
    if (p.food > 0) dot(l, fx, fy - r - 0.5, on_palette(rgb(0.35, 0.6, 0.25)));
    l.outline(edge_of(on_palette(rgb(0.9, 0.25, 0.2))));
    im.paste(l, 0, 0);
  }
  if (p.ball_x >= 0) {
    // The position is a fraction of the width less a 3.5 px margin: in a cell 32 wide, 0 gives
    // column 3.5 and 1 gives 28.5.
    const double bx = 3.5 + p.ball_x * (cell.w - 7);
    Image l(im.width(), im.height());
    ellipse(l, bx, ground - 2 - p.ball_lift, 2.5, 2.5, on_palette(rgb(0.95, 0.35, 0.4)));
    line(l, bx - 2, ground - 2 - p.ball_lift, bx + 2, ground - 2 - p.ball_lift, on_palette(rgb(1, 0.9, 0.9)));
    im.paste(l, 0, 0);
  }
  // Keep a blank margin so the outline always fits inside the cell, its first column clear.
  for (int y = 0; y < cell.h; ++y)
    for (int x = 0; x < cell.w; ++x)
      if (x <= 1 || y == 0 || x >= cell.w - 2 || y > ground) im.set(x, y, {});
  // The ink must follow the clearing of the margin, which makes room for it, and precede the
  // overlays, which are meant to stay without it.
  im.outline(ink());
  draw_overlays(im, g, p);
  // Mirroring comes last, so every part, overlays included, has to be drawn only for the view
  // facing right.
  if (p.facing == Facing::Left) im = im.mirrored();
  img.paste(im, cell.x, cell.y);
}

void draw_egg(Image& img, Rect cell, const CreatureDesign& d, double tilt, int crack, double size,
              int ground) {
  Image im(cell.w, cell.h);
  // At size 27 the egg is about 16.7 px high and 13.1 px wide.
  const double eh = size * 0.62, ew = eh * 0.78;
  const double cx = cell.w / 2.0 + tilt * 1.5, base = ground + 0.5;
  const Rgba shell = mix(on_palette(rgb(0.98, 0.94, 0.84)), d.body, 0.35);
  auto egg_at = [&](double top_cut) {
    // The egg shape: taller above its middle, flatter below, leaning with the wobble.
    for (int y = 0; y < cell.h; ++y)
      for (int x = 0; x < cell.w; ++x) {
        const double py = y + 0.5, mid = base - eh * 0.45;
        // Shears the egg around its middle instead of turning it: the crown leans toward the tilt
        // and the foot slightly the other way.
        const double lean = tilt * 0.35 * (mid - py) / eh * 2;
        const double u = (x + 0.5 - cx - lean) / (ew / 2);
        // Two half ellipses meet at the middle line, the upper one 0.55 and the lower one 0.45 of
        // the height, which gives the pointed top and the blunt base.
        const double v = (py - mid) / (py < mid ? eh * 0.55 : eh * 0.45);
        if (u * u + v * v > 1.0 || py < top_cut) continue;
        // Grows toward the lower right, so that side gets the shadow tone and the upper left the
        // light one.
        const double t = u * 0.55 + v * 0.83;
        Rgba c = t > 0.5 ? shade(shell, SHADOW_TONE) : t < -0.62 ? shade(shell, LIGHT_TONE) : shell;
        im.set(x, y, c);
      }
  };
  const double top = base - eh;
  // The opened egg loses the top 45 percent of its height; -1 lies above the first row and cuts
  // nothing.
  egg_at(crack >= 4 ? top + eh * 0.45 : -1);
  // Markings in the species' accent: spots, a zigzag band or fine speckles, by species.
  const int style = d.variant % 3;
  if (style == 1) {
    const double by = top + eh * 0.58;
    for (double x = cx - ew * 0.5; x < cx + ew * 0.5; x += 1.0) {
      // Adding 40 before the cast keeps the number positive left of the centre, where rounding
      // toward zero and a negative remainder would break the rhythm of two columns down, two
      // columns up.
      const double y = by + ((static_cast<int>(x - cx + 40) / 2) % 2 ? 1.2 : -1.2);
      for (double t = -0.8; t <= 0.8; t += 0.8)
        if (im.get(static_cast<int>(x), static_cast<int>(y + t)).a) im.set(static_cast<int>(x), static_cast<int>(y + t), d.accent);
    }
  } else if (style == 2) {
    for (int i = 0; i < 11; ++i) {
      // Hashing the id together with the index fixes the speckles for a species, so they stay in
      // place from one egg frame to the next.
      const uint32_t h = hash_pair(static_cast<int>(hash_text(d.id) % 997), i);
      const double sx = cx - ew * 0.35 + (h % 100) / 100.0 * ew * 0.7;
      // Uses the next two decimal digits of the same hash: one ending in 4237 gives 0.37 across
      // and 0.42 down.
      const double sy = top + eh * 0.2 + ((h / 100) % 100) / 100.0 * eh * 0.65;
      if (crack >= 4 && sy < top + eh * 0.5) continue;
      if (im.get(static_cast<int>(sx), static_cast<int>(sy)).a) im.set(static_cast<int>(sx), static_cast<int>(sy), d.accent);
    }
  } else {
    const int n = 3 + d.variant % 2;
    for (int i = 0; i < n; ++i) {
      const double sx = cx + (i % 2 ? 1 : -1) * ew * (0.18 + 0.08 * i);
      const double sy = top + eh * (0.3 + 0.17 * i);
      // Marks in the removed part are skipped, since ellipse would otherwise paint them into the
      // empty space above the broken edge.
      if (crack >= 4 && sy < top + eh * 0.5) continue;
      ellipse(im, sx, sy, std::max(1.0, ew * 0.1), std::max(1.0, eh * 0.07), d.accent, false);
    }
  }
  if (crack >= 4) {
    // Opened: the baby peeks out of the lower shell, shell bits flying.
    CreatureDesign baby = d;
    Pose p;
    p.eyes = Eyes::Happy;
    Image b(cell.w, cell.h);
    // The baby's ground row lies three quarters down the egg, inside the lower shell, so the shell
    // hides its feet.
    draw_creature(b, {0, 0, cell.w, cell.h}, baby, 1, p, size, static_cast<int>(top + eh * 0.75));
    Image lower(cell.w, cell.h);
    lower.paste(im, 0, 0);
    // The image is rebuilt because the shell has to lie over the baby, while it was drawn first.
    // The copy in lower keeps it in the meantime.
    im = Image(cell.w, cell.h);
    im.paste(b, 0, 0);
    im.paste(lower, 0, 0);
    ellipse(im, cx - ew * 0.7, top + 1, 1.5, 1, shell, false);
    ellipse(im, cx + ew * 0.75, top + 2, 1.5, 1, shell, false);
  } else {
    // A crack runs down from the crown in a jagged line, one more jag each stage, with a
    // side branch from the second stage on: never a short level dash that reads as an eye.
    const Rgba c = shade(shell, -0.6), lit = shade(shell, 0.35);
    double x = cx + ew * 0.05, y = top + eh * 0.08;
    // Each stage adds two segments, so stage 0 draws none and stage 3 draws six, reaching from
    // 0.08 to 0.62 of the egg's height.
    for (int i = 0; i < crack * 2; ++i) {
      const double nx = x + (i % 2 ? -1.6 : 1.6), ny = y + eh * 0.09;
      line(im, x, y, nx, ny, c);
      line(im, x + 1, y, nx + 1, ny, lit);
      // Drawn a second time because the light line, one pixel to the right, can cover pixels of
      // the dark one where they slant.
      line(im, x, y, nx, ny, c);
      // Index 2 exists only from the second stage on and index 4 only in the third, so each branch
      // stays once it has appeared.
      if (i == 2) {
        line(im, nx, ny, nx - ew * 0.28, ny + eh * 0.06, c);
        line(im, nx - ew * 0.28, ny + eh * 0.06, nx - ew * 0.36, ny + eh * 0.13, c);
      }
      if (i == 4) line(im, nx, ny, nx + ew * 0.3, ny - eh * 0.02, c);
      x = nx, y = ny;
    }
  }
  for (int y = 0; y < cell.h; ++y)
    for (int x = 0; x < cell.w; ++x)
      if (x == 0 || y == 0 || x == cell.w - 1 || y > ground) im.set(x, y, {});
  im.outline(ink());
  // The shine is set after the ink and left out on an opened egg, whose crown is gone.
  if (crack < 4)
    im.set(static_cast<int>(cx - ew * 0.2), static_cast<int>(top + eh * 0.25), on_palette(rgb(1, 1, 1)));
  img.paste(im, cell.x, cell.y);
}

}  // namespace tolvary::gen
