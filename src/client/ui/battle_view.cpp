/*
 * Draws a battle from the engine's state and reports the player's choice through the Hud's
 * `battle_action` signal, without advancing the battle itself. `setup` lays out the cards, log and
 * button grid and must run first, since the other methods rely on `hud_` and the widgets.
 * `open_battle` hides the world controls, makes the buttons and writes the opening line;
 * `update_battle` then refreshes everything after each change. An action string such as "move:x"
 * ties it together: it gives the button its name, its caption and the signal's argument. The lock
 * flag lives in the Hud, so `close_battle` has to clear it.
 */
#include "client/ui/battle_view.h"

#include <algorithm>

#include "base/strings.h"
#include "client/ui/hud.h"
#include "client/ui/overlay_base.h"
#include "client/ui/panel_colors.h"
#include "client/ui/touch_joystick.h"
#include "client/ui/ui_skin.h"
#include "engine/button.h"
#include "engine/containers.h"
#include "engine/label.h"
#include "engine/scene_tree.h"
#include "engine/widgets.h"
#include "rules/battle/battle_engine.h"

namespace tolvary {

namespace {

using panel_colors::LAVENDER;

const Color HEALTH{0.45f, 0.85f, 0.45f};

// The last three lines of a text, blank space around it dropped.
std::string last_three(const std::vector<std::string>& lines) {
  // Five lines start at index 2 and keep the last three; with three or fewer, all are kept.
  const size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
  return join(std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end()), "\n");
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Empty pieces are kept: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Reads the digits after the prefix: "switch:12" with prefix 7 gives 12. No digits or any other
// character gives -1. The limit is tested before each multiplication, so the value can't pass
// 1000009 and an int never overflows.
int parse_index(const std::string& action, size_t prefix) {
  int v = 0;
  for (size_t i = prefix; i < action.size(); ++i) {
    if (action[i] < '0' || action[i] > '9' || v > 100000) return -1;
    v = v * 10 + (action[i] - '0');
  }
  return action.size() > prefix ? v : -1;
}

}  // namespace

BattleView::BattleView(std::string name) : Control(std::move(name)) {}

void BattleView::setup(Hud& hud) {
  hud_ = &hud;
  set_anchors_preset(Preset::FullRect);
  mouse_filter = MouseFilter::Ignore;

  PanelContainer* enemy = hud._panel(this, Hud::PANEL_BG, "Battle_enemy_card");
  enemy->set_anchors_preset(Preset::TopRight);
  enemy->set_offsets(-Hud::MARGIN, Hud::MARGIN, -Hud::MARGIN, Hud::MARGIN);
  enemy->custom_minimum_size = {360, 0};
  auto* ebox = enemy->make_child<VBoxContainer>("Box");
  enemy_line_ = hud._label(ebox, "", 24, Hud::TEXT, "Battle_enemy");
  enemy_hp_ = hud._bar(ebox, HEALTH, {330, 16}, "Battle_enemy_hp");
  hud._label(ebox, "Calme", 16, LAVENDER);
  enemy_calm_ = hud._bar(ebox, Color(0.55f, 0.75f, 1.0f), {330, 10}, "Battle_enemy_calm");

  auto* column = make_child<VBoxContainer>("Battle_column");
  column->mouse_filter = MouseFilter::Ignore;
  column->set_anchors_preset(Preset::CenterTop);
  column->set_offsets(0, 8 + 150, 0, 8 + 150);
  column->custom_minimum_size = {520, 0};
  turn_ = hud._label(column, "Tour 1", 26, Hud::TEXT, "Battle_turn");
  turn_->set_horizontal_alignment(Label::HAlign::Center);
  PanelContainer* log_panel = hud._panel(column, Hud::PANEL_BG, "Battle_log_panel");
  log_ = hud._label(log_panel, "", 18, Hud::TEXT, "Battle_log");
  log_->set_autowrap(true);
  log_->custom_minimum_size = {480, 70};

  // Portrait views are narrower than both bottom blocks side by side: the card stands above
  // the grid (placed when the buttons are made).
  PanelContainer* mine = hud._panel(this, Hud::PANEL_BG, "Battle_player_card");
  player_card_ = mine;
  mine->set_anchors_preset(Preset::BottomLeft);
  mine->set_offsets(Hud::MARGIN, -Hud::MARGIN, Hud::MARGIN, -Hud::MARGIN);
  mine->custom_minimum_size = {360, 0};
  auto* pbox = mine->make_child<VBoxContainer>("Box");
  player_line_ = hud._label(pbox, "", 24, Hud::TEXT, "Battle_player");
  player_line_->set_autowrap(true);
  player_line_->custom_minimum_size = {330, 0};
  player_hp_ = hud._bar(pbox, HEALTH, {330, 16}, "Battle_player_hp");
  hud._label(pbox, "Endurance", 16, LAVENDER);
  stamina_ = hud._bar(pbox, Color(0.98f, 0.8f, 0.3f), {330, 10}, "Battle_stamina");
  party_ = hud._label(pbox, "", 13, LAVENDER, "Battle_party");
  party_->set_autowrap(true);
  party_->custom_minimum_size = {330, 0};
  party_->hide();

  grid_ = make_child<GridContainer>("Battle_grid");
  grid_->set_columns(2);
  grid_->add_theme_constant_override("h_separation", 10);
  grid_->add_theme_constant_override("v_separation", 10);
  grid_->set_anchors_preset(Preset::CenterBottom);
  grid_->set_offsets(0, -Hud::MARGIN, 0, -Hud::MARGIN);
  grid_->mouse_filter = MouseFilter::Ignore;
  hide();
}

// "move:x" becomes "Battle_move_x". `update_battle` finds the buttons again by this name, so both
// sides must build it here.
std::string BattleView::node_name(const std::string& action) {
  std::string n = "Battle_" + action;
  std::replace(n.begin(), n.end(), ':', '_');
  return n;
}

// The rules number decides the set. From 3 on, a pending switch leaves just the switches to living
// party members; otherwise those are added to the moves and "protect". Duels offer neither
// "soothe" nor "retreat". Below 2 the engine's fixed list is used. "forfeit" is added for pvp in
// each case, even during a forced switch.
std::vector<std::string> BattleView::actions_for(const BattleEngine& engine) {
  std::vector<std::string> out;
  if (engine.rules >= 3 && engine.pending_switch) {
    for (int i : engine.alive_indices()) out.push_back(strf("switch:%d", i));
  } else if (engine.rules >= 2) {
    for (const auto& m : engine.player().moves) out.push_back("move:" + m);
    if (engine.rules >= 3)
      for (int i : engine.alive_indices()) out.push_back(strf("switch:%d", i));
    out.push_back("protect");
    if (!engine.is_duel()) {
      out.push_back("soothe");
      out.push_back("retreat");
    }
  } else {
    for (auto a : BattleEngine::ACTIONS) out.emplace_back(a);
  }
  if (engine.pvp) out.push_back("forfeit");
  return out;
}

std::string BattleView::caption_for(const BattleEngine& engine, const std::string& action) {
  if (action == "forfeit") return "Abandonner";
  if (action.rfind("switch:", 0) == 0) {
    const int i = parse_index(action, 7);
    // The index is checked against the party, so a malformed or outdated action shows its raw text
    // instead of reading out of range.
    if (i >= 0 && i < static_cast<int>(engine.party.size())) {
      const Fighter& f = engine.party[static_cast<size_t>(i)];
      return strf("Changer : %s\nPV %d/%d", f.name.c_str(), f.hp, f.max_hp);
    }
    return action;
  }
  if (action.rfind("move:", 0) == 0) {
    const MoveRecord* m = engine.move(std::string_view(action).substr(5));
    // The line break keeps the caption two lines high, like that of a known move.
    if (!m) return "?\n";
    const std::string name = m->name.empty() ? "?" : m->name;
    return strf("%s\n%s%s", name.c_str(), m->type.c_str(),
                m->cost > 0 ? strf(" · %d", m->cost).c_str() : "");
  }
  for (size_t i = 0; i < BattleEngine::ACTIONS.size(); ++i)
    if (BattleEngine::ACTIONS[i] == action) return std::string(BattleEngine::ACTION_NAMES[i]);
  return action;
}

std::string BattleView::status_text(const Fighter& f) {
  std::vector<std::string> parts;
  if (!f.status.empty()) {
    const std::string_view n = BattleEngine::status_name(f.status);
    if (!n.empty()) parts.emplace_back(n);
  }
  if (f.stunned) parts.emplace_back("engourdi");
  // The margin around 1 keeps rounding errors from showing an arrow: 1.005 shows nothing, 1.2
  // shows the upward one.
  if (f.atk_mod > 1.01) parts.emplace_back("att. ↑");
  else if (f.atk_mod < 0.99) parts.emplace_back("att. ↓");
  if (f.def_mod > 1.01) parts.emplace_back("déf. ↑");
  else if (f.def_mod < 0.99) parts.emplace_back("déf. ↓");
  return parts.empty() ? "" : "  · " + join(parts, ", ");
}

void BattleView::make_buttons(const BattleEngine& engine) {
  clear_list(grid_);
  actions_ = actions_for(engine);
  for (const std::string& action : actions_) {
    Button* b = hud_->_action_button(grid_, caption_for(engine, action),
                                     [this, action] { hud_->battle_action.emit(action); }, node_name(action));
    b->custom_minimum_size = {210, 64};
    b->set_font_size(18);
  }
  // Rounds up for two columns: seven actions make four rows. The lift is then the margin plus 4 ×
  // 64 for the buttons, 3 × 10 for the gaps and 12 of clearance, so margin + 298. Button height,
  // gap and column count must match those set on the grid.
  const double rows = static_cast<double>((actions_.size() + 1) / 2);
  const double lift = Hud::MARGIN + rows * 64 + std::max(rows - 1, 0.0) * 10 + 12;
  player_card_->set_offsets(Hud::MARGIN, -lift, Hud::MARGIN, -lift);
}

// Holds what decides which buttons exist: the active fighter's name, the pending switch and the
// living members, for example "x|0|0,2,". Health and stamina are left out because `update_battle`
// refreshes captions and disabled states in place.
std::string BattleView::grid_key(const BattleEngine& engine) const {
  std::string key = engine.player().name + (engine.pending_switch ? "|1|" : "|0|");
  for (int i : engine.alive_indices()) key += strf("%d,", i);
  return key;
}

void BattleView::open_battle(const BattleEngine& engine) {
  Hud& hud = *hud_;
  // The world HUD group: header card, stick, needs panel and action row.
  for (Control* c : {static_cast<Control*>(hud.encounter_row), static_cast<Control*>(hud.header_card),
                     static_cast<Control*>(hud.needs_panel), static_cast<Control*>(hud.action_row),
                     static_cast<Control*>(hud.debug_panel), static_cast<Control*>(hud.observation)})
    if (c) c->hide();
  if (hud.joystick) {
    // Released before hiding, so a stick still held as the battle starts is let go.
    hud.joystick->release();
    hud.joystick->hide();
  }
  show();
  // Stored before `update_battle` runs at the end, which would otherwise see a changed key and
  // build the same buttons twice.
  key_ = grid_key(engine);
  make_buttons(engine);
  std::string info;
  if (engine.rules >= 2) {
    info = "  (" + join(engine.enemy().types, " / ");
    if (engine.balance) {
      const Weaknesses w = BattleEngine::weaknesses(*engine.balance, engine.enemy().species);
      if (!w.weak.empty()) info += "  · craint : " + join(w.weak, ", ");
    }
    info += ")";
  }
  const std::string first =
      engine.is_duel()
          ? strf("%s t'affronte avec %s !%s", engine.trainer_name.c_str(), engine.enemy().name.c_str(), info.c_str())
          : strf("Un %s sauvage vous fait face !%s", engine.enemy().name.c_str(), info.c_str());
  update_battle(engine, {first});
}

void BattleView::update_battle(const BattleEngine& engine, const std::vector<std::string>& events) {
  turn_->set_text(strf("Tour %d", engine.turn));
  log_->set_text(last_three(events));

  const Fighter& e = engine.enemy();
  std::string enemy_line = engine.is_duel() ? engine.trainer_name + " : " : "";
  enemy_line += strf("%s  Niv. %d", e.name.c_str(), e.level) + status_text(e);
  enemy_line_->set_text(enemy_line);
  // A maximum of at least 1 keeps the bar's range from being empty.
  enemy_hp_->set_max(std::max(e.max_hp, 1));
  enemy_hp_->set_value(e.hp);
  enemy_calm_->set_value(e.calm);

  const Fighter& p = engine.player();
  player_line_->set_text(strf("%s  Niv. %d   PV %d/%d", p.name.c_str(), p.level, p.hp, p.max_hp) +
                         status_text(p));
  player_hp_->set_max(std::max(p.max_hp, 1));
  player_hp_->set_value(p.hp);
  stamina_->set_max(std::max(engine.balance ? engine.balance->battle_stamina_max : 100, 1));
  stamina_->set_value(p.stamina);

  if (engine.rules >= 3) {
    const std::string key = grid_key(engine);
    // Rebuilding just on a changed key leaves the buttons in place through ordinary updates. Below
    // rules 3 those made by `open_battle` stay for the whole battle.
    if (key != key_) {
      key_ = key;
      make_buttons(engine);
    }
    std::vector<std::string> entries;
    for (size_t i = 0; i < engine.party.size(); ++i) {
      const Fighter& f = engine.party[i];
      entries.push_back(f.hp <= 0 ? strf("%s K.O.", f.name.c_str())
                                  : strf("%s %d/%d%s", f.name.c_str(), f.hp, f.max_hp,
                                         static_cast<int>(i) == engine.active ? " (en jeu)" : ""));
    }
    party_->set_text("Équipe : " + join(entries, " · "));
    party_->show();
  } else {
    party_->hide();
  }

  for (const std::string& action : actions_) {
    auto* b = static_cast<Button*>(grid_->child_named(node_name(action)));
    if (!b) continue;
    // Captions are renewed each time because a switch button shows its fighter's current health.
    b->set_text(caption_for(engine, action));
    // Forfeiting stays possible while the battle is locked, but not once it is over. A move is
    // also disabled when it costs more than the stamina left: cost 30 with 20 left is off, with 30
    // left it is on.
    bool off = engine.is_over() || (locked() && action != "forfeit");
    if (action.rfind("move:", 0) == 0) {
      const MoveRecord* m = engine.move(std::string_view(action).substr(5));
      if (m && m->cost > p.stamina) off = true;
    }
    b->set_disabled(off);
  }
}

void BattleView::lock_battle(bool locked, const BattleEngine& engine, const std::string& note) {
  // Set before the update, which reads the flag to disable the buttons.
  hud_->battle_locked = locked;
  // Updating with no events blanks the log, so its text is saved and put back before the note is
  // added.
  const std::string kept = log_->text();
  update_battle(engine, {});
  log_->set_text(kept);
  if (!note.empty()) battle_note(note);
}

void BattleView::battle_note(const std::string& note) {
  // Trimming removes the leading line break when the log was empty. With three lines already
  // shown, the note pushes out the oldest.
  const std::string text = trim(log_->text() + "\n" + note);
  log_->set_text(last_three(split_lines(text)));
}

bool BattleView::locked() const { return hud_ && hud_->battle_locked; }

void BattleView::close_battle() {
  // Left set, the flag would make the next battle open with its buttons disabled.
  hud_->battle_locked = false;
  hide();
  const bool mobile = tree() && tree()->screen().mobile;
  // The debug panel hidden by `open_battle` returns just where it is allowed and the screen isn't
  // mobile; `_update_mode` is then left to settle the Hud.
  if (hud_->debug_panel) hud_->debug_panel->visible = hud_->debug_allowed && !mobile;
  hud_->_update_mode();
}

}  // namespace tolvary
