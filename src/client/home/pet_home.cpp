/*
 * Runs the pet-home screen: a bedroom and a garden side by side where creatures live, above a tray
 * of things to drag. setup() builds the widgets and must come first; rebuild() then turns the team
 * into pictures, and while the screen is shown process() moves camera, layout, ball and pets for
 * draw() and draw_front() to paint. Touches pass through press(), move() and release(), which
 * share `dragging`, `touched` and `carried`. Changes to the game leave through home_action(),
 * locally or by the online sender, and return in finish_action(); cares leave by the `care`
 * signal.
 */
#include "client/home/pet_home.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/online/act_sender.h"
#include "client/ui/ui_skin.h"
#include "client/world/prop.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "engine/sprite.h"
#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"

namespace tolvary {

// The layer drawn above the creatures: side dimming, way-signs, bubbles, particles, the item
// under the finger.
class HomeFront : public Node2D {
 public:
  explicit HomeFront(PetHome* home) : Node2D("Front"), home_(home) {}
  void draw(Canvas& canvas) const override { home_->draw_front(canvas); }

 private:
  // Borrowed: setup() makes this node a child of the same screen, so nothing is freed through the
  // pointer.
  PetHome* home_;
};

namespace {

// Each id is at once a tray slot, a value of `dragging` and the stem of a picture file, in tray
// order from left to right. A new tool needs a picture of that name and a case in release_drag().
constexpr const char* TOOLS[] = {"apple", "cookie", "fish", "soap", "ball"};
constexpr double TAU = 6.283185307179586;

// These ids may be eaten or lie on the floor. A food listed in TOOLS but not here would fall
// through release_drag() to the soap case and do nothing.
bool is_food(const std::string& id) { return id == "apple" || id == "cookie" || id == "fish"; }

// Puts the value in place of the first "%s" and leaves a pattern without one unchanged. The value
// is not read as a format, so a player name that contains a percent sign comes out as typed.
std::string replace_s(std::string pattern, const std::string& value) {
  const auto at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// Returns the nearest point of the rectangle, edges included. The size must not be negative, since
// std::clamp is undefined when its lower bound exceeds the upper one.
Vec2 clamp_into(Vec2 p, const Rect2& r) {
  return {std::clamp(p.x, r.position.x, r.position.x + r.size.x),
          std::clamp(p.y, r.position.y, r.position.y + r.size.y)};
}

// A fixed hash of a cell position: the garden looks the same every frame and every start.
uint32_t cell_hash(int x, int y) {
  // The products overflow on purpose; in uint32_t that wraps by rule, where in int it would be
  // undefined.
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// The list is indexed by cell_hash() modulo 7. Two of the tiles stand in it twice, which gives
// them two chances in seven against one for the others.
constexpr Rect2 GRASS_TILES[7] = {{416, 112, 16, 16}, {336, 256, 16, 16}, {416, 112, 16, 16},
                                  {336, 256, 16, 16}, {384, 112, 16, 16}, {368, 128, 16, 16},
                                  {384, 128, 16, 16}};

// `set` is a JSON object whose keys are the uuids of creatures that have already hatched on this
// device. One instance serves the whole process, so it outlives a closed or rebuilt screen.
struct Hatched {
  bool loaded = false;
  Json set = Json::object();
};
Hatched& hatched() {
  static Hatched h;
  return h;
}
std::string hatched_path() { return join_path(user_data_dir(), PetHome::HATCHED_FILE); }
// Reads the file at most once until reset_hatched(). In test mode the disk is left alone and the
// set starts empty.
void load_hatched(bool test_mode) {
  Hatched& h = hatched();
  if (h.loaded) return;
  // Set before the read, so a missing or unreadable file counts as an empty set instead of being
  // tried again on the next call.
  h.loaded = true;
  h.set = Json::object();
  std::string text;
  if (test_mode || !read_file(hatched_path(), text)) return;
  // With exceptions turned off, bad JSON comes back as a discarded value; that, or a root that is
  // not an object, leaves the empty set in place.
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_discarded() && j.is_object()) h.set = std::move(j);
}

// Freed at the end of the frame; until then out of sight and out of the way of names.
void discard(CanvasItem* node) {
  node->hide();
  node->set_name("Gone");
  node->queue_free();
}

// Indexed by stage_index() in refresh_card(), so the order must follow the life stages from egg to
// adult.
const char* STAGE_WORDS[] = {"œuf", "bébé", "juvénile", "adolescent", "adulte"};

}  // namespace

PetHome::PetHome() : ChildScreen("PetHome") {}
PetHome::~PetHome() = default;

// Null until setup() has stored the hud, and whenever the hud has no game; callers test for it
// before use.
GameState* PetHome::game() const { return hud ? hud->game() : nullptr; }

// ---------------------------------------------------------------------------------------
// Building

void PetHome::setup(Hud& h) {
  // Stored first, because the labels, buttons and overlays below are built through it.
  hud = &h;
  hide();
  set_anchors_preset(Preset::FullRect);
  mouse_filter = MouseFilter::Stop;
  bedroom_ = try_load_texture(std::string(ART) + "room_bedroom.png");
  bubble_hungry_ = try_load_texture(std::string(ART) + "bubble_hungry.png");
  bubble_love_ = try_load_texture(std::string(ART) + "bubble_love.png");
  heart_ = try_load_texture(std::string(ART) + "effects/heart.png");
  zzz_ = try_load_texture(std::string(ART) + "effects/zzz.png");
  for (const char* id : TOOLS)
    items_[id] = try_load_texture(std::string(ART) + "items/" + id + "_16.png");
  const auto& sheets = Prop::SHEETS();
  // Without this sheet nature_ stays null and scene_picture() paints the garden in one flat green.
  if (auto it = sheets.find("pp_nature"); it != sheets.end()) nature_ = try_load_texture(it->second);

  pets_layer = make_child<Node2D>("Pets");
  // Creatures and upright decor share this layer and are sorted by y, so whichever stands lower in
  // the room covers what is behind it.
  pets_layer->y_sort_enabled = true;
  front = static_cast<HomeFront*>(add_child(std::make_unique<HomeFront>(this)));

  // Top bar.
  top = make_child<VBoxContainer>("HomeTop");
  top->set_anchors_preset(Preset::TopWide);
  top->set_offsets(16, 8, -16, 8);
  top->add_theme_constant_override("separation", 6);
  top->mouse_filter = MouseFilter::Ignore;
  coins_label = hud->_label(top, "0 pièces", 26, Color(1, 0.86f, 0.4f), "HomeCoins");
  hint_label = hud->_label(top, "", 16, Color(1, 0.95f, 0.85f), "HomeHint");
  hint_label->set_autowrap(true);
  auto* row = top->make_child<FlowContainer>("HomeButtons");
  row->set_alignment(BoxContainer::Alignment::Center);
  row->add_theme_constant_override("h_separation", 10);
  row->add_theme_constant_override("v_separation", 8);
  row->mouse_filter = MouseFilter::Ignore;
  auto button = [&](const std::string& text, std::function<void()> fn, const std::string& name) {
    Button* b = hud->_action_button(row, text, std::move(fn), name);
    b->custom_minimum_size = {160, 76};
    return b;
  };
  visit_button = button("Visiter", [this] { open_visit_list(); }, "Home_visit");
  visit_button->hide();
  shop_button = button("Boutique", [this] { open_shop(); }, "Home_shop");
  decor_button = button("Décorer", [this] { set_decorating(!decorating); }, "Home_decor");
  // The same button ends a visit while one is on; refresh_visit_buttons() changes its text to
  // match.
  menu_button = button("Menu", [this] {
    if (visit_on()) {
      end_visit(true, "");
      return;
    }
    menu.root->show();
  }, "Home_close");

  // Pet card.
  card = hud->_panel(this, Hud::PANEL_BG, "PetCard");
  card->hide();
  auto* card_box = card->make_child<VBoxContainer>("PetCardBox");
  card_box->add_theme_constant_override("separation", 8);
  card_text = hud->_label(card_box, "", 18, Hud::TEXT, "PetCardText");
  auto* card_row = card_box->make_child<HBoxContainer>("PetCardButtons");
  card_row->add_theme_constant_override("separation", 10);
  rename_button = hud->_action_button(card_row, "Renommer", [this] {
    if (selected && !selected->is_visitor) open_name(selected);
  }, "Pet_rename");
  adopt_button = hud->_action_button(card_row, "Adopter", [this] { adopt_selected(); }, "Pet_adopt");
  for (Button* b : {rename_button, adopt_button}) {
    b->custom_minimum_size = {170, 56};
    b->set_font_size(18);
  }

  // Shop.
  const Color dim{0.08f, 0.06f, 0.14f, 0.7f};
  shop = hud->_overlay(this, "HomeShop", 600, 12);
  shop.root->color = dim;
  auto* head = shop.box->make_child<HBoxContainer>("ShopHead");
  head->add_theme_constant_override("separation", 20);
  hud->_label(head, "Boutique", 28, Color(1, 0.88f, 0.55f), "ShopTitle");
  shop_coins = hud->_label(head, "", 22, Color(1, 0.86f, 0.4f), "ShopCoins");
  shop_coins->size_flags_horizontal = EXPAND_FILL;
  shop_coins->size_flags_vertical = SHRINK_CENTER;
  Button* close = hud->_action_button(head, "Fermer", [this] { shop.root->hide(); }, "Shop_close");
  close->custom_minimum_size = {150, 64};
  shop_grid = shop.box->make_child<GridContainer>("ShopGrid");
  shop_grid->size_flags_horizontal = SHRINK_CENTER;
  shop_grid->add_theme_constant_override("h_separation", 10);
  shop_grid->add_theme_constant_override("v_separation", 10);

  // Naming.
  naming = hud->_overlay(this, "NamePanel", 480, 14);
  naming.root->color = Color(0.08f, 0.06f, 0.14f, 0.6f);
  hud->_label(naming.box, "Comment veux-tu l'appeler ?", 26, Color(1, 0.88f, 0.55f), "NameTitle")
      ->set_horizontal_alignment(Label::HAlign::Center);
  name_edit = hud->_field(naming.box, "", false, "NameEdit");
  name_edit->custom_minimum_size = {420, 64};
  name_edit->set_font_size(26);
  name_edit->set_max_length(static_cast<int>(GameState::NAME_MAX_CHARS));
  name_edit->size_flags_horizontal = SHRINK_CENTER;
  // The keyboard and the button both lead to confirm_name(), whose busy test drops a second
  // confirmation while the first is still unanswered.
  name_edit->text_submitted.connect_tracked(life(), [this](const std::string&) { confirm_name(); });
  auto* name_row = naming.box->make_child<HBoxContainer>("NameButtons");
  name_row->add_theme_constant_override("separation", 12);
  name_row->set_alignment(BoxContainer::Alignment::Center);
  Button* ok = hud->_action_button(name_row, "C'est son nom !", [this] { confirm_name(); }, "Name_ok");
  ok->custom_minimum_size = {230, 84};
  // Keeps the present name. Clearing name_uuid turns a later confirm_name() into a no-op.
  Button* later = hud->_action_button(name_row, "Plus tard", [this] {
    naming.root->hide();
    name_uuid.clear();
  }, "Name_later");
  later->custom_minimum_size = {180, 84};

  // Visit list (filled by the visit flow).
  visit_panel = hud->_overlay(this, "VisitPanel", 520, 12);
  visit_panel.root->color = dim;
  hud->_label(visit_panel.box, "Rendre visite à…", 28, Color(1, 0.88f, 0.55f), "VisitTitle");
  visit_list = visit_panel.box->make_child<VBoxContainer>("VisitList");
  visit_list->add_theme_constant_override("separation", 8);
  hud->_action_button(visit_panel.box, "Fermer", [this] { visit_panel.root->hide(); }, "Visit_close");

  // Home menu.
  menu = hud->_overlay(this, "HomeMenu", 620, 12);
  menu.root->color = dim;
  auto* grid = menu.box->make_child<GridContainer>("MenuGrid");
  grid->set_columns(2);
  grid->add_theme_constant_override("h_separation", 12);
  grid->add_theme_constant_override("v_separation", 12);
  const std::pair<const char*, const char*> entries[] = {
      {"minigames", "Mini-jeux"}, {"creatures", "Mes créatures"}, {"bag", "Sac"},
      {"account", "Compte"},      {"credits", "Crédits"},         {"restart", "Recommencer à zéro"},
      {"world", "Explorer le monde"}, {"close", "Fermer"}};
  for (const auto& [id, text] : entries) {
    const std::string key = id;
    Button* b = hud->_action_button(grid, text, [this, key] {
      menu.root->hide();
      // The way out to the world; the world HUD's "Maison" brings the player back.
      if (key == "world") {
        close_home();
        return;
      }
      // The other ids go to whoever listens to menu_requested, so they are part of that contract
      // and not mere labels.
      if (key != "close") menu_requested.emit(key);
    }, std::string("Menu_") + id);
    b->custom_minimum_size = {300, 84};
  }

  refresh_hint();
  // Changes that arrive while the screen is hidden are skipped, which loses nothing because open()
  // rebuilds from the game. A guest skips team changes too: the creatures on screen are then the
  // host's, not the player's own team.
  if (GameState* g = game()) {
    g->team_changed.connect_tracked(life(), [this] {
      if (is_visible_in_tree() && !is_guest()) rebuild();
    });
    g->home_changed.connect_tracked(life(), [this] {
      if (is_visible_in_tree()) refresh_home();
    });
  }
}

// The screen is shown before the rebuild because refresh_home() plays the coin gain on a visible
// screen only; coins earned while the home was closed can thus appear on the way in.
void PetHome::open() {
  show();
  if (hud) hud->set_map_ui(false);
  rebuild();
}

// Also drops the selection and leaves decorating mode, so the next open() starts with no card and
// with the ordinary tray.
void PetHome::close_home() {
  hide();
  if (hud) hud->set_map_ui(true);
  menu.root->hide();
  card->hide();
  shop.root->hide();
  naming.root->hide();
  selected = nullptr;
  set_decorating(false);
}

// The page goes back to 0 both ways, since the stock of unplaced pieces may have changed by the
// next time.
void PetHome::set_decorating(bool on) {
  decorating = on;
  decor_page = 0;
  decor_button->set_text(on ? "Terminé" : "Décorer");
  refresh_hint();
}

// Zone 0 is the bedroom and 1 the garden; other numbers are clamped. This changes the target
// alone, and process() then glides the camera there.
void PetHome::show_zone(int z) {
  view = std::clamp(z, 0, 1);
  refresh_hint();
}

// An empty `actions` selects the local route in home_action(). The sender is captured as a bare
// pointer, so it has to outlive its use here or be replaced by a call with null.
void PetHome::use_act_sender(ActSender* sender) {
  if (!sender) {
    actions = nullptr;
    return;
  }
  actions = [sender](std::string kind, Json args) -> Task<ActResult> {
    return sender->act(std::move(kind), std::move(args));
  };
}

// ---------------------------------------------------------------------------------------
// Geometry

HomeLayout PetHome::compute_layout(Vec2 view_size, double top_h, double safe_bottom,
                                   double camera) {
  // Works from its arguments and class constants alone, with no widget or screen state, so the
  // sizes can be computed for any view.
  HomeLayout l;
  l.tray_top = view_size.y - TRAY_H - safe_bottom;
  const double avail_h = l.tray_top - top_h;
  // The scale is a whole number, and at least 1 even on a tiny view. scene_picture() relies on
  // that when it enlarges pixels by an integer factor.
  l.k = std::max(1.0, std::floor(std::min(view_size.x / ZONE_W, avail_h / SCENE_SIZE.y)));
  // Height left over by the whole-number scale goes into a taller room, up to 400 room pixels;
  // what remains beyond that is split above and below the scene by the origin.
  l.scene_h = std::clamp(std::floor(avail_h / l.k), SCENE_SIZE.y, 400.0);
  // Puts room x = camera + 80 at the middle of the view. With a width of 720 and k = 4, camera 0
  // gives 360 - 320 = 40, so the bedroom fills screen x 40 to 680; camera 160 gives -600 and the
  // garden takes the same place.
  l.origin = {std::floor(view_size.x / 2 - (camera + 80) * l.k),
              top_h + std::floor((avail_h - l.scene_h * l.k) / 2)};
  return l;
}

void PetHome::layout() {
  // Before the first layout pass the screen has no size yet: the view's is the same.
  const Vec2 view_size = size.x > 0 ? size : (tree() ? tree()->view_size() : Vec2{720, 1280});
  const double safe_top = hud ? hud->safe_top : 0;
  const double safe_bottom = hud ? hud->safe_bottom : 0;
  // This runs each frame, so the offsets are written only when the safe area has really changed.
  if (top->offset(SIDE_TOP) != 8 + safe_top) {
    top->set_offset(SIDE_TOP, 8 + safe_top);
    top->set_offset(SIDE_BOTTOM, 8 + safe_top);
  }
  // Taken from the bar's minimum size, so a hint that wraps onto another line pushes the scene
  // down instead of covering it.
  top_h = 8 + safe_top + top->combined_minimum_size().y + 10;
  const HomeLayout l = compute_layout(view_size, top_h, safe_bottom, camera_x);
  k = l.k;
  scene_h = l.scene_h;
  tray_top = l.tray_top;
  origin = l.origin;
  card->position = {16, top_h + 8};
}

// Index 0 is the bedroom floor and 1 the garden; rebuild_from(), decide() and drop_carried()
// depend on that order. Both end 6 pixels above the bottom of the scene: 80 + scene_h - 86 and 62
// + scene_h - 68 are each scene_h - 6.
std::vector<Rect2> PetHome::floors() const {
  return {{10, 80, 140, scene_h - 86}, {168, 62, 146, scene_h - 68}};
}
// One area across both rooms, including the strip from x 150 to 168 that belongs to neither floor,
// so a ball can roll from one room to the other.
Rect2 PetHome::ball_area() const { return {10, 80, 304, scene_h - 86}; }
// The screen window onto one room. It stays put while the camera slides the scene beneath it.
Rect2 PetHome::zone_rect() const {
  return {std::floor(view_w() / 2 - 80 * k), origin.y, 160 * k, scene_h * k};
}

double PetHome::view_w() const {
  return size.x > 0 ? size.x : (tree() ? tree()->view_size().x : 720);
}

// At a width of 720 this is (720 - 40) / 110, cut to 6. The minimum of 3 keeps `per - 1` in the
// paging above zero, where it is used as a divisor.
int PetHome::tray_capacity() const {
  return std::max(3, static_cast<int>((view_w() - 40) / 110));
}

// Yields the slot ids from left to right: the ball for a guest, the tools normally, and while
// decorating the pieces owned but not yet placed. Drawing and touch both call it, so what is seen
// and what is hit agree.
std::vector<std::string> PetHome::tray() const {
  if (is_guest()) return {"ball"};
  if (!decorating) return {std::begin(TOOLS), std::end(TOOLS)};
  std::vector<std::string> ids;
  if (GameState* g = game()) {
    for (const auto& [id, rec] : g->_hdefs().decor)
      if (g->owned_count(id) > g->placed_count(id)) ids.push_back("decor:" + id);
  }
  const int per = tray_capacity();
  const int n = static_cast<int>(ids.size());
  if (n <= per) return ids;
  // When the pieces do not fit, one slot is kept for "next". With 12 pieces and room for 6, pages
  // hold 5: items 0-4, 5-9 and 10-11. The clamp covers a page that no longer exists because pieces
  // were placed meanwhile.
  const int page = std::clamp(decor_page, 0, (n - 1) / (per - 1));
  std::vector<std::string> out;
  for (int i = page * (per - 1); i < std::min(n, page * (per - 1) + per - 1); ++i)
    out.push_back(ids[i]);
  out.push_back("next");
  return out;
}

// Centres a row of n slots. The same n must be passed for drawing and for hit tests, since it
// moves the whole row.
Rect2 PetHome::slot_rect(int i, int n) const {
  const double x = (view_w() - (n * SLOT + (n - 1) * GAP)) / 2 + i * (SLOT + GAP);
  return {x, tray_top + 14, SLOT, SLOT};
}

// A guest sees the host's pieces; otherwise the player's own. The indexes in "placed:" drags and
// in decor_index_ refer to this list, in this order.
std::vector<PlacedDecor> PetHome::placed_list() const {
  if (is_guest()) return host_placed;
  GameState* g = game();
  if (!g) return {};
  return g->_home().placed;
}

std::vector<Vec2> PetHome::nap_spots() const {
  // The cushion is there from the start, so the result is never empty and decide() may read its
  // first entry without a test.
  std::vector<Vec2> spots = {CUSHION};
  if (GameState* g = game()) {
    for (const auto& p : placed_list()) {
      const DecorRecord* rec = g->_hdefs().find_decor(p.id);
      if (rec && rec->nap) spots.push_back({p.x, p.y - 6});
    }
  }
  return spots;
}

// A ball that rolls slowly still counts as moving while it is more than half a pixel off the
// floor.
bool PetHome::ball_moving() const { return ball.v.length() > 8 || ball.h > 0.5; }

std::vector<std::string> PetHome::learned_tricks(const HomePet& pet) const {
  std::vector<std::string> out;
  GameState* g = game();
  if (!g || !pet.state || pet.is_visitor) return out;
  // A trick counts as learned once its level reaches the goal; below it, practice is still under
  // way and the creature will not perform it unasked.
  const int goal = g->_hdefs().trick_goal;
  for (const auto& [id, rec] : g->_hdefs().tricks)
    if (g->trick_level(pet.state->creature_uuid, id) >= goal) out.push_back(id);
  return out;
}

// ---------------------------------------------------------------------------------------
// Refreshing

void PetHome::rebuild() {
  GameState* g = game();
  if (!g) return;
  rebuild_from(g->team_members());
}

// Throws away the creature nodes and makes new ones from the records. The visitor is not in
// `pets`, so it survives along with its selection.
void PetHome::rebuild_from(const std::vector<std::shared_ptr<CreatureState>>& records) {
  for (HomePet* p : pets) discard(p);
  pets.clear();
  // Reading `selected` here is still valid, because discard() merely queues the node to be freed.
  // The pointers must be dropped now, since those nodes are gone after this frame.
  if (selected && !selected->is_visitor) selected = nullptr;
  touched = nullptr;
  carried = nullptr;
  GameState* g = game();
  // Needed before the placement below: floors() uses scene_h, which layout() sets.
  layout();
  const auto fl = floors();
  int i = 0;
  for (const auto& rec : records) {
    // Skipped without advancing i, so empty records and eggs leave no hole in the spacing.
    if (!rec || rec->life_stage == Stage::EGG) continue;
    auto pet = std::make_unique<HomePet>();
    const SpeciesData* sp = g ? g->tables.species->by_id(rec->species_id) : nullptr;
    pet->setup(rec, sp);
    const Rect2& f = fl[i % 2];
    // Creatures alternate between the rooms and step to the right: the first stands at x 40 in the
    // bedroom, the second at 168 + 60 = 228 in the garden.
    pet->pos = {f.position.x + 30 + 30 * i, f.end().y - 10};
    pet->target = pet->pos;
    // Staggered, so the creatures do not all make their first decision in the same frame.
    pet->timer = 0.5 + i;
    pet->zzz_phase = rnd(0, 6);
    if (g && !is_guest() && needs_hatch(*g, *rec)) {
      pet->pos = EGG_AT;
      pet->make_egg();
    }
    // The layer owns the node and `pets` keeps a bare pointer, which is why the list has to be
    // cleared whenever the nodes are discarded.
    pets.push_back(static_cast<HomePet*>(pets_layer->add_child(std::move(pet))));
    ++i;
  }
  refresh_home();
  refresh_hint();
}

// Picks one text by priority: visiting, decorating, an egg waiting, then the usual hint with the
// way to the other room. It has to be called after a change to any of these.
void PetHome::refresh_hint() {
  GameState* g = game();
  std::string text;
  if (is_guest()) {
    text = replace_s("Caresse les créatures de %s, apprends-leur un tour, lance-leur la balle…",
                     visit.partner);
  } else if (decorating) {
    text = "Glisse une décoration à sa place, ou sur le plateau pour la ranger.";
  } else if (std::any_of(pets.begin(), pets.end(), [](HomePet* p) { return p->mode == "egg"; })) {
    text = "Caresse ou tapote l'œuf pour l'aider à éclore !";
  } else {
    text = replace_s(
        "Glisse un aliment sur une créature, caresse-la, lance-lui la balle… Glisse le doigt "
        "pour aller %s.",
        view == 0 ? "au jardin" : "à la maison");
  }
  (void)g;
  hint_label->set_text(text);
}

void PetHome::refresh_home() {
  GameState* g = game();
  if (!g) return;
  const int64_t coins = g->coins();
  if (is_guest()) {
    coins_label->set_text(replace_s("Chez %s", visit.partner));
  } else {
    coins_label->set_text(strf("%lld pièces", static_cast<long long>(coins)));
    // The gain is the difference from the last refresh: 120 before and 145 now shows "+25". A
    // negative last_coins_ means there is nothing to compare with yet, and spending shows no
    // effect.
    if (is_visible_in_tree() && last_coins_ >= 0 && coins > last_coins_) {
      const Vec2 at = coins_label->global_rect().position + Vec2{120, 34};
      spawn("text", at, {0, -30}, 1.2, strf("+%lld", static_cast<long long>(coins - last_coins_)));
      GameAudio::play("coin");
    }
    // Left alone during a visit as a guest, so coins gained meanwhile are counted at the first
    // refresh at home.
    last_coins_ = coins;
  }
  refresh_decor();
  if (shop.root->visible) fill_shop();
  refresh_card();
}

// Flat pieces are remembered by index and painted by draw() under everything else; upright ones
// become sprites in the sorted layer. Pieces with an unknown id are skipped.
void PetHome::refresh_decor() {
  for (Sprite2D* s : decor_nodes_) discard(s);
  decor_nodes_.clear();
  decor_index_.clear();
  flat_index_.clear();
  GameState* g = game();
  if (!g) return;
  const auto list = placed_list();
  for (size_t i = 0; i < list.size(); ++i) {
    const DecorRecord* rec = g->_hdefs().find_decor(list[i].id);
    if (!rec) continue;
    if (rec->flat) {
      flat_index_.push_back(static_cast<int>(i));
      continue;
    }
    Rect2 region;
    TextureRef tex = decor_picture(list[i].id, &region);
    auto* s = pets_layer->make_child<Sprite2D>("Decor_" + std::to_string(i));
    s->texture = tex;
    s->region_enabled = true;
    s->region = region;
    s->centered = false;
    // Puts the sprite's own position at the middle of its foot, which is what the list stores and
    // what the layer sorts by.
    s->offset = {-region.size.x / 2, -region.size.y};
    decor_nodes_.push_back(s);
    // Sprite number and list index drift apart once a piece is flat or unknown. For flat, upright,
    // unknown, upright the two sprites map to 1 and 3, so both vectors must grow together.
    decor_index_.push_back(static_cast<int>(i));
  }
  place_pictures();
}

TextureRef PetHome::decor_picture(const std::string& id, Rect2* region) const {
  GameState* g = game();
  const DecorRecord* rec = g ? g->_hdefs().find_decor(id) : nullptr;
  // On this path `region` is not written and keeps the caller's value.
  if (!rec) return nullptr;
  *region = Rect2(rec->rect[0], rec->rect[1], rec->rect[2], rec->rect[3]);
  if (rec->sheet == "lc_room") return bedroom_;
  auto it = sheets_.find(rec->sheet);
  if (it != sheets_.end()) return it->second;
  TextureRef tex;
  const auto& sheets = Prop::SHEETS();
  if (auto s = sheets.find(rec->sheet); s != sheets.end()) tex = try_load_texture(s->second);
  // A sheet that failed to load is stored as null as well, so it is not tried again in each frame.
  sheets_[rec->sheet] = tex;
  return tex;
}

const Texture* PetHome::item_texture(const std::string& id) const {
  auto it = items_.find(id);
  return it != items_.end() && it->second ? it->second.get() : nullptr;
}

void PetHome::place_pictures() {
  const auto list = placed_list();
  int moving = -1;
  // The text after "placed:" (7 characters) is the list index; -1 means no placed piece is under
  // the finger.
  if (dragging.rfind("placed:", 0) == 0) moving = std::atoi(dragging.c_str() + 7);
  for (size_t n = 0; n < decor_nodes_.size(); ++n) {
    const int i = decor_index_[n];
    if (i >= static_cast<int>(list.size())) continue;
    Vec2 p{list[i].x, list[i].y};
    Sprite2D* s = decor_nodes_[n];
    s->self_modulate = Color::white();
    // The piece follows the finger on screen alone. The list keeps its old position until the move
    // is accepted, so a refused move puts the picture back by itself.
    if (i == moving) {
      p = to_room(pointer);
      s->self_modulate = Color(1, 1, 1, 0.7f);
    }
    s->position = to_screen(p);
    s->scale = {k, k};
  }
}

// Safe to call at any time to bring the card in line with the selection; process() repeats it
// twice a second because the needs change without a signal here.
void PetHome::refresh_card() {
  if (!selected) {
    card->hide();
    return;
  }
  GameState* g = game();
  card->show();
  const CreatureState& st = *selected->state;
  if (selected->is_visitor) {
    rename_button->hide();
    adopt_button->visible = !is_guest();
    // The first reason that applies is shown, and the button is enabled only when there is none.
    // The daily limit comes first, since stroking would not help against it.
    std::string reason;
    if (g && !g->adoption_available()) reason = "\nTu as déjà adopté aujourd'hui.";
    else if (!selected->pleased) reason = "\nCaresse-le d'abord pour gagner sa confiance.";
    card_text->set_text(st.nickname + ", de passage au jardin" + reason);
    adopt_button->set_disabled(!reason.empty());
    return;
  }
  rename_button->visible = !is_guest();
  adopt_button->hide();
  // Clamped because the value indexes STAGE_WORDS, which has five entries.
  const int stage = std::clamp(stage_index(st.life_stage), 0, 4);
  char buf[512];
  // snprintf cuts a text that does not fit the buffer, so a very long nickname shortens the card
  // instead of writing past its end.
  std::snprintf(buf, sizeof buf, "%s · %s\nFaim %d · Propreté %d\nBonheur %d · Énergie %d%s",
                st.nickname.c_str(), STAGE_WORDS[stage], static_cast<int>(st.need(Need::HUNGER)),
                static_cast<int>(st.need(Need::HYGIENE)), static_cast<int>(st.need(Need::HAPPINESS)),
                static_cast<int>(st.need(Need::ENERGY)), st.need(Need::HEALTH) < 40 ? "\nMalade" : "");
  card_text->set_text(buf);
}

void PetHome::refresh_visit_buttons() {
  // Visits need the server: the button shows only when the route is online and none is on.
  const bool online = can_visit && can_visit();
  visit_button->visible = online && !visit_on();
  shop_button->visible = !is_guest();
  decor_button->visible = !visit_on();
  menu_button->set_text(visit_on() ? "Fin de la visite" : "Menu");
}

void PetHome::select(HomePet* pet) {
  selected = pet;
  refresh_card();
}

// ---------------------------------------------------------------------------------------
// The home-action route

ActResult PetHome::home_action_local(GameState& g, const std::string& kind, const Json& args) {
  // The three readers fall back to a default when an argument is absent: empty text, 0.0, or -1
  // for an index. Judging such values is left to the GameState methods.
  auto text = [&](const char* key) { return read_text(args, key, ""); };
  auto real = [&](const char* key) { return read_real(args, key, 0.0); };
  auto index = [&]() { return read_int(args, "index", -1); };
  // GameState methods of this kind answer with an empty string on success and the player's message
  // otherwise.
  auto refusal_or_ok = [](const std::string& refusal) {
    return refusal.empty() ? ActResult::success() : ActResult::refusal(refusal);
  };
  if (kind == "decor_buy") return refusal_or_ok(g.buy_decor(text("id")));
  if (kind == "decor_place") return refusal_or_ok(g.place_decor(text("id"), real("x"), real("y")));
  if (kind == "decor_move") return refusal_or_ok(g.move_decor(index(), real("x"), real("y")));
  if (kind == "decor_store") return refusal_or_ok(g.store_decor(index()));
  if (kind == "rename") return refusal_or_ok(g.rename(text("uuid"), text("name")));
  if (kind == "trick") return ActResult::from_json(g.practice_trick(text("uuid"), text("trick")));
  if (kind == "home_gift") return ActResult::from_json(g.claim_gift(text("gift")));
  if (kind == "adopt_visitor") return ActResult::from_json(g.adopt_visitor(text("species")));
  if (kind == "visit_list" || kind == "visit_request" || kind == "visit_accept" ||
      kind == "visit_end")
    return ActResult::refusal("Les visites se font en ligne.");
  return ActResult::refusal("Action inconnue.");
}

void PetHome::home_action(const std::string& kind, Json args,
                          std::function<void(const ActResult&)> then) {
  // Online the answer comes in a later frame; locally `then` has already run when home_action()
  // returns. Callers therefore set their state, such as `busy`, before the call.
  if (actions) {
    if (visit_on()) relay_budget_.note(ticks);  // online, an act is one more frame
    start(route_task(kind, std::move(args), std::move(then)));
    return;
  }
  GameState* g = game();
  if (!g) return;
  finish_action(home_action_local(*g, kind, args), then);
}

// Takes its arguments by value, because the coroutine goes on after home_action() has returned and
// references to the caller's variables would dangle.
Task<void> PetHome::route_task(std::string kind, Json args,
                               std::function<void(const ActResult&)> then) {
  auto alive = handle<PetHome>();
  ActResult r = co_await actions(kind, std::move(args));
  // The screen may have been freed while the answer was awaited; in that case neither it nor the
  // callback, which captures it, may be touched.
  if (!alive) co_return;
  finish_action(r, then);
}

// Shows a refusal, refreshes, then calls `then` for failures too, so that a caller can clear
// `busy`. The refresh comes first, so the callback finds widgets that already show the new state.
void PetHome::finish_action(const ActResult& r, const std::function<void(const ActResult&)>& then) {
  if (!r.ok && !r.message.empty() && hud) hud->toast(r.message);
  refresh_home();
  if (then) then(r);
}

// ---------------------------------------------------------------------------------------
// Care, naming, gifts, adoption

void PetHome::give_care(HomePet& pet, const std::string& action) {
  // A visitor has no needs to tend; whatever care it gets wins its trust, which adopt_selected()
  // asks for.
  if (pet.is_visitor) {
    pet.pleased = true;
    pet.hold("happy", 0.6);
    return;
  }
  if (is_guest()) {
    // Only a stroke reaches the host; the guest has no other care to give.
    pet.love = 3;
    if (action == "soothe")
      relay_gesture(Json{{"kind", "soothe"}, {"uuid", pet.state->creature_uuid}});
    return;
  }
  // The pause runs per creature and per kind of care, so feeding does not block washing. A care
  // that comes too early is dropped without a message and does not restart the pause.
  auto it = pet.last_care.find(action);
  if (it != pet.last_care.end() && ticks - it->second < CARE_COOLDOWN) return;
  pet.last_care[action] = ticks;
  if (visit_on()) relay_budget_.note(ticks);  // the care leaves as a frame of its own
  care.emit(pet.state->creature_uuid, action);
  refresh_card();
}

void PetHome::open_name(HomePet* pet) {
  if (pet && pet->state) open_name_for(pet->state->creature_uuid);
}

// Works from the uuid and not from a HomePet, because after an adoption the pictures have just
// been rebuilt. An unknown uuid opens the panel with an empty field.
void PetHome::open_name_for(const std::string& uuid) {
  GameState* g = game();
  CreaturePtr c = g ? g->find_creature(uuid) : nullptr;
  name_uuid = uuid;
  name_edit->set_text(c ? c->nickname : "");
  naming.root->show();
  auto alive = handle<PetHome>();
  // Focus is taken once the current call is over; the handle covers a screen that is freed in
  // between.
  call_deferred([alive] {
    if (PetHome* self = alive.get()) {
      self->name_edit->grab_focus();
      self->name_edit->select_all();
    }
  });
}

// `busy` is shared with adoption and the shop, so one such request runs at a time. A refusal
// leaves the panel open with its uuid, ready for another try.
void PetHome::confirm_name() {
  if (name_uuid.empty() || busy) return;
  busy = true;
  const std::string name = name_edit->text();
  home_action("rename", Json{{"uuid", name_uuid}, {"name", name}}, [this, name](const ActResult& r) {
    busy = false;
    if (!r.ok) return;
    naming.root->hide();
    name_uuid.clear();
    if (hud) hud->toast(replace_s("Bienvenue, %s !", trim(name)));
    refresh_card();
  });
}

void PetHome::open_gift() {
  // The hearts, message and sound wait for the answer, so a refused gift shows nothing but the
  // refusal.
  home_action("home_gift", Json{{"gift", "daily"}}, [this](const ActResult& r) {
    if (!r.ok) return;
    burst(to_screen(GIFT_AT - Vec2{0, 5}), 10, 80, -120, -40, 1.2);
    if (hud)
      hud->toast(strf("Un cadeau ! +%lld pièces", static_cast<long long>(r.int_at("coins"))));
    GameAudio::play("bonus");
  });
}

void PetHome::adopt_selected() {
  // `selected` is known to be set when it is compared, so equality also proves there is a visitor.
  if (!selected || selected != visitor || !visitor->pleased || busy) return;
  busy = true;
  home_action("adopt_visitor", Json{{"species", visitor->state->species_id}},
              [this](const ActResult& r) {
                busy = false;
                if (!r.ok) return;
                // Goes before rebuild(), otherwise the same creature would stand there as visitor
                // and as family member. It does nothing when the visitor has walked off while the
                // request was under way.
                remove_visitor();
                selected = nullptr;
                visitor_countdown = rnd(90, 200);
                GameAudio::play("success");
                rebuild();
                const std::string uuid = r.text_at("uuid");
                GameState* g = game();
                CreaturePtr c = g ? g->find_creature(uuid) : nullptr;
                if (hud)
                  hud->toast(replace_s("%s fait maintenant partie de ta famille !",
                                       c ? c->nickname : "Ton visiteur"));
                // Last, since the rebuild has to be done and the creature found before a name can
                // be asked for.
                if (c) open_name_for(uuid);
              });
}

// Clears the touch pointers along with the node, so an unfinished gesture cannot reach a creature
// that is about to be freed.
void PetHome::remove_visitor() {
  if (!visitor) return;
  if (selected == visitor) selected = nullptr;
  if (touched == visitor) touched = nullptr;
  if (carried == visitor) carried = nullptr;
  discard(visitor);
  visitor = nullptr;
  refresh_card();
}

void PetHome::start_hatch(HomePet& pet) {
  // Taps, strokes and the waiting time can all bring an egg here; this test lets the first one win
  // and keeps the countdown from restarting.
  if (pet.mode != "egg") return;
  pet.stroke = 0;
  pet.mode = "hatching";
  // step_pet() counts these 0.9 seconds down and then brings the creature out.
  pet.timer = 0.9;
  pet.rotation = 0;
  if (pet.sprite) pet.sprite->mood = "hatch";
}

// ---------------------------------------------------------------------------------------
// First egg

bool PetHome::needs_hatch(const GameState& g, const CreatureState& record) {
  // An egg is shown for a baby companion of a species marked first_egg that is not yet in the
  // hatched set. The record itself is already a baby; the egg is purely a matter of display.
  const SpeciesData* sp = g.tables.species->by_id(record.species_id);
  if (!sp || !sp->first_egg || record.life_stage != Stage::BABY) return false;
  if (!g.companion || g.companion->creature_uuid != record.creature_uuid) return false;
  load_hatched(g.test_mode);
  return !hatched().set.contains(record.creature_uuid);
}

// Loads first, because the file is written whole: without the earlier entries, saving would erase
// them.
void PetHome::mark_hatched(const GameState& g, const std::string& uuid) {
  load_hatched(g.test_mode);
  hatched().set[uuid] = true;
  if (!g.test_mode) write_file_whole(hatched_path(), hatched().set.dump());
}

// Forgets the set in memory but leaves the file, which the next call that needs it reads again.
void PetHome::reset_hatched() { hatched() = Hatched{}; }

// ---------------------------------------------------------------------------------------
// Particles

double PetHome::rnd(double a, double b) {
  // Dividing a 32-bit value by 2^32 gives a fraction from 0 up to but not including 1.
  return a + (b - a) * (static_cast<double>(rng_()) / 4294967296.0);
}

void PetHome::spawn(const std::string& kind, Vec2 screen, Vec2 v, double life,
                    const std::string& text) {
  // `life` is passed twice: one copy counts down, the other stays as the full length that drawing
  // divides by. Positions and speeds are in screen pixels, so a particle does not follow the
  // camera.
  particles.push_back({kind, screen, v, life, life, text});
}

void PetHome::hearts_from(const HomePet& pet, double speed, double life) {
  spawn("heart", to_screen(pet.pos - Vec2{0, 24}), {0, -speed}, life);
}

void PetHome::burst(Vec2 screen, int n, double sx, double vy0, double vy1, double life) {
  for (int i = 0; i < n; ++i)
    spawn("heart", screen + Vec2{rnd(-8, 8) * k, rnd(-6, 2) * k}, {rnd(-sx, sx), rnd(vy0, vy1)},
          life);
}

// ---------------------------------------------------------------------------------------
// Input

HomePet* PetHome::pet_at(Vec2 screen) const {
  // Finds the closest creature within 15 room pixels of a point 11 above its feet, about the
  // middle of the body. At k = 4 that is 60 screen pixels. With several in reach the nearest wins,
  // and on an exact tie the later one.
  HomePet* best = nullptr;
  double best_d = 15 * k;
  auto consider = [&](HomePet* p) {
    if (!p) return;
    const double d = screen.distance_to(to_screen(p->pos - Vec2{0, 11}));
    if (d <= best_d) {
      best_d = d;
      best = p;
    }
  };
  for (HomePet* p : pets) consider(p);
  consider(visitor);
  return best;
}

int PetHome::placed_at(Vec2 room) const {
  GameState* g = game();
  if (!g) return -1;
  const auto list = placed_list();
  // Searched from the end, so of two overlapping pieces the later in the list is taken.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const DecorRecord* rec = g->_hdefs().find_decor(list[i].id);
    if (!rec) continue;
    // The box rises from the foot point and has a margin of 2 on each side. A 16 by 16 piece at
    // (100, 120) is hit from x 90 to 110 and y 102 to 122.
    const double w = rec->rect[2], h = rec->rect[3];
    const Rect2 r{list[i].x - w / 2 - 2, list[i].y - h - 2, w + 4, h + 4};
    if (r.has_point(room)) return i;
  }
  return -1;
}

void PetHome::gui_input(const InputEvent& event) {
  // Index 0 is the first finger; others are ignored, since the gesture state below has room for
  // one.
  if (event.type == InputEvent::Type::Touch && event.index == 0) {
    if (event.pressed) press(event.position);
    else release(event.position);
    accept_event();
  } else if (event.type == InputEvent::Type::Drag && event.index == 0) {
    move(event.position);
    accept_event();
  }
}

// Starts a gesture and settles what it is about. `dragging` becomes a tool id, "decor:" with an
// id, "placed:" with an index, or stays empty; then `touched` may name a creature. The tests run
// in order of priority, and the first that matches ends the method.
void PetHome::press(Vec2 at) {
  pressed = true;
  pointer = press_point = at;
  press_time = ticks;
  moved = 0;
  velocity = {};
  turn = 0;
  dragging.clear();
  touched = nullptr;
  relay_paw(to_room(at), true);
  const auto slots = tray();
  for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
    if (!slot_rect(i, static_cast<int>(slots.size())).has_point(at)) continue;
    if (slots[i] == "next") {
      const int per = tray_capacity();
      int available = 0;
      if (GameState* g = game())
        for (const auto& [id, rec] : g->_hdefs().decor)
          if (g->owned_count(id) > g->placed_count(id)) ++available;
      ++decor_page;
      // Wraps to the first page once the page would start past the last piece: with 12 pieces and
      // 5 per page, page 3 would begin at 15 and becomes 0.
      if (decor_page * (per - 1) >= available) decor_page = 0;
      // Ends the gesture here, so the lift that follows is not taken for a tap.
      pressed = false;
      return;
    }
    dragging = slots[i];
    return;
  }
  const Vec2 room = to_room(at);
  // While decorating nothing but the pieces can be picked up; creatures, food and the ball do not
  // react.
  if (decorating) {
    const int i = placed_at(room);
    if (i >= 0) dragging = "placed:" + std::to_string(i);
    return;
  }
  if (!zone_rect().has_point(at)) return;
  if (at.distance_to(to_screen(ball.p - Vec2{0, ball.h + 4})) <= 9 * k) {
    dragging = "ball";
    return;
  }
  for (size_t i = 0; i < floor_food.size(); ++i) {
    if (at.distance_to(to_screen(floor_food[i].p - Vec2{0, 4})) <= 8 * k) {
      dragging = floor_food[i].id;
      // The food leaves the floor as soon as it is lifted, so no creature can reach for it
      // meanwhile. It returns only if release_drag() finds a floor under the finger.
      floor_food.erase(floor_food.begin() + static_cast<long>(i));
      return;
    }
  }
  GameState* g = game();
  if (!is_guest() && g && g->gift_available() &&
      at.distance_to(to_screen(GIFT_AT - Vec2{0, 5})) <= 9 * k) {
    open_gift();
    pressed = false;
    return;
  }
  touched = pet_at(at);
}

