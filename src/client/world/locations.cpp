/*
 * Holds the tables and the build recipes of the places. The villagers and hand-drawn blocks are
 * read from JSON on first use, while the wild spots and names are written here. Each outdoor
 * recipe has two halves: a *_sketch() function that draws the ground by an ordered run of
 * MapSketch calls, and a build() that applies the sketch and then sets props, markers, gates and
 * creatures on it. The halves share coordinates, so a building, marker or wild spot that moves in
 * one has to be matched in the other. The house has no sketch and builds its room from rectangles.
 */
#include "client/world/locations.h"

#include "base/json.h"
#include "client/npc/villager.h"
#include "client/world/prop.h"
#include "client/world/refuge.h"
#include "client/world/world_label.h"
#include "engine/resources.h"
#include "engine/sprite.h"

namespace tolvary {

namespace {

constexpr const char* VILLAGERS_TABLE = "resources/world/villagers.json";
constexpr const char* BLOCKS_TABLE = "resources/world/blocks.json";

// Anything but an array of at least two values gives a default vector, so a malformed position
// doesn't stop the loading.
Vec2 read_vec(const Json& v) {
  if (!v.is_array() || v.size() < 2) return {};
  return {to_real(v[0], 0, -1000, 1000), to_real(v[1], 0, -1000, 1000)};
}

// Read once, on the first call, and kept. When the resource can't be read an empty object is kept
// in its place, so there is no second attempt in the same run.
const Json& blocks() {
  static const Json doc = read_json_resource(BLOCKS_TABLE).value_or(Json::object());
  return doc;
}

// The spots of a place's wild table, for keep_clear.
std::vector<Vec2> wild_tiles(const std::string& place) {
  std::vector<Vec2> out;
  for (const WildEntry& e : Locations::wild_table(place)) out.push_back(e.tile);
  return out;
}

std::vector<Vec2> villager_tiles(const std::string& place) {
  std::vector<Vec2> out;
  for (const VillagerRecord& v : Locations::villagers_of(place)) out.push_back(v.tile);
  return out;
}

// `a` is taken by value and extended, so the caller's list is untouched; the hand-picked spots
// come first and the table's spots after them.
std::vector<Vec2> join(std::vector<Vec2> a, const std::vector<Vec2>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Relative weights: out of a total of 5, "grass" gets 3 parts (60 %) and "grass2" 2 parts (40 %).
const Weights TALL_GRASS = {{"grass", 3}, {"grass2", 2}};

}  // namespace

const std::vector<std::string>& Locations::PLACE_IDS() {
  static const std::vector<std::string> ids = {"village", "refuge", "foret",
                                               "mare",    "maison", "plaine"};
  return ids;
}

std::string Locations::shown_name(const std::string& place) {
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"village", "Village"},           {"foret", "Forêt d'Ambrelune"},
      {"mare", "Mare aux Lucioles"},    {"plaine", "Plaines de Lunéa"},
      {"maison", "Maison de l'Ancien"}, {"refuge", "Mon refuge"}};
  for (const auto& [id, name] : names)
    if (id == place) return name;
  return "";
}

// The lambda runs once and its table lives as long as the process, so references to it stay valid.
// An unreadable resource gives an empty table: the places still build, without villagers. File
// order is kept and empty lines of speech are dropped.
const std::vector<VillagerRecord>& Locations::VILLAGERS() {
  static const std::vector<VillagerRecord> table = [] {
    std::vector<VillagerRecord> out;
    const std::optional<Json> doc = read_json_resource(VILLAGERS_TABLE);
    if (!doc) return out;
    for (const Json& v : read_list(*doc, "villagers")) {
      VillagerRecord r;
      r.place = read_text(v, "place", "", 20);
      r.id = read_text(v, "id", "", 40);
      r.sheet = read_text(v, "sheet", "", 40);
      r.name = read_text(v, "name", "", 80);
      r.tile = read_vec(read_list(v, "tile"));
      for (const Json& line : read_list(v, "lines")) {
        const std::string text = to_text(line, 400);
        if (!text.empty()) r.lines.push_back(text);
      }
      if (r.place.empty() || r.id.empty()) continue;  // a malformed entry is skipped
      out.push_back(std::move(r));
    }
    return out;
  }();
  return table;
}

