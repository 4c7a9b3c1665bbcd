// The player's walk, the camera, the companion's follow, sleep and egg modes, and the followers'
// chain speeds and catch-up.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "client/creature/companion.h"
#include "client/creature/creature_look.h"
#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "client/player/player.h"
#include "client/support/world_units.h"
#include "client/world/world_area.h"
#include "client/world/world_game.h"
#include "engine/harness.h"
#include "engine/scene_tree.h"
#include "rules/genetics/genetics.h"

namespace tolvary {
namespace {

using test::T;
using testing::WorldGame;
// Length of a frame when step_frames gets no duration. The expected values below are worked out
// from it.
constexpr double STEP = 1.0 / 60.0;

TEST(PlayerTest, WalksByActionStrengthWithItsAcceleration) {
  struct Case {
    double strength;
    double top;  // tiles/s
  };
  // Top speed is 5 tiles/s times the strength of the press, so a half press gives 2.5.
  for (const Case& c : {Case{1.0, 5.0}, Case{0.5, 2.5}, Case{0.2, 1.0}}) {
    Harness h;
    auto* p = h.root()->make_child<Player>();
    h.tree().input().action_press("move_right", c.strength);
    h.step_frames(1);
    // Acceleration is 40 tiles/s², so one frame adds 40 / 60 = 0.67 tiles/s. That is below even
    // the slowest top speed here, so the first frame shows the acceleration and not the cap.
    EXPECT_NEAR(p->velocity.x, std::min(c.top * T, 40 * T * STEP), 1e-9);
    // Full speed takes 5 / 0.67 = 7.5 frames, so 60 leave ample room.
    h.step_frames(60);
    EXPECT_NEAR(p->speed_tiles(), c.top, 1e-9);
    EXPECT_EQ(p->facing, (Vec2{1, 0}));
  }
  Harness h;
  auto* p = h.root()->make_child<Player>();
  EXPECT_TRUE(p->is_in_group("player"));
  EXPECT_EQ(p->collision_layer, 4u);
  h.tree().input().action_press("move_up");
  h.tree().input().action_press("move_right");
  h.step_frames(60);
  EXPECT_NEAR(p->speed_tiles(), 5.0, 1e-9);  // the diagonal is cut to length 1
  // y points down, so up and right together give a negative angle.
  EXPECT_NEAR(p->facing_angle(), -std::numbers::pi / 4, 1e-9);
  h.tree().input().action_release("move_up");
  h.tree().input().action_release("move_right");
  h.step_frames(1);
  EXPECT_NEAR(p->facing_angle(), -std::numbers::pi / 4, 1e-9);  // kept when standing
  h.step_frames(30);
  EXPECT_EQ(p->speed_tiles(), 0);
}

TEST(PlayerTest, ActionsHopAndShowTheirGlyph) {
  Harness h;
  auto* p = h.root()->make_child<Player>();
  h.step_frames(1);
  for (const auto& [action, glyph] : std::vector<std::pair<std::string, std::string>>{
           {"feed", "♥"}, {"play", "♪"}, {"clean", "✦"}, {"discover", "!"}, {"soothe", "~"}}) {
    p->play_action(action);
    EXPECT_TRUE(p->emote->visible);
    EXPECT_EQ(p->emote->text, glyph);
  }
  // Two seconds are enough for the last glyph to go. The unknown action below needs this, since a
  // glyph left over from "soothe" would still be visible and fail its check.
  h.step_frames(120);
  EXPECT_FALSE(p->emote->visible);
  p->play_action("danse");
  EXPECT_FALSE(p->emote->visible);
}

TEST(CameraRigTest, SnapsThenTrailsAtEightTimesFrameTime) {
  Harness h;
  auto* target = h.root()->make_child<Node2D>("Cible");
  target->position = {100, 50};
  auto* cam = h.root()->make_child<CameraRig>();
  // The camera holds a handle and not a plain pointer, which lets it notice later that the target
  // is gone.
  cam->target = target->handle<Node2D>();
  cam->snap();
  EXPECT_EQ(cam->global_position(), (Vec2{100, 50}));
  EXPECT_EQ(cam->zoom, (Vec2{4, 4}));
  target->position = {200, 50};
  h.step_frames(1);
  // Each frame closes 8 / 60 = 0.133 of the gap: x goes from 100 to 113.3, then to 124.9, since
  // 0.867 of the gap is left each time.
  EXPECT_NEAR(cam->position.x, 100 + 100 * 8 * STEP, 1e-9);
  h.step_frames(1);
  EXPECT_NEAR(cam->position.x, 200 - 100 * (1 - 8 * STEP) * (1 - 8 * STEP), 1e-9);
  // The rectangle is x, y, width, height, so its right edge is -448.7 + 897.4 = 448.7 and its
  // bottom edge 320.7. Limits are cut towards zero: rounding down would give -449 on the left.
  cam->set_bounds({-448.7, -320.2, 897.4, 640.9});
  EXPECT_EQ(cam->limit_left, -448);
  EXPECT_EQ(cam->limit_top, -320);
  EXPECT_EQ(cam->limit_right, 448);
  EXPECT_EQ(cam->limit_bottom, 320);
  // A freed target is ignored.
  h.root()->remove_child(target).reset();
  // remove_child handed over ownership and reset destroyed the node, so the local target pointer
  // must not be used from here on.
  const Vec2 here = cam->position;
  h.step_frames(5);
  EXPECT_EQ(cam->position, here);
}

// A companion that follows a plain node standing at the origin, so a position given in tiles is
// also its offset from the target.
struct CompanionScene {
  Harness h;
  WorldGame g;
  Node2D* target = nullptr;
  Companion* c = nullptr;