void PetHome::move(Vec2 at) {
  if (!pressed) return;
  const Vec2 d = at - pointer;
  // A smoothed speed in screen pixels per second, taking about 60 move events a second. A step of
  // 10 pixels stands for 600; from rest the value goes to 300, then 450 if the pace holds. One
  // jerky event therefore does not decide a throw.
  velocity = velocity + (d * 60.0 - velocity) * 0.5;
  moved += d.length();
  // Movement is passed on at most once per PAW_EVERY, while press() and release() report at once.
  if (ticks - last_paw_at_ >= PAW_EVERY) relay_paw(to_room(at), true);
  if (touched && dragging.empty()) {
    const Vec2 c = to_screen(touched->pos - Vec2{0, 11});
    const Vec2 a = pointer - c, b = at - c;
    // Adds the signed angle between the old and new finger positions as seen from the creature.
    // One full circle sums to plus or minus TAU, and going back cancels out. Points within 4
    // pixels of the centre are left out, where the angle would jump wildly.
    if (a.length() > 4 && b.length() > 4)
      turn += std::atan2(a.x * b.y - a.y * b.x, a.dot(b));
  }
  const Vec2 before = pointer;
  pointer = at;
  (void)before;
  // Room pixels, so rubbing and stroking take the same effort at every scale.
  const double step = d.length() / k;
  if (dragging == "soap") {
    if (HomePet* p = pet_at(at)) {
      p->rub += step;
      p->hold("happy", 0.4);
      if (rnd(0, 1) < 0.35)
        spawn("bubble", at + Vec2{rnd(-12, 12), rnd(-12, 12)}, {rnd(-20, 20), -40}, 0.9);
      // The counter restarts whether or not give_care() accepts the wash, so more rubbing is
      // needed before the next try.
      if (p->rub >= RUB_NEEDED) {
        p->rub = 0;
        give_care(*p, "clean");
      }
    }
  } else if (carried) {
    // Held 8 pixels below the finger, so the creature hangs from it, and kept inside the scene
    // with a margin at the sides and top.
    const Vec2 r = to_room(at) + Vec2{0, 8};
    carried->pos = {std::clamp(r.x, 4.0, 316.0), std::clamp(r.y, 30.0, scene_h)};
  } else if (dragging.empty() && touched && touched->mode == "egg") {
    touched->stroke += step;
    touched->wobble = 0.4;
    if (rnd(0, 1) < 0.2) hearts_from(*touched, 40, 0.8);
    if (touched->stroke >= HATCH_NEEDED) start_hatch(*touched);
  } else if (dragging.empty() && touched && touched->mode != "hatching") {
    const double before_stroke = touched->stroke;
    touched->stroke += step;
    // Stroking does not wake a sleeping creature.
    touched->hold(touched->mode == "sleep" ? "sleep" : "happy", 0.5);
    // One heart for each 30 pixels passed: going from 25 to 35 crosses 30 and gives one, 35 to 45
    // none.
    if (std::floor(touched->stroke / 30) > std::floor(before_stroke / 30)) hearts_from(*touched, 40, 1.0);
    if (touched->stroke >= STROKE_NEEDED) {
      touched->stroke = 0;
      touched->love = 3;
      give_care(*touched, "soothe");
    }
  }
}