// Returns copies, in table order; an unknown place gives an empty list.
std::vector<VillagerRecord> Locations::villagers_of(const std::string& place) {
  std::vector<VillagerRecord> out;
  for (const VillagerRecord& v : VILLAGERS())
    if (v.place == place) out.push_back(v);
  return out;
}

// The tables are function statics, so the returned reference stays valid; a place without wild
// creatures gets the shared empty table. Each table is used twice, by the place's sketch for
// keep_clear and by its build() for add_wild, so moving a spot here moves both together. Tiles may
// be fractional, as in {2, 7.5}.
const std::vector<WildEntry>& Locations::wild_table(const std::string& place) {
  static const std::vector<WildEntry> none;
  static const std::vector<WildEntry> foret = {
      {"BrumousseA", "brumousse", {-4, -1}, true},  {"BrumousseB", "brumousse", {5, 1}, true},
      {"Vulpyr", "vulpyr", {0, -4}, false},         {"BrumoussePluie", "brumousse", {6, -6}, true},
      {"Axolune", "axolune", {-12, -6}, true},      {"Mycelot", "mycelot", {12, -3}, true},
      {"Hulobraise", "hulobraise", {-10, 4}, false}};
  static const std::vector<WildEntry> mare = {{"Coassin", "coassin", {-12, 5}, true},
                                              {"CoassinB", "coassin", {10, -4}, true},
                                              {"Libelune", "libelune", {2, 7.5}, true},
                                              {"Gouttelin", "gouttelin", {-10, -6}, true},
                                              {"GouttelinPluie", "gouttelin", {6, 5}, true}};
  static const std::vector<WildEntry> plaine = {{"TaupinetA", "taupinet", {-6, -9}, true},
                                                {"TaupinetB", "taupinet", {16, 3}, true},
                                                {"Bambouille", "bambouille", {-27, 8}, false},
                                                {"BambouilleB", "bambouille", {26, -12}, true},
                                                {"Kappou", "kappou", {-4, 16}, false},
                                                {"Carpillon", "carpillon", {15, 15}, true},
                                                {"CarpillonB", "carpillon", {-19, -6}, true},
                                                {"Ailefeu", "ailefeu", {6, 3}, false},
                                                {"GouttelinPluie", "gouttelin", {-22, 16}, true}};
  if (place == "foret") return foret;
  if (place == "mare") return mare;
  if (place == "plaine") return plaine;
  return none;
}

// `top_left` is overwritten whatever it held. The cast to int cuts towards zero, so a fractional
// -11.5 in the data would become -11, not -12.
std::vector<std::string> Locations::block_rows(const std::string& name, Vec2i& top_left) {
  std::vector<std::string> rows;
  const Json& b = read_object(blocks(), name);
  const Vec2 tl = read_vec(read_list(b, "top_left"));
  top_left = {int(tl.x), int(tl.y)};
  for (const Json& r : read_list(b, "rows")) rows.push_back(to_text(r, 200));
  return rows;
}

// --- sketches -----------------------------------------------------------------------------

