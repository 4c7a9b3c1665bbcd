/*
 * Shows a taming session and turns button presses into signals of the Hud, without changing the
 * session itself. setup must run first: it builds the widgets and stores the Hud that opening and
 * closing use. open_taming then hides other parts of the HUD and fills the panel through
 * update_taming, which redraws all but the title from the session. close_taming hides the panel
 * and works out again which parts may show.
 */
#include "client/ui/taming_view.h"

#include <cmath>

#include "base/strings.h"
#include "client/ui/hud.h"
#include "client/ui/touch_joystick.h"
#include "client/ui/ui_skin.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "rules/world/taming_session.h"

namespace tolvary {

TamingView::TamingView(std::string name) : PanelContainer(std::move(name)) {}

void TamingView::setup(Hud& hud) {
  hud_ = &hud;
  add_theme_stylebox_override("panel", UiSkin::panel_box(Hud::panel_tint(Hud::PANEL_BG)));
  custom_minimum_size = {400, 0};
  auto* box = make_child<VBoxContainer>("Box");
  box->add_theme_constant_override("separation", 5);
  title_ = hud._label(box, "", 24, Hud::TEXT, "Taming_title");
  auto* row = box->make_child<HBoxContainer>("ProgressRow");
  progress_ = hud._bar(row, Color(0.96f, 0.45f, 0.62f), {280, 18}, "Taming_progress");
  progress_->size_flags_vertical = SHRINK_CENTER;
  percent_ = hud._label(row, "0 %", 22, Hud::TEXT, "Taming_percent");
  percent_->custom_minimum_size = {70, 0};
  percent_->set_horizontal_alignment(Label::HAlign::Right);
  patience_ = hud._label(box, "", 18, Color(0.85f, 0.82f, 0.98f), "Taming_patience");
  message_ = hud._label(box, "", 18, Color(1.0f, 0.85f, 0.55f), "Taming_message");
  message_->set_autowrap(true);
  message_->custom_minimum_size = {370, 40};
  // update_taming finds these buttons by the same "Taming_" + action name, so the two must change
  // together. The callback holds its own copy of the id.
  for (const auto& [action, caption] : TamingSession::ACTION_NAMES) {
    const std::string id(action);
    Button* b = hud._action_button(box, std::string(caption), [this, id] { hud_->taming_action.emit(id); },
                                   "Taming_" + id);
    b->custom_minimum_size = {370, 50};
  }
  hud._debug_button(box, "Partir", [this] { hud_->taming_left.emit(); }, "Taming_leave")
      ->size_flags_horizontal = SHRINK_CENTER;
  hide();
}

std::string TamingView::patience_text(int left, int table_patience) {
  std::string dots;
  for (int i = 0; i < left; ++i) dots += "●";
  // A negative `left` must not add empty dots: with a table patience of 5, -1 gives five ○, 3
  // gives ●●●○○ and 7 gives seven ● with no ○.
  for (int i = 0; i < table_patience - std::max(left, 0); ++i) dots += "○";
  return "Patience : " + dots;
}

void TamingView::open_taming(const TamingSession& session, const std::string& name) {
  Hud& hud = *hud_;
  if (hud.encounter_row) hud.encounter_row->hide();
  if (hud.observation) hud.observation->hide();
  if (hud.debug_panel) hud.debug_panel->hide();
  show();
  if (hud.needs_panel) hud.needs_panel->hide();
  if (hud.action_row) hud.action_row->hide();
  if (hud.joystick) {
    // Lets go before hiding, so that the movement actions of a finger still held down end at once.
    hud.joystick->release();
    hud.joystick->hide();
  }
  title_->set_text(strf("Apprivoisement : %s", name.c_str()));
  update_taming(session, "Approche-toi doucement…");
}

void TamingView::update_taming(const TamingSession& session, const std::string& message) {
  int64_t treats = 0;
  if (GameState* g = hud_ ? hud_->game() : nullptr)
    treats = g->inventory.count(g->economy().taming_treat_item);
  progress_->set_value(session.progress);
  // Bounded before the cast, because converting a double outside int's range is undefined; 42.6
  // shows as "43 %".
  percent_->set_text(strf("%d %%", static_cast<int>(std::round(std::clamp(session.progress, -1e6, 1e6)))));
  const int table_patience = session.balance ? session.balance->taming_patience : CreatureBalance{}.taming_patience;
  patience_->set_text(patience_text(session.patience, table_patience));
  message_->set_text(message);
  const bool over = session.is_over();
  for (const auto& [action, caption] : TamingSession::ACTION_NAMES) {
    auto* b = static_cast<Button*>(find_child("Taming_" + std::string(action)));
    if (!b) continue;
    // Once the session is over every action is locked; "treat" is also locked while the bag holds
    // none, which includes having no game to count in.
    bool off = over;
    if (action == "treat") {
      b->set_text(strf("%s (%lld)", std::string(caption).c_str(), static_cast<long long>(treats)));
      off = off || treats == 0;
    }
    b->set_disabled(off);
  }
}

void TamingView::close_taming() {
  hide();
  Hud& hud = *hud_;
  const bool mobile = tree() && tree()->screen().mobile;
  if (hud.debug_panel) hud.debug_panel->visible = hud.debug_allowed && !mobile;
  // Without a companion the action row and the joystick stay hidden after the panel closes.
  const bool has = hud.game() && hud.game()->has_companion();
  if (hud.action_row) hud.action_row->visible = has;
  if (hud.joystick) hud.joystick->visible = has;
}

}  // namespace tolvary
