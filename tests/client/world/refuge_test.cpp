// The refuge: plot centres, free land, building a zone and refreshing only what changed, and
// the solid computer base and zone pond.
#include <gtest/gtest.h>

#include "client/player/player.h"
#include "client/world/locations.h"
#include "client/world/prop.h"
#include "client/world/refuge.h"
#include "client/world/world_label.h"
#include "engine/harness.h"
#include "engine/scene_tree.h"
#include "engine/tile_layer.h"
#include "world_game.h"

namespace tolvary {
namespace {

using testing::WorldGame;

// The tree owns the place; the returned pointer is borrowed and ends with the harness. The cast
// relies on "refuge" being built as a RefugeArea.
RefugeArea* add_refuge(Harness& h, GameState* game) {
  return static_cast<RefugeArea*>(h.root()->add_child(Locations::make_place("refuge", game)));
}

// Lists the decor of a plot in child order, which is the order it was added in, and skips the
// ground, the label and the pond.
std::vector<std::string> kinds_of(const Node* plot) {
  std::vector<std::string> out;
  for (const auto& c : plot->children())
    if (auto* p = dynamic_cast<const Prop*>(c.get())) out.push_back(p->kind);
  return out;
}

TEST(RefugeTest, ZoneCentres) {
  // Centres are in pixels at 16 to a tile: slot 3 at (320, -136) is tile (20, -8.5).
  EXPECT_EQ(RefugeArea::zone_center(0), (Vec2{-336, -136}));
  EXPECT_EQ(RefugeArea::zone_center(5), (Vec2{320, 120}));
  EXPECT_EQ(RefugeArea::zone_center(3), (Vec2{320, -136}));
}

TEST(RefugeTest, EveryPlotStartsAsFreeLand) {
  Harness h;
  WorldGame g;
  RefugeArea* r = add_refuge(h, g.game.get());
  const std::vector<Node*> plots = h.tree().nodes_in_group("zone_slot");
  ASSERT_EQ(plots.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto* plot = dynamic_cast<Node2D*>(plots[size_t(i)]);
    EXPECT_EQ(plot->name(), "ZoneSlot" + std::to_string(i));
    EXPECT_EQ(plot->position, RefugeArea::zone_center(i));
    EXPECT_EQ(plot->get_meta("slot"), i);
    EXPECT_EQ(plot->get_meta("element"), "");
    auto* ground = dynamic_cast<RectsNode*>(plot->child_named("Ground"));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->color, RefugeArea::FREE_GROUND);
    // The ground is centred on the plot's own origin: 96 x 80 pixels, or 6 x 5 tiles.
    EXPECT_EQ(ground->rects.at(0), (Rect2{-48, -40, 96, 80}));
    auto* name = dynamic_cast<Label*>(plot->child_named("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Terrain libre");
    // Level with the ground's left edge and 14 pixels above its top edge at -40.
    EXPECT_EQ(name->position, (Vec2{-48, -54}));
    EXPECT_EQ(kinds_of(plot), std::vector<std::string>{"stump"});
  }
  // The rest of the refuge.
  EXPECT_EQ(r->rest_spot()->position, WorldArea::at({8, -0.5}));
  EXPECT_EQ(r->spawn_position("village"), WorldArea::at({0, 12.5}));
  ASSERT_NE(h.tree().first_node_in_group("computer"), nullptr);
  Node* garden = r->entities->child_named("Garden");
  ASSERT_NE(garden, nullptr);
  // Positions are relative to the garden: two columns 20 pixels apart, two rows 16 pixels apart.
  const std::vector<std::pair<std::string, Vec2>> crops = {
      {"Crop0", {-10, -26}}, {"Crop1", {10, -26}}, {"Crop2", {-10, -10}}, {"Crop3", {10, -10}}};
  for (const auto& [name, at] : crops) {
    auto* crop = dynamic_cast<Prop*>(garden->child_named(name));
    ASSERT_NE(crop, nullptr) << name;
    EXPECT_EQ(crop->kind, "crop_carotte_0");
    EXPECT_EQ(crop->position, at);
  }
  EXPECT_EQ(r->gates().at(0)->name(), "GateToVillage");
}

TEST(RefugeTest, BuildingWaterRebuildsOnlyThatPlot) {
  Harness h;
  WorldGame g;
  RefugeArea* r = add_refuge(h, g.game.get());
  // Kept as a marker: if slot 2 were rebuilt too, its label would be a different node and the
  // comparison below would fail.
  Node* untouched_name = r->entities->child_named("ZoneSlot2")->child_named("Name");
  EXPECT_EQ(r->refresh_zones(), 0);  // nothing changed

  // Zones are keyed by the slot number as text; a slot without an entry is free land.
  g.game->zones["3"] = "Eau";
  EXPECT_EQ(r->refresh_zones(), 1);
  h.step_frames(1);
  EXPECT_EQ(r->entities->child_named("ZoneSlot2")->child_named("Name"), untouched_name);
  // Refreshing replaces a plot's children but keeps the plot node, so this pointer stays good
  // through the later rebuilds.
  auto* plot = dynamic_cast<Node2D*>(r->entities->child_named("ZoneSlot3"));
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->get_meta("element"), "Eau");
  EXPECT_EQ(static_cast<RectsNode*>(plot->child_named("Ground"))->color,
            (Color{0.3f, 0.6f, 0.95f, 0.18f}));
  EXPECT_EQ(static_cast<Label*>(plot->child_named("Name"))->text(), "Zone Eau");
  auto* pond = dynamic_cast<TileLayer*>(plot->child_named("ZonePond"));
  ASSERT_NE(pond, nullptr);
  std::vector<Vec2i> cells = pond->used_cells();
  // The expected list runs along one row before the next, so the sort has to order cells by y
  // first and then by x.
  std::sort(cells.begin(), cells.end());
  // Cells are map tiles, not offsets inside the plot. Around slot 3's centre (20, -8.5) the ground
  // spans x 17 to 23 and y -11 to -6, and these 4 x 2 cells lie within it.
  const std::vector<Vec2i> want = {{18, -10}, {19, -10}, {20, -10}, {21, -10},
                                   {18, -9},  {19, -9},  {20, -9},  {21, -9}};
  EXPECT_EQ(cells, want);
  // Moved under the plot, the pond keeps its place on screen.
  EXPECT_EQ(pond->global_position(), (Vec2{0, 0}));
  EXPECT_EQ(kinds_of(plot), (std::vector<std::string>{"flower_white", "bush"}));
  EXPECT_EQ(plot->child_count(), 5u);  // ground, name, pond, flower, bush
  EXPECT_EQ(r->refresh_zones(), 0);

