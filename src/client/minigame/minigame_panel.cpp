/*
 * Builds the minigame screen as four stacked sections (menu, play, result, waiting), of which one
 * is visible at a time, and moves between them as signals and calls arrive. The menu turns the
 * chosen game and creature into `start_requested`; `begin` then prepares the view, `process` runs
 * the countdown and starts it, and the view's final score leaves through `played`. `show_result`
 * and `show_duo` fill two separate labels of the result section, and may come in either order.
 * `setup` must run before the other calls, since they use the widgets and the view it creates.
 */
#include "client/minigame/minigame_panel.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "client/minigame/minigame_flow.h"
#include "client/minigame/minigame_view.h"
#include "client/ui/trade_panel.h"
#include "client/ui/ui_skin.h"
#include "engine/canvas.h"
#include "engine/option_button.h"
#include "rules/core/game_state.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {
namespace {

// "%.1f" with a dot whatever the locale.
std::string one_decimal(double v) {
  // Works on whole tenths so the dot is written by the format itself and not taken from the
  // locale. 1.25 gives 13 tenths and prints "1.3". For -0.4 the whole part is 0 and would lose its
  // sign, so the minus is added by hand. The clamp keeps the value well inside what `long long`
  // can hold.
  const double r = std::round(std::clamp(v, -1e9, 1e9) * 10.0) / 10.0;
  const long long tenths = std::llround(r * 10.0);
  const long long whole = tenths / 10;
  const long long frac = std::llabs(tenths % 10);
  return strf("%s%lld.%lld", tenths < 0 && whole == 0 ? "-" : "", whole, frac);
}

// Sections start hidden; `show_section` is what makes one of them visible.
VBoxContainer* section(Node* parent, const std::string& name) {
  auto* box = parent->make_child<VBoxContainer>(name);
  box->add_theme_constant_override("separation", 12);
  box->hide();
  return box;
}

HBoxContainer* centred_row(Node* parent, const std::string& name) {
  auto* row = parent->make_child<HBoxContainer>(name);
  row->add_theme_constant_override("separation", 16);
  row->size_flags_horizontal = Control::SHRINK_CENTER;
  return row;
}

// A font of 0 leaves the button's own font size alone. The button is returned so the call can wrap
// its creation.
Button* sized(Button* b, Vec2 size, int font = 0) {
  b->custom_minimum_size = size;
  if (font > 0) b->set_font_size(font);
  return b;
}

}  // namespace

// Goes through the trade panel's formatter, so a reward reads the same on both screens.
std::string MinigamePanel::items_text(const ItemCounts& items, const EconomyBalance& economy) {
  return TradePanel::items_text(WireItems(items.begin(), items.end()), economy);
}

// The static defaults give callers a reference that stays valid even when there is no hud or no
// game.
const EconomyBalance& MinigamePanel::economy() const {
  static const EconomyBalance defaults;
  return hud && hud->game() ? hud->game()->economy() : defaults;
}

