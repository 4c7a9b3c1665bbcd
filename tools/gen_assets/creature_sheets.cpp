/*
 * Renders the picture files named in a species' data and keeps some of their cells as a preview. A
 * CreatureDesign is made once and shared by every layout, so all pictures of a species agree. Each
 * layout turns an animation name and frame number into a Pose, draws it into its own cell of a
 * sheet, and hands the sheet to Output. Layouts run in a fixed order because later ones overwrite
 * preview cells set by earlier ones.
 */
#include "creature_sheets.h"

#include <cmath>

#include "base/strings.h"
#include "creature_art.h"

namespace tolvary::gen {

namespace {

// These words choose the pose in anim_pose and also end the pet kit's file names. walk_right and
// walk_left give the same steps; only the facing picked in write_species_art tells them apart.
const char* const PET_ANIMS[] = {"idle", "happy", "eat",        "sleep",    "play",
                                 "sick", "sad",   "walk_right", "walk_left"};
const char* const STAGE_WORDS[] = {"baby", "teen", "adult"};

// One frame of a named animation, for any facing. `i` counts frames from 0.
Pose anim_pose(const std::string& anim, int i, Facing facing, int frames = 6) {
  // A name that matches no branch keeps the default standing pose, turned to `facing`. Table
  // lookups wrap, so a longer strip repeats the cycle.
  Pose p;
  p.facing = facing;
  static const double breath[] = {0, 0.05, 0.09, 0.05};
  if (anim == "idle") {
    p.squash = breath[i % 4];
  } else if (anim == "happy") {
    static const double lift[] = {0, 2, 4, 1}, sq[] = {0.15, -0.1, -0.12, 0};
    p.lift = lift[i % 4], p.squash = sq[i % 4];
    p.eyes = Eyes::Happy;
    p.mouth_open = true;
  } else if (anim == "eat") {
    p.food = 3 - i % 4;
    p.mouth_open = i % 2 == 0;
    p.eyes = i % 2 ? Eyes::Happy : Eyes::Open;
    p.squash = i % 2 ? 0.06 : 0;
  } else if (anim == "sleep") {
    static const double sq[] = {0.12, 0.16, 0.2, 0.16};
    p.squash = sq[i % 4];
    p.eyes = Eyes::Closed;
    p.zs = 1 + i % 3;
  } else if (anim == "play") {
    static const double lean[] = {-2, -1, 1, 2, 1, -1}, lift[] = {0, 2, 3, 2, 0, 0};
    p.lean = lean[i % 6], p.lift = lift[i % 6];
    p.eyes = i % 3 == 2 ? Eyes::Happy : Eyes::Wide;
    p.mouth_open = i % 2 == 1;
    // The ball crosses from 0.1 in frame 0 to 0.9 in frame 5. Its height reads the body's lift
    // table three frames ahead, so in frame 3 the body is 2 px up while the ball is at 0.
    p.ball_x = 0.1 + 0.16 * (i % 6);
    p.ball_lift = lift[(i + 3) % 6];
  } else if (anim == "sick") {
    static const double lean[] = {0, -1, 0, 1};
    p.lean = lean[i % 4];
    p.sick_tint = true;
    p.eyes = Eyes::Sick;
    p.sweat = i % 2 == 0;
    p.squash = 0.08;
  } else if (anim == "sad") {
    p.eyes = Eyes::Sad;
    p.squash = 0.06 + 0.02 * (i % 2);
    p.tear = i % 4 != 0;
  } else if (starts_with(anim, "walk")) {
    // One full stride (both feet) per cycle; the bounce comes from the stride itself.
    p.step = i % frames;
    // `frames` must be the real length of the cycle or the stride won't close: frame 3 is phase
    // 0.5 of 6 but 0.75 of 4. The cast prevents integer division, which would always give 0.
    p.phase = double(i % frames) / frames;
  }
  return p;
}

// Leaves anim_pose's `frames` at its default of 6, so a walk strip made here must have 6 frames to
// hold one whole stride.
Image strip(const CreatureDesign& d, int form, const std::string& anim, int frames, Facing f,
            int cw, int ch, double size, int ground) {
  Image img(cw * frames, ch);
  for (int i = 0; i < frames; ++i)
    draw_creature(img, {i * cw, 0, cw, ch}, d, form, anim_pose(anim, i, f), size, ground);
  return img;
}

// The row sheet of a garden visitor: happy 0, idle 4, sleep 8, walk 12; sides down, right, up,
// left. Each animation is followed by blank cells, which end it.
Image vost_sheet(const CreatureDesign& d) {
  // Sixteen rows are four animations times four sides, and a row is `first` plus the side: walking
  // right is 12 + 1 = 13. write_species_art crops by these numbers, so reordering rows or sides
  // means changing its crops too.
  Image img(VOST_CELL * VOST_COLUMNS, VOST_CELL * 16);
  const Facing sides[] = {Facing::Down, Facing::Right, Facing::Up, Facing::Left};
  struct Row {
    const char* anim;
    int first, frames;
  };
  const Row rows[] = {{"happy", 0, 4}, {"idle", 4, 4}, {"sleep", 8, 4}, {"walk", 12, 6}};
  for (const Row& r : rows)
    for (int s = 0; s < 4; ++s)
      for (int i = 0; i < r.frames; ++i)
        draw_creature(img, {i * VOST_CELL, (r.first + s) * VOST_CELL, VOST_CELL, VOST_CELL}, d, 3,
                      anim_pose(r.anim, i, sides[s]), 25, 28);
  return img;
}

// Columns are facings and rows are walk frames, always of the adult. Passing 4 to anim_pose
// spreads the stride over phases 0, 0.25, 0.5 and 0.75.
Image four_direction_sheet(const CreatureDesign& d, int cell) {
  Image img(cell * 4, cell * 4);
  const Facing cols[] = {Facing::Down, Facing::Up, Facing::Left, Facing::Right};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      draw_creature(img, {c * cell, r * cell, cell, cell}, d, 3, anim_pose("walk", r, cols[c], 4),
                    cell - 2.0, cell - 2);
  return img;
}

// The tables are indexed without wrapping, so pet_frames must not return more than their lengths:
// 4 for idle, 6 for hatch. The last two hatch frames both show the opened egg.
Image egg_strip(const CreatureDesign& d, bool hatch) {
  const int n = pet_frames("egg", hatch ? "hatch" : "idle");
  Image img(PET_CELL * n, PET_CELL);
  static const double tilt[] = {0, -1, 0, 1};
  static const double htilt[] = {0, 1, -1, 1, 0, 0};
  static const int crack[] = {0, 1, 2, 3, 4, 4};
  for (int i = 0; i < n; ++i)
    draw_egg(img, {i * PET_CELL, 0, PET_CELL, PET_CELL}, d, hatch ? htilt[i] : tilt[i],
             hatch ? crack[i] : 0, 30, 30);
  return img;
}

Image first_cell(const Image& img, int w, int h) {
  return img.crop({0, 0, w, h});
}

}  // namespace

// Names without a rule of their own get 4 frames. The 6 for walks has to match the default cycle
// length in anim_pose.
int pet_frames(const std::string& stage_word, const std::string& anim) {
  if (stage_word == "egg") return anim == "hatch" ? 6 : 4;
  if (anim == "play" || starts_with(anim, "walk")) return 6;
  return 4;
}

// Preview cell 0 is the egg, 1 to 4 are growth stages, and 5 and 6 are extra poses that stay unset
// unless a kit layout fills them. A refused path is reported and skipped, and the other layouts
// are still drawn.
SpeciesPreview write_species_art(Output& out, const Json& species, const Json& looks) {
  const CreatureDesign d = design_for(species, looks);
  SpeciesPreview preview;
  const std::string id = d.id;
  preview.id = id;
  auto bad_ref = [&](const std::string& field, const std::string& value) {
    out.error(strf("Espèce %s : chemin d'image refusé dans %s (%s).", id.c_str(), field.c_str(),
                   value.c_str()));
  };
  // Filled from the last layout to the first, so the first match (the one the game picks)
  // ends up in the preview.
  const std::string sheet = read_text(species, "sprite_sheet");
  if (!sheet.empty()) {
    const std::string rel = asset_relative(sheet);
    const int cell = static_cast<int>(read_int(species, "sprite_frame", 16, 8, 128));
    if (rel.empty()) {
      bad_ref("sprite_sheet", sheet);
    } else {
      const Image img = four_direction_sheet(d, cell);
      out.png_exact(rel, img);
      for (int s = 1; s < 5; ++s) preview.cells[s] = first_cell(img, cell, cell);
    }
  }
  const std::string portrait = read_text(species, "portrait");
  if (!portrait.empty()) {
    const std::string rel = asset_relative(portrait);
    if (rel.empty()) {
      bad_ref("portrait", portrait);
    } else {
      Image img(PORTRAIT, PORTRAIT);
      draw_creature(img, {0, 0, PORTRAIT, PORTRAIT}, d, 3, Pose{}, 30, 30);
      out.png_exact(rel, img);
    }
  }
  const Json& tux = read_list(species, "tux_sheets");
  std::vector<Image> tux_imgs;
  for (size_t i = 0; i < tux.size(); ++i) {
    const std::string ref = to_text(tux[i]);
    const std::string rel = asset_relative(ref);
    if (rel.empty()) {
      bad_ref("tux_sheets", ref);
      continue;
    }
    // Sheet i is the art of form i: baby, teen, adult.
    const int form = static_cast<int>(std::min<size_t>(i, 2)) + 1;
    // Front and back poses side by side; below them the small head-and-body picture that
    // lists cut at (0, 64).
    Image img(TUX_POSE * 2, TUX_POSE + TUX_HEAD);
    Pose front, back;
    back.facing = Facing::Up;
    draw_creature(img, {0, 0, TUX_POSE, TUX_POSE}, d, form, front, 58, 60);
    draw_creature(img, {TUX_POSE, 0, TUX_POSE, TUX_POSE}, d, form, back, 58, 60);
    draw_creature(img, {0, TUX_POSE, TUX_HEAD, TUX_HEAD}, d, form, front, 22, 22);
    out.png_exact(rel, img);
    tux_imgs.push_back(img);
  }
  if (!tux_imgs.empty())
    for (int s = 1; s < 5; ++s) {
      // Stages 2 and 3 share the teen sheet. The index is clamped to the last sheet, so with two
      // sheets stage 4 shows index 1. The emptiness test matters because size() - 1 would wrap
      // round on an empty list.
      const int form = s == 1 ? 0 : s == 4 ? 2 : 1;
      preview.cells[s] =
          first_cell(tux_imgs[std::min<size_t>(form, tux_imgs.size() - 1)], TUX_POSE, TUX_POSE);
    }
  const Json& strips = read_list(species, "evolution_strips");
  std::vector<Image> idle_strips;
  for (size_t i = 0; i < strips.size(); ++i) {
    const std::string ref = to_text(strips[i]);
    const std::string rel = asset_relative(ref);
    // Entries come in idle and walk pairs: 0 and 1 are the baby, 2 and 3 the teen, 4 and beyond
    // the adult.
    const int form = static_cast<int>(std::min<size_t>(i / 2, 2)) + 1;
    const bool idle = i % 2 == 0;
    if (rel.empty()) {
      bad_ref("evolution_strips", ref);
      continue;
    }
    // Strip art faces right; the sprite mirrors it for the left.
    const Image img = strip(d, form, idle ? "idle" : "walk", idle ? 4 : 6, Facing::Right, STRIP_W,
                            STRIP_H, 44, 45);
    out.png_exact(rel, img);
    if (idle) idle_strips.push_back(img);
  }
  if (!idle_strips.empty())
    for (int s = 1; s < 5; ++s) {
      const size_t form = s == 1 ? 0 : s == 4 ? 2 : 1;
      preview.cells[s] =
          first_cell(idle_strips[std::min(form, idle_strips.size() - 1)], STRIP_W, STRIP_H);
    }
  const std::string vost = read_text(species, "vost_kit");
  if (!vost.empty()) {
    if (!valid_kit(vost)) {
      bad_ref("vost_kit", vost);
    } else {
      const Image img = vost_sheet(d);
      out.png_exact("licensed/vostassets/" + vost + ".png", img);
      // Column 1 is the second walk frame; row 13 faces right and row 14 faces up. Row 4 is idle
      // facing down, used for all four stages because this sheet holds only adults.
      preview.cells[5] = img.crop({VOST_CELL, 13 * VOST_CELL, VOST_CELL, VOST_CELL});
      preview.cells[6] = img.crop({VOST_CELL, 14 * VOST_CELL, VOST_CELL, VOST_CELL});
      for (int s = 1; s < 5; ++s) preview.cells[s] = img.crop({0, 4 * VOST_CELL, VOST_CELL, VOST_CELL});
    }
  }
  const std::string kit = read_text(species, "pet_kit");
  if (!kit.empty()) {
    if (!valid_kit(kit)) {
      bad_ref("pet_kit", kit);
    } else {
      const std::string dir = "licensed/loomcrafts/" + kit + "/" + kit + "_";
      const Image egg_idle = egg_strip(d, false);
      out.png_exact(dir + "egg_idle.png", egg_idle);
      out.png_exact(dir + "egg_hatch.png", egg_strip(d, true));
      preview.cells[0] = first_cell(egg_idle, PET_CELL, PET_CELL);
      for (int f = 0; f < 3; ++f)
        for (const char* anim : PET_ANIMS) {
          const std::string a = anim;
          const Facing facing = a == "walk_right"  ? Facing::Right
                                : a == "walk_left" ? Facing::Left
                                                   : Facing::Down;
          const Image img =
              strip(d, f + 1, a, pet_frames(STAGE_WORDS[f], a), facing, PET_CELL, PET_CELL, 27, 30);
          out.png_exact(dir + STAGE_WORDS[f] + "_" + a + ".png", img);
          if (a == "idle") {
            const Image cell = first_cell(img, PET_CELL, PET_CELL);
            if (f == 0) preview.cells[1] = cell;
            // Three drawn forms cover four stages, so the teen stands for both middle ones.
            if (f == 1) preview.cells[2] = preview.cells[3] = cell;
            if (f == 2) preview.cells[4] = cell;
          }
          // Replaces a cell 5 set by the garden sheet, while cell 6 keeps that sheet's picture.
          if (a == "walk_right" && f == 2) preview.cells[5] = img.crop({PET_CELL, 0, PET_CELL, PET_CELL});
        }
    }
  }
  // Only the pet kit branch fills cell 0, so a zero width means the kit was absent or refused.
  if (preview.cells[0].width() == 0) {
    // Species without an egg strip show the drawn egg; the preview uses the same look.
    preview.cells[0] = Image(PET_CELL, PET_CELL);
    draw_egg(preview.cells[0], {0, 0, PET_CELL, PET_CELL}, d, 0, 0, 30, 30);
  }
  return preview;
}

}  // namespace tolvary::gen