std::string PetHome::trick_gesture(Vec2 at) const {
  // 0.85 of a circle, about 306 degrees, in either direction is enough. It is tested before the
  // jump, so a circle that happens to end higher up still counts as a turn.
  if (std::abs(turn) >= 0.85 * TAU) return "tourne";
  const double rise = press_point.y - at.y;
  // A quick upward flick: more than 18 room pixels, under 700 ms and steeper than sideways. At k =
  // 4 a rise of 100 screen pixels passes the 72 needed and allows less than 60 to the side.
  if (rise > 18 * k && std::abs(at.x - press_point.x) < 0.6 * rise &&
      (ticks - press_time) * 1000 < 700)
    return "saut";
  return "";
}

void PetHome::release(Vec2 at) {
  // press() or a finished action may have ended the gesture already; the lift is then ignored.
  if (!pressed) return;
  pressed = false;
  pointer = at;
  relay_paw(to_room(at), false);
  // A carried creature is set down and nothing more, so the lift is not read as a tap, trick or
  // swipe.
  if (carried) {
    drop_carried();
    touched = nullptr;
    return;
  }
  const Vec2 room = to_room(at);
  const std::string id = dragging;
  // Cleared before the action runs, because the local route redraws the decor within that call and
  // would otherwise still treat the piece as held.
  dragging.clear();
  release_drag(id, at, room);
  touched = nullptr;
  place_pictures();
}