// Creates the widgets once and wires them. The order matters: `hud` and the frame come first,
// because the sections hang from `box_`, and the flow comes last, when the view and the buttons
// already exist.
void MinigamePanel::setup(Hud& h) {
  hud = &h;
  build_frame(h, Frame(0, std::nullopt).dimmed(DIM));

  // Menu.
  menu_ = section(box_, "Minigame_menu");
  h._label(menu_, "Mini-jeux", 30)->set_horizontal_alignment(Label::HAlign::Center);
  auto* games = centred_row(menu_, "Games");
  if (GameState* gs = h.game()) {
    // One button per game in the order of the definitions. Without a game state the row stays
    // empty, and `open` returns early in that case.
    for (const std::string& id : gs->_mdefs().order) {
      Button* b = sized(h._action_button(games, id, [this, id] { open(id); }, "Minigame_" + id),
                        {250, 100}, 18);
      // The id is kept beside its button so that `open` can rewrite the label and style without
      // searching the tree.
      game_buttons_.emplace_back(id, b);
    }
  }
  title_ = h._label(menu_, "", 24, TITLE, "Minigame_title");
  rules_ = h._label(menu_, "", 18, Hud::TEXT, "Minigame_rules");
  rules_->set_autowrap(true);
  rules_->custom_minimum_size = {1030, 56};
  auto* with = menu_->make_child<HBoxContainer>("With");
  with->add_theme_constant_override("separation", 12);
  h._label(with, "Avec :", 20)->size_flags_vertical = SHRINK_CENTER;
  picker_ = with->make_child<OptionButton>("Minigame_creature");
  picker_->custom_minimum_size = {520, 64};
  picker_->add_theme_font_size_override("font_size", 20);
  auto* buttons = centred_row(menu_, "Buttons");
  sized(h._action_button(buttons, "Jouer seul", [this] { request_start(false); }, "Minigame_solo"),
        {260, 84});
  duo_ = sized(h._action_button(buttons, "", [this] { request_start(true); }, "Minigame_duo"),
               {340, 84});
  sized(h._action_button(buttons, "Fermer", [this] { close_panel(); }, "Minigame_close"),
        {200, 84});

  // Play.
  play_ = section(box_, "Minigame_play");
  auto* top = play_->make_child<HBoxContainer>("Top");
  top->add_theme_constant_override("separation", 20);
  play_title_ = h._label(top, "", 24, TITLE, "Minigame_play_title");
  play_title_->size_flags_horizontal = EXPAND_FILL;
  partner_line_ = h._label(top, "", 22, PARTNER, "Minigame_partner");
  score_ = h._label(top, "Score : 0", 24, Hud::TEXT, "Minigame_score");
  time_left_ = h._label(top, "", 24, Hud::TEXT, "Minigame_time");
  // The play section owns the view; `view` is only a pointer to it, valid as long as that section
  // lives.
  view = static_cast<MinigameView*>(play_->add_child(std::make_unique<MinigameView>()));
  view->custom_minimum_size = {1060, 500};
  countdown_ = h._label(view, "", 90, {1.0f, 0.95f, 0.6f}, "Minigame_countdown");
  countdown_->set_anchors_preset(Preset::FullRect);
  countdown_->set_horizontal_alignment(Label::HAlign::Center);
  countdown_->set_vertical_alignment(Label::VAlign::Center);
  countdown_->set_outline(14, {0.15f, 0.1f, 0.2f});
  // The view adds its background, creature and front layers at its first `setup`, later than this
  // label, so the label needs a higher z to stay above them.
  countdown_->z_index = 1;
  // Each gain restarts the 0.35 s colour flash that `process` fades out, and passes the running
  // score on for a partner to see.
  view->score_changed.connect([this](int s) {
    score_->set_text(strf("Score : %d", s));
    flash_ = 0.35;
    live_score.emit(s);
  });
  // Only a round that reaches its end emits `finished`; closing the panel early never leads to
  // `played` here.
  view->finished.connect([this](int s) { played.emit(s); });

  // Result.
  result_ = section(box_, "Minigame_result_box");
  result_text_ = h._label(result_, "", 26, Hud::TEXT, "Minigame_result");
  result_text_->set_autowrap(true);
  result_text_->custom_minimum_size = {760, 0};
  compare_ = h._label(result_, "", 24, PARTNER, "Minigame_compare");
  compare_->set_autowrap(true);
  compare_->custom_minimum_size = {760, 0};
  auto* again = centred_row(result_, "Buttons");
  // Goes back to the menu with the same game selected, so the creature can be changed before the
  // next start.
  sized(h._action_button(again, "Rejouer", [this] { open(game); }, "Minigame_again"), {240, 84});
  sized(h._action_button(again, "Fermer", [this] { close_panel(); }, "Minigame_result_close"),
        {200, 84});

  // Waiting.
  wait_ = section(box_, "Minigame_waiting");
  wait_text_ = h._label(wait_, "", 24, Hud::TEXT, "Minigame_wait_text");
  wait_text_->set_autowrap(true);
  wait_text_->custom_minimum_size = {700, 0};
  auto* cancel = centred_row(wait_, "Buttons");
  sized(h._action_button(cancel, "Annuler", [this] { close_panel(); }, "Minigame_cancel"),
        {220, 84});
  // Solo rounds play on the game state until the main scene hands the flow its sender.
  if (GameState* gs = h.game()) add_child(std::make_unique<MinigameFlow>(*this, *gs));
}

// The lookup is by node name and the cast checks nothing, so no other child may take this name.
MinigameFlow* MinigamePanel::flow() const {
  return static_cast<MinigameFlow*>(find_child("MinigameFlow", false));
}

// `which` has to be one of the four sections: any other pointer would leave them all hidden. The
// panel itself is shown too, so a call made while it is closed opens it.
void MinigamePanel::show_section(Control* which) {
  for (Control* s : {static_cast<Control*>(menu_), static_cast<Control*>(play_),
                     static_cast<Control*>(result_), static_cast<Control*>(wait_)})
    s->visible = s == which;
  show();
}