MapSketch Locations::village_sketch() {
  // The order of calls matters in every sketch: ground that must stay open is laid or reserved
  // first, the forest then takes free cells, and the loose props come last to fill what remains.
  MapSketch s({58, 36}, "village-v2");
  s.forest_style = "clair";
  Vec2i tl;
  const std::vector<std::string> rows = block_rows("village", tl);
  s.import_rows(rows, tl);
  // Starts at the plaza's side of the village and ends inside the small plaza below, so the two
  // patches of dirt join.
  s.path({{17, -0.5}, {22, -0.5}, {23.5, 3}, {23.5, 11}}, 2.0, 0.3);
  s.plaza({20, 10, 7, 3});
  // One lot for each house or shop placed in build(), reserved before the border grows so that no
  // tree takes the ground. The lot {-12, -11, 9, 7} covers x from -12 to -4 and y from -11 to -5,
  // which holds the house at {-8, -6}. A building that moves needs its lot moved too.
  for (CellRect lot : {CellRect{-12, -11, 9, 7}, CellRect{4, -11, 9, 7}, CellRect{-12, 2, 9, 7},
                       CellRect{5, 2, 9, 7}, CellRect{-20, -8, 9, 7}, CellRect{12, -8, 9, 7},
                       CellRect{20, 2, 8, 8}})
    s.reserve(lot);
  // Each opening lies around a gate of build(): the one at the top for the forest, the bottom one
  // for the refuge, the left one for the plains.
  s.forest_border(2.5, 5.0, {{-2, -18, 5, 4}, {-3, 14, 6, 4}, {-29, -2, 7, 4}});
  // The first four spots are the SpawnPoint, FromForet, FromRefuge and FromPlaine markers of
  // build(), and the villagers' tiles are added to them. The call sits after the last step that
  // plants forest and before the steps that add loose props.
  WorldArea::keep_clear(
      s, join({{0, 4}, {0, -9.5}, {0, 11}, {-19.5, 0}, {23.5, 13}}, villager_tiles("village")));
  s.meadow({-17, 9}, {4, 3},
           {{"flower_red", 1}, {"flower_white", 1}, {"flower_sun", 1}, {"clover", 1}}, 0.45);
  s.meadow({15, 11}, {3, 2}, {{"flower_white", 1}, {"clover", 1}, {"grass", 1}}, 0.4);
  s.scatter({{"bush", 1.0},
             {"berry_bush", 0.6},
             {"rock_grey", 0.5},
             {"pot_plant", 0.6},
             {"flower_sun", 1.0}},
            16);
  return s;
}

MapSketch Locations::forest_sketch() {
  MapSketch s({56, 40}, "foret-v2");
  s.forest_style = "pins";
  // The map is 40 rows high, so its last row is 19. Starting at y 21 carries the dirt over the
  // edge instead of ending in a rounded tip inside the map; the western path does the same at x
  // -29.
  s.path({{0.5, 21}, {0.5, 15}, {-1.5, 10}, {0.5, 5}, {0.5, 2}}, 2.0, 0.7);
  s.path({{-1, 1}, {-8, 0.5}, {-15, 1.5}, {-22, 0.5}, {-29, 0.5}}, 2.0, 0.8);
  s.plaza({-3, -1, 6, 4});
  s.lake({12, -9}, {5.5, 3.2});
  s.forest_border(3, 6.5, {{-2, 15, 5, 5}, {-28, -1, 6, 3}});
  // Groves only take free cells, so they follow the paths, the plaza and the lake and can't cover
  // them.
  for (auto [c, r] : std::vector<std::pair<Vec2, Vec2>>{{{-15, -9}, {4, 2.5}},
                                                        {{17, 7}, {4.5, 3}},
                                                        {{-17, 10}, {3.5, 2.5}},
                                                        {{3, -13}, {3, 2}},
                                                        {{-6, 8}, {2.5, 2}},
                                                        {{21, -4}, {2.5, 3}}})
    s.grove(c, r);
  // {0, 8} and {-25, 0.5} are the SpawnPoint and FromMare markers of build().
  WorldArea::keep_clear(s, join({{0, 8}, {0, 13}, {-25, 0.5}, {-3, 10}}, wild_tiles("foret")));
  s.meadow({-10, -4}, {5, 3}, TALL_GRASS, 0.6);
  s.meadow({10, -1}, {4, 3}, TALL_GRASS, 0.6);
  s.meadow({-10, 5}, {4, 2.5}, TALL_GRASS, 0.55);
  s.meadow({8, 11}, {4, 2.5}, {{"flower_red", 1}, {"flower_white", 1}, {"clover", 1}, {"grass", 1}},
           0.5);
  s.scatter({{"stump", 2.0},
             {"rock_brown", 1.5},
             {"boulders", 1.0},
             {"berry_bush", 1.5},
             {"bush", 1.5},
             {"crystal", 0.7},
             {"pebble", 1.0},
             {"flower_white", 1.0}},
            34);
  return s;
}

