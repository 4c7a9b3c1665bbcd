/*
 * Fills two overlays from the current game state: one picks the element of a refuge plot, the
 * other lists the species and the lost creatures. Each setup() makes the lasting widgets and keeps
 * pointers to the parts that change. open_zone() and refresh_collection() then empty those parts
 * and rebuild them, so setup() has to run first. Both reach the game through hud_ and stop after
 * the clearing when there is none. Choosing a zone changes no game data here: the click hides the
 * dialog and emits zone_requested with the plot and the element.
 */
#include "client/ui/zone_dialog.h"

#include <cmath>

#include "client/ui/panel_colors.h"
#include "engine/scroll_container.h"
#include "rules/core/game_state.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {

namespace {

using panel_colors::GOLD;
using panel_colors::LAVENDER;

// Nearly black tint for the picture of an undiscovered species; a discovered one is drawn with
// plain white.
constexpr Color SILHOUETTE{0.08f, 0.06f, 0.14f};

// An id the catalog doesn't know is shown as it stands, so a bad table entry still gives readable
// text.
std::string display_of(const GameState& game, const std::string& id) {
  const SpeciesData* sp = game.tables.species->by_id(id);
  return sp ? sp->display_name : id;
}

}  // namespace

// --- Zone dialog ---

void ZoneDialog::setup(Hud& hud) {
  build_frame(hud, Frame(980));
  title_ = hud._label(box_, "", 26, Hud::TEXT, "Zone_title");
  Label* help = hud._label(box_,
                           "Les créatures en pension vivent dans la zone de leur élément : "
                           "elles y sont plus heureuses.",
                           17, LAVENDER, "Zone_help");
  help->set_autowrap(true);
  help->custom_minimum_size = {940, 0};
  elements_ = hbox(box_, 8, "ZoneElements");
  hud._action_button(box_, "Fermer", [this] { hide(); }, "Zone_close")->size_flags_horizontal =
      Control::SHRINK_CENTER;
}

// The slot is stored and the dialog shown before the game is checked: with no game it opens with
// no element buttons and the title it had before.
void ZoneDialog::open_zone(int slot) {
  slot_ = slot;
  show();
  clear_list(elements_);
  GameState* game = hud_ ? hud_->game() : nullptr;
  if (!game) return;
  const CreatureBalance& bal = *game->tables.balance;
  // Zones are keyed by the decimal text of the slot counted from 0, while the title counts from 1:
  // slot 2 looks up "2" and reads "Terrain 3". A plot with no entry leaves `current` empty and is
  // titled as free.
  const auto it = game->zones.find(std::to_string(slot));
  const std::string current = it != game->zones.end() ? it->second : "";
  ItemCounts cost;
  for (const auto& [item, n] : bal.zone_cost) cost[item] = n;
  const bool affordable = game->inventory.has_all(cost);
  std::string title = "Terrain " + std::to_string(slot + 1) +
                      (current.empty() ? " : libre" : " : zone " + current);
  title_->set_text(title + "  ·  coût : " + game->_cost_text(bal.zone_cost));
  for (const std::string& element : bal.zone_elements) {
    // Slot and element are captured by value because the click comes long after this loop has
    // ended. Hiding comes before the signal, so listeners run with the dialog already closed.
    Button* b = hud_->_action_button(elements_, element, [this, slot, element] {
      hide();
      hud_->zone_requested.emit(slot, element);
    }, "Zone_" + element);
    b->set_disabled(element == current || !affordable);
  }
}

// --- Collection ---

void CollectionScreen::setup(Hud& hud) {
  build_frame(hud, Frame(620));
  HBoxContainer* head = hbox(box_, 12, "CollectionHead");
  hud._label(head, "Ma collection", 30)->size_flags_horizontal = Control::EXPAND_FILL;
  summary_ = hud._label(head, "", 22, GOLD, "Collection_summary");
  summary_->size_flags_vertical = Control::SHRINK_CENTER;
  auto* scroll = box_->make_child<ScrollContainer>("CollectionScroll");
  scroll->custom_minimum_size = {600, 470};
  rows_ = vbox(scroll, 8, "CollectionRows");
  hud._action_button(box_, "Fermer", [this] { hide(); }, "Collection_close")
      ->size_flags_horizontal = Control::SHRINK_CENTER;
}

