/*
 * Turns touches on a drawn stage into care actions and shows the needs of the creature on it.
 * CareStage handles presses, moves and releases according to the room's current tool, while
 * process() advances the rinsing, the particles and the sprite each frame. A finished gesture
 * calls CareRoom::give(), which emits `care` and queues a refresh of the bars. Foam outlives a
 * change of tool, which lets soap and shower form one gesture, but showing a member clears it.
 * setup() must run before open(), since it creates the stage, labels and buttons that the other
 * methods write to.
 */
#include "client/ui/care_room.h"

#include <algorithm>
#include <cmath>

#include "base/hash.h"
#include "base/random.h"
#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/creature_look.h"
#include "client/creature/sheet_sprite.h"
#include "client/ui/ui_skin.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_sim.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {
namespace {

constexpr double PI = 3.14159265358979323846;
// The small heart, 5 x 4 cells.
constexpr const char* HEART_SMALL[4] = {".X.X.", "XXXXX", ".XXX.", "..X.."};

// The id is what CareRoom::tool holds and what the stage compares against, so a renamed id must
// change in both places.
struct ToolInfo {
  const char* id;
  const char* caption;
  const char* hint;
};
constexpr std::array<ToolInfo, 4> TOOLS = {{
    {"food", "Manger", "Fais glisser un aliment jusqu'à sa bouche."},
    {"soap", "Savon", "Frotte avec le savon pour faire mousser."},
    {"shower", "Douche", "Rince toute la mousse avec la douche."},
    {"cuddle", "Câlin", "Caresse-le doucement."},
}};

// `need` is the key given to get_need() and also ends the node names of the cell and its bar.
struct NeedInfo {
  const char* caption;
  const char* need;
  Color color;
};
constexpr std::array<NeedInfo, 4> CARE_NEEDS = {{
    {"Faim", "hunger", {0.56f, 0.82f, 0.36f}},
    {"Propreté", "hygiene", {0.45f, 0.75f, 0.95f}},
    {"Bonheur", "happiness", {1.0f, 0.7f, 0.4f}},
    {"Énergie", "energy", {0.95f, 0.85f, 0.35f}},
}};

Color faded(Color c, double a) { return {c.r, c.g, c.b, float(c.a * a)}; }

}  // namespace

// --- CareStage -------------------------------------------------------------------------------

CareStage::CareStage(CareRoom& r) : Control("CareStage"), room(r), fx_(random_u32()) {
  clip_contents = true;
  mouse_filter = MouseFilter::Stop;
  sprite = make_child<SheetSprite>("Creature");
  front = make_child<CanvasItem>("Front");
  // draw() paints the room, and this second item, made after the sprite, paints what belongs over
  // the creature: dirt, foam, the held tool and particles.
  front->on_draw = [this](Canvas& c) { draw_front(c); };
  for (size_t i = 0; i < foods.size(); ++i)
    foods[i] = load_texture(std::string(CareRoom::FOOD_DIR) + CareRoom::FOODS[i] + ".png");
}

// One art pixel in whole stage pixels, never under 2. A stage 430 high gives floor(7.17) = 7,
// hence a creature scale of 11.2 and a body radius of 78.4.
double CareStage::unit() const { return std::max(2.0, std::floor(size.y / 60.0)); }

// Gesture progress is dropped with the old creature, so foam or strokes given to one member never
// count for the next. A null creature stops after that reset, and process() then hides the sprite.
void CareStage::show_creature(const CreaturePtr& creature) {
  state = creature;
  foam.clear();
  foam_made = 0;
  cuddle = 0;
  dragging = -1;
  if (!creature) return;
  const GameState* gs = room.hud ? room.hud->game() : nullptr;
  const SpeciesData* sp =
      gs && gs->tables.species ? gs->tables.species->by_id(creature->species_id) : nullptr;
  CreatureLook::setup_sprite(*sprite, sp, creature->life_stage);
  sprite->modulate = CreatureLook::tint_for(*creature);
}

