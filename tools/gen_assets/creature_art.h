// How one species looks: a design read from its species file (colours, family, elements) and
// the look presets, and the drawing of one pose of it into a cell. Every creature layout
// (pet strips, row sheets, two-pose sheets, strips, plain sheets, portraits) is made of these.
#pragma once

#include <string>

#include "base/json.h"
#include "image.h"

namespace tolvary::gen {

// A body plan: the parts a species is built from. Every value is a word; unknown words draw
// nothing, so a plan written for a newer generator still draws.
struct Features {
  std::string body = "round";     // round, tall, wide, long, orb, drop, loaf, dome, stem, fish,
                                  // bird, pony, low, bulb, insect, chubby
  std::string ears = "none";      // none, pointy, big_pointy, small_pointy, round, long, floppy,
                                  // plumes, tufts, antennae, horns, gills
  std::string tail = "none";      // none, fluffy, flame, thin, curl, fish, stub, leaf, long, fan,
                                  // segments, veil, wisp
  std::string wings = "none";     // none, bird, spread, insect, butterfly, fins
  std::string snout = "none";     // none, beak, bill, muzzle, pig, star, long
  std::string top = "none";       // none, cap, bell, sprout, crest, shell, tuft, dish, spikes,
                                  // moss, mane, garden, flame
  std::string eyes = "dot";       // dot, big, bulge, patch, owl, bead, compound
  std::string extra = "none";     // none, cheeks, whiskers, claws, bamboo, throat, mist, gills,
                                  // legs_long, talons, webbed, roots, seed, ring
  std::string pattern = "belly";  // belly, spots, stripes, none, mask
};
struct CreatureDesign {
  std::string id;
  Rgba body, accent, belly, glow;
  Features f;
  std::string element_mark;  // "flame", "drop", "star", "leaf", "breeze", "rock" or ""
  int variant = 0;           // small per-species differences (eye shape, pattern placement)
};

enum class Facing { Down, Right, Up, Left };
enum class Eyes { Open, Closed, Happy, Sad, Sick, Wide };

struct Pose {
  Facing facing = Facing::Down;
  double lift = 0;    // px above the ground
  double squash = 0;  // > 0: wider and lower (breathing, landing)
  double lean = 0;    // px sideways
  Eyes eyes = Eyes::Open;
  bool mouth_open = false;
  int step = -1;       // walking when >= 0
  double phase = 0.0;  // walk cycle position 0..1 (both feet once)
  bool sick_tint = false;
  bool tear = false;
  bool sweat = false;
  int zs = 0;          // sleep letters shown (0..3)
  int food = -1;       // food bites left (0..3), -1 none
  double ball_x = -1;  // ball position across the cell (0..1), -1 none
  double ball_lift = 0;
};

// `looks` is the preset table (resources/art/creature_looks.json); `species` one species file.
CreatureDesign design_for(const Json& species, const Json& looks);

// Stage 1 baby, 2 teen (juvenile and adolescent), 3 adult. The creature stands with its lowest
// outline row on `ground` (cell pixels) and fits in a body of `size` px (the full adult height).
void draw_creature(Image& img, Rect cell, const CreatureDesign& d, int form, const Pose& p,
                   double size, int ground);

// The egg of the species: wobble tilt in -1..1, crack 0 (whole) .. 4 (opened, baby peeking).
void draw_egg(Image& img, Rect cell, const CreatureDesign& d, double tilt, int crack, double size,
              int ground);

}  // namespace tolvary::gen