MapSketch Locations::pond_sketch() {
  MapSketch s({46, 30}, "mare-v2");
  s.forest_style = "clair";
  // Lakes come before the path here because path() leaves water alone, while lake() writes over
  // whatever it meets, dirt included.
  s.lake({-1, 0}, {9, 5});
  s.lake({-13, -5}, {3, 2});
  s.path({{24, 0.5}, {17, 0.5}, {12, -2.5}, {10, -7}}, 2.0, 0.5);
  s.forest_border(2.5, 5.5, {{18, -1, 6, 3}});
  WorldArea::keep_clear(s, join({{15, 0.5}, {17.5, 0.5}}, wild_tiles("mare")));
  s.meadow({-9, 9}, {5, 2.5}, {{"grass", 2}, {"grass2", 2}, {"flower_white", 0.5}}, 0.55);
  s.meadow({9, 8}, {4, 2.5}, {{"grass", 2}, {"grass2", 2}, {"clover", 0.5}}, 0.55);
  s.meadow({6, -9}, {4, 2}, {{"flower_red", 1}, {"flower_white", 1}, {"flower_sun", 1}}, 0.45);
  s.scatter(
      {{"rock_grey", 1.0}, {"boulders_grey", 0.6}, {"bush", 1.0}, {"stump", 0.5}, {"pebble", 1.0}},
      16);
  return s;
}

MapSketch Locations::plains_sketch() {
  MapSketch s({72, 46}, "plaine-v2");
  s.forest_style = "mixte";
  s.lake({-6, 9}, {8, 4.5});
  s.lake({14, 8}, {5, 3.5});
  s.lake({-24, -11}, {4.5, 3});
  s.lake({18, -11}, {4, 2.5});
  // The main road crosses from the eastern gate to the west; the three calls after it branch off,
  // each starting on or near this line so that the dirt connects.
  s.path({{37, 0.5}, {28, 0.5}, {18, -1}, {8, 0.5}, {-4, -0.5}, {-16, 1}, {-28, 0}}, 2.0, 0.9);
  s.path({{4, 0}, {5, -8}, {2, -15}}, 2.0, 0.8);
  s.path({{-16, 1}, {-18, 8}, {-15, 16}}, 2.0, 0.8);
  s.path({{24, 0}, {25, 9}, {23, 17}}, 2.0, 0.8);
  s.forest_border(2.5, 5.5, {{31, -1, 6, 3}});
  for (auto [c, r] : std::vector<std::pair<Vec2, Vec2>>{{{-30, 12}, {3, 3}},
                                                        {{-10, -15}, {4, 2.5}},
                                                        {{10, -16}, {3, 2}},
                                                        {{30, 13}, {3, 3.5}},
                                                        {{-1, -6}, {2, 1.5}},
                                                        {{-28, -2}, {2.5, 2}}})
    s.grove(c, r);
  WorldArea::keep_clear(s,
                        join({{27, 0.5}, {29.5, 0.5}, {22, -3}, {-27, -3}}, wild_tiles("plaine")));
  s.meadow({-6, -10}, {6, 3}, TALL_GRASS, 0.55);
  s.meadow({15, 3}, {4, 2.5}, TALL_GRASS, 0.55);
  s.meadow({-26, 8}, {4, 3}, TALL_GRASS, 0.55);
  s.meadow({26, -11}, {4, 2.5}, TALL_GRASS, 0.5);
  s.meadow({7, 3}, {3, 2}, {{"flower_red", 1}, {"flower_sun", 2}, {"flower_white", 1}}, 0.5);
  s.meadow({-12, -3}, {4, 2},
           {{"flower_red", 1}, {"flower_sun", 1}, {"flower_white", 2}, {"clover", 1}}, 0.45);
  s.meadow({8, 16}, {5, 2.5}, {{"flower_sun", 2}, {"clover", 1}}, 0.45);
  // Full-grown trees are scattered here among the stones and bushes, so single trees stand in the
  // open as well as in the forest cells.
  s.scatter({{"tree_round", 1.0},
             {"tree_cherry", 0.8},
             {"big_green", 0.6},
             {"tree_yellow", 0.5},
             {"bush", 1.5},
             {"berry_bush", 1.0},
             {"rock_brown", 1.0},
             {"boulders", 0.6},
             {"stump", 0.6},
             {"pebble", 1.0}},
            46);
  return s;
}