// Seeded by the uuid, so one creature always shows the same spots; more as hygiene falls.
std::vector<CareStage::Spot> CareStage::dirt_spots() const {
  std::vector<Spot> spots;
  if (!state) return spots;
  const double hygiene = state->get_need("hygiene");
  // Written as a negated "less than" so that a NaN hygiene also yields no spots.
  if (!(hygiene < CareRoom::DIRTY_BELOW)) return spots;
  // Hygiene 59 gives 0 + 2 = 2 spots, 30 gives 3 + 2 = 5, and 0 gives 8. The 60.0 has to stay in
  // step with DIRTY_BELOW.
  const int n = std::clamp(int(std::floor((60.0 - hygiene) / 10.0)) + 2, 2, 8);
  // The generator restarts on each call and spends three draws per spot, so falling hygiene adds
  // spots without moving the earlier ones.
  Rng rng(hash_text(state->creature_uuid));
  const double r = body_radius(), z = unit();
  for (int i = 0; i < n; ++i) {
    const double x = rng.randf_range(-0.7, 0.7) * r;
    const double y = rng.randf_range(-0.5, 0.9) * r;
    spots.push_back({{x, y}, rng.randf_range(1.2, 2.2) * z});
  }
  return spots;
}

void CareStage::add_particle(Vec2 at, Vec2 vel, double life, Color color, double gravity,
                             bool heart) {
  // The lifetime is stored twice: one copy runs down, the other stays whole so the fade can be
  // taken as their ratio.
  particles.push_back({at, vel, life, life, color, gravity, heart});
}

void CareStage::burst(Vec2 at, int n, Color color, bool hearts) {
  for (int i = 0; i < n; ++i) {
    const double a = fx_.randf_range(0, 2 * PI);
    const double v = fx_.randf_range(60, 200);
    // Stage y grows downward, so the negative gravity makes hearts drift up while the other
    // particles fall.
    add_particle(at, {std::cos(a) * v, std::sin(a) * v}, fx_.randf_range(0.4, 0.9), color,
                 hearts ? -40 : 150, hearts);
  }
}

void CareStage::hop(double px) {
  // The distance comes in stage pixels and is divided by the sprite's scale; the lower bound
  // avoids dividing by zero on a stage without height.
  if (sprite) sprite->hop(px / std::max(1e-6, creature_scale()));
}

void CareStage::gui_input(const InputEvent& event) {
  if (event.type == InputEvent::Type::Touch) {
    accept_event();
    // The pointer is brought into stage coordinates before the handlers run, because they read it
    // from the member rather than from the event.
    pointer = global_transform().affine_inverse().xform(event.position);
    pressed = event.pressed;
    // Cleared on press and on release alike, so the flag covers one hold of the shower.
    rinsed_ = false;
    if (event.pressed)
      on_press();
    else
      on_release();
  } else if (event.type == InputEvent::Type::Drag) {
    accept_event();
    // The previous position is kept because stroking is measured as the distance between two
    // moves.
    const Vec2 from = pointer;
    pointer = global_transform().affine_inverse().xform(event.position);
    if (pressed) on_move(from);
  }
}

void CareStage::on_press() {
  if (!state) return;
  const std::string& tool = room.tool;
  if (tool == "food") {
    dragging = -1;
    // Neighbouring slots can overlap: on a 1060 x 430 stage they lie about 90 pixels apart, with a
    // reach of 49 each.
    for (int i = 0; i < int(foods.size()); ++i)
      if (pointer.distance_to(food_slot(i)) <= 7 * unit()) dragging = i;  // the last wins
    // A tap on the body counts as a tickle only when no food was picked up, and it sends no care
    // action.
    if (dragging < 0 && pointer.distance_to(body_center()) <= 1.6 * body_radius()) {
      hop(6);
      burst(body_center() - Vec2{0, body_radius()}, 6, {1.0f, 0.9f, 0.5f});
      GameAudio::play("pop");
    }
  } else if (tool == "soap") {
    lather();
  }
}

