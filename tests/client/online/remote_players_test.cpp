// Other players' avatars: made from snapshots of the current place only, placed at once when
// new, gliding after, walking or standing by the reported speed, and gone when left out.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/creature/sheet_sprite.h"
#include "client/online/remote_players.h"
#include "client/support/world_units.h"
#include "engine/harness.h"
#include "engine/label.h"

namespace tolvary {
namespace {

using test::T;
constexpr double PI = std::numbers::pi;

// Leaving out ry and s gives a player who stands still facing right.
PlayersEntry entry(int64_t id, std::string name, double x, double z, double ry = 0, double s = 0) {
  return PlayersEntry{id, std::move(name), x, z, ry, s};
}

// The view only takes snapshots whose place equals its own location, so the constructor sets
// "village" before a test sends one. A test that sends another name gets an empty view.
struct Fixture {
  Harness h;
  RemotePlayers* rp = h.root()->make_child<RemotePlayers>();
  Fixture() { rp->location = "village"; }
};

TEST(RemotePlayersTest, NewAvatarIsPlacedAtOnceThenGlides) {
  Fixture f;
  f.rp->update("village", {entry(7, "Maëlle", 10, 4)});
  RemoteGuardian* g = f.rp->guardian(7);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->name(), "Remote7");
  EXPECT_EQ(g->parent(), f.rp);
  // No frame has run yet, so update() itself must have placed the avatar. Gliding in from the
  // origin would fail here.
  EXPECT_EQ(g->position, (Vec2{10 * T, 4 * T}));
  ASSERT_NE(g->name_label, nullptr);
  EXPECT_EQ(g->name_label->name(), "Name");
  EXPECT_EQ(g->name_label->text(), "Maëlle");
  EXPECT_EQ(g->name_label->position, (Vec2{-40, -28}));
  EXPECT_EQ(g->name_label->z_index, 15);
  ASSERT_NE(g->sprite, nullptr);
  EXPECT_EQ(g->sprite->name(), "Sprite");
  ASSERT_NE(g->sprite->frame_set(), nullptr);