void MinigamePanel::open(const std::string& game_id, std::optional<std::string> name) {
  // Stored before the running check, so a name that arrives during a round is not lost; the duo
  // button picks it up at the next `open`.
  if (name) friend_name = *name;
  if (view->running) return;
  GameState* gs = hud->game();
  if (!gs) return;
  const MinigameBalance& defs = gs->_mdefs();
  auto listed = [&](const std::string& id) {
    return std::find(defs.order.begin(), defs.order.end(), id) != defs.order.end();
  };
  // An empty or unknown id keeps the current game if it is listed. At the first opening `game` is
  // still empty, so the first listed game is taken, or none when the list is empty.
  if (listed(game_id))
    game = game_id;
  else if (!listed(game))
    game = defs.order.empty() ? "" : defs.order.front();

  // Labels are rebuilt at each opening, because the best score and the star of the daily reward
  // can change after a round.
  for (auto& [id, button] : game_buttons_) {
    const MinigameRecord* rec = defs.game(id);
    button->set_text(strf("%s%s\nRecord : %lld", rec ? rec->title.c_str() : id.c_str(),
                          gs->minigame_reward_available(id) ? " ★" : "",
                          static_cast<long long>(gs->minigame_best(id))));
    const bool on = id == game;
    UiSkin::style_button(*button, on);
    button->modulate = on ? Color::white() : OFF;
  }
  const MinigameRecord* rec = defs.game(game);
  title_->set_text(rec ? rec->title : "");
  ItemCounts reward;
  if (rec)
    for (const auto& [id, n] : rec->reward) reward[id] = n;
  rules_->set_text(
      strf("%s\n★ : récompense du jour (%s) à partir de la moitié du score maximal.",
           rec ? rec->rules.c_str() : "", items_text(reward, economy()).c_str()));

  // Must be read before the two clears below, since it looks up the picker's index in `uuids_`.
  const std::string kept = selected_uuid();
  picker_->clear();
  uuids_.clear();
  int pick = 0;
  for (const CreaturePtr& c : gs->team_members()) {
    // Eggs and empty slots are skipped, so a picker index is an index into `uuids_`, not into the
    // team.
    if (!c || c->life_stage == Stage::EGG) continue;
    const SpeciesData* sp = gs->tables.species ? gs->tables.species->by_id(c->species_id) : nullptr;
    // The size before the push is the index this creature is about to get. With a team of egg, A,
    // B and B kept, A takes 0, B takes 1 and `pick` becomes 1. If the kept creature has left,
    // `pick` stays 0.
    if (c->creature_uuid == kept) pick = int(uuids_.size());
    picker_->add_item(strf("%s (%s)", c->nickname.c_str(),
                           sp ? sp->display_name.c_str() : c->species_id.c_str()));
    uuids_.push_back(c->creature_uuid);
  }
  if (!uuids_.empty()) picker_->select(pick);

  // The duo button exists only while there is someone to name on it.
  duo_->visible = !friend_name.empty();
  duo_->set_text(strf("Avec %s", friend_name.c_str()));
  show_section(menu_);
}

std::string MinigamePanel::selected_uuid() const {
  if (!picker_) return "";
  const int i = picker_->selected();
  // No selection or an index past the list gives "", which `request_start` treats as having no
  // creature.
  return i >= 0 && i < int(uuids_.size()) ? uuids_[size_t(i)] : "";
}

void MinigamePanel::request_start(bool duo) {
  const std::string uuid = selected_uuid();
  if (uuid.empty()) {
    hud->toast("Aucune créature dans l'équipe.");
    return;
  }
  // The panel stays on the menu after this; the listener moves it on by calling `begin` or
  // `waiting`.
  start_requested.emit(game, uuid, duo);
}

void MinigamePanel::waiting(const std::string& text) {
  wait_text_->set_text(text);
  show_section(wait_);
}

void MinigamePanel::begin(const std::string& game_id, const std::string& uuid, uint32_t seed,
                          double countdown, const std::string& partner) {
  game = game_id;
  partner_ = partner;
  // `show_result` takes a non-empty text here as a verdict already received, so the previous
  // round's must go first.
  compare_->set_text("");
  GameState* gs = hud->game();
  const MinigameRecord* rec = gs ? gs->_mdefs().game(game) : nullptr;
  // A game without a record still gets a 30 s round.
  const double duration = rec ? rec->duration : 30.0;
  CreaturePtr c = gs ? gs->find_creature(uuid) : nullptr;
  const SpeciesData* sp =
      c && gs->tables.species ? gs->tables.species->by_id(c->species_id) : nullptr;
  // The seed fixes the round's events. A creature that is not found is passed as null, and the
  // view then leaves the sprite's look unchanged.
  view->setup(game, seed, duration, c.get(), sp);
  play_title_->set_text(rec ? rec->title : game);
  score_->set_text("Score : 0");
  score_->set_font_color(Hud::TEXT);
  flash_ = 0;
  partner_line_->set_text(partner.empty() ? "" : strf("%s : 0", partner.c_str()));
  time_left_->set_text(strf("%d s", int(std::ceil(duration))));
  count_left_ = std::max(0.0, countdown);
  // A countdown of 0 or less skips the counting and starts the view at the end of this method.
  // Otherwise `process` starts it when the time runs out.
  counting_ = countdown > 0;
  countdown_->set_text(counting_ ? strf("%d", int(std::ceil(countdown))) : "");
  show_section(play_);
  if (!counting_) view->start();
}

