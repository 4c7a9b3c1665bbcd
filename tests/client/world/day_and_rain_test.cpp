#include "client/world/day_cycle_view.h"
#include "client/world/weather_view.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tolvary
