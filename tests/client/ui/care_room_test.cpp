// The care room driven with real touches: food, soap and shower, cuddles, tickles, member
// changes, dirt spots, and the care route the room's actions take.
#include <gtest/gtest.h>

#include "../minigame/play_game.h"
#include "client/online/act_sender.h"
#include "client/ui/care_room.h"
#include "client/ui/care_room_route.h"

namespace tolvary {
namespace {

using testing::PlayGame;

// Each test builds its own RoomFixture on the stack, so the recorded cares, the tool and the foam
// start fresh every time.
struct RoomFixture : PlayGame {
  // Not owned: the hud takes the unique_ptr and hands back this raw pointer, which is good for as
  // long as the hud lives.
  CareRoom* room = nullptr;
  std::vector<std::pair<std::string, std::string>> cares;

  RoomFixture() {
    room = hud->add_child_screen(std::make_unique<CareRoom>());
    hud->apply_theme();
    // This handler just records uuid and action. No care reaches the creature's record unless a
    // test connects a handler of its own, as the route test at the end does.
    room->care.connect(
        [this](const std::string& u, const std::string& a) { cares.emplace_back(u, a); });
  }
  CareStage& stage() { return *room->stage; }
  // Canvas point of a stage point.
  Vec2 at(Vec2 stage_point) { return stage().global_transform().xform(stage_point); }
  // An empty uuid asks for no particular member, and the room then picks the lead. The two frames
  // pass before a test reads points or sizes from the stage.
  void open(const std::string& uuid = "") {
    room->open(uuid);
    h.step_frames(2);
  }
  // A failed ASSERT_TRUE in a helper leaves the helper, not the test, so the test goes on with the
  // old tool and the printed last_error tells why.
  void tool(const std::string& id) { ASSERT_TRUE(h.tap("Care_tool_" + id)) << h.last_error(); }
  // Holds a finger at a stage point for some frames.
  void hold(Vec2 p, int frames) {
    // Press and release are pushed as separate events with frames between them, because the shower
    // works over time while the finger is down. The last frame lets the release take effect.
    h.tree().push_input(InputEvent::touch(at(p), true));
    h.step_frames(frames);
    h.tree().push_input(InputEvent::touch(at(p), false));
    h.step_frames(1);
  }
  // Soap blobs in a column below the body centre, `n` of them, 4 units apart.
  void lather_column(int n) {
    // Offsets are in stage units, so the column scales with the stage. They start at -12 and go up
    // by 4: n = 5 ends at 4 and n = 6 at 8. The shower tests choose their heights around this
    // span.
    const double z = stage().unit();
    const Vec2 c = stage().body_center();
    for (int i = 0; i < n; ++i) h.tap_at(at(c + Vec2{0, (i - 3) * 4 * z}));
  }
};

TEST(CareRoomTest, OpensOnAMemberOrTheCompanionAndNamesIt) {
  RoomFixture f;
  auto mate = f.add_member("vulpyr");
  auto egg = f.add_member("vulpyr", false);
  auto outsider = f.add_member("vulpyr", true, false);
  // An egg, a creature outside the team and an unknown uuid all fall back to the lead instead of
  // failing or leaving the room closed.
  for (const auto& uuid : {egg->creature_uuid, outsider->creature_uuid, std::string("zz")}) {
    f.open(uuid);
    EXPECT_EQ(f.room->creature(), f.lead()) << uuid;
  }
  // The lead and mate are the two members; the egg and the outsider are not among those that
  // Care_next and Care_prev step through.
  EXPECT_EQ(f.room->members().size(), 2u);
  f.open(mate->creature_uuid);
  EXPECT_EQ(f.room->creature(), mate);
  EXPECT_EQ(f.h.text("Care_name"), mate->nickname + " (niv. 1)");
  ASSERT_TRUE(f.h.tap("Care_next")) << f.h.last_error();  // wraps around
  EXPECT_EQ(f.room->creature(), f.lead());
  ASSERT_TRUE(f.h.tap("Care_prev")) << f.h.last_error();
  EXPECT_EQ(f.room->creature(), mate);
  // The bars follow the live record when the game state announces a change.
  mate->set_need(Need::HYGIENE, 33);
  // set_need writes straight to the record without telling the room, so the test has to emit the
  // signal itself before it reads the bar.
  f.game().companion_changed.emit();
  EXPECT_DOUBLE_EQ(f.h.value("Care_bar_hygiene"), 33);
  ASSERT_TRUE(f.h.tap("Care_close")) << f.h.last_error();
  EXPECT_FALSE(f.room->visible);
  EXPECT_TRUE(f.cares.empty());
}

TEST(CareRoomTest, NobodyToCareForGivesAToast) {
  RoomFixture f;
  // With the companion gone there is nobody to fall back to: the room stays hidden and says so in
  // a toast.
  f.game().companion.reset();
  f.open();
  EXPECT_FALSE(f.room->visible);
  EXPECT_EQ(f.hud->toast_label()->text(), "Aucune créature à soigner.");
}

TEST(CareRoomTest, FoodFeedsAtTheMouthAndATapOnlyTickles) {
  RoomFixture f;
  f.open();
  EXPECT_EQ(f.room->tool, "food");
  EXPECT_EQ(f.room->hint_text(), "Fais glisser un aliment jusqu'à sa bouche.");
  // A tap with the food tool on the body is a tickle: it makes particles but sends no care.
  f.h.tap_at(f.at(f.stage().body_center()));
  EXPECT_TRUE(f.cares.empty());
  EXPECT_FALSE(f.stage().particles.empty());  // the tickle's burst
  // The food is let go 40 stage pixels above its slot, short of the mouth, so the drop gives a
  // hint and no feed.
  f.h.drag(f.at(f.stage().food_slot(2)), f.at(f.stage().food_slot(2) + Vec2{0, -40}));
  EXPECT_TRUE(f.cares.empty());
  EXPECT_EQ(f.room->hint_text(), "Plus près de sa bouche !");
  f.h.drag(f.at(f.stage().food_slot(2)), f.at(f.stage().mouth()));
  ASSERT_EQ(f.cares.size(), 1u);
  EXPECT_EQ(f.cares[0], std::make_pair(f.lead()->creature_uuid, std::string("feed")));
  // -1 means no food is held; a slot index left here after the drop would keep the food on the
  // finger.
  EXPECT_EQ(f.stage().dragging, -1);
}

TEST(CareRoomTest, SoapAddsOneBlobAPlaceAndAtMostSixteen) {
  RoomFixture f;
  f.open();
  f.tool("soap");
  EXPECT_EQ(f.room->hint_text(), "Frotte avec le savon pour faire mousser.");
  const Vec2 c = f.stage().body_center();
  f.h.tap_at(f.at(c));
  // The second tap at the same point finds a blob already there and adds none.
  f.h.tap_at(f.at(c));
  EXPECT_EQ(f.stage().foam.size(), 1u);
  // A grid of 25 distinct places over the body, 4 units apart.
  const double z = f.stage().unit();
  // The offsets run from -6 to 10 units, so the four places nearest the centre lie about 2.8 units
  // from the first blob. Even if those four added nothing, the other 21 would be more than the 15
  // blobs still needed, so the cap is what stops the count at 16.
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x) f.h.tap_at(f.at(c + Vec2{x * 4 * z + 2 * z, y * 4 * z + 2 * z}));
  EXPECT_EQ(f.stage().foam.size(), 16u);
  EXPECT_EQ(f.stage().foam_made, 16);
  f.h.tap_at(f.at(c + Vec2{5 * f.stage().body_radius(), 0}));  // off the body: nothing
  EXPECT_EQ(f.stage().foam.size(), 16u);
}

TEST(CareRoomTest, RinsingCleansOnlyAfterEnoughFoam) {
  // 5 and 6 are the two sides of the limit: six blobs are enough for a clean, five are not.
  for (int blobs : {5, 6}) {
    RoomFixture f;
    f.open();
    f.tool("shower");
    f.hold(f.stage().body_center(), 3);
    EXPECT_EQ(f.room->hint_text(), "Savonne-le d'abord !");
    f.tool("soap");
    f.lather_column(blobs);
    ASSERT_EQ(int(f.stage().foam.size()), blobs);
    f.tool("shower");
    // This is 24 units above the centre while the highest blob sits at 12 above, so the whole
    // column is under the shower.
    const Vec2 above = f.stage().body_center() - Vec2{0, 6 * 4 * f.stage().unit()};
    f.hold(above, 5);
    // Rinsing uses up the foam in both runs. With five blobs the effort is lost and the count goes
    // back to 0, so the player has to lather from the start.
    EXPECT_TRUE(f.stage().foam.empty());
    EXPECT_EQ(f.stage().foam_made, 0);
    if (blobs == 5) {
      EXPECT_TRUE(f.cares.empty());
      EXPECT_EQ(f.room->hint_text(), "Plus de mousse avant de rincer !");
    } else {
      ASSERT_EQ(f.cares.size(), 1u);
      EXPECT_EQ(f.cares[0].second, "clean");
    }
    f.hold(above, 3);  // nothing left to rinse: no second clean
    EXPECT_EQ(int(f.cares.size()), blobs == 6 ? 1 : 0);
  }
}

TEST(CareRoomTest, ShowerBelowTheFoamWashesNothing) {
  RoomFixture f;
  f.open();
  f.tool("soap");
  f.lather_column(6);
  f.tool("shower");
  // 40 units below the centre is lower than the lowest blob, at 8 below: water does not wash what
  // is above it.
  f.hold(f.stage().body_center() + Vec2{0, 40 * f.stage().unit()}, 3);
  EXPECT_EQ(f.stage().foam.size(), 6u);
  // High enough this time, but 30 units to the side of the column.
  f.hold(f.stage().body_center() - Vec2{30 * f.stage().unit(), 60 * f.stage().unit()}, 3);
  EXPECT_EQ(f.stage().foam.size(), 6u);  // too far across
}

TEST(CareRoomTest, ChangingMemberMidLatherDropsTheFoam) {
  RoomFixture f;
  f.add_member("vulpyr");
  f.open();
  f.tool("soap");
  f.lather_column(4);
  ASSERT_EQ(f.stage().foam.size(), 4u);
  ASSERT_TRUE(f.h.tap("Care_next")) << f.h.last_error();
  EXPECT_TRUE(f.stage().foam.empty());
  // The counter has to go with the blobs; left at 4, it would let two more blobs on the next
  // creature reach the six needed for a clean.
  EXPECT_EQ(f.stage().foam_made, 0);
  EXPECT_TRUE(f.cares.empty());
  EXPECT_EQ(f.room->tool, "soap");  // the tool stays
  f.room->hide();
  f.open();
  EXPECT_EQ(f.room->tool, "soap");
}

TEST(CareRoomTest, StrokingTwoAndAHalfStageHeightsSoothesOnce) {
  RoomFixture f;
  f.open();
  f.tool("cuddle");
  const double hgt = f.stage().size.y;
  const Vec2 c = f.stage().body_center();
  // The two ends are half a stage height apart, so each full stroke adds 0.5 to stage().cuddle.
  const Vec2 a = c - Vec2{0.25 * hgt, 0}, b = c + Vec2{0.25 * hgt, 0};
  // Nine strokes of half a stage height: 2.5 is reached during the fifth.
  for (int i = 0; i < 4; ++i) f.h.drag(f.at(i % 2 ? b : a), f.at(i % 2 ? a : b), 0.2, 8);
  EXPECT_TRUE(f.cares.empty());
  EXPECT_NEAR(f.stage().cuddle, 2.0, 1e-6);
  // The first of these strokes brings 2.0 to 2.5, which sends soothe and resets the sum; the other
  // four bring it back to 2.0. Each stroke starts where the last one ended, so no jump between
  // strokes can add distance.
  for (int i = 0; i < 5; ++i) f.h.drag(f.at(i % 2 ? b : a), f.at(i % 2 ? a : b), 0.2, 8);
  ASSERT_EQ(f.cares.size(), 1u);
  EXPECT_EQ(f.cares[0].second, "soothe");
  EXPECT_NEAR(f.stage().cuddle, 2.0, 1e-6);  // from 0 again after the fifth
  // Strokes away from the creature count nothing.
  f.h.drag(f.at({10, 10}), f.at({10 + hgt, 10}), 0.2, 8);
  EXPECT_NEAR(f.stage().cuddle, 2.0, 1e-6);
}

TEST(CareRoomTest, DirtSpotsFollowHygieneAndStayInPlace) {
  RoomFixture f;
  f.open();
  struct Case {
    double hygiene;
    size_t spots;
  };
  for (const Case c : {Case{60, 0}, Case{55, 2}, Case{31, 4}, Case{0, 8}}) {
    f.lead()->set_need(Need::HYGIENE, c.hygiene);
    EXPECT_EQ(f.stage().dirt_spots().size(), c.spots) << c.hygiene;
  }
  const auto all = f.stage().dirt_spots();
  const auto again = f.stage().dirt_spots();
  // A cleaner creature keeps the first spots of the full set, so washing takes spots away from the
  // end and the remaining ones do not jump.
  f.lead()->set_need(Need::HYGIENE, 55);
  const auto few = f.stage().dirt_spots();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].offset.x, again[i].offset.x);
    EXPECT_EQ(all[i].radius, again[i].radius);
  }
  for (size_t i = 0; i < few.size(); ++i) EXPECT_EQ(few[i].offset.y, all[i].offset.y);
  // Another creature has other spots.
  auto other = f.add_member("lumeli");
  other->set_need(Need::HYGIENE, 0);
  // The stage is given the creature directly, without the room; the spots differ although hygiene
  // is 0 for both.
  f.stage().show_creature(other);
  EXPECT_NE(f.stage().dirt_spots()[0].offset.x, all[0].offset.x);
}