// Decides by what was held first, and by the creature under the finger second; what remains is a
// tap or a swipe on the scene. `touched` is still valid here and is cleared by release()
// afterwards.
void PetHome::release_drag(const std::string& id, Vec2 at, Vec2 room) {
  GameState* g = game();
  if (id.rfind("decor:", 0) == 0) {
    const std::string decor = id.substr(6);
    // An empty zone name means decor may not stand there. The piece was not taken out of the
    // stock, so nothing has to be undone.
    if (!g || g->_hdefs().zone_at(decor, room.x, room.y).empty()) {
      if (hud) hud->toast("Ça ne se pose pas ici.");
      return;
    }
    home_action("decor_place", Json{{"id", decor}, {"x", room.x}, {"y", room.y}});
    return;
  }
  if (id.rfind("placed:", 0) == 0) {
    const int index = std::atoi(id.c_str() + 7);
    // Dropped on the tray, the piece goes back to the stock. Otherwise it moves only after more
    // than 6 pixels of travel, so a mere tap leaves it where it is, and only if the index still
    // fits the list, which may have changed during the drag.
    if (at.y >= tray_top) {
      home_action("decor_store", Json{{"index", index}});
    } else if (moved > 6 && index < static_cast<int>(placed_list().size())) {
      home_action("decor_move", Json{{"index", index}, {"x", room.x}, {"y", room.y}});
    }
    return;
  }
  if (is_food(id)) {
    if (HomePet* p = pet_at(at)) {
      p->eat();
      give_care(*p, "feed");
      return;
    }
    for (const Rect2& f : floors()) {
      // A drop slightly off the floor is forgiven and pulled onto it: x 6 lies within the bedroom
      // floor grown to 4 and lands at 10. At x 158, between the grown floors, the food is simply
      // gone.
      const Rect2 grown{f.position - Vec2{6, 6}, f.size + Vec2{12, 12}};
      if (grown.has_point(room)) {
        floor_food.push_back({id, clamp_into(room, f)});
        return;
      }
    }
    return;
  }
  if (id == "ball") {
    ball.p = clamp_into(room, ball_area());
    ball.h = 6;
    ball.vh = 20;
    // From screen to room pixels per second, then capped without changing the direction.
    Vec2 v = velocity * (1.0 / k);
    if (v.length() > BALL_THROW_MAX) v = v.normalized() * BALL_THROW_MAX;
    ball.v = v;
    if (is_guest()) {
      // For this long the guest's ball follows its own throw instead of the host's ball; see
      // process().
      own_throw_ = OWN_THROW;
      relay_gesture(Json{{"kind", "ball"}, {"x", ball.p.x}, {"y", ball.p.y}, {"vx", v.x}, {"vy", v.y}});
    }
    return;
  }
  if (!id.empty()) return;  // soap: nothing more
  if (touched && touched->mode == "egg") {
    // A tap is worth a fixed share of the stroking needed, so taps and strokes add up on the same
    // counter.
    touched->stroke += HATCH_NEEDED / HATCH_TAPS;
    touched->wobble = 0.4;
    hearts_from(*touched, 40, 0.8);
    // The small allowance covers rounding: shares added one by one may end just short of the full
    // amount.
    if (touched->stroke >= HATCH_NEEDED - 0.01) start_hatch(*touched);
    return;
  }
  if (touched && !touched->is_egg()) {
    // Tested before the tap, since a quick small circle could otherwise be taken for something
    // else.
    const std::string trick = trick_gesture(at);
    if (!trick.empty()) {
      do_trick(*touched, trick);
      return;
    }
  }
  if (touched && moved < 12) {
    select(touched);
    touched->hop();
    return;
  }
  // The gesture began on a creature and was a stroke, so it must not also switch rooms.
  if (touched) return;
  const double dx = at.x - press_point.x, dy = at.y - press_point.y;
  // Sideways has to exceed SWIPE and clearly outweigh up and down: dx -120 with dy 60 passes the
  // second test, dy 90 does not. A swipe to the left brings the garden in from the right.
  if (std::abs(dx) > SWIPE && std::abs(dx) > 1.5 * std::abs(dy)) {
    show_zone(dx < 0 ? 1 : 0);
    return;
  }
  // A tap on the dimmed strip beside the room goes to the zone on that side.
  if (moved < 12 && at.y < tray_top && !zone_rect().has_point(at)) {
    show_zone(at.x < zone_rect().position.x ? 0 : 1);
    return;
  }
  if (moved < 12) select(nullptr);
}

