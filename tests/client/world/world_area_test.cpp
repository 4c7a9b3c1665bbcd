// Places as the player meets them: arrival markers, bounds, gates and their labels, the
// request-once rule, forest and lake collision, water tiles, rebuilding the same place, the
// forest's night and rain spots and the villagers' strolls.
#include <gtest/gtest.h>

#include <sstream>

#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/npc/villager.h"
#include "client/player/player.h"
#include "client/world/locations.h"
#include "client/world/prop.h"
#include "client/world/world_area.h"
#include "client/world/world_label.h"
#include "client/main/main_scene.h"
#include "engine/harness.h"
#include "world_game.h"

namespace tolvary {
namespace {

using testing::WorldGame;

// The tree takes ownership and the place lives as long as the harness, so a test that needs two
// separate places uses two harnesses.
WorldArea* add_place(Harness& h, const std::string& id, GameState* game) {
  return static_cast<WorldArea*>(h.root()->add_child(Locations::make_place(id, game)));
}

Player* add_player(Harness& h, Vec2 tile) {
  auto* p = h.root()->make_child<Player>("Player");
  // Tiles become pixels by a factor of 16, with the origin in the middle of the map; fractions are
  // allowed, so (2, 0.5) is (32, 8).
  p->position = WorldArea::at(tile);
  return p;
}

// Holds an action for a number of frames.
void walk(Harness& h, const std::string& action, int frames) {
  h.tree().input().action_press(action);
  h.step_frames(frames);
  // Released at the end so that the next walk goes in one direction instead of a diagonal.
  h.tree().input().action_release(action);
}

TEST(WorldAreaTest, VillageArrivalMarkersAndGates) {
  Harness h;
  WorldGame g;
  WorldArea* v = add_place(h, "village", g.game.get());
  EXPECT_EQ(v->spawn_position("plaine"), WorldArea::at({-19.5, 0}));
  EXPECT_EQ(v->spawn_position("foret"), WorldArea::at({0, -9.5}));
  EXPECT_EQ(v->spawn_position("refuge"), WorldArea::at({0, 11}));
  // The empty name asks for the default arrival point. An origin without a marker falls back to
  // the same point.
  EXPECT_EQ(v->spawn_position(""), WorldArea::at({0, 4}));
  EXPECT_EQ(v->spawn_position("mare"), WorldArea::at({0, 4}));  // no marker of its own here
  // Just below the orange house's door, in front of its gate.
  const Vec2 maison = v->spawn_position("maison");
  EXPECT_EQ(maison, WorldArea::at({-8, -4.6}));
  auto* house = dynamic_cast<Prop*>(v->entities->child_named("HouseOrange"));
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->position.x, maison.x);
  // Larger y is further down the screen. The marker at -4.6 also clears the gate, whose lower edge
  // is at -5.65 + 0.25 = -5.4, so the player does not arrive inside it.
  EXPECT_GT(maison.y, house->position.y);
  EXPECT_EQ(v->rest_spot(), nullptr);

