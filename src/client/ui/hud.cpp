/*
 * Builds the Hud's widgets and runs its messages, margins and overlay scaling over time. The
 * factories create a control, hand its ownership to the parent and keep a plain pointer to it; the
 * message widgets are made with them. The constructor builds the nodes, then ready() does the work
 * that needs the scene tree, such as the safe area and the signal for size changes. From there
 * process() is the clock: it counts down the dialogue, ends the observation panel, refits panels
 * and refreshes the header. Much of this is decided from the visible flags, so showing and hiding
 * a control is also a change of state.
 */
#include "client/ui/hud.h"

#include <cmath>

#include "base/strings.h"
#include "client/ui/hud_screens.h"
#include "client/ui/ui_skin.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

namespace {

template <class T>
T* named(Node* parent, std::unique_ptr<T> c, const std::string& name) {
  if (!name.empty()) c->set_name(name);
  // The plain pointer is taken before the move, because `c` is empty afterwards and the parent
  // owns the control.
  T* raw = c.get();
  if (parent) parent->add_child(std::move(c));
  return raw;
}

// Counts code points rather than bytes, so accents don't lengthen a dialogue's time: in UTF-8
// "Énergie" is 8 bytes but counts as 7. The loop has no step of its own; next_code_point moves `i`
// forward.
int characters(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    next_code_point(s, i);
    ++n;
  }
  return n;
}

}  // namespace

void DialoguePanel::gui_input(const InputEvent& e) {
  // Touches on the buttons never get here (they stop them); anywhere else a press hides.
  if (e.type == InputEvent::Type::Touch && e.pressed) {
    accept_event();
    // Neither stored action runs. dialogue_left_ keeps its value, but process() counts it down
    // while the box is visible and show_dialogue() sets it anew.
    hide();
  }
}

Hud::Hud(GameState* state) : Hud(state, HudScreens{}) {}

Hud::Hud(GameState* state, const HudScreens& screens) : CanvasLayer("Hud"), state_(state) {
  layer = 1;
#ifdef NDEBUG
  debug_allowed = false;
#else
  debug_allowed = true;
#endif
  build(screens);
}

Hud::~Hud() = default;

bool Hud::has_companion() const {
  return state_ && state_->has_companion();
}

// --- Widget kit ---

Color Hud::panel_tint(Color bg) {
  // The default background has to leave early: the formula below would turn its red of 0.17 into a
  // tint of about 0.78.
  if (bg == PANEL_BG) return Color::white();
  // Goes 35 % of the way from white (1) to 2.2 times the channel: 0 gives 0.65, 1 gives 1.42, and
  // about 0.45 changes nothing. The background's own alpha plays no part.
  auto toward = [](float c) { return 1.0f + 0.35f * (2.2f * c - 1.0f); };
  return {toward(bg.r), toward(bg.g), toward(bg.b), 1.0f + 0.35f * (2.2f - 1.0f)};
}

PanelContainer* Hud::_panel(Node* parent, Color background, const std::string& name) {
  auto p = std::make_unique<PanelContainer>("Panel");
  p->add_theme_stylebox_override("panel", UiSkin::panel_box(panel_tint(background)));
  return named(parent, std::move(p), name);
}

Label* Hud::_label(Node* parent, const std::string& text, int size, Color color,
                   const std::string& name) {
  auto l = std::make_unique<Label>("Label", text);
  l->set_font_size(size);
  l->set_font_color(color);
  // The header card relies on this: a touch on its text has to reach the card behind it.
  l->mouse_filter = Control::MouseFilter::Ignore;
  return named(parent, std::move(l), name);
}

Button* Hud::_action_button(Node* parent, const std::string& text, std::function<void()> callback,
                            const std::string& name) {
  auto b = std::make_unique<Button>("Button", text);
  UiSkin::style_button(*b);
  b->custom_minimum_size = {124, 84};
  b->set_font_size(22);
  b->focus_mode = Control::FocusMode::None;
  if (callback) b->pressed.connect(std::move(callback));
  return named(parent, std::move(b), name);
}

Button* Hud::_debug_button(Node* parent, const std::string& text, std::function<void()> callback,
                           const std::string& name) {
  Button* b = _action_button(parent, text, std::move(callback), name);
  b->custom_minimum_size = {88, 52};
  b->set_font_size(18);
  return b;
}

ProgressBar* Hud::_bar(Node* parent, Color color, Vec2 size, const std::string& name) {
  auto bar = std::make_unique<ProgressBar>("Bar");
  const auto [bg, fill] = UiSkin::bar_boxes(color);
  bar->add_theme_stylebox_override("background", bg);
  bar->add_theme_stylebox_override("fill", fill);
  bar->custom_minimum_size = size;
  bar->set_range(0, 100);
  return named(parent, std::move(bar), name);
}

