// The care room: a close-up of one team member at a time, cared for with four hand gestures.
// Dragging a food to its mouth feeds it, lathering with soap then rinsing every blob away with
// the shower cleans it, stroking it long enough soothes it, and a tap tickles it. A finished
// gesture leaves as `care(uuid, action)`; whoever routes care (the game state offline, the
// server online) applies its own cooldown, so the room keeps none. Four need bars follow the
// game state's live record.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/rng.h"
#include "base/signal.h"
#include "client/ui/overlay_base.h"
#include "engine/texture.h"
#include "rules/core/game_state.h"

namespace tolvary {

class SheetSprite;
class CareRoom;

// The drawn stage with its gestures.
class CareStage : public Control {
 public:
  static constexpr Color WALL{0.93f, 0.83f, 0.68f};
  static constexpr Color STRIPE{0.85f, 0.72f, 0.56f};
  static constexpr Color FLOOR{0.62f, 0.45f, 0.32f};
  static constexpr Color INK{0.12f, 0.1f, 0.18f};
  static constexpr Color FOAM{0.97f, 0.97f, 1.0f};

  struct Particle {
    Vec2 pos, vel;
    double life = 0, full = 1;
    Color color;
    double gravity = 0;
    bool heart = false;
  };

  explicit CareStage(CareRoom& room);

  CareRoom& room;
  SheetSprite* sprite = nullptr;
  CanvasItem* front = nullptr;
  CreaturePtr state;
  std::array<TextureRef, 5> foods{};
  std::vector<Vec2> foam;  // offsets from the body centre
  int foam_made = 0;
  double cuddle = 0;  // stroking travel, stage heights
  int dragging = -1;
  Vec2 pointer;
  bool pressed = false;
  std::vector<Particle> particles;
  double clock = 0;
  double chew_left = 0;

  void show_creature(const CreaturePtr& creature);

  // Geometry, in stage pixels.
  double unit() const;
  double creature_scale() const { return 1.6 * unit(); }
  Vec2 feet() const { return {0.5 * size.x, 0.8 * size.y}; }
  Vec2 body_center() const { return feet() - Vec2{0, 8 * creature_scale()}; }
  double body_radius() const { return 7 * creature_scale(); }
  Vec2 mouth() const { return body_center() + Vec2{0, 1.5 * unit()}; }
  Vec2 food_slot(int i) const { return {size.x * (0.09 + 0.085 * i), 0.9 * size.y}; }
  // The dirt spots of the shown creature: offsets from the body centre and radii.
  struct Spot {
    Vec2 offset;
    double radius;
  };
  std::vector<Spot> dirt_spots() const;

  void process(double dt) override;
  void gui_input(const InputEvent& event) override;
  void draw(Canvas& canvas) const override;

 private:
  void on_press();
  void on_release();
  void on_move(Vec2 from);
  void lather();
  void rinse();
  void burst(Vec2 at, int n, Color color, bool hearts = false);
  void add_particle(Vec2 at, Vec2 vel, double life, Color color, double gravity, bool heart);
  void hop(double px);
  void draw_front(Canvas& c) const;
  void disc(Canvas& c, Vec2 center, double radius, Color color) const;

  bool rinsed_ = false;  // this hold of the shower washed foam off
  Rng fx_;  // cosmetic only
};

class CareRoom : public OverlayBase {
 public:
  static constexpr int FOAM_NEEDED = 6;
  static constexpr int FOAM_MAX = 16;
  static constexpr double CUDDLE_NEEDED = 2.5;
  static constexpr double DIRTY_BELOW = 60.0;
  static constexpr std::array<const char*, 5> FOODS = {"Honey", "Fish", "Onigiri", "Nut",
                                                       "FortuneCookie"};
  static constexpr const char* FOOD_DIR = "assets/cc0/brickmoth/ninja-adventure/items/";
  static constexpr Color DIM{0.08f, 0.06f, 0.14f, 0.75f};
  static constexpr Color OFF{0.7f, 0.7f, 0.75f};

  CareRoom() : OverlayBase("CareRoom") {}

  Hud* hud = nullptr;
  CareStage* stage = nullptr;
  std::string tool = "food";
  int index = 0;

  // uuid, "feed", "clean" or "soothe".
  Signal<const std::string&, const std::string&> care;

  void setup(Hud& hud) override;
  void open() override { open(""); }
  // Shows the member with that uuid (the companion when none matches).
  void open(const std::string& uuid);
  CreaturePtr creature() const;
  const std::vector<CreaturePtr>& members() const { return members_; }
  void set_tool(const std::string& id);
  void give(const std::string& action);
  void hint(const std::string& text);
  std::string hint_text() const;
  void refresh();

 private:
  void show_member(int i);

  std::vector<CreaturePtr> members_;
  Label* name_ = nullptr;
  Label* hint_ = nullptr;
  std::array<ProgressBar*, 4> bars_{};
  std::vector<std::pair<std::string, Button*>> tools_;
  bool refresh_queued_ = false;
};

}  // namespace tolvary
