// A creature's look from its species, life stage and genome: which art and layout its sprite
// shows, the colour tint, the body scale, the glow, and the drawn egg. Holds no state.
#pragma once

#include <memory>

#include "client/creature/sheet_sprite.h"
#include "engine/canvas_item.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_data.h"
#include "rules/genetics/genome.h"

namespace tolvary {

// The egg drawn in code: about 10 x 13 px standing on its origin.
class EggShape : public Node2D {
 public:
  explicit EggShape(std::string name = "EggShape") : Node2D(std::move(name)) {}
  Color color = Color::white();
  void draw(Canvas& canvas) const override;
  // The 24 points of its outline, in local coordinates.
  static std::vector<Vec2> outline_points();
};

class CreatureLook {
 public:
  static constexpr Vec2 EGG_SIZE{10, 13};
  static constexpr double TINT_STRENGTH = 0.35;
  static constexpr Color SICK{0.72f, 0.9f, 0.62f, 1.0f};

  static Color tint(const Genome& genome);
  static Color tint_for(const CreatureState& creature);
  // First match by the species' fields; art that is missing keeps what the sprite showed.
  static void setup_sprite(SheetSprite& sprite, const SpeciesData* species, Stage stage);
  static double scale_for(const SpeciesData* species, Stage stage, const Genome& genome);
  static bool has_glow(const Genome& genome);
  static std::unique_ptr<EggShape> make_egg(const Genome& genome);
};

}  // namespace tolvary