LineEdit* Hud::_field(Node* parent, const std::string& placeholder, bool secret,
                      const std::string& name) {
  auto f = std::make_unique<LineEdit>("Field");
  f->custom_minimum_size = {520, 54};
  f->set_font_size(20);
  f->set_placeholder(placeholder);
  f->set_secret(secret);
  return named(parent, std::move(f), name);
}

Control* Hud::_spacer(Node* parent) {
  auto s = std::make_unique<Control>("Spacer");
  s->size_flags_vertical = Control::EXPAND_FILL;
  s->mouse_filter = Control::MouseFilter::Ignore;
  return named(parent, std::move(s), "");
}

Hud::Overlay Hud::_overlay(Node* parent, const std::string& name, double panel_min_width, int gap) {
  auto* root = named(parent, std::make_unique<ColorRect>("Overlay"), name);
  root->color = DIM;
  Overlay o = _overlay_frame(*root, panel_min_width, gap);
  o.root = root;
  return o;
}

Hud::Overlay Hud::_overlay_frame(Control& root, double panel_min_width, std::optional<int> gap,
                                 const std::string& panel_name) {
  root.set_anchors_preset(Control::Preset::FullRect);
  root.mouse_filter = Control::MouseFilter::Stop;
  root.hide();
  Overlay o{};
  // fit_panels() finds a panel by this nesting, a CenterContainer directly under the screen and a
  // PanelContainer directly in it. With another container between them the panel would no longer
  // be scaled.
  o.center = root.make_child<CenterContainer>("Center");
  o.center->set_anchors_preset(Control::Preset::FullRect);
  o.panel = _panel(o.center, PANEL_BG, panel_name);
  o.panel->custom_minimum_size = {panel_min_width, 0};
  o.box = o.panel->make_child<VBoxContainer>("Box");
  if (gap) o.box->add_theme_constant_override("separation", *gap);
  return o;
}

// --- Toast and dialogue ---

void Hud::build_messages() {
  toast_ = _label(layer_, "", 26, TEXT, "Toast");
  toast_->set_anchors_preset(Control::Preset::TopWide);
  // The layer already lies inside a margin of at least MARGIN, so that part is taken off: 70 - 16
  // = 54 here puts the toast 70 below the safe area.
  toast_->set_offset(SIDE_TOP, TOAST_TOP - MARGIN);
  toast_->set_offset(SIDE_BOTTOM, TOAST_TOP - MARGIN);
  toast_->set_horizontal_alignment(Label::HAlign::Center);
  // Long notices (a quest and its giver, a level and its skills) wrap inside the view.
  toast_->set_autowrap(true);
  toast_->set_outline(10, TOAST_OUTLINE);
  // The toast is hidden by its alpha, not by its visible flag, because the tween in toast() fades
  // the alpha.
  toast_->modulate.a = 0;

  auto panel = std::make_unique<DialoguePanel>("Dialogue");
  panel->add_theme_stylebox_override("panel", UiSkin::dialog_box());
  dialogue_panel = static_cast<PanelContainer*>(layer_->add_child(std::move(panel)));
  // Bottom centre, 360 px left and 180 px right of the centre, its lower edge 130 px above
  // the safe area's bottom; it grows upward with its text.
  dialogue_panel->set_anchor(SIDE_LEFT, 0.5);
  dialogue_panel->set_anchor(SIDE_RIGHT, 0.5);
  dialogue_panel->set_anchor(SIDE_TOP, 1);
  dialogue_panel->set_anchor(SIDE_BOTTOM, 1);
  dialogue_panel->set_offsets(-360, -(130 - MARGIN), 180, -(130 - MARGIN));
  dialogue_panel->grow_vertical = Control::Grow::Begin;
  dialogue_panel->hide();
  auto* box = dialogue_panel->make_child<VBoxContainer>("DialogueBox");
  box->add_theme_constant_override("separation", 10);
  dialogue_speaker_ = _label(box, "", 22, UiSkin::ORANGE, "Dialogue_speaker");
  dialogue_speaker_->add_theme_constant_override("outline_size", 0);
  dialogue_text_ = _label(box, "", 22, UiSkin::DIALOG_TEXT, "Dialogue_text");
  dialogue_text_->add_theme_constant_override("outline_size", 0);
  dialogue_text_->set_autowrap(true);
  dialogue_text_->custom_minimum_size = {500, 0};
  auto* row = box->make_child<HBoxContainer>("Dialogue_buttons");
  row->set_alignment(BoxContainer::Alignment::End);
  row->add_theme_constant_override("separation", 16);
  // Added before the first action's button, so it stands to its left in the row.
  dialogue_action2_ = _action_button(
      row, "",
      [this] {
        // The action is copied and the box hidden before the call. An action may open another
        // dialogue, which replaces action2_ and shows the box again; hiding afterwards would close
        // that new dialogue.
        auto act = action2_;
        hide_dialogue();
        if (act) act();
      },
      "Dialogue_action2");
  dialogue_action2_->custom_minimum_size = {240, 64};
  dialogue_action_ = _action_button(
      row, "",
      [this] {
        auto act = action_;
        hide_dialogue();
        if (act) act();
      },
      "Dialogue_action");
  dialogue_action_->custom_minimum_size = {300, 64};
}