void MinigamePanel::partner_score(int s) {
  // A solo round has no partner name, so a late score is dropped.
  if (partner_.empty()) return;
  partner_line_->set_text(strf("%s : %d", partner_.c_str(), s));
}

void MinigamePanel::show_result(const Json& r) {
  std::vector<std::string> lines;
  // Only a result marked ok is read for scores; otherwise the message is shown, or a default line
  // when it is empty.
  if (read_bool(r, "ok", false)) {
    lines.push_back(strf("Score : %lld / %lld", static_cast<long long>(read_int(r, "score", 0)),
                         static_cast<long long>(read_int(r, "max", 0))));
    if (read_bool(r, "record", false)) lines.emplace_back("Nouveau record !");
    lines.push_back("Soin ×" + one_decimal(read_real(r, "mult", 1.0, -1e6, 1e6)));
    // The combo comes from the view, not from the result: it is what this player saw, and it stays
    // there until the next `setup`.
    if (view->best_combo >= 3) lines.push_back(strf("Meilleur combo : ×%d", view->best_combo));
    const Json* reward = find_key(r, "reward");
    const ItemCounts items = reward ? read_item_counts(*reward) : ItemCounts{};
    if (!items.empty()) lines.push_back("Récompense du jour : " + items_text(items, economy()));
  } else {
    const std::string m = read_text(r, "message");
    lines.push_back(m.empty() ? "Partie non comptée." : m);
  }
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
  result_text_->set_text(text);
  // In a duo the verdict can arrive before or after this result. A text already set by `show_duo`
  // is kept; an empty one becomes the waiting line, which `show_duo` later replaces.
  if (partner_.empty())
    compare_->set_text("");
  else if (compare_->text().empty())
    compare_->set_text(strf("En attente du score de %s…", partner_.c_str()));
  show_section(result_);
}

void MinigamePanel::show_duo(const Json& m) {
  const std::string outcome = read_text(m, "outcome");
  const long long mine = read_int(m, "mine", 0), them = read_int(m, "them", 0);
  // The winner's score is written first: 12 against 9 reads "12 à 9" for a win, and on a loss the
  // two arguments are swapped. An outcome other than "win" or "lose" is shown as a draw with
  // `mine` for both.
  const char* p = partner_.c_str();
  if (outcome == "win")
    compare_->set_text(strf("Tu gagnes contre %s (%lld à %lld) !", p, mine, them));
  else if (outcome == "lose")
    compare_->set_text(strf("%s gagne (%lld à %lld). Revanche ?", p, them, mine));
  else
    compare_->set_text(strf("Égalité avec %s (%lld partout) !", p, mine));
}

void MinigamePanel::close_panel() {
  // Stops the round without the view's `finish`, so no score is reported for it.
  view->running = false;
  counting_ = false;
  hide();
  compare_->set_text("");
  // Emitted last, so listeners find the panel already hidden and stopped.
  closed.emit();
}

void MinigamePanel::process(double dt) {
  // Hiding the panel or leaving the play section freezes the countdown.
  if (!visible || !play_->visible) return;
  if (counting_) {
    // Rounded up for display: 2.4 s left shows 3, and 0 is never shown because "Go !" replaces it.
    count_left_ -= dt;
    if (count_left_ > 0) {
      countdown_->set_text(strf("%d", int(std::ceil(count_left_))));
    } else {
      counting_ = false;
      countdown_->set_text("Go !");
      view->start();
    }
  } else if (!countdown_->text().empty() && view->time > 0.6) {
    // "Go !" stays for the first 0.6 s of the round, measured on the round's own clock.
    countdown_->set_text("");
  }
  if (flash_ > 0) {
    flash_ = std::max(0.0, flash_ - dt);
    // The weight runs from 0 to 1 as the flash ends: at 0.175 s left the colour is halfway, and at
    // 0 it is exactly the normal text colour.
    score_->set_font_color(FLASH.lerp(Hud::TEXT, 1.0 - flash_ / 0.35));
  }
  time_left_->set_text(strf("%d s", int(std::ceil(std::max(0.0, view->duration - view->time)))));
}

}  // namespace tolvary