// The list is rebuilt only on the way to visible; hiding leaves the old rows in place until the
// next opening.
void CollectionScreen::toggle_collection() {
  visible = !visible;
  if (visible) refresh_collection();
}

// Keys have the form "a+b" and are split at the first '+'. A key without one gives a single
// display name, and when several keys lead to the same hybrid the first in table order wins.
std::string CollectionScreen::hybrid_parents(const GameState& game, const std::string& id) {
  for (const auto& [key, child] : game.tables.balance->breeding_compatibility) {
    if (child != id) continue;
    const size_t plus = key.find('+');
    if (plus == std::string::npos) return display_of(game, key);
    return display_of(game, key.substr(0, plus)) + " × " + display_of(game, key.substr(plus + 1));
  }
  return "?";
}

void CollectionScreen::refresh_collection() {
  clear_list(rows_);
  GameState* game = hud_ ? hud_->game() : nullptr;
  if (!game) return;
  int discovered_count = 0;
  for (const SpeciesData& sp : game->tables.species->ALL) {
    const bool discovered = game->is_discovered(sp.species_id);
    const int tamed = game->count_tamed(sp.species_id);
    // The companion is tested apart from the tamed count, so one species can be both, and the
    // status below has a case for it.
    const bool companion = game->companion && game->companion->species_id == sp.species_id;
    if (discovered) ++discovered_count;
    HBoxContainer* row = hbox(rows_, 14, "Species_" + sp.species_id);
    creature_picture(row, &sp, stage_index(Stage::ADULT),
                     discovered ? Color::white() : SILHOUETTE, {56, 56}, false);
    VBoxContainer* text = vbox(row, 2);
    text->size_flags_horizontal = Control::EXPAND_FILL;
    hud_->_label(text, discovered ? sp.display_name : "???", 24, Hud::TEXT,
                 "Species_name_" + sp.species_id);
    std::string line;
    if (discovered) {
      // The separator goes before each affinity but the first, so a single affinity stands alone
      // and two read "a · b".
      for (size_t i = 0; i < sp.affinities.size(); ++i) line += (i ? " · " : "") + sp.affinities[i];
      if (sp.is_hybrid) line += " · hybride (" + hybrid_parents(*game, sp.species_id) + ")";
    } else {
      line = sp.is_hybrid ? "Hybride inconnu : à découvrir par la reproduction" : "Espèce inconnue";
    }
    Label* l = hud_->_label(text, line, 16, LAVENDER, "Species_line_" + sp.species_id);
    l->set_autowrap(true);
    std::string status;
    // The combined case must come first, or either single case would hide the other half. With a
    // companion and 2 tamed of the species the text is "Compagnon + 2 au refuge". Discovery
    // decides the text only when neither applies.
    if (companion && tamed > 0) {
      status = "Compagnon + " + std::to_string(tamed) + " au refuge";
    } else if (companion) {
      status = "Compagnon";
    } else if (tamed > 0) {
      status = std::to_string(tamed) + " au refuge";
    } else {
      status = discovered ? "Découverte" : "Non découverte";
    }
    Label* s = hud_->_label(row, status, 20, discovered ? GOLD : Color(0.6f, 0.58f, 0.7f),
                            "Species_status_" + sp.species_id);
    s->size_flags_vertical = Control::SHRINK_CENTER;
  }
  summary_->set_text(std::to_string(discovered_count) + "/" +
                     std::to_string(game->tables.species->ALL.size()) + " espèces · " +
                     std::to_string(game->residents.size()) + " au refuge");
  if (!game->lost.empty()) {
    hud_->_label(rows_, "Créatures parties (faute de soins)", 22, Color(1.0f, 0.55f, 0.5f),
                 "Collection_lost");
    int n = 0;
    // Walked from the back, so the entry added last is shown first and gets the name "Lost_0"; the
    // numbers follow the display, not the position in `lost`.
    for (auto it = game->lost.rbegin(); it != game->lost.rend(); ++it, ++n) {
      const SpeciesData* sp = game->tables.species->by_id(it->species_id);
      hud_->_label(rows_,
                   (it->nickname.empty() ? "?" : it->nickname) + " (" +
                       (sp ? sp->display_name : "?") + ") · il y a " +
                       Hud::_duration(game->now_utc() - it->utc),
                   17, LAVENDER, "Lost_" + std::to_string(n));
    }
  }
}

}  // namespace tolvary
