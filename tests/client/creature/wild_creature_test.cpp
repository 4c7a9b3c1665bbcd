// Wild creatures: fleeing and coming closer, the bent flight, the observation gauge, the taming
// hand-over and the hours and weather of their spots.
#include <gtest/gtest.h>

#include "client/creature/emote.h"
#include "client/creature/wild_creature.h"
#include "client/support/world_units.h"
#include "client/world/world_area.h"
#include "client/world/world_game.h"
#include "engine/harness.h"
#include "rules/genetics/genetics.h"

namespace tolvary {
namespace {

using test::T;
using testing::WorldGame;

struct Scene {
  Harness h;
  WorldGame g;
  CharacterBody2D* player = nullptr;

  // A player stand-in: it never moves by itself, its velocity is what the creature measures.
  CharacterBody2D* add_player(Vec2 tile, Vec2 velocity_tiles = {}) {
    player = h.root()->make_child<CharacterBody2D>("Player");
    player->collision_layer = 4;
    player->position = WorldArea::at(tile);
    player->velocity = velocity_tiles * T;
    return player;
  }
  // Call add_player first if the creature is to know the player; otherwise its player handle stays
  // unset. All fields are filled before add_child, so the node enters the tree complete.
  WildCreature* add_creature(const std::string& species, Vec2 tile, bool curious,
                             const std::string& name = "Bestiole") {
    auto c = std::make_unique<WildCreature>(name);
    c->species = g.game->tables.species->by_id(species);
    c->game = g.game.get();
    c->curious = curious;
    c->position = WorldArea::at(tile);
    if (player) c->player = player->handle<Node2D>();
    return static_cast<WildCreature*>(h.root()->add_child(std::move(c)));
  }
  // Needs a player: the pointer is read without a check.
  double tiles(const WildCreature* c) const {
    return WorldArea::tiles_between(c->position, player->position);
  }
};

TEST(WildCreatureTest, FleesOrComesCloserByDistanceAndPace) {
  struct Case {
    bool curious;
    double distance, player_speed;
    bool flees;
  };
  // A curious creature's limit lies between 1.7 and 1.9 tiles. One that is not curious flees a
  // moving player at 3 tiles but not at 4.5, and flees even a still one at 1.5.
  for (const Case& c : {Case{true, 1.7, 0, true}, Case{true, 1.9, 0, false},
                        Case{true, 1.7, 2, true}, Case{false, 3, 2, true}, Case{false, 3, 0, false},
                        Case{false, 4.5, 2, false}, Case{false, 1.5, 0, true}}) {
    SCOPED_TRACE(::testing::Message() << "curious " << c.curious << " at " << c.distance
                                      << " tiles, player at " << c.player_speed);
    Scene s;
    s.add_player({0, 0}, {c.player_speed, 0});
    WildCreature* w = s.add_creature("brumousse", {c.distance, 0}, c.curious);
    s.h.step_frames(1);
    EXPECT_EQ(w->mood == WildCreature::Mood::FLEE, c.flees);
    if (c.flees) {
      // A third of a second of flight must already have widened the gap, so the mood alone is not
      // enough to pass.
      s.h.step_frames(20);
      EXPECT_GT(s.tiles(w), c.distance);
    }
  }
}

TEST(WildCreatureTest, CuriousCreatureApproachesAndStopsAtTwoAndAHalfTiles) {
  Scene s;
  s.add_player({0, 0});
  WildCreature* w = s.add_creature("brumousse", {5, 0}, true);
  s.h.step_frames(1);
  EXPECT_EQ(w->mood, WildCreature::Mood::CURIOUS);
  // Five seconds are enough to walk in from 5 tiles. The lower bound of 2.2 and the near-zero
  // speed below show that it stopped there rather than passing through.
  s.h.step_frames(300);
  EXPECT_EQ(w->mood, WildCreature::Mood::CURIOUS);
  EXPECT_LE(s.tiles(w), 2.5);
  EXPECT_GT(s.tiles(w), 2.2);
  EXPECT_LT(w->velocity.length(), 0.05 * T);
}

TEST(WildCreatureTest, FlightBendsHomeBeyondOnePointSixHomeRadii) {
  for (bool far : {false, true}) {
    Scene s;
    WildCreature* w = s.add_creature("brumousse", {0, 0}, true);
    // The creature is added and stepped at {0, 0} before being moved, so home stays there and the
    // new position counts as distance from it: 2 tiles is inside the limit, 9 beyond.
    s.h.step_frames(1);
    const Vec2 at = far ? Vec2{9, 0} : Vec2{2, 0};  // 1.6 x 5 = 8 tiles
    w->position = WorldArea::at(at);
    s.add_player(at + Vec2{0, 1});
    // The creature was added before there was a player, so its handle has to be set by hand.
    w->player = s.player->handle<Node2D>();
    w->velocity = {};
    s.h.step_frames(20);
    EXPECT_EQ(w->mood, WildCreature::Mood::FLEE);
    EXPECT_LT(w->velocity.y, 0);  // away from the player, below it
    if (far) {
      EXPECT_LT(w->velocity.x, -0.5 * T);  // and toward home
    } else {
      // The player stands straight below, so within the limit the flight has no sideways part at
      // all.
      EXPECT_NEAR(w->velocity.x, 0, 1e-6);
    }
  }
}

TEST(WildCreatureTest, GaugeFillsInAboutFiveAndAHalfSecondsAndDiscovers) {
  Scene s;
  s.add_player({0, 0});
  WildCreature* w = s.add_creature("vulpyr", {3, 0}, false);
  w->home_radius = 1.0;
  int changes = 0, observed = 0;
  w->observation_changed.connect([&](WildCreature*, double) { ++changes; });
  w->observed.connect([&](WildCreature* c) {
    ++observed;
    EXPECT_EQ(c, w);
  });
  // Over 95 but under 100 after 5.5 s, and full by 5.6 s: at a steady rate that means about 17.9
  // to 18.2 points a second.
  s.h.step_frames(330);  // 5.5 s
  EXPECT_LT(w->observation, 100);
  EXPECT_GT(w->observation, 95);
  s.h.step_frames(6);  // 5.6 s
  EXPECT_EQ(w->observation, 100);
  EXPECT_EQ(observed, 1);
  EXPECT_TRUE(w->mark->visible);
  EXPECT_EQ(w->mark->text, "!");
  // Once full, the gauge must go quiet: another second of watching brings neither a change signal
  // nor a second discovery.
  const int so_far = changes;
  s.h.step_frames(60);
  EXPECT_EQ(changes, so_far);
  EXPECT_EQ(observed, 1);
  // A walking player does not fill it.
  Scene t;
  t.add_player({0, 0}, {1.0, 0});
  WildCreature* u = t.add_creature("vulpyr", {5, 0}, false);
  t.h.step_frames(60);
  EXPECT_EQ(u->observation, 0);
}

TEST(WildCreatureTest, FailedTamingWaitsThirtySecondsAndFleesThree) {
  Scene s;
  // There is no player in this scene, so the later flight can only come from end_taming(false).
  WildCreature* w = s.add_creature("brumousse", {0, 0}, true);
  s.h.step_frames(1);
  EXPECT_EQ(w->display_name(), "???");
  EXPECT_FALSE(w->can_tame());  // not discovered yet
  s.g.game->discover("brumousse");
  EXPECT_EQ(w->display_name(), s.g.game->tables.species->by_id("brumousse")->display_name);
  // The mood is set by hand here and at the end, so that can_tame() does not depend on what the
  // creature happened to be doing.
  w->mood = WildCreature::Mood::IDLE;
  ASSERT_TRUE(w->can_tame());
  w->begin_taming();
  EXPECT_FALSE(w->can_tame());
  // Between begin_taming and end_taming the creature is held still; half a second must leave its
  // velocity at exactly zero.
  s.h.step_frames(30);
  EXPECT_EQ(w->velocity, (Vec2{}));
  w->end_taming(false);
  EXPECT_EQ(w->mood, WildCreature::Mood::FLEE);
  s.h.step_frames(170);  // 2.8 s
  EXPECT_EQ(w->mood, WildCreature::Mood::FLEE);
  // 190 frames after end_taming, about 3.2 s, the flight is over, though the wait before the next
  // try still runs.
  s.h.step_frames(20);
  EXPECT_NE(w->mood, WildCreature::Mood::FLEE);
  s.h.step_frames(60 * 26);  // 29.5 s in all
  EXPECT_FALSE(w->can_tame());
  // That makes 1810 frames since end_taming, just over 30 s, so taming is open again.
  s.h.step_frames(60);
  w->mood = WildCreature::Mood::IDLE;
  EXPECT_TRUE(w->can_tame());
}

TEST(WildCreatureTest, TamedCreatureShrinksAndGoes) {
  Scene s;
  WildCreature* w = s.add_creature("brumousse", {0, 0}, true);
  // The node is freed during the test, so w must not be used after that; the handle turns false
  // instead of dangling.
  auto handle = w->handle<WildCreature>();
  int gone = 0;
  w->tamed_and_gone.connect([&](WildCreature*) { ++gone; });
  s.h.step_frames(1);
  w->begin_taming();
  w->end_taming(true);
  EXPECT_EQ(w->mark->text, "♥");
  s.h.step_frames(60);
  ASSERT_TRUE(handle);
  EXPECT_EQ(gone, 0);
  // Still there after 1 s, gone by 1.5 s: the signal comes once and the node is freed.
  s.h.step_frames(30);
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(handle);
}

TEST(WildCreatureTest, NightCreatureHidesWithinASecondOfDaybreak) {
  Scene s;
  s.g.t = 1767248400.0 - 600;  // 2026-01-01 06:10 UTC, offset 0: still night
  s.add_player({0, 0});
  WildCreature* w = s.add_creature("hulobraise", {3, 0}, false);
  w->night_only = true;
  w->home_radius = 1.0;
  s.h.step_frames(60);
  ASSERT_TRUE(w->is_active());
  EXPECT_GT(w->observation, 10);
  s.g.t += 1200;  // 06:30: daybreak
  // 61 frames are just over a second, so the creature may notice the new hour up to a second late.
  s.h.step_frames(61);
  EXPECT_FALSE(w->is_active());
  EXPECT_FALSE(w->visible);
  EXPECT_EQ(w->observation, 0);
  // With no layer bits left, the hidden creature cannot be bumped into or found by collision
  // queries.
  EXPECT_EQ(w->collision_layer, 0u);
  // Hidden, it does nothing.
  const Vec2 here = w->position;
  s.h.step_frames(120);
  EXPECT_EQ(w->position, here);
}

TEST(WildCreatureTest, ResidentsNeverFleeNorFillTheGauge) {
  Scene s;
  // Half a tile away and moving at 4 tiles a second, this player would scare off a creature that
  // is no resident.
  s.add_player({0, 0}, {4, 0});
  auto c = std::make_unique<WildCreature>("Pensionnaire");
  c->species = s.g.game->tables.species->by_id("mochi");
  c->game = s.g.game.get();
  // Set before add_child, which add_creature leaves no room for; this is why the node is built by
  // hand.
  c->resident = true;
  c->position = WorldArea::at({0.5, 0});
  c->player = s.player->handle<Node2D>();
  auto* w = static_cast<WildCreature*>(s.h.root()->add_child(std::move(c)));
  s.h.step_frames(120);
  EXPECT_NE(w->mood, WildCreature::Mood::FLEE);
  EXPECT_EQ(w->observation, 0);
  EXPECT_TRUE(w->is_in_group("residents"));
  EXPECT_FALSE(w->can_tame());
}

TEST(WildCreatureTest, GenomeOfTheSpotAndSetGenome) {
  Scene s;
  WildCreature* w = s.add_creature("brumousse", {0, 0}, true);
  ASSERT_TRUE(Genetics::is_valid(w->genome));
  const Genome before = w->genome;
  w->set_genome(Json::object({{"coat_hue", "bleu"}}));  // not a valid genome
  // A refused genome leaves the old one whole; nothing of it is merged in.
  EXPECT_EQ(w->genome, before);
  Genome other = Genetics::random_genome(w->species, 99);
  w->set_genome(other);
  EXPECT_EQ(w->genome, other);
}

}  // namespace
}  // namespace tolvary