// Stands in for the online connection: it notes each act and refuses it, so a test can tell a
// sender's answer from a change in the game state.
struct FakeSender : ActSender {
  std::vector<std::pair<std::string, Json>> acts;
  // kind and args are taken by value, so the coroutine holds its own copies. It awaits nothing
  // before it returns the refusal.
  Task<ActResult> act(std::string kind, Json args) override {
    acts.emplace_back(kind, args);
    co_return ActResult::refusal("Un instant…");
  }
  std::string send_act(std::string kind, Json args) override {
    acts.emplace_back(kind, args);
    return "op";
  }
};

TEST(CareRoomTest, CareRouteOfflineThroughTheGameStateOnlineThroughTheSender) {
  RoomFixture f;
  f.lead()->set_need(Need::HUNGER, 20);
  std::vector<std::string> results;
  f.game().action_result.connect(
      [&](const std::string& a, bool ok, const std::string& m) { results.push_back(a + (ok ? "+" : "-") + m); });
  // A second handler beside the fixture's own: both run for each care, so cares still counts them.
  // The null sender selects the offline way.
  f.room->care.connect([&](const std::string& u, const std::string& a) {
    route_care(f.game(), nullptr, *f.room, u, a);
  });
  f.open();
  // Two feeds straight after each other: the first raises hunger above 20, the second meets the
  // cooldown and is refused.
  for (int i = 0; i < 2; ++i) f.h.drag(f.at(f.stage().food_slot(0)), f.at(f.stage().mouth()));
  ASSERT_EQ(f.cares.size(), 2u);
  EXPECT_GT(f.lead()->need(Need::HUNGER), 20);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], "feed-Un instant…");  // the game state's own cooldown

  FakeSender sender;
  ActResult answer;
  // With a sender the care goes out as one act named "care", with action and target as its
  // arguments, and the sender's refusal comes back through the callback.
  route_care(f.game(), &sender, *f.room, f.lead()->creature_uuid, "soothe",
             [&](const ActResult& r) { answer = r; });
  ASSERT_EQ(sender.acts.size(), 1u);
  EXPECT_EQ(sender.acts[0].first, "care");
  EXPECT_EQ(sender.acts[0].second,
            (Json{{"action", "soothe"}, {"target", f.lead()->creature_uuid}}));
  EXPECT_EQ(answer.message, "Un instant…");
}

}  // namespace
}  // namespace tolvary
