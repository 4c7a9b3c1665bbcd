/*
 * Lets the player offer one creature and one kind of item, and shows both sides of the trade.
 * setup builds the widgets and must run before update. A change of picker or quantity sends the
 * whole offer through send_offer; messages of the server reach update, which sets the pickers to
 * the offer the server holds. creature_rows_ and item_rows_ turn a picker's row into an id, with
 * row 0 meaning nothing. filling_ is raised while code moves the pickers, so that a selection
 * signal raised then sends no offer back.
 */
#include "client/ui/trade_panel.h"

#include "base/strings.h"
#include "client/online/act_sender.h"
#include "client/ui/panel_colors.h"
#include "engine/option_button.h"
#include "net/protocol/server_messages.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_sim.h"

namespace tolvary {

namespace {

using panel_colors::GOLD;
using panel_colors::LAVENDER;
}  // namespace

TradePanel::TradePanel(std::string name) : OverlayBase(std::move(name)) {}

void TradePanel::setup(Hud& hud) {
  build_frame(hud, Frame(700, 12).named("Trade_panel").fitting_view());
  title_ = hud._label(box_, "Échange", 30, Hud::TEXT, "Trade_title");
  title_->set_horizontal_alignment(Label::HAlign::Center);
  hud._label(box_, "Ta proposition (une créature de ton refuge) :", 20, LAVENDER);
  mine_ = box_->make_child<OptionButton>("Trade_mine");
  mine_->custom_minimum_size = {640, 56};
  mine_->size_flags_horizontal = SHRINK_BEGIN;
  mine_->item_selected.connect([this](int) {
    if (!filling_) send_offer();
  });
  auto* row = box_->make_child<HBoxContainer>("Trade_item_row");
  row->add_theme_constant_override("separation", 10);
  item_ = row->make_child<OptionButton>("Trade_item");
  item_->custom_minimum_size = {380, 56};
  item_->item_selected.connect([this](int index) {
    if (filling_) return;
    // The quantity of the item chosen before is not carried over: a real item starts at 1, which
    // the bag held when the list was filled, and row 0 gives 0.
    set_quantity(index > 0 ? 1 : 0);
    send_offer();
  });
  auto step = [this](int by) {
    const int row_index = item_->selected();
    if (row_index <= 0 || row_index >= static_cast<int>(item_rows_.size())) return;
    // Counts the bag again at each press instead of relying on the number in the caption. With 3
    // in the bag, "+" at 3 stays at 3 and "−" at 0 stays at 0; the offer is sent even then.
    set_quantity(std::clamp<int64_t>(quantity_ + by, 0, bag_count(item_rows_[static_cast<size_t>(row_index)])));
    send_offer();
  };
  hud._debug_button(row, "−", [step] { step(-1); }, "Trade_less");
  quantity_label_ = hud._label(row, "0", 24, Hud::TEXT, "Trade_quantity");
  quantity_label_->custom_minimum_size = {60, 0};
  quantity_label_->set_horizontal_alignment(Label::HAlign::Center);
  quantity_label_->size_flags_vertical = SHRINK_CENTER;
  hud._debug_button(row, "+", [step] { step(1); }, "Trade_more");
  hud._label(box_, "Sa proposition :", 20, LAVENDER);
  theirs_ = hud._label(box_, "Rien pour l'instant.", 20, GOLD, "Trade_theirs");
  theirs_->set_autowrap(true);
  theirs_->custom_minimum_size = {640, 0};
  status_ = hud._label(box_, "", 18, LAVENDER, "Trade_status");
  status_->set_autowrap(true);
  status_->custom_minimum_size = {640, 0};
  auto* buttons = box_->make_child<HBoxContainer>("Trade_buttons");
  buttons->add_theme_constant_override("separation", 16);
  buttons->set_alignment(BoxContainer::Alignment::Center);
  accept_ = hud._action_button(buttons, "Accepter", [this] {
    if (session) session->send_act("trade_accept");
  }, "Trade_accept");
  accept_->custom_minimum_size = {220, 72};
  hud._action_button(buttons, "Annuler", [this] {
    if (session) session->send_act("trade_cancel");
    // Closes at once, without waiting for the server's answer.
    hide();
  }, "Trade_cancel")->custom_minimum_size = {220, 72};
  hide();
}

std::string TradePanel::items_text(const WireItems& items, const EconomyBalance& economy) {
  std::string out;
  for (const auto& [id, n] : items) {
    if (!out.empty()) out += ", ";
    out += strf("%lld × %s", static_cast<long long>(n), economy.name_of(id).c_str());
  }
  return out;
}

int64_t TradePanel::bag_count(const std::string& item) const {
  GameState* g = hud_ ? hud_->game() : nullptr;
  return g ? g->inventory.count(item) : 0;
}

void TradePanel::set_quantity(int64_t n) {
  quantity_ = n;
  quantity_label_->set_text(std::to_string(n));
}

void TradePanel::fill_pickers() {
  filling_ = true;
  GameState* g = hud_ ? hud_->game() : nullptr;
  item_->clear();
  // Row 0 of each vector pairs with the "nothing" entry of its picker. From here on, every
  // push_back needs its add_item in the same order, or a row would offer the wrong thing.
  item_rows_ = {""};
  item_->add_item("Aucun objet");
  mine_->clear();
  creature_rows_ = {""};
  mine_->add_item("Rien");
  if (g) {
    const EconomyBalance& eco = g->economy();
    for (const auto& [id, record] : eco.items) {
      const int64_t n = g->inventory.count(id);
      if (n <= 0) continue;
      item_rows_.push_back(id);
      item_->add_item(strf("%s (%lld)", eco.name_of(id).c_str(), static_cast<long long>(n)));
    }
    // Declared outside the choice below because `balance` may refer to it for the whole loop.
    const CreatureBalance fallback;
    const CreatureBalance& balance = g->tables.balance ? *g->tables.balance : fallback;
    for (const auto& c : g->residents) {
      // Empty slots and eggs are skipped, so a picker row is not an index into residents; go
      // through creature_rows_ instead.
      if (!c || c->life_stage == Stage::EGG) continue;
      const SpeciesData* sp = g->tables.species ? g->tables.species->by_id(c->species_id) : nullptr;
      // A species that is not in the table, or has no display name there, shows its id.
      const std::string species = sp && !sp->display_name.empty() ? sp->display_name : c->species_id;
      creature_rows_.push_back(c->creature_uuid);
      mine_->add_item(strf("%s (%s, niv. %d)", c->nickname.c_str(), species.c_str(),
                           CreatureSim::level_for(c->experience, balance)));
    }
  }
  item_->select(0);
  mine_->select(0);
  set_quantity(0);
  filling_ = false;
}

void TradePanel::send_offer() {
  if (!session) return;
  const int c = mine_->selected();
  // Row 0 sends an empty uuid, which stands for no creature.
  const std::string uuid = c > 0 && c < static_cast<int>(creature_rows_.size()) ? creature_rows_[static_cast<size_t>(c)] : "";
  Json items = Json::object();
  const int i = item_->selected();
  // An item at quantity 0 is left out rather than sent as a zero: row 2 at quantity 3 gives one
  // entry with the value 3, the same row at 0 gives an empty object.
  if (i > 0 && i < static_cast<int>(item_rows_.size()) && quantity_ > 0) items[item_rows_[static_cast<size_t>(i)]] = quantity_;
  session->send_act("trade_offer", Json{{"uuid", uuid}, {"items", items}});
}

void TradePanel::update(const Json& msg) {
  info = msg;
  const TradeMsg t = TradeMsg::from_json(msg);
  // Any state but "open" ends the trade here; its message goes to a toast, since the panel that
  // could show it is closing.
  if (t.state != "open") {
    hide();
    if (!t.message.empty() && hud_) hud_->toast(t.message);
    return;
  }
  // Must be read before show_overlay makes the panel visible. The pickers are filled only on
  // opening, so the rows keep their places while messages come in.
  const bool was_hidden = !visible;
  show_overlay();
  const std::string partner = t.partner.empty() ? "?" : t.partner;
  title_->set_text(t.partner.empty() ? "Échange avec ?" : "Échange avec " + t.partner);
  if (was_hidden) {
    fill_pickers();
    if (!t.message.empty() && hud_) hud_->toast(t.message);
  }
  filling_ = true;
  // Looks the offered creature up by uuid, starting after the "nothing" row; one that is not
  // listed leaves the picker on row 0.
  int crow = 0;
  if (t.mine)
    for (size_t r = 1; r < creature_rows_.size(); ++r)
      if (creature_rows_[r] == t.mine->uuid) crow = static_cast<int>(r);
  mine_->select(crow);
  if (t.mine_items.empty()) {
    item_->select(0);
    set_quantity(0);
  } else {
    // The picker can show one kind of item, so only the first entry is used; offers sent from this
    // panel never hold more than one.
    const auto& [id, n] = *t.mine_items.begin();
    int irow = 0;
    for (size_t r = 1; r < item_rows_.size(); ++r)
      if (item_rows_[r] == id) irow = static_cast<int>(r);
    item_->select(irow);
    set_quantity(n);
  }
  filling_ = false;

  std::vector<std::string> lines;
  if (t.theirs) {
    lines.push_back(strf("%s — %s, niveau %lld", t.theirs->nickname.empty() ? "?" : t.theirs->nickname.c_str(),
                         t.theirs->species.empty() ? "?" : t.theirs->species.c_str(),
                         static_cast<long long>(t.theirs->level)));
    if (!t.theirs->traits.empty()) lines.push_back(t.theirs->traits);
  }
  if (!t.theirs_items.empty()) {
    GameState* g = hud_ ? hud_->game() : nullptr;
    lines.push_back(items_text(t.theirs_items, g ? g->economy() : EconomyBalance{}));
  }
  std::string text;
  for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
  theirs_->set_text(lines.empty() ? "Rien pour l'instant." : text);
  // The strings made by the inner strf calls live until the end of this statement, which keeps
  // their c_str() pointers valid for the outer call. Storing such a pointer in a variable first
  // would leave it dangling.
  status_->set_text(strf("%s · %s", t.ok_me ? "Tu as accepté" : "Tu n'as pas encore accepté",
                         t.ok_them ? strf("%s a accepté", partner.c_str()).c_str()
                                   : strf("en attente de %s", partner.c_str()).c_str()));
  // Follows the server's flag, not the click: the button locks once a message says this player has
  // accepted, and opens again when a later one says otherwise.
  accept_->set_disabled(t.ok_me);
}

}  // namespace tolvary
