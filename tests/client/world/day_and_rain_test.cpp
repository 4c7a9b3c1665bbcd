#include "client/world/day_cycle_view.h"
#include "client/world/weather_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/camera.h"
#include "engine/scene_tree.h"
#include "rules/world/weather.h"

namespace tolvary {
namespace {

// A clock whose time the test sets, in UTC (zone offset 0).
struct TestClock {
  Clock clock;
  double now = 0;
  TestClock() {
    clock.set_time_source([this] { return now; });
    clock.set_zone_source([] { return 0; });
  }
};

Color tint_at(double hour) {
  const Rgb c = DayCycle::tint(DayCycle::sample(hour));
  return Color(float(c.r), float(c.g), float(c.b), 1.0f);
}

TEST(DayCycleViewTest, RecoloursThePlaceEveryHalfSecondThroughDayTint) {
  TestClock t;
  t.now = 12 * 3600.0;  // noon
  SceneTree tree;
  auto* view = tree.root()->make_child<DayCycleView>(t.clock);
  EXPECT_EQ(view->name(), "DayCycle");
  view->apply_now();  // no world: nothing to colour, nothing made
  auto* place = tree.root()->make_child<Node2D>("Village");
  EXPECT_EQ(place->child_named("DayTint"), nullptr);

  view->world = place->handle();
  tree.step(0.25);  // the first frame colours at once
  auto* tint = dynamic_cast<CanvasModulate*>(place->child_named("DayTint"));
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->color, tint_at(12));
  t.now = 0;  // midnight
  tree.step(0.25);
  EXPECT_EQ(tint->color, tint_at(12));  // not yet half a second
  tree.step(0.25);
  EXPECT_EQ(tint->color, tint_at(0));
  EXPECT_EQ(place->child_count(), 1u);  // the same DayTint is reused
  // After a place change the main scene calls apply_now: the new place is coloured at once.
  auto* forest = tree.root()->make_child<Node2D>("Foret");
  view->world = forest->handle();
  view->apply_now();
  ASSERT_NE(forest->child_named("DayTint"), nullptr);
}

// The start of a two-hour block where it rains, and one where it does not.
double block_start(bool rainy) {
  for (int b = 0; b < 10000; ++b) {
    const double utc = b * 7200.0;
    if (Weather::is_raining(utc) == rainy) return utc;
  }
  return -1;
}

TEST(WeatherViewTest, RainShowsOutdoorsWithinASecondAndNeverInTheHouse) {
  TestClock t;
  t.now = block_start(true);
  ASSERT_GE(t.now, 0);
  SceneTree tree;
  tree.root()->make_child<Camera2D>("Camera")->position = {100, 100};
  auto* w = tree.root()->make_child<WeatherView>(t.clock);
  EXPECT_EQ(w->z_index, 30);
  EXPECT_EQ(w->veil()->mouse_filter, Control::MouseFilter::Ignore);
  w->location = "maison";
  for (int i = 0; i < 12; ++i) tree.step(0.25);
  EXPECT_FALSE(w->raining);
  EXPECT_FALSE(w->veil()->visible);
  EXPECT_TRUE(w->drops().empty());

  w->location = "village";
  int steps = 0;
  while (!w->raining && steps < 8) {
    tree.step(0.25);
    ++steps;
  }
  EXPECT_TRUE(w->raining);
  EXPECT_LE(steps, 4);  // at the next check, within one second
  EXPECT_TRUE(w->veil()->visible);
  ASSERT_EQ(w->drops().size(), size_t(WeatherView::DROPS));
  // Drops are placed by their top-left corner around the visible world.
  const Rect2 view = tree.visible_world_rect();
  for (auto* d : w->drops()) {
    EXPECT_TRUE(d->visible);
    EXPECT_GE(d->position.x, view.position.x - 30);
    EXPECT_LE(d->position.x, view.end().x);
  }
  EXPECT_EQ(w->veil()->size, view.size);

  // Back inside: hidden at the next check; the drops are kept for the next rain.
  w->location = "maison";
  for (int i = 0; i < 4; ++i) tree.step(0.25);
  EXPECT_FALSE(w->raining);
  EXPECT_FALSE(w->veil()->visible);
  EXPECT_EQ(w->drops().size(), size_t(WeatherView::DROPS));
  for (auto* d : w->drops()) EXPECT_FALSE(d->visible);

  // A dry block outdoors stays dry.
  t.now = block_start(false);
  w->location = "plaine";
  for (int i = 0; i < 8; ++i) tree.step(0.25);
  EXPECT_FALSE(w->raining);
}

TEST(WeatherViewTest, DropsPlayTheRainStripAroundTheViewAndStartAgainWhenDone) {
  TestClock t;
  t.now = block_start(true);
  SceneTree tree;
  auto* cam = tree.root()->make_child<Camera2D>("Camera");
  cam->position = {-300, 500};
  cam->zoom = {2, 2};
  cam->make_current();
  auto* w = tree.root()->make_child<WeatherView>(t.clock);
  w->location = "foret";
  tree.step(1.0 / 60);
  ASSERT_TRUE(w->raining);
  const Rect2 view = tree.visible_world_rect();

  // The veil covers the view in its colour and lets touches through.
  EXPECT_EQ(w->veil()->color, Color(0.25f, 0.35f, 0.55f, 0.16f));
  EXPECT_EQ(w->veil()->position, view.position);
  EXPECT_EQ(w->veil()->size, view.size);

  // One strip of 15 frames of 52 x 216 side by side, 20 per second, played once.
  ASSERT_EQ(w->drops().size(), 46u);
  const auto& frames = w->drops()[0]->frames;
  ASSERT_TRUE(frames);
  const std::string anim = w->drops()[0]->animation();
  ASSERT_EQ(frames->frame_count(anim), 15u);
  EXPECT_DOUBLE_EQ(frames->fps(anim), 20);
  EXPECT_FALSE(frames->loops(anim));
  for (size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(frames->frame(anim, i)->region, Rect2(52.0 * i, 0, 52, 216)) << i;
  }
  EXPECT_EQ(frames->frame(anim, 0)->texture->path(), WeatherView::DROP_SHEET);
  const auto inside = [&](const AnimatedSprite2D* d) {
    return !d->centered && d->position.x >= view.position.x - 30 &&
           d->position.x <= view.end().x && d->position.y >= view.position.y - 216 * 0.7 &&
           d->position.y <= view.end().y - 216 * 0.6;
  };
  std::set<size_t> start_frames;
  for (const AnimatedSprite2D* d : w->drops()) {
    EXPECT_TRUE(inside(d));
    EXPECT_EQ(d->frames, frames);  // one set for all
    EXPECT_TRUE(d->is_playing());
    start_frames.insert(d->frame());
  }
  EXPECT_GT(start_frames.size(), 1u);  // started at random frames

  // A drop whose fall has ended is placed again and played from its first frame.
  AnimatedSprite2D* d = w->drops()[5];
  d->position = {1e6, 1e6};
  d->set_frame(14);
  for (int i = 0; i < 6 && d->position.x > 1e5; ++i) tree.step(1.0 / 60);
  EXPECT_TRUE(inside(d));
  EXPECT_TRUE(d->is_playing());
  EXPECT_LE(d->frame(), 1u);
}

}  // namespace
}  // namespace tolvary
