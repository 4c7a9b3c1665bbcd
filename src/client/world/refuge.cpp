/*
 * Builds the refuge from a fixed-seed sketch, then adds its fixtures, the garden and one plot node
 * per zone slot. Each plot records its slot number and the element it was last decorated for. When
 * refresh_zones runs, it compares that record with the game's zones and has decorate refill only
 * the plots that differ.
 */
#include "client/world/refuge.h"

#include "base/strings.h"
#include "client/world/locations.h"
#include "client/world/prop.h"
#include "client/world/world_label.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/sprite.h"
#include "rules/core/game_state.h"

namespace tolvary {

// --- Computer -----------------------------------------------------------------------------

Computer::Computer(std::string name) : Node2D(std::move(name)) {
  // The strip covers x -11 to 11 and y -6 to 0, while the drawing reaches up to y -25, so only the
  // base blocks movement.
  auto* body = make_child<StaticBody2D>("Body");
  body->collision_layer = 1;
  body->collision_mask = 0;
  body->add_rect({0, -3}, {22, 6});
}

void Computer::enter_tree() {
  add_to_group("computer");
}

void Computer::draw(Canvas& canvas) const {
  // Paint order matters: each dark rectangle is one pixel larger on every side than the coloured
  // one drawn over it, which leaves the outline showing.
  const Color outline = Color::rgba8(0x13, 0x1b, 0x1b);
  canvas.draw_rect({-12, -12, 24, 12}, outline);
  canvas.draw_rect({-11, -11, 22, 10}, Color::rgba8(0x9b, 0x51, 0x3c));
  canvas.draw_rect({-11, -11, 22, 2}, Color::rgba8(0xf0, 0x67, 0x33));
  canvas.draw_rect({-8, -25, 16, 13}, outline);
  canvas.draw_rect({-7, -24, 14, 11}, Color::rgba8(0x8d, 0x97, 0x7f));
  canvas.draw_rect({-6, -23, 12, 8}, {0.35f, 0.75f, 0.95f, 1.0f});
  canvas.draw_rect({-5, -22, 4, 1}, {0.85f, 0.97f, 1.0f, 1.0f});
  canvas.draw_rect({-2, -13, 4, 2}, outline);
}

// --- RefugeArea ---------------------------------------------------------------------------

const std::vector<RefugeArea::ZoneLook>& RefugeArea::ZONE_LOOK() {
  // Offsets are in tiles from the plot's centre. The name must equal the element text stored in
  // the game's zones, since decorate matches on it; "Eau" also gets a pond there.
  static const std::vector<ZoneLook> t = {
      {"Feu",
       {0.95f, 0.45f, 0.25f, 0.22f},
       {{"rock_brown", {-2, -1}},
        {"rock_brown", {2, 1}},
        {"lamp", {0, -1.5}},
        {"flower_red", {-1, 1}},
        {"rock_brown", {1.5, -1.2}}}},
      {"Eau", {0.3f, 0.6f, 0.95f, 0.18f}, {{"flower_white", {-2.4, 1.6}}, {"bush", {2.4, 1.8}}}},
      {"Nature",
       {0.35f, 0.8f, 0.35f, 0.2f},
       {{"bush", {-2, -1}},
        {"berry_bush", {2, -1}},
        {"tree_light", {0, -1}},
        {"flower_sun", {-1, 1.2}},
        {"flower_sun", {1.5, 1.4}}}},
      {"Lumière",
       {1.0f, 0.95f, 0.5f, 0.2f},
       {{"crystal", {-2, -1}},
        {"crystal", {2, 0}},
        {"lamp", {0, -1.5}},
        {"flower_white", {-1, 1.3}},
        {"flower_white", {1, 1.5}}}},
      {"Terre",
       {0.7f, 0.5f, 0.3f, 0.25f},
       {{"boulders", {-2, -1}},
        {"boulders_grey", {2, -1}},
        {"stump", {0, 1}},
        {"pebble", {-1, 1.5}},
        {"rock_grey", {2, 1.4}}}},
      {"Air",
       {0.75f, 0.9f, 1.0f, 0.22f},
       {{"grass", {-2, -1}},
        {"grass", {1, -1.2}},
        {"grass2", {-1, 1}},
        {"tree_pine", {2.2, 0.5}},
        {"grass", {0, 1.4}}}},
      {"Vent",
       {0.6f, 0.85f, 0.75f, 0.22f},
       {{"grass2", {-2, -1}},
        {"grass2", {2, -1}},
        {"grass2", {0, 1.2}},
        {"tree_dead", {-0.5, -0.8}},
        {"pebble", {2, 1.5}}}},
  };
  return t;
}

Vec2 RefugeArea::zone_center(int slot) {
  // An out-of-range slot gets a default position instead of reading past the table.
  if (slot < 0 || slot >= int(ZONE_SLOTS.size())) return {};
  const Vec2i s = ZONE_SLOTS[size_t(slot)];
  return at({s.x + ZONE_SIZE.x / 2.0, s.y + ZONE_SIZE.y / 2.0});
}

MapSketch RefugeArea::refuge_sketch() {
  MapSketch s({56, 34}, "refuge-v2");
  s.forest_style = "mixte";
  Vec2i tl;
  const std::vector<std::string> rows = Locations::block_rows("refuge", tl);
  s.import_rows(rows, tl);
  // The reservation adds a one-cell margin all round: a slot at (5, 3) is reserved from (4, 2),
  // two cells wider and taller than the zone. Reserving comes before the border and scatter steps,
  // because a reserved cell no longer counts as free.
  for (Vec2i z : ZONE_SLOTS) s.reserve({z.x - 1, z.y - 1, ZONE_SIZE.x + 2, ZONE_SIZE.y + 2});
  // These three rectangles hold the spots build uses: the garden at (-8, -3), the tent at (8, -2),
  // then the hut at (-1, -6) with the computer at (3, -5). Moving one of them means moving its
  // rectangle too.
  s.reserve({-12, -6, 8, 6});
  s.reserve({4, -6, 8, 6});
  s.reserve({-4, -9, 10, 6});
  // The map is 34 rows high and starts at y -17, so this opening, from y 13 to 17, reaches the
  // bottom edge where build puts the village gate.
  s.forest_border(2.0, 4.0, {{-2, 13, 4, 4}});
  // The same points as the SpawnPoint, FromVillage and RestSpot markers in build; keep the two
  // lists in step.
  keep_clear(s, {{0, 4}, {0, 12.5}, {8, -0.5}});
  s.scatter({{"flower_white", 1.0}, {"flower_red", 1.0}, {"clover", 1.0}, {"bush", 0.5}}, 12);
  return s;
}

void RefugeArea::build() {
  apply_sketch(refuge_sketch());
  add_prop("tent", {8, -2});
  add_marker("RestSpot", {8, -0.5});
  add_garden();
  add_prop("hut", {-1, -6});
  add_marker("SpawnPoint", {0, 4});
  add_marker("FromVillage", {0, 12.5});
  add_gate("village", "Village", {0, 16.5}, {4, 1}, false);
  auto* computer = entities->make_child<Computer>("Computer");
  computer->position = at({3, -5});
  for (int i = 0; i < int(ZONE_SLOTS.size()); ++i) {
    auto* plot = entities->make_child<Node2D>("ZoneSlot" + std::to_string(i));
    plot->position = zone_center(i);
    plot->y_sort_enabled = true;
    // The slot must be stored before decorate runs, which reads it back to place the pond;
    // refresh_zones later finds the plot by this value and the group.
    plot->set_meta("slot", i);
    plot->add_to_group("zone_slot");
    decorate(plot, zone_of(i));
  }
}

void RefugeArea::add_garden() {
  auto* garden = entities->make_child<Node2D>("Garden");
  garden->position = at({-8, -3});
  auto* soil = garden->make_child<Sprite2D>("Soil");
  soil->texture = load_texture(SOIL);
  soil->region_enabled = true;
  soil->region = {16, 16, 56, 44};
  soil->centered = false;
  soil->offset = {-28, -46};
  soil->z_index = -5;
  for (int i = 0; i < 4; ++i) {
    std::unique_ptr<Prop> crop = Prop::make("crop_carotte_0");
    if (!crop) continue;
    // Prop::make would name all four "CropCarotte0", so each is renamed before it joins the
    // garden.
    crop->set_name("Crop" + std::to_string(i));
    // Two columns by two rows: i = 3 gives column 1, row 1, hence (10, -10), within the soil
    // picture.
    crop->position = {-10.0 + 20 * (i % 2), -26.0 + 16 * (i / 2)};
    garden->add_child(std::move(crop));
  }
}

std::string RefugeArea::zone_of(int slot) const {
  // Without a game, a slot reads the same as one that has no entry. Keys are slot numbers as
  // decimal text, so slot 3 is looked up as "3".
  if (!game) return "";
  auto it = game->zones.find(std::to_string(slot));
  return it == game->zones.end() ? "" : it->second;
}

// Expects a plot without children, as it only adds. The element is recorded first, even when no
// look matches, so refresh_zones does not rebuild that plot on every call; it then shows the
// free-ground colour and its label, but no decor.
void RefugeArea::decorate(Node2D* plot, const std::string& element) {
  plot->set_meta("element", element);
  const ZoneLook* look = nullptr;
  for (const ZoneLook& z : ZONE_LOOK())
    if (!element.empty() && z.element == element) look = &z;
  const Vec2 size = at({double(ZONE_SIZE.x), double(ZONE_SIZE.y)});
  auto* ground_rect = plot->make_child<RectsNode>("Ground");
  ground_rect->rects = {{-size.x / 2, -size.y / 2, size.x, size.y}};
  ground_rect->color = look ? look->ground : FREE_GROUND;
  ground_rect->z_index = -6;
  const std::string name = element.empty() ? "Terrain libre" : strf("Zone %s", element.c_str());
  add_world_label(plot, name, {-48, -54}, {96, 12}, "Name");
  if (element.empty()) {
    if (std::unique_ptr<Prop> stump = Prop::make("stump")) plot->add_child(std::move(stump));
    return;
  }
  if (!look) return;
  if (element == "Eau") {
    const int slot = int(plot->get_meta("slot", 0).get<int64_t>());
    // A plot with no stored slot falls back to 0, and the clamp keeps the index between 0 and 5.
    const Vec2i tl = ZONE_SLOTS[size_t(std::clamp(slot, 0, 5))];
    Node2D* pond = add_pond({tl.x + 1, tl.y + 1, 4, 2}, "ZonePond");
    // The pond is laid out in map cells under the area, then moved under the plot so that it
    // leaves with the rest of the decor. The returned pointer owns it in between, and subtracting
    // the plot's position keeps it in place: a pond at (100, 60) on a plot at (80, 50) becomes
    // (20, 10).
    std::unique_ptr<Node> owned = remove_child(pond);
    pond->position -= plot->position;
    plot->add_child(std::move(owned));
  }
  for (const ZoneDecor& d : look->decor) {
    std::unique_ptr<Prop> prop = Prop::make(d.kind);
    if (!prop) continue;
    prop->position = d.offset * double(TILE);
    plot->add_child(std::move(prop));
  }
}

// Plot nodes stay where they are and only their children are swapped, so position, slot and group
// survive. If slot 2 was decorated for "Feu" and the game now says "Eau", it is refilled and
// counted; a matching plot is skipped.
int RefugeArea::refresh_zones() {
  int rebuilt = 0;
  for (const auto& c : entities->children()) {
    auto* plot = dynamic_cast<Node2D*>(c.get());
    if (!plot || !plot->is_in_group("zone_slot")) continue;
    const int slot = int(plot->get_meta("slot", 0).get<int64_t>());
    const std::string element = zone_of(slot);
    if (plot->get_meta("element", "").get<std::string>() == element) continue;
    // The old decor leaves the plot now (so the new pieces keep their plain names) and is
    // freed at the end of the frame.
    while (plot->child_count() > 0) leaving_.push_back(plot->remove_child(plot->child(0)));
    // With several plots rebuilt in one pass, the first deferred call empties the shared list and
    // the others find nothing left to free.
    call_deferred([this] { leaving_.clear(); });
    decorate(plot, element);
    ++rebuilt;
  }
  return rebuilt;
}

}  // namespace tolvary
