// The display side of the time of day: DayCycleView (node "DayCycle", a child of the main
// scene) recolours the current place for the local hour every 0.5 s, through the place's
// "DayTint" child (a colour modulation over the whole place). The rules (hours, light) are
// DayCycle of rules/world.
#pragma once

#include "engine/canvas_item.h"
#include "rules/core/clock.h"
#include "rules/world/day_cycle.h"

namespace tolvary {

class DayCycleView : public Node {
 public:
  explicit DayCycleView(const Clock& clock) : Node("DayCycle"), clock_(clock) {}

  // The place to colour; none colours nothing.
  Handle<Node> world;

  // Colours `world` for the local hour of now (the main scene calls it after a place change).
  void apply_now();
  // Gives the place's "DayTint" (made when missing) the tint of that light.
  static void apply(Node* place, const DaySample& sample);

  void process(double dt) override;

 private:
  const Clock& clock_;
  double since_ = 0;
  bool first_ = true;
};

}  // namespace tolvary