void CareStage::on_release() {
  if (dragging < 0) return;
  // The drag ends before the drop is judged, so the food is back in its slot whether or not it was
  // eaten.
  dragging = -1;
  if (!state) return;
  // The mouth is a generous target: 1.2 body radii is about 94 pixels on a stage 430 high.
  if (pointer.distance_to(mouth()) <= 1.2 * body_radius()) {
    chew_left = 0.6;
    burst(mouth(), 10, {0.95f, 0.8f, 0.45f});
    hop(4);
    GameAudio::play("chomp");
    room.give("feed");
  } else {
    room.hint("Plus près de sa bouche !");
  }
}

void CareStage::on_move(Vec2 from) {
  if (!state) return;
  if (room.tool == "soap") {
    lather();
  } else if (room.tool == "cuddle" &&
             pointer.distance_to(body_center()) <= 1.6 * body_radius()) {
    // Travel is measured in stage heights, so the effort does not depend on the screen size: 2.5
    // heights are 1075 pixels on a stage 430 high. Releasing keeps the progress, so several short
    // strokes add up.
    cuddle += pointer.distance_to(from) / std::max(1.0, size.y);
    if (fx_.randf() < 0.25)
      add_particle(pointer, {0, -60}, 0.9, {1.0f, 0.5f, 0.65f}, -40, true);
    if (cuddle >= CareRoom::CUDDLE_NEEDED) {
      cuddle = 0;
      burst(body_center(), 12, {1.0f, 0.5f, 0.65f}, true);
      hop(5);
      GameAudio::play("care");
      room.give("soothe");
    }
  }
}

void CareStage::lather() {
  if (pointer.distance_to(body_center()) > 1.5 * body_radius()) return;
  if (int(foam.size()) >= CareRoom::FOAM_MAX) return;
  // Blobs are stored relative to the body centre, so they stay on the creature if the stage is
  // resized.
  const Vec2 blob = pointer - body_center();
  // A new blob needs more than 3.5 units of distance from each existing one, so rubbing a single
  // spot does not build up foam.
  for (const Vec2& f : foam)
    if (f.distance_to(blob) <= 3.5 * unit()) return;
  foam.push_back(blob);
  // Counts the blobs laid since the last complete rinse. Unlike foam.size(), it does not drop when
  // some are washed off early.
  ++foam_made;
  GameAudio::play("bubble");
  add_particle(pointer, {0, -80}, 0.6, CareStage::FOAM, -40, false);
}

void CareStage::rinse() {
  if (foam.empty()) {
    // Not right after this hold's own rinse, whose hint would flash for one frame only.
    if (foam_made == 0 && !rinsed_) room.hint("Savonne-le d'abord !");
    return;
  }
  const Vec2 c = body_center();
  const double reach = 6 * unit();
  bool washed = false;
  std::erase_if(foam, [&](const Vec2& f) {
    const Vec2 p = c + f;
    // Water falls from the pointer, so a blob above it, or more than 6 units to either side,
    // stays.
    if (p.y < pointer.y || std::abs(p.x - pointer.x) > reach) return false;
    add_particle(p, {fx_.randf_range(-40, 40), 40}, 0.6, CareStage::FOAM, 150, false);
    washed = true;
    return true;
  });
  if (!washed) return;
  rinsed_ = true;
  GameAudio::play("pop");
  // The wash is judged once the last blob is gone. Six blobs laid in all send "clean", while five
  // only bring the hint, and both cases start the count again from zero.
  if (!foam.empty()) return;
  if (foam_made >= CareRoom::FOAM_NEEDED) {
    burst(c, 16, {0.8f, 0.95f, 1.0f});
    GameAudio::play("bell");
    room.give("clean");
  } else {
    room.hint("Plus de mousse avant de rincer !");
  }
  foam_made = 0;
}

