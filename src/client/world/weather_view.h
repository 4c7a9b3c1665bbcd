// The rain display: WeatherView (node "Weather", a child of the main scene) shows a veil
// and 46 falling drops over the current place while it rains and the place is not indoors,
// checked every second. The rain schedule is Weather of rules/world. Drops are cosmetic and
// draw from their own generator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/rng.h"
#include "engine/canvas_item.h"
#include "engine/control.h"
#include "engine/sprite.h"
#include "rules/core/clock.h"

namespace tolvary {

class WeatherView : public Node2D {
 public:
  static constexpr int DROPS = 46;
  static constexpr int FRAMES = 15;
  static constexpr int FRAME_W = 52;
  static constexpr int FRAME_H = 216;
  static constexpr double FPS = 20;
  static constexpr const char* DROP_SHEET = "assets/licensed/dunmoss/pixel-plains/rain.png";

  explicit WeatherView(const Clock& clock);

  bool raining = false;
  // The current place id ("" at first).
  std::string location;

  ColorRect* veil() const { return veil_; }
  const std::vector<AnimatedSprite2D*>& drops() const { return drops_; }
  // The once-a-second check, also run at the first frame.
  void check();

  void process(double dt) override;

 private:
  void place_drop(AnimatedSprite2D* drop);
  void fit_veil();

  const Clock& clock_;
  Rng rng_;
  ColorRect* veil_ = nullptr;
  std::vector<AnimatedSprite2D*> drops_;
  std::shared_ptr<SpriteFrames> frames_;
  double since_ = 0;
  bool first_ = true;
};

}  // namespace tolvary
