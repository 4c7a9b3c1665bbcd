/*
 * Shows the bag as lists rebuilt from the game state, and turns button presses into Hud signals
 * without changing the inventory itself. `setup` creates the fixed widgets with blank captions;
 * `refresh_bag` fills them, on opening and on inventory changes while the screen is visible. The
 * item and recipe rows are thrown away and made anew on each refresh, whereas the treat and remedy
 * buttons persist and are just relabelled.
 */
#include "client/ui/bag_screen.h"

#include "base/strings.h"
#include "client/ui/panel_colors.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

using panel_colors::GOLD;
using panel_colors::LAVENDER;
}  // namespace

BagScreen::BagScreen(std::string name) : OverlayBase(std::move(name)) {}

void BagScreen::setup(Hud& hud) {
  build_frame(hud, Frame(520).named("BagPanel").fitting_view());
  hud._label(box_, "Sac", 30, Hud::TEXT, "Bag_title")
      ->set_horizontal_alignment(Label::HAlign::Center);
  items_ = box_->make_child<VBoxContainer>("Bag_items");
  items_->add_theme_constant_override("separation", 6);
  cook_ = hud._action_button(
      box_, "", [this] { hud_->cook_requested.emit(TREAT_RECIPE); }, "Bag_cook");
  cook_->custom_minimum_size = {480, 60};
  recipes_ = box_->make_child<VBoxContainer>("Bag_recipes");
  recipes_->add_theme_constant_override("separation", 10);
  // This button is made once, so its handler reads `remedy_uuid_` at the press and gets the value
  // of the latest refresh.
  remedy_ = hud._action_button(
      box_, "", [this] { hud_->remedy_requested.emit(remedy_uuid_); }, "Bag_remedy");
  remedy_->custom_minimum_size = {480, 60};
  hud._action_button(
         box_, "Fermer", [this] { close(); }, "Bag_close")
      ->size_flags_horizontal = SHRINK_CENTER;
  if (GameState* g = hud.game())
    g->inventory_changed.connect_tracked(life(), [this] {
      // A hidden screen can skip the work, since `open` refreshes anyway.
      if (visible) refresh_bag();
    });
  hide();
}

void BagScreen::open() {
  show_overlay();
  refresh_bag();
}

void BagScreen::close() { hide(); }

void BagScreen::toggle_bag() {
  if (visible) close();
  else open();
}

// Joins the entries in map order with lower-cased names; an empty map gives "".
std::string BagScreen::ingredients_text(const ItemCounts& in, const EconomyBalance& economy) {
  std::string out;
  for (const auto& [item, amount] : in) {
    if (!out.empty()) out += " + ";
    out += strf("%lld %s", static_cast<long long>(amount), utf8_lower(economy.name_of(item)).c_str());
  }
  return out;
}

void BagScreen::refresh_bag() {
  GameState* g = hud_ ? hud_->game() : nullptr;
  if (!g) return;
  const EconomyBalance& eco = g->economy();
  const Inventory& bag = g->inventory;
  clear_list(items_);
  if (bag.items.empty()) hud_->_label(items_, "Ton sac est vide.", 20, LAVENDER, "Bag_empty");
  // Walks the economy's items, not the bag's, so the rows keep the economy's order and an item it
  // doesn't list gets no row.
  for (const auto& [id, record] : eco.items) {
    const int64_t n = bag.count(id);
    if (n <= 0) continue;
    auto* row = items_->make_child<HBoxContainer>("Item_" + id);
    row->add_theme_constant_override("separation", 12);
    hud_->_label(row, eco.name_of(id), 22, Hud::TEXT, "Item_" + id + "_name")->custom_minimum_size = {160, 0};
    hud_->_label(row, strf("× %lld", static_cast<long long>(n)), 22, GOLD, "Item_" + id + "_count");
  }

  const bool in_refuge = hud_->location == "refuge";
  if (const RecipeRecord* treat = eco.recipe(TREAT_RECIPE)) {
    cook_->set_text(strf("Cuisiner 3 friandises (%s)", ingredients_text(treat->in, eco).c_str()));
    cook_->set_disabled(!bag.has_all(treat->in));
    cook_->visible = in_refuge;
  } else {
    cook_->hide();
  }
  clear_list(recipes_);
  for (const auto& [id, recipe] : eco.recipes) {
    if (id == TREAT_RECIPE) continue;
    // A copy the handler can keep after the loop; C++17 doesn't allow capturing the structured
    // binding itself.
    const std::string rid = id;
    Button* b = hud_->_action_button(
        recipes_, strf("Préparer : %s (%s)", recipe.name.c_str(), ingredients_text(recipe.in, eco).c_str()),
        [this, rid] { hud_->cook_requested.emit(rid); }, "Bag_cook_" + id);
    b->custom_minimum_size = {480, 60};
    b->set_disabled(!bag.has_all(recipe.in));
  }
  recipes_->visible = in_refuge;

  const CreatureState* c = hud_->shown();
  // Needs a shown creature past the egg stage and at least one remedy, but not sickness, which
  // just changes the caption.
  const bool can = c && bag.count(REMEDY_ITEM) > 0 && c->life_stage != Stage::EGG;
  remedy_->visible = can;
  if (can) {
    remedy_->set_text(c->sick ? strf("Soigner %s (remède)", c->nickname.c_str())
                              : strf("Donner un remède à %s", c->nickname.c_str()));
    // An empty id stands for the companion; another creature is named by its own uuid.
    remedy_uuid_ = c == g->companion.get() ? "" : c->creature_uuid;
  }
}

}  // namespace tolvary