  // A later snapshot moves the target only; each frame covers 12 × dt of what is left.
  f.rp->update("village", {entry(7, "Maëlle", 12, 4, 0, 2)});
  EXPECT_EQ(g->position, (Vec2{10 * T, 4 * T}));
  EXPECT_EQ(g->target, (Vec2{12 * T, 4 * T}));
  f.h.step_frames(1, 0.05);
  // 12 × 0.05 = 0.6, so the first frame covers 1.2 of the 2 tiles and stops at 11.2. The second
  // covers 0.6 of the remaining 0.8 and stops at 11.68.
  EXPECT_NEAR(g->position.x, 10 * T + 2 * T * 0.6, 1e-9);
  f.h.step_frames(1, 0.05);
  EXPECT_NEAR(g->position.x, 12 * T - 2 * T * 0.4 * 0.4, 1e-9);
  // 12 × 0.5 = 6, so the share must be capped at 1. Uncapped, the avatar would move 6 × 0.32 tiles
  // and end at 13.6.
  f.h.step_frames(1, 0.5);  // a long frame lands on the target, never past it
  EXPECT_NEAR(g->position.x, 12 * T, 1e-9);
  EXPECT_EQ(f.rp->guardians.size(), 1u);
}

TEST(RemotePlayersTest, WalksScaledBySpeedAndStandsFacingTheLastDirection) {
  struct Case {
    double ry, s;
    std::string anim;
    double rate;
  };
  // The rates fit s / 4 held between 0.7 and 1.5: speed 2 gives 0.5, raised to 0.7, and speed 8
  // gives 2, cut to 1.5. A speed of 0.3 still counts as standing. Angles grow clockwise on screen
  // because y points down, so PI / 2 faces down.
  for (const Case& c : {Case{0, 2, "walk_right", 0.7}, Case{PI / 2, 8, "walk_down", 1.5},
                        Case{PI, 4, "walk_left", 1.0}, Case{-PI / 2, 20, "walk_up", 1.5},
                        Case{PI, 0.3, "idle_left", 0.7}, Case{-PI / 2, 0, "idle_up", 0.7}}) {
    SCOPED_TRACE(c.anim);
    Fixture f;
    f.rp->update("village", {entry(1, "Ana", 3, 3, c.ry, c.s)});
    f.h.step_frames(1);
    const SheetSprite* sp = f.rp->guardian(1)->sprite;
    EXPECT_EQ(sp->anim->animation(), c.anim);
    EXPECT_NEAR(sp->anim->speed_scale, c.rate, 1e-9);
  }
}

TEST(RemotePlayersTest, OtherPlacesEmptyTheViewAndTheNextMatchPlacesAgain) {
  Fixture f;
  f.rp->update("village", {entry(1, "Ana", 1, 1), entry(2, "Bo", 2, 2)});
  ASSERT_EQ(f.rp->guardians.size(), 2u);
  // Id 1 is listed again, but for another place, so it must go all the same, and id 3 must not
  // appear.
  f.rp->update("foret", {entry(1, "Ana", 5, 5), entry(3, "Cy", 6, 6)});
  EXPECT_TRUE(f.rp->guardians.empty());
  // The guardian list empties at once, while the child nodes are only counted after a frame, which
  // leaves room for deferred removal.
  f.h.step_frames(1);
  EXPECT_EQ(f.rp->child_count(), 0u);
  f.rp->update("village", {entry(1, "Ana", 9, 9)});
  ASSERT_NE(f.rp->guardian(1), nullptr);
  // Id 1 is new again after the emptying, so it starts at its reported spot and does not glide
  // from its old one.
  EXPECT_EQ(f.rp->guardian(1)->position, (Vec2{9 * T, 9 * T}));
  f.rp->clear();
  EXPECT_TRUE(f.rp->guardians.empty());
}

TEST(RemotePlayersTest, PlayerLeftOutOfTheNextListGoes) {
  Fixture f;
  f.rp->update("village", {entry(1, "Ana", 1, 1), entry(2, "Bo", 2, 2)});
  // Each snapshot is the whole list and not a set of changes, so leaving out Ana is what removes
  // her.
  f.rp->update("village", {entry(2, "Bo", 2, 3)});
  f.h.step_frames(1);
  EXPECT_EQ(f.rp->guardian(1), nullptr);
  ASSERT_NE(f.rp->guardian(2), nullptr);
  EXPECT_EQ(f.rp->child_count(), 1u);
  EXPECT_EQ(f.rp->find_child("Remote1", false), nullptr);
}

TEST(RemotePlayersTest, NamesAreCutTo32CharactersAndMissingOnesShowAQuestionMark) {
  Fixture f;
  const std::string forty = "Éléonore-" + std::string(31, 'x');  // 40 characters
  f.rp->update("village", {entry(1, forty, 0, 0), entry(2, "", 0, 0)});
  // The prefix has 9 characters but 11 bytes in UTF-8, so 9 + 23 = 32 holds only when characters
  // are counted. A cut at 32 bytes would keep two fewer x.
  const std::string cut = "Éléonore-" + std::string(23, 'x');
  EXPECT_EQ(f.rp->guardian(1)->display_name, cut);
  EXPECT_EQ(f.rp->guardian(1)->name_label->text(), cut);
  EXPECT_EQ(f.rp->guardian(2)->display_name, "?");
}

TEST(RemotePlayersTest, Screenshot) {
  Fixture f;
  f.rp->position = {120, 300};
  f.rp->scale = {3, 3};  // large enough to read the names
  // One avatar stands facing down and the other walks right. The second name has 45 characters, so
  // the picture shows it cut.
  f.rp->update("village", {entry(1, "Maëlle", 2, 2, PI / 2, 0),
                           entry(2, "Un nom bien trop long pour la bulle du dessus", 8, 4, 0, 5)});
  f.h.step_frames(3);
  // The picture is written for a person to look at. Nothing here compares its contents.
  EXPECT_EQ(f.h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/remote_players.png"), "");
}

}  // namespace
}  // namespace tolvary