void PetHome::do_trick(HomePet& pet, const std::string& trick) {
  // Performed at once, before the answer is known, so the creature reacts to the finger even on a
  // slow connection.
  pet.perform(trick);
  GameState* g = game();
  std::string name;
  if (g) {
    const auto& tricks = g->_hdefs().tricks;
    if (auto it = tricks.find(trick); it != tricks.end()) name = it->second.name;
  }
  spawn("text", to_screen(pet.pos - Vec2{0, 28}), {0, -30}, 1.2, name);
  if (pet.is_visitor) {
    pet.pleased = true;
    return;
  }
  if (is_guest()) {
    relay_gesture(Json{{"kind", "trick"}, {"uuid", pet.state->creature_uuid}, {"trick", trick}});
    return;
  }
  // The answer may come after a rebuild has replaced this creature's node. The handle then yields
  // null, and the nickname is copied so that the message can still be shown.
  auto alive = pet.handle<HomePet>();
  const std::string nick = pet.state->nickname;
  home_action("trick", Json{{"uuid", pet.state->creature_uuid}, {"trick", trick}},
              [this, alive, nick, name, trick](const ActResult& r) {
                if (r.bool_at("learned")) {
                  if (hud)
                    hud->toast(strf("%s a appris « %s » !", nick.c_str(),
                                    (name.empty() ? trick : name).c_str()));
                  GameAudio::play("success");
                } else if (r.ok) {
                  GameState* g2 = game();
                  HomePet* p = alive.get();
                  if (p && g2) {
                    // Progress towards the goal, such as "3/5", shown while the trick is not
                    // learned yet.
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%lld/%d", static_cast<long long>(r.int_at("level")),
                                  g2->_hdefs().trick_goal);
                    spawn("text", to_screen(p->pos - Vec2{0, 28}), {0, -24}, 1.0, buf);
                  }
                }
              });
}