void CareStage::process(double dt) {
  clock += dt;
  chew_left = std::max(0.0, chew_left - dt);
  // The shower works on each frame of the hold, even with a still finger, whereas soap needs a
  // press or a move.
  if (pressed && room.tool == "shower" && state) {
    const double z = unit();
    for (int i = 0; i < 2; ++i)
      add_particle(pointer + Vec2{fx_.randf_range(-4 * z, 4 * z), 0}, {0, 380}, 0.6,
                   {0.6f, 0.85f, 1.0f, 0.9f}, 600, false);
    rinse();
  }
  for (Particle& p : particles) {
    // Speed is updated before position, and spent particles are removed after both, so drawing
    // meets only those with life left.
    p.vel.y += p.gravity * dt;
    p.pos += p.vel * dt;
    p.life -= dt;
  }
  std::erase_if(particles, [](const Particle& p) { return p.life <= 0; });
  sprite->visible = state != nullptr;
  if (state) {
    const double s = creature_scale();
    // Only the vertical scale swings: 3 % for breathing, times up to 8 % more while chewing. The
    // position is set anew each frame, so the sprite follows a resized stage.
    double up = s * (1 + 0.03 * std::sin(2.5 * clock));
    if (chew_left > 0) up *= 1 + 0.08 * std::sin(30 * chew_left);
    sprite->position = feet();
    sprite->scale = {s, up};
    sprite->animate({0, 1}, false);
  }
}

// Discs on the unit grid: n rows above and below, row g 2 floor(sqrt(n^2 - g^2)) + 1 units.
void CareStage::disc(Canvas& c, Vec2 center, double radius, Color color) const {
  const double z = unit();
  // The centre snaps to the unit grid so that the rows line up with the other blocks. A radius of
  // 1.8 units gives n = 2 and rows 1, 3, 5, 3 and 1 units wide.
  const Vec2 g{std::round(center.x / z) * z, std::round(center.y / z) * z};
  const int n = int(std::ceil(radius / z));
  for (int row = -n; row <= n; ++row) {
    const int half = int(std::floor(std::sqrt(double(n * n - row * row))));
    c.draw_rect({{g.x - half * z, g.y + row * z}, {(2 * half + 1) * z, z}}, color);
  }
}

void CareStage::draw(Canvas& c) const {
  const double z = unit(), w = size.x, h = size.y;
  const double wall_end = 0.62 * h;
  c.draw_rect({{0, 0}, {w, wall_end}}, WALL);
  // The last stripe is cut short where the wall ends, so it cannot run onto the floor.
  for (double y = 12 * z; y < wall_end; y += 12 * z)
    c.draw_rect({{0, y}, {w, std::min(2 * z, wall_end - y)}}, STRIPE);
  c.draw_rect({{0, wall_end}, {w, h - wall_end}}, FLOOR);
  c.draw_rect({{0, wall_end}, {w, z}}, INK);
  const Vec2 f = feet();
  c.draw_rect({{std::round(f.x / z) * z - 22 * z, std::round(f.y / z) * z - 2 * z}, {44 * z, 5 * z}},
              {0.72f, 0.36f, 0.42f});
  if (room.tool == "food") {
    c.draw_rect({{0.04 * w, 0.83 * h}, {0.43 * w, 0.15 * h}}, {0.45f, 0.3f, 0.22f});
    for (int i = 0; i < int(foods.size()); ++i) {
      // The food being dragged is left out of its slot because draw_front() paints it at the
      // pointer. A texture that is missing or has no width is skipped.
      if (i == dragging || !foods[size_t(i)] || foods[size_t(i)]->width() <= 0) continue;
      const Vec2 sz = foods[size_t(i)]->size() * (0.7 * z);
      const Vec2 slot = food_slot(i);
      c.draw_texture_region(*foods[size_t(i)], {slot - sz * 0.5, sz}, {{0, 0}, foods[size_t(i)]->size()});
    }
  }
}