  explicit CompanionScene(Stage stage = Stage::ADULT) {
    g.game->adopt("lumeli");
    // The stage is set before the node joins the tree, so that it starts in the matching mode,
    // such as EGG.
    g.game->companion->life_stage = stage;
    target = h.root()->make_child<Node2D>("Player");
    // Built by hand instead of with make_child, so that game and target are already set when the
    // node enters the tree.
    auto owned = std::make_unique<Companion>();
    owned->game = g.game.get();
    owned->target = target->handle<Node2D>();
    c = static_cast<Companion*>(h.root()->add_child(std::move(owned)));
  }
};

TEST(CompanionTest, FollowsByTheOnePointSixTileRule) {
  struct Case {
    Companion::Mode before;
    double distance;
    Companion::Mode after;
  };
  using M = Companion::Mode;
  // At 1.8 tiles the result depends on the mode before: an idle companion stays idle and a
  // following one keeps following. This gap between stopping and starting keeps it from flickering
  // between the two modes near 1.6 tiles.
  for (const Case& k :
       {Case{M::IDLE, 1.8, M::IDLE}, Case{M::FOLLOW, 1.8, M::FOLLOW}, Case{M::IDLE, 2.1, M::FOLLOW},
        Case{M::FOLLOW, 1.5, M::IDLE}, Case{M::IDLE, 1.5, M::IDLE}}) {
    SCOPED_TRACE(::testing::Message() << "at " << k.distance);
    CompanionScene s;
    ASSERT_EQ(s.c->mode, M::IDLE);
    s.c->mode = k.before;
    s.c->position = WorldArea::at({k.distance, 0});
    s.h.step_frames(1);
    EXPECT_EQ(s.c->mode, k.after);
  }
  // Far behind it runs, then walks.
  CompanionScene s;
  s.c->position = WorldArea::at({8, 0});
  s.h.step_frames(30);
  // In half a second at 7 tiles/s it covers at most 3.5 of the 8 tiles, so it is still far enough
  // behind to be running.
  EXPECT_NEAR(s.c->velocity.length(), 7.0 * T, 0.5);
  s.h.step_frames(60);
  EXPECT_LE(WorldArea::tiles_between(s.c->position, s.target->position), 2.0);
}

TEST(CompanionTest, FarBehindItIsPutAtItsFollowDistance) {
  CompanionScene s;
  s.c->position = WorldArea::at({20, 5});
  s.h.step_frames(1);
  const Vec2 d = s.c->position - s.target->position;
  // It starts about 20.6 tiles away. Put 1.6 tiles from the target on the same line, it stands
  // near (1.55, 0.39), which keeps the slope of 0.25.
  EXPECT_NEAR(d.length() / T, 1.6, 0.05);
  EXPECT_NEAR(d.y / d.x, 5.0 / 20.0, 1e-3);  // on the line between them
}

TEST(CompanionTest, SleepsAtTheRestSpotOrBreathesWhereItFell) {
  CompanionScene s;
  s.g.game->companion->is_sleeping = true;
  // Changing the flag on the game's record does not reach the node by itself in this test, so
  // refresh() makes it read the record again.
  s.c->refresh();
  EXPECT_EQ(s.c->mode, Companion::Mode::SLEEP);
  EXPECT_TRUE(s.c->sleep_label->visible);
  EXPECT_EQ(s.c->sleep_label->text, "Zz");
  // Five tiles would make an awake companion follow, so an unchanged position shows that sleep
  // overrides following.
  s.c->position = WorldArea::at({5, 0});
  const Vec2 here = s.c->position;
  std::set<double> heights;
  // Samples the height every tenth of a second for two seconds. More than five different values
  // mean a gradual movement and not a switch between two poses.
  for (int i = 0; i < 20; ++i) {
    s.h.step_frames(6);
    heights.insert(s.c->visual->scale.y);
  }
  EXPECT_EQ(s.c->position, here);
  EXPECT_GT(heights.size(), 5u);
  // With a rest spot it walks to bed.
  auto* bed = s.h.root()->make_child<Node2D>("RestSpot");
  bed->position = WorldArea::at({5, 4});
  s.c->rest_spot = bed->handle<Node2D>();
  // The bed is 4 tiles away and two seconds are given, so it has to walk at close to 2 tiles/s or
  // faster.
  s.h.step_frames(120);
  EXPECT_LE(WorldArea::tiles_between(s.c->position, bed->position), 0.35);
  // Awake again: back to idle, label hidden.
  s.g.game->companion->is_sleeping = false;
  s.c->refresh();
  EXPECT_EQ(s.c->mode, Companion::Mode::IDLE);
  EXPECT_FALSE(s.c->sleep_label->visible);
}

TEST(CompanionTest, AnEggRocksInPlaceAndGlowsOnlyAfterHatching) {
  CompanionScene s(Stage::EGG);
  Genome g = Genetics::random_genome(s.g.game->species, 7);
  // Overwrites the gene, so the glow does not depend on what the seed produced. The assertion
  // after it matters: without a glowing genome, the hidden glow of the egg would prove nothing.
  g["rare_glow"] = Json::array({"oui", "oui"});
  ASSERT_TRUE(CreatureLook::has_glow(g));
  s.g.game->companion->genome = g;
  // The genome was replaced after the node had been built, so the node has to take the companion
  // in again.
  s.c->adopt();
  EXPECT_EQ(s.c->mode, Companion::Mode::EGG);
  EXPECT_TRUE(s.c->egg->visible);
  EXPECT_FALSE(s.c->sprite->visible);
  EXPECT_FALSE(s.c->glow->visible);
  s.c->position = WorldArea::at({5, 0});
  s.h.step_frames(30);
  EXPECT_EQ(s.c->position, WorldArea::at({5, 0}));
  EXPECT_NE(s.c->visual->rotation, 0.0);
  // The record changes first and the signal follows, so that a listener reading the stage finds
  // the new one. The companion reset below keeps the same order.
  s.g.game->companion->life_stage = Stage::BABY;
  s.g.game->companion_stage_changed.emit(Stage::EGG, Stage::BABY);
  EXPECT_EQ(s.c->mode, Companion::Mode::IDLE);
  EXPECT_FALSE(s.c->egg->visible);
  EXPECT_TRUE(s.c->sprite->visible);
  EXPECT_TRUE(s.c->glow->visible);
  EXPECT_EQ(s.c->emote->text, "✧");
  // Without a companion the node hides.
  s.g.game->companion.reset();
  s.g.game->companion_changed.emit();
  EXPECT_FALSE(s.c->visible);
}

TEST(CompanionTest, ReactionsShowTheirGlyph) {
  CompanionScene s;
  // "autre" stands for any unknown action: the companion falls back to the heart, whereas the
  // player shows nothing.
  for (const auto& [action, glyph] : std::vector<std::pair<std::string, std::string>>{
           {"play", "♪"}, {"clean", "✦"}, {"soothe", "♥"}, {"feed", "♥"}, {"autre", "♥"}}) {
    s.c->react(action);
    EXPECT_EQ(s.c->emote->text, glyph);
    EXPECT_EQ(s.c->emote->color, Companion::EMOTE_COLOR);
  }
}

TEST(TeamFollowerTest, WalksByHowFarBehindItIs) {
  struct Case {
    double behind;
    double speed;  // tiles/s
  };
  // The speeds fit 4.8 × (distance - 1.1), with the factor capped at 1.4: 2.0 tiles gives 0.9, and
  // 3.0 would give 1.9 but is cut. At 1.3 tiles the formula would still give 0.2, so standing
  // still there is a rule of its own.
  for (const Case& k : {Case{1.3, 0}, Case{1.5, 0.4 * 4.8}, Case{2.0, 0.9 * 4.8},
                        Case{3.0, 1.4 * 4.8}, Case{10.0, 1.4 * 4.8}}) {
    SCOPED_TRACE(k.behind);
    Harness h;
    WorldGame g;
    g.game->adopt("lumeli");
    auto* lead = h.root()->make_child<Node2D>("Lumeli");
    auto f = std::make_unique<TeamFollower>("Follower0");
    f->game = g.game.get();
    // setup() gives the follower both its creature record and the node to follow, before it enters
    // the tree.
    f->setup(g.game->companion, lead);
    f->position = WorldArea::at({-k.behind, 0});
    auto* follower = static_cast<TeamFollower*>(h.root()->add_child(std::move(f)));
    EXPECT_TRUE(follower->is_in_group("team_followers"));
    h.step_frames(1);
    // The full speed is there after a single frame, so followers have no build-up as the player
    // does.
    EXPECT_NEAR(follower->velocity.length() / T, k.speed, 1e-9);
    if (k.speed > 0) {
      EXPECT_GT(follower->velocity.x, 0);
    }
  }
}

TEST(TeamFollowerTest, CatchesUpFromFourteenTilesAndIdlesWithoutARecord) {
  Harness h;
  WorldGame g;
  g.game->adopt("lumeli");
  auto* lead = h.root()->make_child<Node2D>("Lumeli");
  auto f = std::make_unique<TeamFollower>("Follower0");
  f->game = g.game.get();
  f->setup(g.game->companion, lead);
  f->position = WorldArea::at({0, 20});
  auto* follower = static_cast<TeamFollower*>(h.root()->add_child(std::move(f)));
  h.step_frames(1);
  // Being put back in place takes the whole frame: the follower lands at 1.4 tiles and its
  // velocity is zero.
  EXPECT_NEAR(WorldArea::tiles_between(follower->position, lead->position), 1.4, 1e-9);
  EXPECT_EQ(follower->velocity, (Vec2{}));
  // A chain: the second follows the first.
  auto f2 = std::make_unique<TeamFollower>("Follower1");
  f2->game = g.game.get();
  f2->setup(g.game->companion, follower);
  f2->position = follower->position + WorldArea::at({0, 3});
  auto* second = static_cast<TeamFollower*>(h.root()->add_child(std::move(f2)));
  lead->position = WorldArea::at({0, -6});
  // The lead is now 1.4 + 6 = 7.4 tiles from the first follower, under the catch-up distance, so
  // both have to walk. Four seconds let the second settle behind the first, and 1.45 leaves a
  // little slack over 1.4.
  h.step_frames(240);
  EXPECT_LE(WorldArea::tiles_between(follower->position, lead->position), 1.45);
  EXPECT_LE(WorldArea::tiles_between(second->position, follower->position), 1.45);
  // Without a record nothing moves.
  auto* idle = h.root()->make_child<TeamFollower>("Follower2");
  // Only the target is set and setup() is skipped, so there is no record. At about 12 tiles from
  // the lead, a follower with a record would walk.
  idle->target = lead->handle<Node2D>();
  idle->position = WorldArea::at({5, 5});
  h.step_frames(30);
  EXPECT_EQ(idle->position, WorldArea::at({5, 5}));
}

}  // namespace
}  // namespace tolvary
