// The one sprite node of every character and creature. Five art layouts (four-direction sheet,
// two strips, two-pose sheet, per-animation pet strips, row sheet) behind one driving
// interface: a facing, a walking flag, an optional mood and a hop. The node's origin is the
// character's feet; "Anim" is offset by minus the layout's pivot so the pivot lands there.
// Frame sets are built once per art and shared by every sprite for the life of the process.
#pragma once

#include <memory>
#include <string>

#include "engine/sprite.h"
#include "engine/tween.h"
#include "rules/creature/species_data.h"

namespace tolvary {

class SheetSprite : public Node2D {
 public:
  static constexpr int MAX_WALK_FRAMES = 4;
  static constexpr double TUX_SCALE = 0.5;
  static constexpr double PET_SCALE = 0.5;
  static constexpr const char* SHADOW_PATH =
      "assets/cc0/brickmoth/ninja-adventure/characters/Shadow.png";

  explicit SheetSprite(std::string name = "SheetSprite") : Node2D(std::move(name)) {}

  AnimatedSprite2D* anim = nullptr;
  Sprite2D* shadow = nullptr;
  Vec2 facing{0, 1};
  std::string mood;
  std::shared_ptr<Tween> _hop_tween;

  // Four-direction sheet; also the reset every other set-up performs first.
  void setup(TextureRef sheet, int frame = 16);
  void setup_strip(TextureRef idle, TextureRef move, Vec2 cell = {40, 48}, Vec2 pivot = {20, 46});
  // Two-pose sheet; a missing sheet keeps the previous set-up.
  void setup_tux(TextureRef sheet);
  // Pet strips of the species at that stage; without an "idle" strip nothing changes.
  void setup_pet(const SpeciesData& species, Stage stage);
  // The row sheet of the species; without one nothing changes.
  void setup_vost(const SpeciesData& species);
  // Pet-strip and row-sheet layouts only.
  void set_pet_scale(double k);

  void animate(Vec2 dir, bool moving, double speed = 1.0);
  void hop(double height = 5.0);

  static std::shared_ptr<SpriteFrames> frames_for(const TextureRef& sheet, int frame);
  static std::string dir_name(Vec2 v);

  // The pivot of the current layout, in cell pixels.
  Vec2 pivot() const { return pivot_; }
  std::shared_ptr<SpriteFrames> frame_set() const { return anim ? anim->frames : nullptr; }

  void process(double dt) override;

 private:
  enum class Layout { None, Sheet, Strip, Tux, Pet, Vost };
  void reset();
  void use(Layout layout, std::shared_ptr<SpriteFrames> frames, Vec2 pivot);
  void choose_animation();
  bool hopping() const { return _hop_tween && _hop_tween->is_running(); }

  Layout layout_ = Layout::None;
  bool walking_ = false;
  double clock_ = 0;  // two-pose motion
  Vec2 pivot_;
};

}  // namespace tolvary
