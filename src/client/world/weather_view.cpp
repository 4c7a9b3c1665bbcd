/*
 * Shows rain over the visible part of the world as a tinted veil plus a pool of one-shot drop
 * animations. `process` runs `check` on the first frame and about once a second after that;
 * `check` compares the rain schedule and `location` with `raining` and acts only on a change.
 * While it rains, each frame refits the veil to the view and sends finished drops to a new random
 * spot.
 */
#include "client/world/weather_view.h"

#include <algorithm>

#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "rules/world/weather.h"

namespace tolvary {

WeatherView::WeatherView(const Clock& clock)
    : Node2D("Weather"), clock_(clock), rng_(random_seeded_rng()) {
  z_index = 30;
  veil_ = make_child<ColorRect>("Veil");
  veil_->color = Color(0.25f, 0.35f, 0.55f, 0.16f);
  veil_->mouse_filter = Control::MouseFilter::Ignore;
  veil_->visible = false;
}

void WeatherView::fit_veil() {
  if (!tree()) return;
  const Rect2 view = tree()->visible_world_rect();
  veil_->position = to_local(view.position);
  veil_->size = view.size;
}

void WeatherView::place_drop(AnimatedSprite2D* drop) {
  const Rect2 view = tree() ? tree()->visible_world_rect()
                            : Rect2({0, 0}, SceneTree::DEFAULT_VIEW_SIZE);
  const double x = rng_.randf_range(view.position.x - 30, view.end().x);
  // The range is shifted up by part of the 216 px frame: from 151.2 px above the view's top to
  // 129.6 px above its bottom.
  const double y = rng_.randf_range(view.position.y - FRAME_H * 0.7, view.end().y - FRAME_H * 0.6);
  drop->position = to_local({x, y});
}

void WeatherView::check() {
  const bool indoors = std::find(Weather::INDOORS.begin(), Weather::INDOORS.end(), location) !=
                       Weather::INDOORS.end();
  const bool should = Weather::is_raining(clock_.now_utc()) && !indoors;
  if (should == raining) return;
  raining = should;
  veil_->visible = raining;
  if (raining) fit_veil();
  // The pool is built at the first rain, then hidden and shown again by later checks.
  if (raining && drops_.empty()) {
    frames_ = std::make_shared<SpriteFrames>();
    frames_->add_animation("fall", FPS, false);
    TextureRef sheet = load_texture(DROP_SHEET);
    for (int i = 0; i < FRAMES; ++i)
      frames_->add_frame("fall", sheet, {double(FRAME_W * i), 0, double(FRAME_W), double(FRAME_H)});
    for (int i = 0; i < DROPS; ++i) {
      auto* d = make_child<AnimatedSprite2D>("Drop");
      d->frames = frames_;
      d->centered = false;  // placed by the top-left corner
      place_drop(d);
      d->play("fall");
      // The 15 frames last 0.75 s at 20 fps; random start frames keep the drops from all ending
      // together.
      d->set_frame(size_t(rng_.randi_range(0, FRAMES - 1)));
      drops_.push_back(d);
    }
  }
  for (auto* d : drops_) d->visible = raining;
}

void WeatherView::process(double dt) {
  since_ += dt;
  if (first_ || since_ >= 1.0) {
    first_ = false;
    since_ = 0;
    check();
  }
  if (!raining) return;
  fit_veil();
  for (auto* d : drops_) {
    if (d->is_playing()) continue;
    place_drop(d);
    d->stop();
    d->play("fall");
  }
}

}  // namespace tolvary