// Each call draws the whole sketch again and returns it by value, so a caller that needs it more
// than once should keep the result.
std::optional<MapSketch> Locations::sketch_for(const std::string& place) {
  if (place == "village") return village_sketch();
  if (place == "foret") return forest_sketch();
  if (place == "mare") return pond_sketch();
  if (place == "plaine") return plains_sketch();
  if (place == "refuge") return RefugeArea::refuge_sketch();
  return std::nullopt;
}

// The ids are distinct, so at most one line makes a place; an unknown id leaves the pointer null.
// The place comes back with its game set but not built, as build() isn't called here. `game` is a
// plain pointer that the place doesn't own.
std::unique_ptr<WorldArea> Locations::make_place(const std::string& place, GameState* game) {
  std::unique_ptr<WorldArea> area;
  if (place == "village") area = std::make_unique<VillageArea>();
  if (place == "foret") area = std::make_unique<ForestArea>();
  if (place == "mare") area = std::make_unique<PondArea>();
  if (place == "plaine") area = std::make_unique<PlainsArea>();
  if (place == "maison") area = std::make_unique<HouseArea>();
  if (place == "refuge") area = std::make_unique<RefugeArea>();
  if (area) area->game = game;
  return area;
}

// --- places -------------------------------------------------------------------------------

void VillageArea::build() {
  // The ground comes first, then what stands on it. A "From…" marker is where someone coming from
  // that place arrives, and it is kept a little way from the gate leading back: FromForet at y
  // -9.5 is 3 tiles from its gate at y -12.5. Moving one without the other could put arrivals on
  // the gate.
  apply_sketch(Locations::village_sketch());
  add_prop("statue_orb", {0, 0.5}, false, "Fountain");
  add_prop("house_orange", {-8, -6});
  add_prop("house_red", {8, -6});
  add_prop("shop", {-8, 8});
  add_prop("house_green", {9, 8});
  add_prop("house_stone", {-16, -3});
  add_prop("house_wood", {16, -3});
  add_prop("torii", {0, -4.5});
  add_marker("SpawnPoint", {0, 4});
  add_marker("FromForet", {0, -9.5});
  add_marker("FromRefuge", {0, 11});
  add_gate("foret", "Forêt d'Ambrelune", {0, -12.5}, {3, 1}, true);
  add_gate("refuge", "Mon refuge", {0, 14.5}, {4, 1}, false);
  add_marker("FromPlaine", {-19.5, 0});
  add_gate("plaine", "Plaines de Lunéa", {-21.5, 0}, {1, 2}, false);
  add_prop("house_beige", {23.5, 9}, false, "Foyer");
  add_marker("FromFoyer", {23.5, 10.6});
  add_gate("foyer", "Mon foyer", {23.5, 9.35}, {1.2, 0.5}, false);
  add_marker("FromMaison", {-8, -4.6});
  // Door gates are small and sit just in front of the house's foot: the orange house stands at y
  // -6, its gate at -5.65 and the arrival marker at -4.6.
  add_gate("maison", "Maison de l'Ancien", {-8, -5.65}, {1.2, 0.5}, false);
  // The village's own villagers keep the default, wider stroll.
  for (const VillagerRecord& r : Locations::villagers_of("village")) {
    // Made by hand instead of through add_villager(), which the forest and the plains use. Moving
    // the pointer into `entities` hands over ownership, so `v` must be fully set up before that
    // line.
    auto v = std::make_unique<Villager>(r.id);
    v->sheet = std::string(CHARACTER_DIR) + r.sheet + ".png";
    v->display_name = r.name;
    v->lines = r.lines;
    v->position = at(r.tile);
    entities->add_child(std::move(v));
  }
}