  // An element the looks table does not know: plain ground, its name, no decor.
  g.game->zones["3"] = "Glace";
  EXPECT_EQ(r->refresh_zones(), 1);
  EXPECT_EQ(static_cast<Label*>(plot->child_named("Name"))->text(), "Zone Glace");
  EXPECT_EQ(static_cast<RectsNode*>(plot->child_named("Ground"))->color, RefugeArea::FREE_GROUND);
  EXPECT_TRUE(kinds_of(plot).empty());
  EXPECT_EQ(plot->child_named("ZonePond"), nullptr);
  // Back to free land.
  g.game->zones.clear();
  // One again, not six: the other five plots were free land already.
  EXPECT_EQ(r->refresh_zones(), 1);
  EXPECT_EQ(kinds_of(plot), std::vector<std::string>{"stump"});
}

TEST(RefugeTest, ComputerBaseAndZonePondBlockThePlayer) {
  Harness h;
  WorldGame g;
  // Set before the place is built, so the pond comes from the first build and no refresh is
  // needed.
  g.game->zones["3"] = "Eau";
  add_refuge(h, g.game.get());
  auto* p = h.root()->make_child<Player>("Player");
  // From below the computer's foot line at (3, -5) tiles, walking up.
  p->position = WorldArea::at({3, -3.5});
  h.tree().input().action_press("move_up");
  h.step_frames(60);
  // Without the release the player would go on climbing during the second half of the test.
  h.tree().input().action_release("move_up");
  // The player's box reaches 6 pixels above its position, so with the base ending at y = -80 the
  // player stops at -74.
  EXPECT_NEAR(p->position.y, -5 * 16 + 6, 0.01);  // the box stops under the base
  // Into the pond of plot 3 from the left: cells 18..21, -10..-9, a 1.2 tile smaller body.
  p->position = WorldArea::at({16.5, -8.9});
  h.tree().input().action_press("move_right");
  h.step_frames(60);
  h.tree().input().action_release("move_right");
  // The body is inset by 0.6 tile on each side, so its left edge is at 18.6 x 16 = 297.6. The
  // player's box is 5 pixels wide on either side of its position, which stops it at 292.6.
  EXPECT_NEAR(p->position.x, (18 + 0.6) * 16 - 5, 0.01);
}

}  // namespace
}  // namespace tolvary