  // Positions and sizes are in tiles; both go through the same conversion to pixels below, as it
  // is a plain scaling.
  struct GateCase {
    std::string name, destination, label;
    Vec2 tile, size;
  };
  // Listed in the order in which gates() returns them, since the loop compares by index.
  const std::vector<GateCase> want = {
      {"GateToForet", "foret", "Forêt d'Ambrelune", {0, -12.5}, {3, 1}},
      {"GateToRefuge", "refuge", "Mon refuge", {0, 14.5}, {4, 1}},
      {"GateToPlaine", "plaine", "Plaines de Lunéa", {-21.5, 0}, {1, 2}},
      {"GateToFoyer", "foyer", "Mon foyer", {23.5, 9.35}, {1.2, 0.5}},
      {"GateToMaison", "maison", "Maison de l'Ancien", {-8, -5.65}, {1.2, 0.5}}};
  const std::vector<Gate*> gates = v->gates();
  ASSERT_EQ(gates.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(gates[i]->name(), want[i].name);
    EXPECT_EQ(gates[i]->destination, want[i].destination);
    EXPECT_EQ(gates[i]->position, WorldArea::at(want[i].tile));
    EXPECT_EQ(gates[i]->size_px, WorldArea::at(want[i].size));
    auto* label = dynamic_cast<Label*>(gates[i]->child_named("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), want[i].label);
    // The label's y puts it 46 pixels above the gate's top edge. The forest gate is 16 pixels
    // high, so its label sits at -8 - 46 = -54.
    EXPECT_EQ(label->position, (Vec2{-60, -gates[i]->size_px.y / 2 - 46}));
    EXPECT_EQ(label->z_index, 15);
  }
  // Only the forest gate has its arch, standing on the gate's lower edge.
  int arches = 0;
  for (const auto& c : v->entities->children())
    if (auto* p = dynamic_cast<Prop*>(c.get()); p && p->kind == "arch") {
      ++arches;
      EXPECT_EQ(p->position, WorldArea::at({0, -12}));
    }
  EXPECT_EQ(arches, 1);
}

// Every gate of every place, where it leads and where the player arrives there.
TEST(WorldAreaTest, TheTravelGraph) {
  // One way of travel. The gate and its size are in tiles, but the arrival is in pixels because
  // the house interior places its marker at (-14, 54), which is no round tile position.
  struct Edge {
    std::string from, label, to;
    Vec2 gate, size;
    Vec2 arrival_px;
  };
  const auto t = [](double x, double y) { return WorldArea::at({x, y}); };
  const std::vector<Edge> graph = {
      {"village", "Forêt d'Ambrelune", "foret", {0, -12.5}, {3, 1}, t(0.5, 15)},
      {"village", "Mon refuge", "refuge", {0, 14.5}, {4, 1}, t(0, 12.5)},
      {"village", "Plaines de Lunéa", "plaine", {-21.5, 0}, {1, 2}, t(31, 0.5)},
      {"village", "Maison de l'Ancien", "maison", {-8, -5.65}, {1.2, 0.5}, {-14, 54}},
      {"foret", "Village", "village", {0.5, 19.5}, {4, 1}, t(0, -9.5)},
      {"foret", "Mare aux Lucioles", "mare", {-27.5, 0.5}, {1, 2}, t(19.5, 0.5)},
      {"mare", "Forêt d'Ambrelune", "foret", {22.5, 0.5}, {1, 2}, t(-25, 0.5)},
      {"plaine", "Village", "village", {35.5, 0.5}, {1, 2}, t(-19.5, 0)},
      {"refuge", "Village", "village", {0, 16.5}, {4, 1}, t(0, 11)},
      {"maison", "", "village", {-14.0 / 16, 72.0 / 16}, {1.6, 0.5}, t(-8, -4.6)},
  };
  WorldGame g;
  for (const Edge& e : graph) {
    SCOPED_TRACE(e.from + " -> " + e.to);
    Harness h;
    WorldArea* from = add_place(h, e.from, g.game.get());
    // Gates are direct children of the place, not of its entities node, and take their name from
    // the destination: "foret" gives GateToForet.
    Gate* gate = dynamic_cast<Gate*>(from->child_named("GateTo" + WorldArea::capitalised(e.to)));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->destination, e.to);
    EXPECT_EQ(gate->label_text, e.label);
    EXPECT_EQ(gate->position, WorldArea::at(e.gate));
    EXPECT_EQ(gate->size_px, WorldArea::at(e.size));
    // A second harness keeps the destination in a tree of its own, so both places and their gates
    // stay alive side by side for the checks below.
    Harness h2;
    WorldArea* to = add_place(h2, e.to, g.game.get());
    // The arrival point belongs to the destination and is looked up by the place the player came
    // from, so the two ends of a passage have to agree on the place names.
    EXPECT_EQ(to->spawn_position(e.from), e.arrival_px);
    // The arrival point stands clear of the gate that leads back.
    for (Gate* back : to->gates()) {
      // A gate's position is its centre, so half its size is taken off to get the corner. The
      // refuge's gate at y 16.5, one tile high, covers 16 to 17, well below the arrival at 12.5.
      const Rect2 r{back->global_position() - back->size_px * 0.5, back->size_px};
      EXPECT_FALSE(r.has_point(e.arrival_px)) << back->name();
    }
  }
}

TEST(WorldAreaTest, GateLabelsOnTheMapEdgeStayInside) {
  Harness h;
  WorldGame g;
  WorldArea* pond = add_place(h, "mare", g.game.get());
  Gate* gate = dynamic_cast<Gate*>(pond->child_named("GateToForet"));
  ASSERT_NE(gate, nullptr);
  auto* label = dynamic_cast<Label*>(gate->child_named("Label"));
  ASSERT_NE(label, nullptr);
  // The gate stands at x 22.5 tiles of a 46-tile map: the box ends on the right edge.
  EXPECT_DOUBLE_EQ(gate->position.x + label->position.x + label->size.x * label->scale.x,
                   pond->bounds().end().x);
  // The shift is sideways only; the height above the gate follows the usual rule.
  EXPECT_EQ(label->position.y, -gate->size_px.y / 2 - 46);
}

TEST(WorldAreaTest, GateWithoutLabelAndHouseMarkers) {
  Harness h;
  WorldGame g;
  WorldArea* house = add_place(h, "maison", g.game.get());
  EXPECT_EQ(house->bounds(), (Rect2{-96, -96, 192, 192}));
  ASSERT_EQ(house->gates().size(), 1u);
  Gate* gate = house->gates()[0];
  EXPECT_EQ(gate->name(), "GateToVillage");
  // An empty label text makes no label node at all, so code that looks one up has to expect null.
  EXPECT_EQ(gate->child_named("Label"), nullptr);
  EXPECT_EQ(gate->position, (Vec2{-14, 72}));
  EXPECT_EQ(house->spawn_position("village"), (Vec2{-14, 54}));
  // With no origin given, the house falls back to the marker that also serves arrivals from the
  // village.
  EXPECT_EQ(house->spawn_position(), (Vec2{-14, 54}));
}

TEST(WorldAreaTest, BoundsOfAFiftySixByFortyMapHoldThePlayer) {
  Harness h;
  auto owned = std::make_unique<WorldArea>("Vide");
  owned->map_size = {56, 40};
  // Bounds follow from the map size alone and are centred on the origin: 56 x 16 = 896 wide,
  // starting at -448. They can be read before the area enters the tree.
  EXPECT_EQ(owned->bounds(), (Rect2{-448, -320, 896, 640}));
  h.root()->add_child(std::move(owned));
  Player* p = add_player(h, {26, 18});
  walk(h, "move_right", 60);
  walk(h, "move_down", 60);
  // The player's box is 5 pixels wide to each side, so the position stops at 443. Downwards the
  // position itself is the box's lower edge and may reach 320.
  EXPECT_LE(p->position.x, 448 - 5 + 1e-6);
  EXPECT_LE(p->position.y, 320 + 1e-6);
  // Shows that the player really walked to the edge; the upper limits alone would also hold for
  // one that stayed at x = 416.
  EXPECT_GT(p->position.x, 440);
  // Far more frames than before, because the player now crosses the map from side to side, up to
  // 886 pixels.
  walk(h, "move_left", 360);
  walk(h, "move_up", 300);
  EXPECT_GE(p->position.x, -448 + 5 - 1e-6);
  // The box reaches 6 pixels above the position, hence the 6 here against the 5 at the sides.
  EXPECT_GE(p->position.y, -320 + 6 - 1e-6);
}

TEST(WorldAreaTest, GateAsksOnceWhileThePlayerStandsInIt) {
  Harness h;
  WorldGame g;
  WorldArea* v = add_place(h, "village", g.game.get());
  Gate* foyer = dynamic_cast<Gate*>(v->child_named("GateToFoyer"));
  ASSERT_NE(foyer, nullptr);
  std::vector<std::string> asked;
  foyer->travel_requested.connect([&](const std::string& d) { asked.push_back(d); });
  // Placed on the gate's centre from the start: the gate has to notice a player who is already
  // inside, not just one walking in.
  Player* p = add_player(h, {23.5, 9.35});
  h.step_frames(120);
  EXPECT_EQ(asked, std::vector<std::string>{"foyer"});
  // After its request the gate stays inactive while the player remains on it; that is what keeps
  // 120 frames down to one request.
  EXPECT_FALSE(foyer->is_active());
  // Out and back in from above: one more request, at the entry.
  p->position = WorldArea::at({23.5, 6});
  // The player was moved, not walked, so some frames have to run before the overlap is seen to
  // end. Without them the gate would not count the return as a new entry.
  h.step_frames(3);
  EXPECT_FALSE(foyer->overlaps_body(p)) << p->position.y;
  p->position = WorldArea::at({23.5, 9.4});
  h.step_frames(60);
  EXPECT_TRUE(foyer->overlaps_body(p)) << p->position.y;
  EXPECT_EQ(asked.size(), 2u);
}

// A small place: a forest column at x = 5 and a 4 x 4 lake at x 10..13, y -2..1.
class WallArea : public WorldArea {
 public:
  WallArea() : WorldArea("Murs") {}
  // Runs when the area is added to the tree, so the tests need no call of their own. Handing the
  // sketch over is what creates both the trees and the walls.
  void build() override {
    MapSketch s({40, 20}, "murs");
    // A map of 40 x 20 has rows -10 to 9, so the column closes the map from top to bottom and the
    // player cannot slip around it.
    for (int y = -10; y < 10; ++y) s.set_cell({5, y}, MapSketch::FOREST);
    for (int y = -2; y < 2; ++y)
      for (int x = 10; x < 14; ++x) s.set_cell({x, y}, MapSketch::WATER);
    apply_sketch(s);
  }
};

TEST(WorldAreaTest, ForestAndLakeWallsStopThePlayer) {
  Harness h;
  auto* area = static_cast<WallArea*>(h.root()->add_child(std::make_unique<WallArea>()));
  // Trees stand without bodies of their own.
  Node* forest = area->entities->child_named("Forest");
  ASSERT_NE(forest, nullptr);
  ASSERT_GT(forest->child_count(), 0u);
  // The walls come from the forest cells, not from the trees, so moving or dropping a tree does
  // not open a gap.
  for (const auto& t : forest->children()) EXPECT_EQ(static_cast<Prop*>(t.get())->body(), nullptr);

  Player* p = add_player(h, {2, 0.5});
  walk(h, "move_right", 90);
  EXPECT_NEAR(p->position.x, 5 * 16 - 5, 0.01);  // the forest cell's edge

  // Starts in the gap between the forest column, which ends at x = 6, and the lake, which begins
  // at x = 10.
  p->position = WorldArea::at({7, -0.5});
  walk(h, "move_right", 90);
  // 10.3 x 16 = 164.8 is the wall's left side; less half the player's width, that gives 159.8.
  EXPECT_NEAR(p->position.x, (10 + 0.3) * 16 - 5, 0.01);  // 0.3 tile into the water

  p->position = WorldArea::at({11.5, -5});
  walk(h, "move_down", 90);
  // No allowance for the player's size here: going down, the position is the box's lower edge, so
  // it stops on the wall itself at -1.7 x 16 = -27.2.
  EXPECT_NEAR(p->position.y, (-2 + 0.3) * 16, 0.01);
}

TEST(WorldAreaTest, WaterTilesFollowTheirNeighbours) {
  MapSketch s({20, 20}, "eau");
  for (int y = -5; y < 5; ++y)
    for (int x = -5; x < 5; ++x) s.set_cell({x, y}, MapSketch::WATER);
  // The result is a pixel position in the tile sheet. In x, 640, 656 and 672 are left, middle and
  // right; in y, 192, 208 and 224 are top, middle and bottom.
  EXPECT_EQ(WorldArea::water_tile(s, {-5, -5}), (Vec2i{640, 192}));  // top-left edge
  EXPECT_EQ(WorldArea::water_tile(s, {4, 4}), (Vec2i{672, 224}));    // bottom-right edge
  EXPECT_EQ(WorldArea::water_tile(s, {0, -5}), (Vec2i{656, 192}));   // top edge
  EXPECT_EQ(WorldArea::water_tile(s, {0, 0}), (Vec2i{656, 208}));    // middle
  struct Case {
    std::vector<Vec2i> gaps;  // diagonal neighbours of (0, 0) made dry
    Vec2i tile;
  };
  // Single gaps give the four inner corners. When two diagonals are dry, one tile still has to be
  // chosen: in the three pairs here the lower right gap (1, 1) gives way to the other one.
  for (const Case& c :
       {Case{{{-1, -1}}, {608, 208}}, Case{{{1, -1}}, {624, 208}}, Case{{{-1, 1}}, {608, 224}},
        Case{{{1, 1}}, {624, 224}}, Case{{{1, 1}, {1, -1}}, {624, 208}},
        Case{{{-1, 1}, {1, 1}}, {608, 224}}, Case{{{1, 1}, {-1, -1}}, {608, 208}}}) {
    // Each case starts from a fresh copy of the full lake, otherwise the gaps of earlier cases
    // would add up.
    MapSketch t = s;
    for (Vec2i d : c.gaps) t.set_cell(d, MapSketch::GRASS);
    EXPECT_EQ(WorldArea::water_tile(t, {0, 0}), c.tile);
  }
  // The map's edge counts as dry.
  MapSketch edge({4, 4}, "bord");
  for (uint8_t& c : edge.cells) c = MapSketch::WATER;
  EXPECT_EQ(WorldArea::water_tile(edge, {-2, -2}), (Vec2i{640, 192}));
}

// Everything a place shows, as text: node names, positions, decor kinds and ground tiles.
std::string fingerprint(const Node* n, int depth = 0) {
  // Children are written in tree order, so two places with the same nodes in a different order do
  // not match. Numbers use the stream's default of six significant digits, which hides smaller
  // differences.
  std::ostringstream out;
  out << std::string(size_t(depth), ' ') << n->name();
  if (auto* n2 = dynamic_cast<const Node2D*>(n))
    out << " " << n2->position.x << "," << n2->position.y;
  if (auto* p = dynamic_cast<const Prop*>(n))
    out << " " << p->kind << (p->sprite->flip_h ? "~" : "");
  if (auto* t = dynamic_cast<const TileLayer*>(n))
    for (Vec2i c : t->used_cells())
      out << " " << c.x << ":" << c.y << "=" << t->get_cell(c).x << "/" << t->get_cell(c).y;
  out << "\n";
  for (const auto& c : n->children()) out << fingerprint(c.get(), depth + 1);
  return out.str();
}

TEST(WorldAreaTest, APlaceBuiltTwiceIsTheSame) {
  WorldGame g;
  for (const std::string place : {"plaine", "village", "refuge"}) {
    SCOPED_TRACE(place);
    std::string first, second;
    {
      // Each build has its own harness, gone before the next one begins, so the second place
      // cannot pick up nodes or names from the first. The game state is shared by both.
      Harness h;
      first = fingerprint(add_place(h, place, g.game.get()));
    }
    {
      Harness h;
      second = fingerprint(add_place(h, place, g.game.get()));
    }
    EXPECT_EQ(first, second);
    // Guards against a hollow pass: two places that failed to build would also compare equal.
    EXPECT_GT(first.size(), 10000u);
  }
}

TEST(WorldAreaTest, ForestSpotsShowByHourAndWeather) {
  struct Case {
    bool night, rain;
    bool owl, rainy;  // Hulobraise, BrumoussePluie
  };
  for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                        Case{false, true, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "night " << c.night << " rain " << c.rain);
    WorldGame g;
    // Set before the forest is built, so the spots already see this hour and weather on their
    // first frame.
    g.t = WorldGame::moment(c.night, c.rain);
    Harness h;
    WorldArea* forest = add_place(h, "foret", g.game.get());
    h.step_frames(2);
    Node* wild = forest->entities->child_named("Wild");
    ASSERT_NE(wild, nullptr);
    ASSERT_EQ(wild->child_count(), 7u);
    for (const auto& n : wild->children()) {
      auto* w = static_cast<WildCreature*>(n.get());
      // Spots are told apart by node name. Two of the seven depend on the moment; the other five
      // are expected in all three cases.
      const bool want = n->name() == "Hulobraise"       ? c.owl
                        : n->name() == "BrumoussePluie" ? c.rainy
                                                        : true;
      // Activity and visibility are checked separately, as a hidden creature that stayed active
      // would pass a check of its looks alone.
      EXPECT_EQ(w->is_active(), want) << n->name();
      EXPECT_EQ(w->visible, want) << n->name();
    }
  }
}

TEST(WorldAreaTest, WildCreaturesStandOnTheirSpots) {
  WorldGame g;
  for (const std::string place : {"foret", "mare", "plaine"}) {
    Harness h;
    WorldArea* area = add_place(h, place, g.game.get());
    Node* wild = area->entities->child_named("Wild");
    ASSERT_NE(wild, nullptr);
    const auto& table = Locations::wild_table(place);
    ASSERT_EQ(wild->child_count(), table.size());
    // The children stand in the order of the table, so reordering one without the other fails
    // here. The node carries the name of the spot, while the species is compared on its own.
    for (size_t i = 0; i < table.size(); ++i) {
      auto* w = static_cast<WildCreature*>(wild->child(i));
      EXPECT_EQ(w->name(), table[i].spot);
      EXPECT_EQ(w->species->species_id, table[i].species);
      EXPECT_EQ(w->position, WorldArea::at(table[i].tile));
      EXPECT_EQ(w->curious, table[i].curious);
      EXPECT_TRUE(w->is_in_group("wild"));
    }
  }
}

TEST(WorldAreaTest, VillagersWanderByPlace) {
  WorldGame g;
  struct Case {
    std::string place, id, name;
    double radius;
    size_t lines;
  };
  // The radius is 4 tiles in the village and 2 elsewhere.
  for (const Case& c :
       {Case{"village", "Ancien", "Ancien Baltus", 4.0, 3},
        Case{"village", "Marchande", "Mirabelle", 4.0, 3}, Case{"village", "Garcon", "Tim", 4.0, 3},
        Case{"village", "Fermiere", "Rosa", 4.0, 3},
        Case{"foret", "Elio", "Élio, garde forestier", 2.0, 2},
        Case{"plaine", "Maelle", "Maëlle", 2.0, 2},
        Case{"plaine", "Ysolde", "Ysolde, championne d'Ambrelune", 2.0, 2}}) {
    SCOPED_TRACE(c.id);
    Harness h;
    WorldArea* area = add_place(h, c.place, g.game.get());
    auto* v = dynamic_cast<Villager*>(area->entities->child_named(c.id));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->wander_radius, c.radius);
    EXPECT_EQ(v->display_name, c.name);
    EXPECT_EQ(v->lines.size(), c.lines);
    EXPECT_TRUE(v->is_in_group("villager"));
    double farthest = 0;
    // Samples the distance from home 40 times, 30 frames apart: 1200 frames in all, enough for
    // several strolls to show their reach.
    for (int i = 0; i < 40; ++i) {
      h.step_frames(30);
      farthest = std::max(farthest, WorldArea::tiles_between(v->position, v->home()));
    }
    EXPECT_LE(farthest, c.radius + 0.05);
    // Without this lower limit a villager that stood still would pass.
    EXPECT_GT(farthest, 0.5);
  }
}