void PetHome::drop_carried() {
  HomePet* p = carried;
  carried = nullptr;
  if (!p) return;
  const auto fl = floors();
  // x 160 is the wall between the rooms; from there on the creature lands in the garden, then is
  // moved to the nearest point of that floor.
  const Rect2& f = p->pos.x >= 160 ? fl[1] : fl[0];
  p->pos = clamp_into(p->pos, f);
  p->mode = "idle";
  p->timer = rnd(1.5, 3);
  p->hop_by(4);
  hearts_from(*p, 40, 0.8);
}

// ---------------------------------------------------------------------------------------
// Per frame

void PetHome::step_ball(double dt) {
  ball.p = ball.p + ball.v * dt;
  // Raising 0.3 to the power dt makes the braking independent of the frame rate: after one second
  // 30 percent of the speed is left, so 100 becomes 30 at 30 or 60 frames.
  ball.v = ball.v * std::pow(0.3, dt);
  const Rect2 a = ball_area();
  // Bounces off the edges with 80 percent of the speed. The clamp that follows puts the ball back
  // inside, so the same edge does not turn it round again in the next frame.
  if (ball.p.x < a.position.x || ball.p.x > a.end().x) ball.v.x = -ball.v.x * 0.8;
  if (ball.p.y < a.position.y || ball.p.y > a.end().y) ball.v.y = -ball.v.y * 0.8;
  ball.p = clamp_into(ball.p, a);
  ball.vh -= 160 * dt;
  ball.h += ball.vh * dt;
  if (ball.h <= 0) {
    ball.h = 0;
    // Half the falling speed comes back as a bounce: landing at 48 rises at 24. At 12 or less the
    // ball stays down, otherwise it would tremble for ever.
    ball.vh = std::abs(ball.vh) > 12 ? -0.5 * ball.vh : 0;
  }
}

// Handles arrival, stay and farewell of the one visitor. The walking itself is done by step_pet(),
// like that of the other creatures.
void PetHome::step_visitor(double dt) {
  GameState* g = game();
  if (!g) return;
  if (!visitor) {
    visitor_countdown -= dt;
    // While the player decorates nobody arrives, but the countdown goes on, so a visitor may come
    // as soon as that ends.
    if (visitor_countdown > 0 || decorating) return;
    const auto kinds = g->visitor_species();
    if (kinds.empty()) {
      // Held at 0, so the list is asked again next frame and a species that becomes available can
      // come right away.
      visitor_countdown = 0;
      return;
    }
    // With three kinds rnd gives 0 to just under 3, cut to 0, 1 or 2; the minimum guards the top
    // index against rounding.
    const SpeciesData* sp = kinds[std::min(kinds.size() - 1, static_cast<size_t>(rnd(0, kinds.size())))];
    auto rec = std::make_shared<CreatureState>(CreatureState::create(*sp, "visiteur", g->now_utc(), true));
    rec->life_stage = Stage::ADULT;
    rec->nickname = sp->display_name;
    auto pet = std::make_unique<HomePet>();
    pet->setup(rec, sp);
    pet->set_name("Visitor");
    pet->is_visitor = true;
    // Just outside the right edge of the 320-pixel scene, so the visitor walks in from beyond the
    // garden.
    pet->pos = {332, 92};
    pet->target = {rnd(220, 290), rnd(70, 104)};
    pet->mode = "walk";
    pet->stay = VISIT_STAY;
    visitor = static_cast<HomePet*>(pets_layer->add_child(std::move(pet)));
    return;
  }
  if (visitor->mode != "leave") {
    visitor->stay -= dt;
    if (visitor->stay <= 0) {
      visitor->mode = "leave";
      // Past the right edge again. arrive() keeps the "leave" mode, so the creature does not
      // wander back on the way out.
      visitor->target = {340, visitor->pos.y};
      if (carried == visitor) carried = nullptr;
    }
    return;
  }
  if (visitor->pos.x < 336) return;
  const bool pleased = visitor->pleased;
  // Copied before remove_visitor(), after which the creature may no longer be used.
  const std::string name = visitor->state->nickname;
  remove_visitor();
  visitor_countdown = rnd(90, 200);
  // The farewell present depends on having been pleased and on there being tips left.
  if (pleased && g->tips_left() > 0) {
    home_action("home_gift", Json{{"gift", "visitor"}}, [this, name](const ActResult& r) {
      if (!r.ok || !hud) return;
      hud->toast(strf("%s est reparti tout content et t'a laissé %lld pièces.", name.c_str(),
                      static_cast<long long>(r.int_at("coins"))));
    });
  }
}

void PetHome::arrive(HomePet& pet) {
  if (pet.mode == "nap") {
    pet.mode = "sleep";
  } else if (pet.mode == "leave") {
  } else if (pet.mode == "food") {
    for (size_t i = 0; i < floor_food.size(); ++i) {
      // The meal may have been taken by another creature or by the finger during the walk; then
      // nothing is eaten and the creature turns idle.
      if (floor_food[i].p.distance_to(pet.pos) <= 4) {
        floor_food.erase(floor_food.begin() + static_cast<long>(i));
        pet.eat();
        give_care(pet, "feed");
        return;
      }
    }
    pet.mode = "idle";
  } else if (pet.mode == "fetch") {
    // The ball can be played only when it is low enough; one that is still high overhead ends the
    // chase.
    if (ball.h < 8) {
      Vec2 dir{rnd(-1, 1), rnd(-0.6, 0.6)};
      // A direction of almost no length cannot be normalized, so the ball then goes to the right.
      if (dir.length() < 1e-6) dir = {1, 0};
      ball.v = dir.normalized() * rnd(60, 110);
      ball.vh = 45;
      pet.mode = "play";
      pet.timer = 1.2;
      // A tired creature still knocks the ball away, but the game does not count it as play.
      if (pet.state->need(Need::ENERGY) >= 15) give_care(pet, "play");
    } else {
      pet.mode = "idle";
    }
  } else {
    pet.mode = "idle";
  }
}

void PetHome::decide(HomePet& pet) {
  // Chooses the next thing to do, in order of weight: a trick now and then, sleep, food, the ball,
  // a stroll. The timer set here also limits how long a walk may last; see step_pet().
  pet.timer = rnd(2, 4.5);
  if (pet.is_visitor) {
    // A visitor keeps to the garden and takes no food, naps or ball.
    pet.mode = "walk";
    pet.target = {rnd(200, 310), rnd(66, 106)};
    return;
  }
  const CreatureState& st = *pet.state;
  const double energy = st.need(Need::ENERGY);
  const auto tricks = learned_tricks(pet);
  if (!tricks.empty() && energy > 30 && rnd(0, 1) < 0.12) {
    pet.perform(tricks[std::min(tricks.size() - 1, static_cast<size_t>(rnd(0, tricks.size())))]);
    return;
  }
  if (st.is_sleeping || energy < 22) {
    const auto spots = nap_spots();
    Vec2 best = spots[0];
    for (const Vec2& s : spots)
      if (s.distance_to(pet.pos) < best.distance_to(pet.pos)) best = s;
    pet.mode = "nap";
    // A small sideways shift, so two creatures that choose the same spot do not lie exactly on
    // each other.
    pet.target = best + Vec2{rnd(-5, 5), 0};
    return;
  }
  // Needs run from bad to good, so a low HUNGER value means hungry; above 85 food on the floor is
  // left alone.
  if (st.need(Need::HUNGER) < 85 && !floor_food.empty()) {
    const FloorFood* best = &floor_food[0];
    for (const auto& f : floor_food)
      if (f.p.distance_to(pet.pos) < best->p.distance_to(pet.pos)) best = &f;
    pet.mode = "food";
    pet.target = best->p;
    return;
  }
  if (ball_moving() && energy > 25 && rnd(0, 1) < 0.8) {
    // No target is set: step_pet() aims a fetching creature at the ball itself, which keeps
    // moving.
    pet.mode = "fetch";
    return;
  }
  // In the other cases the creature stays idle until the new timer runs out, which gives the
  // pauses between walks.
  if (rnd(0, 1) < 0.55) {
    const Rect2 f = floors()[rnd(0, 1) < 0.5 ? 0 : 1];
    pet.mode = "walk";
    pet.target = {rnd(f.position.x, f.end().x), rnd(f.position.y, f.end().y)};
  }
}

void PetHome::step_pet(HomePet& pet, double dt) {
  pet.timer -= dt;
  pet.love = std::max(0.0, pet.love - dt);
  // While held, the creature stands still and shows the mood it was given; its mode waits
  // unchanged and goes on afterwards.
  if (pet.held_for > 0) {
    pet.held_for -= dt;
    pet.show_mood(pet.held_mood, false);
    return;
  }
  // A reference, not a copy: when arrive() or hatch_out() changes the mode, `m` shows the new one
  // at once.
  const std::string& m = pet.mode;
  if (m == "carried") {
    pet.show_mood("happy", false);
  } else if (m == "egg") {
    pet.egg_time += dt;
    // An egg that nobody touches hatches by itself after this time.
    if (pet.egg_time >= HATCH_AUTO) {
      start_hatch(pet);
      return;
    }
    pet.wobble = std::max(0.0, pet.wobble - dt);
    // The shake swings by 0.12 radians at most and fades with wobble, which falls from 0.4 to 0 in
    // as many seconds.
    pet.rotation = std::sin(28 * clock) * 0.12 * pet.wobble / 0.4;
  } else if (m == "hatching") {
    pet.rotation = 0;
    if (pet.timer <= 0) {
      pet.hatch_out();
      // Recorded as soon as the creature is out, so that the next rebuild does not put it back
      // into its egg.
      if (GameState* g = game()) mark_hatched(*g, pet.state->creature_uuid);
      burst(to_screen(pet.pos - Vec2{0, 8}), 8, 40, -80, -30, 1.4);
      GameAudio::play("hatch");
      refresh_hint();
      open_name(&pet);
    }
  } else if (m == "trick") {
    if (pet.timer <= 0) {
      pet.mode = "happy";
      pet.timer = 0.6;
    }
  } else if (m == "walk" || m == "fetch" || m == "food" || m == "nap" || m == "leave") {
    const Vec2 goal = m == "fetch" ? ball.p : pet.target;
    const double speed = m == "fetch" ? HomePet::FETCH_SPEED : HomePet::WALK_SPEED;
    // Within one step, plus one pixel, the creature is placed on the goal; stepping on would
    // overshoot and make it jitter around the point.
    if (pet.pos.distance_to(goal) <= speed * dt + 1) {
      pet.pos = goal;
      arrive(pet);
    } else {
      const Vec2 dir = (goal - pet.pos).normalized();
      pet.pos = pet.pos + dir * (speed * dt);
      pet.show_mood("", true, dir);
      // Stops early when the food it was after is gone. The distance of 4 matches the test in
      // arrive().
      if (m == "food" && std::none_of(floor_food.begin(), floor_food.end(), [&](const FloorFood& f) {
            return f.p.distance_to(pet.target) <= 4;
          }))
        pet.mode = "idle";
    }
    // Gives up a walk that takes too long. decide() sets the timer to between 2 and 4.5 seconds,
    // so this comes 10 to 12.5 seconds later. A leaving visitor is exempt, since it has to get out
    // of the scene.
    if (pet.timer < -8 && pet.mode != "leave" &&
        (pet.mode == "walk" || pet.mode == "fetch" || pet.mode == "food" || pet.mode == "nap"))
      pet.mode = "idle";
  } else if (m == "sleep") {
    pet.show_mood("sleep", false);
    const double period = 1.4;
    // Looks whether the last frame crossed a multiple of 1.4 seconds: at dt 0.02 a t0 of 1.39
    // reaches 1.41 and a letter rises. zzz_phase keeps sleepers out of step.
    const double t0 = std::fmod(clock + pet.zzz_phase - dt, period);
    if (t0 + dt >= period || t0 < 0)
      spawn("zzz", to_screen(pet.pos - Vec2{0, 24}), {8, -18}, 1.3);
    // Energy must climb above 85 before it wakes, though it lies down below 22; the wide gap
    // prevents falling asleep again at once.
    if (!pet.state->is_sleeping && pet.state->need(Need::ENERGY) > 85) pet.mode = "idle";
  } else if (m == "eat" || m == "play" || m == "happy") {
    pet.show_mood(m, false);
    if (pet.timer <= 0) {
      pet.mode = "idle";
      pet.timer = rnd(1, 2.5);
    }
  } else {
    const CreatureState& st = *pet.state;
    std::string mood;
    // Sickness hides sadness, since only one mood can be shown.
    if (st.need(Need::HEALTH) < 40) mood = "sick";
    else if (st.need(Need::HAPPINESS) < 30 || st.need(Need::HUNGER) < 25) mood = "sad";
    pet.show_mood(mood, false);
    if (pet.timer <= 0) decide(pet);
  }
}