void ForestArea::build() {
  // The markers and gates match the sketch's two openings: the village gate lies at the bottom
  // edge, the pond's at the left edge.
  apply_sketch(Locations::forest_sketch());
  add_marker("SpawnPoint", {0, 8});
  add_marker("FromVillage", {0.5, 15});
  add_gate("village", "Village", {0.5, 19.5}, {4, 1}, false);
  add_marker("FromMare", {-25, 0.5});
  add_gate("mare", "Mare aux Lucioles", {-27.5, 0.5}, {1, 2}, false);
  add_wild(Locations::wild_table("foret"));
  for (const VillagerRecord& r : Locations::villagers_of("foret"))
    add_villager(r.id, r.sheet, r.tile, r.name, r.lines);
}

void PondArea::build() {
  // The pond is reached from the forest alone, so its one gate and one arrival marker both stand
  // at the eastern opening.
  apply_sketch(Locations::pond_sketch());
  add_marker("SpawnPoint", {15, 0.5});
  add_marker("FromForet", {19.5, 0.5});
  add_gate("foret", "Forêt d'Ambrelune", {22.5, 0.5}, {1, 2}, false);
  add_wild(Locations::wild_table("mare"));
}

void PlainsArea::build() {
  // The only gate is at the eastern edge, inside the sketch's opening that starts at x 31.
  apply_sketch(Locations::plains_sketch());
  add_marker("SpawnPoint", {27, 0.5});
  add_marker("FromVillage", {31, 0.5});
  add_gate("village", "Village", {35.5, 0.5}, {1, 2}, false);
  add_wild(Locations::wild_table("plaine"));
  for (const VillagerRecord& r : Locations::villagers_of("plaine"))
    add_villager(r.id, r.sheet, r.tile, r.name, r.lines);
}

void HouseArea::build() {
  map_size = {12, 12};
  auto* dark = make_child<RectsNode>("Dark");
  // A large dark sheet centred on the origin, drawn far below the room (-20 against -8), so the
  // view beyond the small interior isn't empty.
  dark->rects = {{-600, -600, 1200, 1200}};
  dark->color = Color::rgba8(0x13, 0x1b, 0x1b);
  dark->z_index = -20;
  auto* room = make_child<Sprite2D>("Room");
  room->texture = load_texture(INTERIOR);
  room->region_enabled = true;
  room->region = {394, 6, 124, 154};
  // Centring the 124 by 154 region puts it from -62 to 62 across and -77 to 77 down; the wall
  // rectangles and the doormat are given in these same coordinates.
  room->centered = true;
  room->z_index = -8;
  auto* walls = make_child<StaticBody2D>("Walls");
  walls->collision_layer = 1;
  // The walls sit on layer 1 to be hit by others and look for nothing themselves.
  walls->collision_mask = 0;
  // The first four rectangles enclose exactly FLOOR, x from -54 to 54 and y from -30 to 70; the
  // last blocks the floor's upper right corner, x from 18 to 54 and y from -30 to -4. A change to
  // FLOOR has to be repeated here.
  for (Rect2 r : {Rect2{-94, -70, 188, 40}, Rect2{-94, 70, 188, 40}, Rect2{-94, -30, 40, 100},
                  Rect2{54, -30, 40, 100}, Rect2{18, -30, 36, 26}})
    walls->add_rect(r.center(), r.size);
  add_prop("table", {-1.6, 1.4});
  add_prop("pot_plant", {-2.8, -0.9});
  // The doormat's centre is at y 72, just past the floor's lower edge at 70. Going 18 up gives y
  // 54, on the floor and off the gate, so an arrival doesn't start on the way out.
  const Vec2 inside = DOORMAT - Vec2{0, 18};
  // Markers and gates are given in tiles while the room is laid out in pixels, hence the division.
  // With a single door, both markers share one spot.
  add_marker("SpawnPoint", inside / double(TILE));
  add_marker("FromVillage", inside / double(TILE));
  add_gate("village", "", DOORMAT / double(TILE), {1.6, 0.5}, false);
}

}  // namespace tolvary