void CareStage::draw_front(Canvas& c) const {
  const double z = unit();
  const Vec2 bc = body_center();
  for (const Spot& s : dirt_spots()) disc(c, bc + s.offset, s.radius, {0.45f, 0.32f, 0.2f, 0.8f});
  for (const Vec2& f : foam) {
    disc(c, bc + f, 1.8 * z, faded(FOAM, 0.92));
    disc(c, bc + f + Vec2{-0.6 * z, -0.6 * z}, 0.8 * z, {0.85f, 0.92f, 1.0f});
  }
  // The tool is visible only during a hold, at the pointer that the gestures also use.
  if (pressed) {
    const Vec2 p = pointer;
    if (room.tool == "food" && dragging >= 0 && foods[size_t(dragging)]) {
      const Texture& t = *foods[size_t(dragging)];
      const Vec2 sz = t.size() * z;
      c.draw_texture_region(t, {p - sz * 0.5, sz}, {{0, 0}, t.size()});
    } else if (room.tool == "soap") {
      c.draw_rect({{p.x - 4 * z, p.y - 2.5 * z}, {8 * z, 5 * z}}, {1.0f, 0.7f, 0.8f});
      c.draw_rect({{p.x - 4 * z, p.y - 2.5 * z}, {8 * z, z}}, {1.0f, 0.85f, 0.9f});
    } else if (room.tool == "shower") {
      // The shower head is drawn above the pointer, ending one unit over it, so the drops that
      // process() adds at pointer height appear below it.
      c.draw_rect({{p.x - z, p.y - 10 * z}, {2 * z, 7 * z}}, {0.6f, 0.62f, 0.66f});
      c.draw_rect({{p.x - 4 * z, p.y - 3 * z}, {8 * z, 2 * z}}, {0.72f, 0.74f, 0.78f});
    }
  }
  for (const Particle& p : particles) {
    // A particle stays opaque for the first third of its life and then fades: with half its life
    // left, the factor is 0.75.
    const double a = std::min(1.0, 1.5 * p.life / std::max(1e-6, p.full));
    const Color col = faded(p.color, a);
    const Vec2 g{std::floor(p.pos.x / z) * z, std::floor(p.pos.y / z) * z};
    if (!p.heart) {
      c.draw_rect({g, {z, z}}, col);
      continue;
    }
    // The offsets of 2 place the heart's cells around the particle's own cell instead of to its
    // lower right.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        if (HEART_SMALL[y][x] == 'X') c.draw_rect({g + Vec2{(x - 2) * z, (y - 2) * z}, {z, z}}, col);
  }
}

// --- CareRoom --------------------------------------------------------------------------------

void CareRoom::setup(Hud& h) {
  hud = &h;
  build_frame(h, Frame().dimmed(DIM));

  auto* top = box_->make_child<HBoxContainer>("Top");
  top->add_theme_constant_override("separation", 12);
  Button* prev = h._action_button(top, "◀", [this] { show_member(index - 1); }, "Care_prev");
  prev->custom_minimum_size = {84, 64};
  name_ = h._label(top, "", 26, {1.0f, 0.88f, 0.55f}, "Care_name");
  name_->custom_minimum_size = {300, 0};
  name_->size_flags_vertical = SHRINK_CENTER;
  Button* next = h._action_button(top, "▶", [this] { show_member(index + 1); }, "Care_next");
  next->custom_minimum_size = {84, 64};
  for (size_t i = 0; i < CARE_NEEDS.size(); ++i) {
    auto* cell = top->make_child<VBoxContainer>(std::string("Need_") + CARE_NEEDS[i].need);
    cell->size_flags_vertical = SHRINK_CENTER;
    h._label(cell, CARE_NEEDS[i].caption, 14);
    bars_[i] = h._bar(cell, CARE_NEEDS[i].color, {120, 14}, std::string("Care_bar_") + CARE_NEEDS[i].need);
  }

  // The stage is built by hand because its constructor needs the room. The box owns it, and
  // `stage` is a plain pointer to it.
  stage = static_cast<CareStage*>(box_->add_child(std::make_unique<CareStage>(*this)));
  stage->custom_minimum_size = {1060, 430};
  hint_ = h._label(box_, "", 18, Hud::TEXT, "Care_hint");
  hint_->set_horizontal_alignment(Label::HAlign::Center);

  auto* row = box_->make_child<HBoxContainer>("Tools");
  row->add_theme_constant_override("separation", 12);
  row->size_flags_horizontal = SHRINK_CENTER;
  for (const ToolInfo& t : TOOLS) {
    const std::string id = t.id;
    Button* b = h._action_button(row, t.caption, [this, id] { set_tool(id); }, "Care_tool_" + id);
    b->custom_minimum_size = {190, 84};
    tools_.emplace_back(id, b);
  }
  h._action_button(row, "Fermer", [this] { hide(); }, "Care_close")->custom_minimum_size = {170, 84};

  // The connection is made here once, so it exists only if the Hud already has a game state during
  // setup.
  if (GameState* gs = h.game())
    gs->companion_changed.connect_tracked(alive_, [this] { refresh(); });
}