void PetHome::process(double dt) {
  // Runs on while the screen is hidden, so care pauses and other times measured against it keep
  // passing.
  ticks += dt;
  if (!visible) return;
  // Long press: pick the creature up.
  if (pressed && touched && dragging.empty() && !carried && moved < 10 && !is_guest() &&
      !touched->is_egg() && (ticks - press_time) * 1000 >= CARRY_MS) {
    carried = touched;
    carried->mode = "carried";
    carried->stroke = 0;
    GameAudio::play("pop");
  }
  const double goal = view * 160.0;
  // Covers a share of the remaining way each frame: at dt 0.05 half of it, so 0, 80, 120, 140. The
  // limit of 1 stops a long frame from overshooting, and the next line ends the endless approach.
  camera_x += (goal - camera_x) * std::min(1.0, 10 * dt);
  if (std::abs(goal - camera_x) < 0.2) camera_x = goal;
  // Follows the camera move and precedes every to_screen() below; in another order the pictures
  // would lag a frame behind the background.
  layout();
  clock += dt;
  // A guest's ball follows the host's, except for the moments of its own throw.
  if (!is_guest() || own_throw_ > 0) step_ball(dt);
  own_throw_ = std::max(0.0, own_throw_ - dt);
  if (!visit_on()) step_visitor(dt);
  // A copy, because a care or action inside the loop may lead to rebuild(), which empties `pets`.
  // The old nodes are freed only at the end of the frame, so these pointers hold until then.
  std::vector<HomePet*> all = pets;
  if (visitor) all.push_back(visitor);
  for (HomePet* p : all) {
    if (is_guest()) follow_host(*p, dt);
    else step_pet(*p, dt);
    p->step_picture(dt);
    p->position = to_screen(p->pos);
    p->scale = {k, k};
  }
  // Takes the visitor away in the frame in which it gets outside. During a visit the call further
  // up is skipped, so this one also clears a visitor who was just leaving.
  if (visitor && visitor->mode == "leave" && visitor->pos.x >= 336) step_visitor(0);
  step_visit(dt);
  place_pictures();
  for (auto& pt : particles) {
    pt.p = pt.p + pt.v * dt;
    pt.life -= dt;
  }
  std::erase_if(particles, [](const Particle& p) { return p.life <= 0; });
  card_accum_ += dt;
  if (card_accum_ >= 0.5) {
    card_accum_ = 0;
    refresh_card();
    refresh_visit_buttons();
  }
}

// ---------------------------------------------------------------------------------------
// Drawing

// The still part of the scene (sky, grass, hedge, bedroom, floor, night tints) painted once
// in room pixels; rebuilt only when the room height or the night changes.
TextureRef PetHome::scene_picture(bool night) const {
  // k belongs to the key as well, because the stored picture is already enlarged to screen scale.
  if (scene_tex_ && scene_tex_h_ == scene_h && scene_tex_night_ == night && scene_tex_k_ == k)
    return scene_tex_;
  const int w = 320, h = static_cast<int>(scene_h);
  Image img(w, h, Color::transparent());
  // Lays a colour over what is there, weighted by its opacity. Points outside the picture are
  // skipped, so the callers below may run past the edges.
  auto blend = [&](int x, int y, Color col) {
    if (x < 0 || y < 0 || x >= w || y >= h || col.a <= 0) return;
    if (col.a >= 1) {
      img.set_pixel(x, y, col);
      return;
    }
    const Color d = img.get_pixel(x, y);
    const float a = col.a, out_a = a + d.a * (1 - a);
    if (out_a <= 0) return;
    img.set_pixel(x, y, Color((col.r * a + d.r * d.a * (1 - a)) / out_a,
                              (col.g * a + d.g * d.a * (1 - a)) / out_a,
                              (col.b * a + d.b * d.a * (1 - a)) / out_a, out_a));
  };
  auto fill = [&](int x0, int y0, int rw, int rh, Color col) {
    for (int y = y0; y < y0 + rh; ++y)
      for (int x = x0; x < x0 + rw; ++x) blend(x, y, col);
  };
  auto copy = [&](const Image& src, Rect2 region, int x0, int y0) {
    for (int y = 0; y < static_cast<int>(region.size.y); ++y)
      for (int x = 0; x < static_cast<int>(region.size.x); ++x)
        blend(x0 + x, y0 + y,
              src.get_pixel(static_cast<int>(region.position.x) + x, static_cast<int>(region.position.y) + y));
  };
  fill(160, 0, 160, 56, night ? Color(0.14f, 0.16f, 0.34f) : Color(0.62f, 0.82f, 0.98f));
  if (nature_) {
    for (int y = 48; y < h; y += 16)
      for (int x = 160; x < 320; x += 16) copy(nature_->image(), GRASS_TILES[cell_hash(x, y) % 7], x, y);
    for (int x = 162; x < 308; x += 11) copy(nature_->image(), {114, 179, 12, 13}, x, 44 + x % 3);
  } else {
    fill(160, 48, 160, h - 48, Color(0.36f, 0.62f, 0.3f));
  }
  // A see-through dark layer over the garden below the sky; the sky has its own night colour, and
  // the bedroom is tinted at the end, once floor and walls are painted.
  if (night) fill(160, 48, 160, h - 48, Color(0.05f, 0.05f, 0.2f, 0.35f));
  if (bedroom_) copy(bedroom_->image(), {0, 0, 160, 112}, 0, 0);
  else fill(0, 0, 160, 112, Color(0.78f, 0.6f, 0.45f));
  int plank = 0;
  for (int y = 112; y < h; ++y) {
    // A plank is nine rows high: seven of wood, a dark gap and a light edge.
    const int row = (y - 112) % 9;
    Color col = Color::rgba8(200, 138, 82);
    if (row == 7) col = Color::rgba8(164, 106, 58);
    if (row == 8) col = Color::rgba8(220, 160, 102);
    fill(0, y, 160, 1, col);
    if (row <= 6) {
      // Two joints 80 pixels apart, shifted by 53 from one plank to the next and wrapped at the
      // room's width: 23 and 103, then 76 and 156, then 129 and 49.
      blend((plank * 53 + 23) % 160, y, Color::rgba8(164, 106, 58));
      blend((plank * 53 + 103) % 160, y, Color::rgba8(164, 106, 58));
    }
    if (row == 8) ++plank;
  }
  if (night) fill(0, 0, 160, h, Color(0.06f, 0.05f, 0.22f, 0.3f));
  // Kept at screen scale: an unscaled copy is far cheaper for the software renderer.
  const int kk = static_cast<int>(k);
  Image big(w * kk, h * kk);
  auto& out = big.bytes();
  const auto& in = img.bytes();
  for (int y = 0; y < h * kk; ++y)
    for (int x = 0; x < w * kk; ++x)
      std::copy_n(&in[(static_cast<size_t>(y / kk) * w + x / kk) * 4], 4,
                  &out[(static_cast<size_t>(y) * w * kk + x) * 4]);
  scene_tex_ = std::make_shared<Texture>(std::move(big));
  scene_tex_k_ = k;
  scene_tex_h_ = scene_h;
  scene_tex_night_ = night;
  return scene_tex_;
}

