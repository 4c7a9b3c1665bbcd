/*
 * Turns a species, a stage and a genome into art, tint, scale, glow and egg colour. Answers drawn
 * from the genome go through Genetics::phenotype and then Genetics::visual, and an invalid genome
 * yields neutral values: white, scale 1, no glow. Nothing is kept between calls, so a caller has
 * to ask again when a record changes.
 */
#include "client/creature/creature_look.h"

#include <cmath>
#include <numbers>

#include "engine/canvas.h"
#include "engine/resources.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

namespace {

Color lerp_to(Color from, Rgb to, double t) {
  return from.lerp(
      Color(static_cast<float>(to.r), static_cast<float>(to.g), static_cast<float>(to.b), from.a),
      t);
}

// Art files a species names: loaded only when present, so missing art changes nothing.
TextureRef art(const std::string& path) {
  if (path.empty() || !resource_exists(path)) return nullptr;
  return try_load_texture(path);
}

}  // namespace

Color CreatureLook::tint(const Genome& genome) {
  if (!Genetics::is_valid(genome)) return Color::white();
  return lerp_to(Color::white(), Genetics::visual(Genetics::phenotype(genome)).tint, TINT_STRENGTH);
}

Color CreatureLook::tint_for(const CreatureState& creature) {
  const Color t = tint(creature.genome);
  return creature.sick ? t * SICK : t;
}

void CreatureLook::setup_sprite(SheetSprite& sprite, const SpeciesData* species, Stage stage) {
  if (!species) return;
  // The first field that is filled decides the layout; if its art is missing, the later kinds are
  // not tried.
  if (!species->pet_kit.empty()) {
    sprite.setup_pet(*species, stage);
  } else if (!species->vost_kit.empty()) {
    sprite.setup_vost(*species);
  } else if (!species->evolution_strips.empty()) {
    // A species with fewer strips than its form needs keeps what the sprite showed.
    const size_t f = static_cast<size_t>(SpeciesData::evolution_form(stage));
    // Each form owns two neighbouring strips, idle then move: form 1 uses entries 2 and 3 and
    // needs a list of at least 4.
    if (species->evolution_strips.size() < 2 * f + 2) return;
    TextureRef idle = art(species->evolution_strips[2 * f]);
    TextureRef move = art(species->evolution_strips[2 * f + 1]);
    // setup_strip resets the sprite before it looks at its textures, so both are checked here to
    // keep the old look when one is missing.
    if (idle && move) sprite.setup_strip(idle, move);
  } else if (!species->tux_sheets.empty()) {
    sprite.setup_tux(art(species->tux_sheet_for(stage)));
  } else if (!species->sprite_sheet.empty()) {
    if (TextureRef sheet = art(species->sprite_sheet)) sprite.setup(sheet, species->sprite_frame);
  }
}

double CreatureLook::scale_for(const SpeciesData* species, Stage stage, const Genome& genome) {
  const bool valid = Genetics::is_valid(genome);
  const double body = valid ? Genetics::visual(Genetics::phenotype(genome)).scale : 1.0;
  // Such art changes with the stage by itself, so scaling by stage as well would count it twice.
  // Other art gets the formula below: a stage scale of 0.5 gives 0.55 + 0.225 = 0.775.
  const bool staged_art =
      species && (!species->pet_kit.empty() || !species->evolution_strips.empty() ||
                  species->tux_sheets.size() > 1);
  if (staged_art) return body;
  const double stage_scale = species ? species->stage_scale(stage) : 1.0;
  return (0.55 + 0.45 * stage_scale) * body;
}

bool CreatureLook::has_glow(const Genome& genome) {
  return Genetics::is_valid(genome) && Genetics::visual(Genetics::phenotype(genome)).glow;
}

std::unique_ptr<EggShape> CreatureLook::make_egg(const Genome& genome) {
  auto egg = std::make_unique<EggShape>("Egg");
  const Color t = tint(genome);
  egg->color = Color(0.98f, 0.94f, 0.84f).lerp(t, 0.5);
  return egg;
}

std::vector<Vec2> EggShape::outline_points() {
  std::vector<Vec2> pts;
  for (int i = 0; i < 24; ++i) {
    const double a = 2 * std::numbers::pi * i / 24;
    const double s = std::sin(a);
    const double r = 6.5 * (s < 0 ? 1.08 : 0.92);  // taller above its middle, flatter below
    // y grows downwards, so a negative sine is the top: it reaches -6.5 - 7.02 = -13.52, while the
    // bottom ends at -0.52, just above the origin.
    pts.push_back({5 * std::cos(a), -6.5 + r * s});
  }
  return pts;
}

void EggShape::draw(Canvas& canvas) const {
  const std::vector<Vec2> pts = outline_points();
  canvas.draw_polygon(pts, color);
  canvas.draw_polyline(pts, Color(0.25f, 0.18f, 0.3f), 1.0, true);
  canvas.draw_circle({-1.5, -8.06}, 1.2, Color(1, 1, 1, 0.8f));
}

}  // namespace tolvary
