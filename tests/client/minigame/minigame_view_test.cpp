// The round view driven by real taps, drags and keys in a headless tree: the frog's buffered
// tap, the flies, the breathing game's timing windows, rubbing spots, the combo texts and the
// one `finished` of a round.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/minigame/minigame_view.h"
#include "engine/harness.h"
#include "rules/minigame/minigame_sim.h"

namespace tolvary {
namespace {

struct ViewFixture {
  Harness h;
  MinigameView* view = nullptr;
  int finished = 0;
  int finished_score = -1;

  ViewFixture() {
    h.set_view_size({1100, 600});
    view = static_cast<MinigameView*>(h.root()->add_child(std::make_unique<MinigameView>()));
    view->position = {20, 50};
    view->size = {1060, 500};
    view->custom_minimum_size = {1060, 500};
    view->finished.connect([this](int s) {
      ++finished;
      finished_score = s;
    });
  }
  void begin(const std::string& game, uint32_t seed) {
    view->setup(game, seed, 30.0);
    view->start();
    h.step_frames(1, 1e-6);
  }
  // Canvas point of a view fraction.
  Vec2 at(double fx, double fy) const { return {20 + fx * 1060, 50 + fy * 500}; }
  // Frames until the round's time reaches `t` (the last frame lands on it).
  void run_to(double t) {
    while (view->time + 1.0 / 60 < t) h.step_frames(1);
    if (t > view->time) h.step_frames(1, t - view->time);
  }
  bool shows(const std::string& text) const {
    const auto& ts = view->texts();
    return std::any_of(ts.begin(), ts.end(), [&](const auto& t) { return t.text == text; });
  }
};

// A seed whose first hop from the shore lands (with or without a fly as asked).
uint32_t first_hop_seed(bool fly) {
  for (uint32_t seed = 1; seed < 5000; ++seed) {
    Hopper hop(MinigameSim::events("nenuphars", seed, 30.0), 30.0);
    if (!hop.safe_hop()) continue;
    hop.hop();
    while (hop.last_event.empty()) hop.step(1.0 / 60);
    if ((hop.last_event == "fly") == fly && hop.last_event != "splash") return seed;
  }
  return 0;
}

TEST(MinigameViewTest, EarlyTapIsBufferedOnlyWithinTheHopBuffer) {
  const uint32_t seed = first_hop_seed(false);
  ASSERT_NE(seed, 0u);
  struct Case {
    double tap_at;  // round time of the second tap; the first hop lands at 1/3 s
    bool hops_again;
  };
  for (const Case c : {Case{0.034, false}, Case{0.22, true}}) {
    ViewFixture f;
    f.begin("nenuphars", seed);
    f.h.tap_at(f.at(0.5, 0.5));
    ASSERT_TRUE(f.view->hop_under_way());
    f.run_to(c.tap_at);
    f.h.tap_at(f.at(0.2, 0.2));  // anywhere in the view
    f.run_to(0.32);
    EXPECT_EQ(f.view->hopper->row, 0);
    f.h.step_frames(2);
    EXPECT_EQ(f.view->hopper->row, 1) << c.tap_at;
    EXPECT_EQ(f.view->score, 1);
    EXPECT_EQ(f.view->hop_under_way(), c.hops_again) << c.tap_at;
    EXPECT_EQ(f.view->hopper->hop_end >= 0, c.hops_again) << c.tap_at;
  }
}

TEST(MinigameViewTest, LandingOnAFlyPaysTwoPointsAndOneComboByTheConfirmKey) {
  const uint32_t seed = first_hop_seed(true);
  ASSERT_NE(seed, 0u);
  ViewFixture f;
  std::vector<int> scores;
  f.view->score_changed.connect([&](int s) { scores.push_back(s); });
  f.begin("nenuphars", seed);
  f.h.press_key(Key::Return);
  ASSERT_TRUE(f.view->hop_under_way());
  f.h.step_frames(25);
  EXPECT_EQ(f.view->score, 2);
  EXPECT_EQ(f.view->score, f.view->hopper->score);
  EXPECT_EQ(f.view->combo, 1);
  EXPECT_EQ(scores, std::vector<int>{2});
  EXPECT_TRUE(f.shows("Mouche ! +2"));
  EXPECT_GT(f.view->camera_row(), 0.3);  // following the frog up
}

TEST(MinigameViewTest, BreathTimingTable) {
  const uint32_t seed = 7;
  const Json events = MinigameSim::events("souffle", seed, 30.0);
  ASSERT_GE(events.size(), 2u);
  const double beat = events[0]["t"].get<double>();
  const double hx = events[0]["pos"][0].get<double>(), hy = events[0]["pos"][1].get<double>();
  struct Case {
    double early;  // seconds before the beat
    bool on_heart;
    int combo_before;
    int points;
    const char* text;  // "" for none
    int status;
    bool combo_lost;
  };
  const Case cases[] = {
      {0.1, true, 0, 2, "Parfait !", MinigameView::SCORED, false},
      {0.2, true, 0, 1, "Bien", MinigameView::SCORED, false},
      {0.3, true, 6, 0, "Raté", MinigameView::MISSED, true},
      {0.1, false, 4, 0, "Raté", MinigameView::MISSED, false},  // off the heart, combo 4
      {0.5, true, 6, 0, "", MinigameView::PENDING, false},
  };
  for (const Case& c : cases) {
    ViewFixture f;
    f.begin("souffle", seed);
    f.view->combo = c.combo_before;
    f.run_to(beat - c.early);
    const double dx = c.on_heart ? 0.0 : 0.3;
    f.h.tap_at(f.at(hx + dx, hy));
    SCOPED_TRACE(c.early);
    EXPECT_EQ(f.view->score, c.points);
    EXPECT_EQ(f.view->status[0], c.status);
    if (*c.text) {
      EXPECT_TRUE(f.shows(c.text));
    }
    EXPECT_EQ(f.view->texts().empty(), *c.text == 0);
    EXPECT_EQ(f.shows("Combo perdu"), c.combo_lost);
    EXPECT_EQ(f.view->combo, c.points > 0 ? c.combo_before + 1 : c.status == 0 ? c.combo_before : 0);
  }
}

TEST(MinigameViewTest, HeartsPassingUnplayedAreMissedAndEveryFifthComboIsAnnounced) {
  ViewFixture f;
  f.begin("souffle", 3);
  f.view->combo = 4;
  const Json& events = f.view->events;
  // Tap the first heart on its beat: the fifth step of the combo.
  const double beat = events[0]["t"].get<double>();
  f.run_to(beat);
  f.h.tap_at(f.at(events[0]["pos"][0].get<double>(), events[0]["pos"][1].get<double>()));
  EXPECT_EQ(f.view->combo, 5);
  EXPECT_TRUE(f.shows("Combo ×5 !"));
  // The second goes by untouched.
  f.run_to(events[1]["t"].get<double>() + 0.3);
  EXPECT_EQ(f.view->status[1], MinigameView::MISSED);
  EXPECT_EQ(f.view->combo, 0);
  EXPECT_TRUE(f.shows("Combo perdu"));
}

TEST(MinigameViewTest, OneRubbingTravelCleansOverlappingSpots) {
  ViewFixture f;
  f.begin("bulles", 11);
  // Two spots under one finger, live from the start, and a third out of reach.
  Json& e = f.view->events;
  ASSERT_GE(e.size(), 3u);
  for (int i = 0; i < 3; ++i) e[i]["t"] = 0.0;
  e[0]["pos"] = Json::array({0.5, 0.5});
  e[1]["pos"] = Json::array({0.52, 0.53});
  e[2]["pos"] = Json::array({0.9, 0.2});
  f.h.tap_at(f.at(0.5, 0.5));
  EXPECT_EQ(f.view->score, 0);  // a tap alone scores nothing
  // Back and forth across the spots: 4 strokes of 0.16 view heights (80 px) each.
  const Vec2 a = f.at(0.5, 0.5) - Vec2{40, 0}, b = f.at(0.5, 0.5) + Vec2{40, 0};
  for (int i = 0; i < 3; ++i) f.h.drag(i % 2 ? b : a, i % 2 ? a : b, 0.1, 4);
  EXPECT_EQ(f.view->status[0], MinigameView::PENDING);  // 0.48 of 0.55
  f.h.drag(b, a, 0.1, 4);
  EXPECT_EQ(f.view->status[0], MinigameView::SCORED);
  EXPECT_EQ(f.view->status[1], MinigameView::SCORED);
  EXPECT_EQ(f.view->status[2], MinigameView::PENDING);
  EXPECT_DOUBLE_EQ(f.view->travel[2], 0.0);
  EXPECT_EQ(f.view->score, 2);
  EXPECT_EQ(f.view->combo, 2);
  EXPECT_TRUE(f.shows("+1"));
}

TEST(MinigameViewTest, FinishedOnceWithTheScoreAndNeverWhenClosedEarly) {
  {
    ViewFixture f;
    f.begin("bulles", 5);
    f.h.step_frames(30 * 60 + 30);
    EXPECT_FALSE(f.view->running);
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.finished_score, f.view->score);
    EXPECT_DOUBLE_EQ(f.view->time, 30.0);
    // Every spot whose life ended faded unrubbed; the last ones stay pending.
    for (size_t i = 0; i < f.view->events.size(); ++i) {
      const Json& e = f.view->events[i];
      const bool over = e["t"].get<double>() + e["life"].get<double>() < 30.0;
      EXPECT_EQ(f.view->status[i], over ? MinigameView::MISSED : MinigameView::PENDING) << i;
    }
  }
  {
    ViewFixture f;
    f.begin("souffle", 5);
    f.h.step_frames(60);
    f.view->running = false;  // the panel's close
    f.h.step_frames(30 * 60);
    EXPECT_EQ(f.finished, 0);
    EXPECT_LT(f.view->time, 2.0);
  }
  {
    ViewFixture f;  // a game without a view ends after its duration with 0
    f.begin("festin", 5);
    f.h.tap_at(f.at(0.5, 0.5));
    f.h.step_frames(30 * 60 + 5);
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.finished_score, 0);
  }
}

}  // namespace
}  // namespace tolvary