void PetHome::draw(Canvas& c) const {
  GameState* g = game();
  const bool night = g && g->is_night_now();
  auto room_rect = [&](double x, double y, double w, double h, Color col) {
    c.draw_rect({to_screen({x, y}), {w * k, h * k}}, col);
  };
  // The background only where the rooms do not cover it.
  const Rect2 scene{origin, Vec2{320, scene_h} * k};
  c.draw_rect({{0, 0}, {size.x, scene.position.y}}, BACK);
  c.draw_rect({{0, scene.end().y}, {size.x, std::max(0.0, tray_top - scene.end().y)}}, BACK);
  if (scene.position.x > 0) c.draw_rect({{0, scene.position.y}, {scene.position.x, scene.size.y}}, BACK);
  if (scene.end().x < size.x)
    c.draw_rect({{scene.end().x, scene.position.y}, {size.x - scene.end().x, scene.size.y}}, BACK);
  if (TextureRef pic = scene_picture(night)) {
    // Only the part on screen is handed to the renderer.
    const double x0 = std::max(0.0, std::floor(-origin.x / k));
    // The part in view, in room pixels. With width 720, k = 4 and origin.x -600 it runs from 150
    // to 320, which is read from the enlarged picture at x 600 with a width of 680.
    const double x1 = std::min(320.0, std::ceil((size.x - origin.x) / k));
    if (x1 > x0)
      c.draw_texture_region(*pic, {to_screen({x0, 0}), Vec2{x1 - x0, scene_h} * k},
                            {x0 * k, 0, (x1 - x0) * k, scene_h * k});
  }
  // Flat decor on the floor.
  const auto list = placed_list();
  int moving = -1;
  if (dragging.rfind("placed:", 0) == 0) moving = std::atoi(dragging.c_str() + 7);
  for (int i : flat_index_) {
    // The list may have become shorter since refresh_decor() noted the indexes.
    if (i >= static_cast<int>(list.size())) continue;
    Rect2 region;
    TextureRef tex = decor_picture(list[i].id, &region);
    if (!tex) continue;
    Vec2 p{list[i].x, list[i].y};
    Color mod = Color::white();
    if (i == moving) {
      p = to_room(pointer);
      mod = Color(1, 1, 1, 0.7f);
    }
    c.draw_texture_region(*tex, {to_screen(p) - Vec2{region.size.x / 2, region.size.y} * k, region.size * k},
                          region, mod);
  }
  if (decorating && g) {
    for (const auto& z : g->_hdefs().zones) {
      const Rect2 r{to_screen({z.rect.left, z.rect.top}), Vec2{z.rect.width, z.rect.height} * k};
      c.draw_rect(r, Color(1, 1, 1, 0.12f));
      c.draw_rect(r, Color(1, 1, 1, 0.5f), false, 2);
    }
  }
  if (!is_guest() && g && g->gift_available()) {
    const double bob = std::abs(std::sin(3 * clock)) * 2;
    const Vec2 f = GIFT_AT;
    c.draw_circle(to_screen(f), 7 * k * 0.5, Color(0.25f, 0.12f, 0.1f, 0.22f));
    // The parcel bobs while its shadow stays on the ground, so it seems to hop.
    const Vec2 b = f - Vec2{6, 9 + bob};
    room_rect(b.x - 0.5, b.y - 0.5, 13, 10, INK);
    room_rect(b.x, b.y, 12, 9, Color(0.93f, 0.36f, 0.45f));
    room_rect(b.x - 1, b.y - 3, 14, 3, Color(0.98f, 0.5f, 0.58f));
    room_rect(f.x - 1, b.y - 3, 2, 12, Color(1, 0.86f, 0.4f));
    room_rect(f.x - 3, b.y - 5, 6, 2, Color(1, 0.86f, 0.4f));
  }
  // Shadows.
  auto shadow = [&](Vec2 p, double r, double squash) {
    const Vec2 s = to_screen(p);
    std::vector<Vec2> pts;
    for (int i = 0; i < 16; ++i) {
      const double a = TAU * i / 16;
      pts.push_back(s + Vec2{std::cos(a) * r * k, std::sin(a) * r * k * squash});
    }
    c.draw_polygon(pts, Color(0.25f, 0.12f, 0.1f, 0.22f));
  };
  for (HomePet* p : pets) shadow(p->pos, 11, 0.35);
  if (visitor) shadow(visitor->pos, 11, 0.35);
  for (const auto& f : floor_food) {
    shadow(f.p, 5, 0.4);
    if (const Texture* t = item_texture(f.id))
      c.draw_texture_region(*t, {to_screen(f.p) - Vec2{6.4, 12.8} * k, Vec2{12.8, 12.8} * k}, {0, 0, 16, 16});
  }
  // A held ball is painted by draw_front() at the finger, so it must not lie on the floor too.
  if (dragging != "ball") {
    shadow(ball.p, 5, 0.4);
    if (const Texture* t = item_texture("ball"))
      c.draw_texture_region(*t, {to_screen(ball.p - Vec2{0, ball.h}) - Vec2{5.6, 11.2} * k, Vec2{11.2, 11.2} * k},
                            {0, 0, 16, 16});
  }
  // Tray.
  c.draw_rect({{0, tray_top}, {size.x, size.y - tray_top}}, INK);
  const auto slots = tray();
  const int n = static_cast<int>(slots.size());
  const Font& font = UiSkin::font();
  for (int i = 0; i < n; ++i) {
    const Rect2 r = slot_rect(i, n);
    const bool held = pressed && dragging == slots[i];
    c.draw_rect(r, held ? Color(1, 0.8f, 0.55f) : PAPER);
    c.draw_rect({r.position + Vec2{2, 2}, r.size - Vec2{4, 4}}, Color(0.55f, 0.35f, 0.3f), false, 4);
    if (slots[i] == "next") {
      c.draw_text(font, r.center() - Vec2{14, 20}, "▶", 36, INK);
    } else if (slots[i].rfind("decor:", 0) == 0) {
      const std::string id = slots[i].substr(6);
      Rect2 region;
      if (TextureRef tex = decor_picture(id, &region)) {
        // The largest size that fits 80 by 80 without distortion: a 32 by 16 piece is enlarged by
        // 2.5.
        const double s = std::min(80 / region.size.x, 80 / region.size.y);
        const Vec2 sz = region.size * s;
        c.draw_texture_region(*tex, {r.center() - sz * 0.5, sz}, region);
      }
      if (g)
        c.draw_text(font, r.position + Vec2{8, 6},
                    strf("×%lld", static_cast<long long>(g->owned_count(id) - g->placed_count(id))),
                    16, INK);
    } else if (const Texture* t = item_texture(slots[i])) {
      const double s = 4;
      c.draw_texture_region(*t, {r.center() + Vec2{-8 * s, 32 - 16 * s}, {16 * s, 16 * s}}, {0, 0, 16, 16});
    }
  }
  if (decorating && n == 0)
    c.draw_text(font, {40, tray_top + 50}, "Rien à poser : achète des décorations à la boutique.", 20, PAPER);
}

void PetHome::draw_front(Canvas& c) const {
  const Rect2 z = zone_rect();
  const Color side{BACK.r, BACK.g, BACK.b, 0.92f};
  c.draw_rect({{0, top_h - 4}, {std::max(0.0, z.position.x), tray_top - top_h + 4}}, side);
  c.draw_rect({{z.end().x, top_h - 4}, {std::max(0.0, size.x - z.end().x), tray_top - top_h + 4}}, side);
  const Font& font = UiSkin::font();
  const double mid = z.position.y + z.size.y / 2 - 13;
  // On a narrow strip there is no room for the word, so the arrow stands alone.
  const bool narrow = z.position.x < 180;
  if (view == 1)
    c.draw_text(font, {8, mid}, narrow ? "◀" : "◀ Maison", 26, PAPER, 3, INK);
  else
    c.draw_text(font, {narrow ? size.x - 30 : size.x - 170, mid}, narrow ? "▶" : "Jardin ▶", 26, PAPER, 3, INK);
  draw_paw(c);
  // Egg progress and thought bubbles.
  for (HomePet* p : pets) {
    if (p->mode == "egg") {
      // The bar shows whichever is further along, stroking or waiting, since either can open the
      // egg.
      const double fill = std::clamp(std::max(p->stroke / HATCH_NEEDED, p->egg_time / HATCH_AUTO), 0.0, 1.0);
      const Vec2 at = to_screen(p->pos + Vec2{-13, 4});
      c.draw_rect({at, Vec2{26, 2} * k}, INK);
      c.draw_rect({at, Vec2{26 * fill, 2} * k}, Color(1, 0.75f, 0.85f));
      continue;
    }
    if (p->is_egg() || p->mode == "sleep") continue;
    const Texture* bubble = nullptr;
    // Hunger comes before affection when both would show a bubble.
    if (p->state->need(Need::HUNGER) < 30) bubble = bubble_hungry_.get();
    else if (p->love > 0) bubble = bubble_love_.get();
    if (!bubble) continue;
    const double s = 32 * k * 0.55;
    const Vec2 at = to_screen(p->pos) + Vec2{4, -36} * k + Vec2{0, std::sin(3 * clock) * k};
    c.draw_texture_region(*bubble, {at - Vec2{0, s * 0.5}, {s, s}}, {0, 0, 32, 32});
  }
  for (const auto& pt : particles) {
    // Fully opaque during the first third of its life, then fading evenly to nothing.
    const float a = static_cast<float>(std::min(1.0, 1.5 * pt.life / pt.max));
    if (pt.kind == "bubble") {
      std::vector<Vec2> ring;
      for (int i = 0; i < 12; ++i)
        ring.push_back(pt.p + Vec2{std::cos(TAU * i / 12), std::sin(TAU * i / 12)} * (0.9 * k));
      c.draw_polyline(ring, Color(1, 1, 1, a), 2, true);
    } else if (pt.kind == "text") {
      c.draw_text(font, pt.p - Vec2{20, 13}, pt.text, 26, Color(1, 0.86f, 0.4f, a), 3, Color(INK.r, INK.g, INK.b, a));
    } else {
      const Texture* t = pt.kind == "heart" ? heart_.get() : zzz_.get();
      if (!t) continue;
      // Four pictures side by side, shown in turn over the life: with 30 percent left, 4 * 0.7
      // gives picture 2. The limit of 3 keeps the last moment inside the strip.
      const int frame = std::min(3, static_cast<int>(4 * (1 - pt.life / pt.max)));
      const double w = 0.6 * 16 * k;
      c.draw_texture_region(*t, {pt.p - Vec2{w / 2, w / 2}, {w, w}}, {frame * 16.0, 0, 16, 16},
                            Color(1, 1, 1, a));
    }
  }
  // Placed pieces are left out because place_pictures() or draw() already shows them at the
  // finger.
  if (pressed && !dragging.empty() && dragging.rfind("placed:", 0) != 0) {
    if (dragging.rfind("decor:", 0) == 0) {
      Rect2 region;
      if (TextureRef tex = decor_picture(dragging.substr(6), &region))
        c.draw_texture_region(*tex, {pointer - Vec2{region.size.x / 2, region.size.y} * k, region.size * k},
                              region, Color(1, 1, 1, 0.8f));
    } else if (const Texture* t = item_texture(dragging)) {
      const double w = 0.9 * 16 * k;
      c.draw_texture_region(*t, {pointer - Vec2{w / 2, w / 2}, {w, w}}, {0, 0, 16, 16});
    }
  }
}

void PetHome::fill_shop() {
  GameState* g = game();
  if (!g) return;
  shop_coins->set_text(strf("%lld pièces", static_cast<long long>(g->coins())));
  // At a width of 720 this is 640 / 172, cut to 3 columns; the result stays between 2 and 6.
  shop_grid->set_columns(std::clamp(static_cast<int>((size.x - 80) / 172), 2, 6));
  // The cells are built once and afterwards only their texts and buttons are updated, found again
  // by node name. The names here and in build_shop_cells() must therefore match.
  if (shop_grid->child_count() == 0) build_shop_cells();
  for (const auto& [id, rec] : g->_hdefs().decor) {
    std::string name = rec.name;
    const int64_t owned = g->owned_count(id);
    if (owned > 0) name += strf(" (%lld)", static_cast<long long>(owned));
    if (auto* l = dynamic_cast<Label*>(shop_grid->find_child("ShopName_" + id))) l->set_text(name);
    if (auto* b = dynamic_cast<Button*>(shop_grid->find_child("Buy_" + id)))
      b->set_disabled(g->coins() < rec.price);
  }
}

void PetHome::build_shop_cells() {
  // Called by fill_shop() after it has made sure there is a game, so it is used here without a
  // test.
  GameState* g = game();
  for (const auto& [id, rec] : g->_hdefs().decor) {
    auto* cell = shop_grid->make_child<VBoxContainer>("Shop_" + id);
    cell->custom_minimum_size = {160, 0};
    cell->add_theme_constant_override("separation", 4);
    cell->mouse_filter = MouseFilter::Ignore;
    auto* pic = cell->make_child<TextureRect>("Pic");
    Rect2 region;
    TextureRef tex = decor_picture(id, &region);
    pic->set_texture(tex, region);
    pic->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
    pic->custom_minimum_size = {160, 64};
    pic->mouse_filter = MouseFilter::Ignore;
    Label* l = hud->_label(cell, rec.name, 15, Hud::TEXT, "ShopName_" + id);
    l->set_horizontal_alignment(Label::HAlign::Center);
    // The buttons outlive this loop, so the callback gets its own copies of the id and the name.
    const std::string key = id;
    const std::string shown = rec.name;
    Button* b = hud->_action_button(
        cell, strf("%lld pièces", static_cast<long long>(rec.price)),
        [this, key, shown] {
          // Blocks a second tap while a purchase is unanswered, which would otherwise buy the
          // piece twice.
          if (busy) return;
          busy = true;
          home_action("decor_buy", Json{{"id", key}}, [this, shown](const ActResult& r) {
            busy = false;
            if (!r.ok) return;
            if (hud) hud->toast(strf("%s acheté ! Pose-le avec « Décorer ».", shown.c_str()));
            fill_shop();
          });
        },
        "Buy_" + id);
    b->custom_minimum_size = {160, 52};
    b->set_font_size(16);
  }
  if (hud) hud->apply_theme();
}

void PetHome::open_shop() {
  // Shown before it is filled; from then on refresh_home() keeps the prices and counts current for
  // as long as it stays open.
  shop.root->show();
  fill_shop();
}

}  // namespace tolvary