TEST(WorldAreaTest, TheFoyerGateLeavesThePlayerInTheVillage) {
  WorldGame g;
  Harness h;
  g.game->test_mode = true;
  auto* scene = static_cast<MainScene*>(h.root()->add_child(
      std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
  ASSERT_EQ(scene->world->location_id, "village");
  WorldArea* village = scene->world;
  scene->player->position = WorldArea::at({23.5, 9.4});
  h.step_frames(90);
  // Compares the pointer, not the name: the same area object has to stay, so a village rebuilt in
  // its place would fail.
  EXPECT_EQ(scene->world, village);
  EXPECT_EQ(scene->player->position, WorldArea::at({23.5, 9.4}));
  // A known place swaps the whole area and lands on its arrival marker.
  scene->player->position = WorldArea::at({0, 14.6});
  h.step_frames(10);
  ASSERT_EQ(scene->world->location_id, "refuge");
  EXPECT_EQ(scene->player->position, WorldArea::at({0, 12.5}));
}

TEST(WorldAreaTest, TheWorldViewChainsTheTeamBehindTheCompanion) {
  WorldGame g;
  // The first member becomes the companion that walks with the player; the two tamed after it
  // become Follower0 and Follower1.
  g.game->adopt("lumeli");
  g.game->tame("vulpyr");
  g.game->tame("mochi");
  ASSERT_EQ(g.game->team_members().size(), 3u);
  // Set before the scene is made, because the scene chooses its first place from it.
  g.game->player_location = "foret";
  g.game->test_mode = true;
  Harness h;
  auto* scene = static_cast<MainScene*>(h.root()->add_child(
      std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
  h.step_frames(1);
  ASSERT_EQ(scene->world->location_id, "foret");
  const Vec2 p = scene->player->position;
  EXPECT_EQ(p, WorldArea::at({0, 8}));
  auto* f0 = dynamic_cast<TeamFollower*>(scene->child_named("Follower0"));
  auto* f1 = dynamic_cast<TeamFollower*>(scene->child_named("Follower1"));
  ASSERT_TRUE(f0 && f1);
  // Each one follows the one ahead: Follower1 goes after Follower0, Follower0 after the companion,
  // and the companion after the player.
  EXPECT_EQ(f0->target.get(), scene->lumeli);
  EXPECT_EQ(f1->target.get(), f0);
  // Starting places are set out from the player, one more tile to the left for each follower and
  // 1.2 tiles down, so they do not begin on top of each other.
  EXPECT_LT(f0->position.distance_to(p + WorldArea::at({-1, 1.2})), 1e-6);
  EXPECT_LT(f1->position.distance_to(p + WorldArea::at({-2, 1.2})), 1e-6);
  EXPECT_EQ(scene->lumeli->target.get(), scene->player);
  EXPECT_EQ(scene->lumeli->rest_spot.get(), nullptr);
  // Wild creatures and villagers know the player.
  auto* elio = dynamic_cast<Villager*>(scene->world->entities->child_named("Elio"));
  ASSERT_NE(elio, nullptr);
  EXPECT_EQ(elio->player.get(), scene->player);
  // Rebuilt after travel, still two.
  ASSERT_TRUE(scene->travel("mare"));
  h.step_frames(1);
  // Two, not four: the pair from the forest has to be gone once the new one exists.
  EXPECT_EQ(h.tree().nodes_in_group("team_followers").size(), 2u);
  EXPECT_EQ(scene->player->position, WorldArea::at({19.5, 0.5}));
}

}  // namespace
}  // namespace tolvary