void Hud::toast(const std::string& text) {
  toast_->set_text(text);
  // Over the pet home the toast stands below the home's top bar ("HomeTop"), not on it.
  double top = TOAST_TOP - MARGIN;
  if (pet_home && pet_home->visible) {
    // The bar's lower edge is in global coordinates and the offset is relative to the layer, hence
    // the subtraction. With the bar ending at 100 and the layer starting at 16, the offset is 100
    // + 10 - 16 = 94. Without such a bar the usual 54 stays.
    if (auto* bar = dynamic_cast<Control*>(pet_home->find_child("HomeTop")))
      top = bar->global_rect().end().y + HOME_TOAST_GAP - layer_->global_rect().position.y;
  }
  toast_->set_offset(SIDE_TOP, top);
  toast_->set_offset(SIDE_BOTTOM, top);
  // An earlier toast may still be fading; its tween would go on lowering the alpha of the new
  // text.
  if (toast_tween_) toast_tween_->kill();
  toast_->modulate.a = 1;
  toast_tween_ = create_tween(toast_);
  // Without a tween nothing fades, and the text stays at full opacity.
  if (!toast_tween_) return;
  toast_tween_->tween_interval(TOAST_HOLD);
  toast_tween_->tween_property(static_cast<CanvasItem*>(toast_), &CanvasItem::modulate,
                               Color(1, 1, 1, 0), TOAST_FADE);
}

void Hud::show_dialogue(const std::string& speaker, const std::string& text,
                        const std::string& action_text, std::function<void()> action,
                        const std::string& action2_text, std::function<void()> action2) {
  dialogue_speaker_->set_text(speaker);
  dialogue_text_->set_text(text);
  dialogue_action_->set_text(action_text);
  dialogue_action_->visible = !action_text.empty();
  // Replaces the previous dialogue's action even when the new one is empty, so an old callback
  // can't run from a new box.
  action_ = std::move(action);
  dialogue_action2_->set_text(action2_text);
  dialogue_action2_->visible = !action2_text.empty();
  action2_ = std::move(action2);
  dialogue_panel->show();
  // The first caption alone decides the base time; a second button doesn't lengthen it. A text of
  // 40 characters stays 4 + 2 = 6 s without a first button and 12 + 2 = 14 s with one.
  dialogue_left_ = (action_text.empty() ? 4.0 : 12.0) + 0.05 * characters(text);
}

void Hud::hide_dialogue() {
  dialogue_panel->hide();
  dialogue_left_ = 0;
}

// --- World HUD ---

void Hud::set_map_ui(bool on) {
  const bool show = on && has_companion();
  for (auto& h : world_hud_group_) {
    if (Control* c = h.get()) c->visible = show;
  }
  if (!on) {
    // Switching the map interface off closes the needs panel, and switching it on again doesn't
    // reopen it. The stick is released too, so that a direction held at that moment doesn't
    // outlast the hidden HUD.
    if (Control* n = needs_panel_.get()) n->hide();
    if (release_stick_) release_stick_();
  }
  // Follows `on` alone, so the right column shows even without a companion.
  if (Control* r = right_column_.get()) r->visible = on;
}

void Hud::apply_safe_area() {
  double left = MARGIN, top = MARGIN, right = MARGIN, bottom = MARGIN;
  if (SceneTree* t = tree()) {
    const SceneTree::Screen& s = t->screen();
    // Elsewhere than on a mobile screen, or while the window or safe area has no width, the
    // margins stay at MARGIN.
    if (s.mobile && s.window_size.x > 0 && s.safe_area.size.x > 0) {
      const Vec2 view = t->view_size();
      // The safe area is measured in window pixels and the margins in view units. With a window
      // 2400 wide and a view 1600 wide, k.x is 2/3, so a 90 pixel inset on the left gives 16 + 60
      // = 76.
      const Vec2 k{view.x / s.window_size.x, view.y / std::max(1.0, s.window_size.y)};
      left += std::max(s.safe_area.position.x, 0.0) * k.x;
      top += std::max(s.safe_area.position.y, 0.0) * k.y;
      right += std::max(s.window_size.x - s.safe_area.end().x, 0.0) * k.x;
      bottom += std::max(s.window_size.y - s.safe_area.end().y, 0.0) * k.y;
    }
  }
  world_hud_->set_margins(int(left), int(top), int(right), int(bottom));
  // The action row spans the HUD's width and wraps its buttons onto a second line.
  if (action_row && tree()) {
    action_row->custom_minimum_size.x = std::max(0.0, tree()->view_size().x - int(left) - int(right));
  }
  // These keep the insets alone, without MARGIN: both are 0 where there is no inset.
  safe_top = top - MARGIN;
  safe_bottom = bottom - MARGIN;
}

