/*
 * Turns the clock's local hour into a light sample and writes its tint to the place's "DayTint"
 * child, at a fixed interval or on request through apply_now().
 */
#include "client/world/day_cycle_view.h"

namespace tolvary {

void DayCycleView::apply(Node* place, const DaySample& sample) {
  if (!place) return;
  // An existing tint node is reused, so repeated updates don't stack modulations.
  auto* tint = dynamic_cast<CanvasModulate*>(place->child_named("DayTint"));
  if (!tint) tint = place->make_child<CanvasModulate>("DayTint");
  const Rgb c = DayCycle::tint(sample);
  tint->color = Color(float(c.r), float(c.g), float(c.b), 1.0f);
}

void DayCycleView::apply_now() {
  Node* place = world.get();
  if (!place) return;
  const double hour = DayCycle::local_hour(clock_.now_utc(), clock_.tz_offset_minutes());
  apply(place, DayCycle::sample(hour));
}

void DayCycleView::process(double dt) {
  since_ += dt;
  // The first frame colours at once instead of waiting an interval. Time past the limit is dropped
  // by the reset, not carried over.
  if (first_ || since_ >= DayCycle::UPDATE_SECONDS) {
    first_ = false;
    since_ = 0;
    apply_now();
  }
}

}  // namespace tolvary
