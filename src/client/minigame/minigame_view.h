// One round of a minigame on screen: "nenuphars" (hop up a river of drifting lily pads),
// "bulles" (rub dirt spots away before they fade) and "souffle" (tap hearts on the beat).
// Every event comes from MinigameSim with the round's seed and the frog is its Hopper, so
// the score shown is one the game state, recomputing the maximum from the same seed, can
// accept. The view knows nothing of rewards, records or online play: the panel sets it up,
// starts it after its countdown and relays `score_changed` and `finished`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/rng.h"
#include "base/signal.h"
#include "engine/control.h"
#include "rules/minigame/minigame_sim.h"

namespace tolvary {

struct CreatureState;
struct SpeciesData;
class SheetSprite;
class Font;

class MinigameView : public Control {
 public:
  // Lengths are fractions of the view's height.
  static constexpr double SPOT_RADIUS = 0.09;
  static constexpr double RUB_NEEDED = 0.55;
  static constexpr double HEART_RADIUS = 0.13;
  static constexpr double ROW_H = 0.19;
  static constexpr double ROW_Y = 0.8;
  static constexpr double HOP_BUFFER = 0.18;
  static constexpr Color WATER{0.36f, 0.62f, 0.84f};
  static constexpr Color NIGHT{0.18f, 0.17f, 0.34f};
  static constexpr Color PAD{0.36f, 0.7f, 0.3f};
  static constexpr Color PAD_SHADE{0.22f, 0.5f, 0.22f};
  static constexpr Color GRASS{0.42f, 0.66f, 0.36f};
  static constexpr Color INK{0.12f, 0.1f, 0.18f};
  static constexpr Color GOLD{1.0f, 0.92f, 0.45f};

  enum Status { PENDING = 0, SCORED = 1, MISSED = 2 };

  struct FloatText {
    std::string text;
    Vec2 pos;  // view fractions
    Color color;
    double born = 0;  // on the animation clock
    int size = 30;
  };
  struct Particle {
    Vec2 pos, vel;  // view pixels
    double life = 0, full = 1;
    Color color;
    double size = 1;  // drawing units
    double gravity = 0;
  };

  explicit MinigameView(std::string name = "MinigameView");
  ~MinigameView() override;

  // Round state.
  std::string game;
  uint32_t seed_value = 0;
  double duration = 30.0;
  double time = 0.0;
  int score = 0;
  bool running = false;
  Json events = Json::array();
  std::vector<int> status;
  std::vector<double> travel;  // rubbing travel per event, view heights
  std::unique_ptr<Hopper> hopper;
  int combo = 0;
  int best_combo = 0;

  Signal<int> score_changed;
  Signal<int> finished;

  // Resets the round and takes its events; a null creature keeps the previous art.
  void setup(const std::string& game_id, uint32_t seed, double seconds,
             const CreatureState* creature = nullptr, const SpeciesData* species = nullptr);
  void start() { running = true; }
  void step(double dt);
  // A tap at a point in view fractions.
  void press(Vec2 point);
  // A rubbing motion of `length` view heights at a point ("bulles" only).
  void rub(Vec2 point, double length);
  int zoom() const;

  // Effects, read by tests and the benchmark.
  const std::vector<FloatText>& texts() const { return texts_; }
  const std::vector<Particle>& particles() const { return particles_; }
  double shake() const { return shake_; }
  double camera_row() const { return camera_row_; }
  bool hop_under_way() const { return hop_started_; }
  SheetSprite* sprite() const { return sprite_; }
  // Fills the round with effects at once (the benchmark's busiest frame).
  void burst(Vec2 at_fraction, int n, double speed, double gravity, Color color);
  void add_shake(double amount) { shake_ = std::max(shake_, amount); }

  void process(double dt) override;
  void gui_input(const InputEvent& event) override;
  void unhandled_input(const InputEvent& event) override;

 private:
  void draw_back(Canvas& canvas) const;
  void add_points(int points);
  void break_combo();
  void show_text(const std::string& text, Vec2 pos, Color color, int size = 30);
  void start_hop();
  void step_hopper(double dt);
  void step_spots();
  void step_hearts();
  void finish();
  void tap_heart(Vec2 point);
  void age_effects(double dt);
  void place_creature();
  double dist_h(Vec2 a, Vec2 b) const;  // in view heights
  Vec2 px(Vec2 fraction) const { return {fraction.x * size.x, fraction.y * size.y}; }
  Vec2 creature_fraction() const;

  void draw_pond(Canvas& c, Vec2 o) const;
  void draw_bath(Canvas& c, Vec2 o) const;
  void draw_sky(Canvas& c, Vec2 o) const;
  void draw_front(Canvas& c) const;
  // Shapes on the drawing grid.
  void ellipse(Canvas& c, Vec2 center, double rx, double ry, Color color,
               std::optional<Color> shade = std::nullopt) const;
  void block(Canvas& c, Vec2 at, double w, double h, Color color) const;

  SheetSprite* sprite_ = nullptr;
  CanvasItem* back_ = nullptr;
  CanvasItem* front_ = nullptr;
  std::vector<FloatText> texts_;
  std::vector<Particle> particles_;
  double camera_row_ = 0;
  double buffered_tap_ = -1;
  bool hop_started_ = false;
  double hop_start_x_ = 0.5;
  bool held_ = false;
  double shake_ = 0;
  Vec2 shake_offset_;
  double clock_ = 0;
  double base_scale_ = 1.3;
  Rng fx_;  // effects only, never the round's
};

}  // namespace tolvary