void Hud::fit_panels() {
  if (!tree()) return;
  const Vec2 view = tree()->view_size();
  std::vector<Control*> screens;
  for (const auto& ch : children()) {
    // Hidden screens are skipped, so a screen that opens is fitted at the next pass of process().
    if (auto* c = dynamic_cast<Control*>(ch.get()); c && c->visible) screens.push_back(c);
  }
  if (Control* home = pet_home_screen_.get()) {
    for (const auto& ch : home->children()) {
      if (auto* c = dynamic_cast<Control*>(ch.get()); c && c->visible) screens.push_back(c);
    }
  }
  for (Control* screen : screens) {
    for (const auto& ch : screen->children()) {
      auto* center = dynamic_cast<CenterContainer*>(ch.get());
      if (!center) continue;
      for (const auto& pc : center->children()) {
        auto* panel = dynamic_cast<PanelContainer*>(pc.get());
        if (!panel) continue;
        const Vec2 need = panel->combined_minimum_size();
        // Leaves 12 units free on each side and never enlarges. A panel needing 900 x 1000 in a
        // 1280 x 720 view gets min(1, 1256 / 900, 696 / 1000) = 0.696. The lower bound of 1 on the
        // needed size avoids a division by zero.
        const double f = std::min({1.0, (view.x - 24) / std::max(need.x, 1.0),
                                   (view.y - 24) / std::max(need.y, 1.0)});
        // The second test brings a container scaled earlier back to 1 once its panel fits; one
        // that was never scaled keeps its full-rectangle anchors.
        if (f < 1 || center->scale.x != 1) {
          center->set_anchors_preset(Control::Preset::TopLeft);
          // The container is enlarged by 1 / f before being scaled by f, so it still covers the
          // whole screen and the panel stays centred.
          center->set_offsets(0, 0, screen->size.x / f, screen->size.y / f);
          center->scale = {f, f};
        }
      }
    }
  }
}

void Hud::apply_theme() {
  for (const auto& ch : children()) {
    if (auto* c = dynamic_cast<Control*>(ch.get())) c->set_theme(UiSkin::theme());
  }
}

void Hud::ready() {
  apply_theme();
  apply_safe_area();
  tree()->size_changed.connect_tracked(life(), [this] { apply_safe_area(); });
  connect_game();
  _update_mode();
}

void Hud::process(double dt) {
  fit_accum_ += dt;
  if (fit_accum_ >= FIT_INTERVAL) {
    fit_accum_ = 0;
    fit_panels();
  }
  if (dialogue_shown()) {
    dialogue_left_ -= dt;
    if (dialogue_left_ <= 0) hide_dialogue();
  }
  // -1 means that no observation is running; the reset keeps the panel from being hidden again on
  // each later frame.
  if (observation_until_ms_ >= 0 && tree() && tree()->ticks_msec() >= observation_until_ms_) {
    observation_until_ms_ = -1;
    observation->hide();
  }
  // Keeps the hour and the durations current without rebuilding the texts on every frame: about
  // twice a second at 60 frames per second. The bars of the needs panel aren't part of this
  // refresh.
  if (tree() && tree()->frame() % 30 == 0) _refresh_header();
}

// --- Texts ---

std::string Hud::_duration(double seconds) {
  // Cut toward zero, then never below 0 (a huge value is held to a day count that fits).
  double cut = std::isfinite(seconds) ? std::trunc(seconds) : 0.0;
  cut = std::clamp(cut, 0.0, 9.0e15);
  const auto s = static_cast<int64_t>(cut);
  const int64_t days = s / 86400, hours = (s % 86400) / 3600, minutes = (s % 3600) / 60;
  // Shows the two largest units and drops the rest: 93784 s gives "1 j 2 h", 7500 s gives "2 h 05
  // min" and 59 s gives "0 min".
  if (days > 0) return strf("%lld j %lld h", static_cast<long long>(days), static_cast<long long>(hours));
  if (hours > 0) return strf("%lld h %02lld min", static_cast<long long>(hours), static_cast<long long>(minutes));
  return strf("%lld min", static_cast<long long>(minutes));
}

std::string Hud::traits_text(const Genome& genome) {
  return Genetics::traits_line(genome);
}

}  // namespace tolvary