void CareRoom::open(const std::string& uuid) {
  members_.clear();
  if (GameState* gs = hud ? hud->game() : nullptr)
    for (const CreaturePtr& c : gs->team_members())
      if (c && c->life_stage != Stage::EGG) members_.push_back(c);
  if (members_.empty()) {
    if (hud) hud->toast("Aucune créature à soigner.");
    return;
  }
  // Position 0 stands when the uuid is empty or matches no listed member.
  int at = 0;
  for (size_t i = 0; i < members_.size(); ++i)
    if (!uuid.empty() && members_[i]->creature_uuid == uuid) at = int(i);
  // Showing comes first because refresh(), reached through show_member(), returns early while the
  // room is hidden. set_tool() then restores the last tool's highlight and hint.
  show();
  set_tool(tool);
  show_member(at);
}

CreaturePtr CareRoom::creature() const { return stage ? stage->state : nullptr; }

void CareRoom::show_member(int i) {
  if (members_.empty()) return;
  const int n = int(members_.size());
  // Wraps both ways, since the remainder of a negative number is negative in C++. With three
  // members, -1 becomes (-1 + 3) % 3 = 2, the last one, and 3 becomes 0.
  index = ((i % n) + n) % n;
  stage->show_creature(members_[size_t(index)]);
  refresh();
}

void CareRoom::set_tool(const std::string& id) {
  const auto it = std::find_if(TOOLS.begin(), TOOLS.end(), [&](const ToolInfo& t) { return id == t.id; });
  // An unknown id leaves the tool, the buttons and the hint as they were.
  if (it == TOOLS.end()) return;
  tool = id;
  for (auto& [tid, b] : tools_) {
    const bool on = tid == id;
    UiSkin::style_button(*b, on);
    b->modulate = on ? Color::white() : OFF;
  }
  hint(it->hint);
}

void CareRoom::give(const std::string& action) {
  const CreaturePtr c = creature();
  if (!c) return;
  care.emit(c->creature_uuid, action);
  // Further gestures before the deferred call share a single refresh. The flag is cleared when
  // that call runs, so a later gesture can queue its own.
  if (!refresh_queued_) {
    refresh_queued_ = true;
    call_deferred([this] {
      refresh_queued_ = false;
      refresh();
    });
  }
}

void CareRoom::hint(const std::string& text) { hint_->set_text(text); }

std::string CareRoom::hint_text() const { return hint_ ? hint_->text() : ""; }

void CareRoom::refresh() {
  const CreaturePtr c = creature();
  // Nothing is written while the room is hidden; open() catches up by refreshing after it shows
  // the room.
  if (!visible || !c) return;
  const GameState* gs = hud ? hud->game() : nullptr;
  // Level 1 stands in when no game state or balance table is available.
  const int level = gs && gs->tables.balance ? CreatureSim::level_for(c->experience, *gs->tables.balance)
                                             : 1;
  name_->set_text(strf("%s (niv. %d)", c->nickname.c_str(), level));
  for (size_t i = 0; i < CARE_NEEDS.size(); ++i) bars_[i]->set_value(c->get_need(CARE_NEEDS[i].need));
}

}  // namespace tolvary
