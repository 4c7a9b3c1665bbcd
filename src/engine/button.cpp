/*
 * Turns touches and key presses into toggled and pressed signals, and draws the result.
 * gui_input() tracks a press in held_ and calls activate(), while draw_mode() reduces the flags to
 * one state that picks the box and colour. Captions are wrapped once and cached by
 * caption_lines(), which both measuring and drawing go through. CheckBox reuses Button's drawing,
 * shifts the caption aside and adds its square.
 */
#include "engine/button.h"

#include <cmath>

#include "engine/label.h"

namespace tolvary {

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {}

// Disabling during a press forgets it, so a release after enabling again does not activate. The
// toggled state is kept.
void BaseButton::set_disabled(bool on) {
  disabled_ = on;
  if (on) held_ = false;
}

// The order is the priority: a disabled button looks disabled even when toggled on, and a held one
// looks pressed even when hovered.
BaseButton::DrawMode BaseButton::draw_mode() const {
  if (disabled_) return DrawMode::Disabled;
  if (held_ || toggled_on_) return DrawMode::Pressed;
  if (is_hovered()) return DrawMode::Hover;
  return DrawMode::Normal;
}

// The state flips before toggled is emitted, so handlers see the new value. A handler may destroy
// the button, which is why the handle is tested before pressed is emitted.
void BaseButton::activate() {
  auto self = handle<BaseButton>();
  if (toggle_mode) {
    toggled_on_ = !toggled_on_;
    toggled.emit(toggled_on_);
    if (!self) return;
  }
  pressed.emit();
}

void BaseButton::gui_input(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::Touch) {
    accept_event();
    if (disabled_) {
      held_ = false;
      return;
    }
    if (e.pressed) {
      held_ = true;
      if (focus_mode != FocusMode::None) grab_focus();
      return;
    }
    // A click needs both a press that began here and a release inside; sliding off cancels it.
    // held_ is cleared first because activate() may end with the button gone.
    const bool was_held = held_;
    held_ = false;
    if (was_held && has_point(e.position)) activate();
    return;
  }
  // Keys activate on the press itself, and echoes are skipped so that holding Space fires once.
  if (e.type == T::Key && e.pressed && !e.echo && !disabled_ && has_focus() &&
      (e.key == Key::Return || e.key == Key::KpEnter || e.key == Key::Space)) {
    accept_event();
    activate();
  }
}

Button::Button(std::string name, std::string text)
    : BaseButton(std::move(name)), text_(std::move(text)) {}

void Button::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // No caller asks for width -2, so the next caption_lines() call must wrap again; this has to
  // precede the minimum size update, which may measure.
  lines_width_ = -2;
  update_minimum_size();
}

// Rebuilds lines_ and widths_ together, so index i means the same line in both. The returned
// reference is to the cache: a later call with another width, font or size changes its contents.
const std::vector<std::string>& Button::caption_lines(double width) const {
  const Font& font = get_theme_font();
  const int fs = get_theme_font_size();
  if (lines_font_ != &font || lines_size_ != fs || lines_width_ != width) {
    lines_ = text_.empty() ? std::vector<std::string>{} : wrap_text(font, fs, text_, width);
    widths_.clear();
    for (const auto& l : lines_) widths_.push_back(font.measure(l, fs).x);
    lines_font_ = &font;
    lines_size_ = fs;
    lines_width_ = width;
  }
  return lines_;
}

StyleBoxRef Button::state_box() const {
  switch (draw_mode()) {
    case DrawMode::Disabled: return get_theme_stylebox("disabled");
    case DrawMode::Pressed: return get_theme_stylebox("pressed");
    case DrawMode::Hover: return get_theme_stylebox("hover");
    case DrawMode::Normal: break;
  }
  return get_theme_stylebox("normal");
}

Color Button::state_color() const {
  switch (draw_mode()) {
    case DrawMode::Disabled: return get_theme_color("font_disabled_color");
    case DrawMode::Pressed: return get_theme_color("font_pressed_color");
    case DrawMode::Hover: return get_theme_color("font_hover_color");
    case DrawMode::Normal: break;
  }
  return has_focus() ? get_theme_color("font_focus_color") : get_theme_color("font_color");
}

Vec2 Button::minimum_size() const {
  // Must come before the loop, as this call fills widths_.
  const auto& ls = caption_lines(0);
  double w = 0;
  for (double x : widths_) w = std::max(w, x);
  const double lh = get_theme_font().line_height(get_theme_font_size());
  // Uses the normal box whatever the state, so hovering or pressing does not change the size asked
  // for.
  return Vec2{w, lh * double(ls.size())} + get_theme_stylebox("normal")->minimum_size();
}

void Button::draw(Canvas& canvas) const {
  const Rect2 all{{0, 0}, size};
  const StyleBoxRef box = state_box();
  box->draw(canvas, all);
  if (has_focus()) get_theme_stylebox("focus")->draw(canvas, all);
  const Rect2 area = caption_rect(box->content_rect(all));
  // A check box wraps its caption to the room beside the square; other buttons ask with width 0,
  // the same as minimum_size(), and so reuse its cached lines.
  const auto& ls = caption_lines(dynamic_cast<const CheckBox*>(this) ? area.size.x : 0);
  if (ls.empty()) return;
  const Font& font = get_theme_font();
  const int fs = get_theme_font_size();
  const double lh = font.line_height(fs);
  const Color color = state_color();
  const int outline = get_theme_constant("outline_size");
  const Color outline_color = get_theme_color("font_outline_color");
  const bool centred = !dynamic_cast<const CheckBox*>(this);
  // Centres the block of lines by a whole number of pixels: two lines of 12 in a height of 31
  // start 3 down, not 3.5.
  double y = area.position.y + std::floor((area.size.y - lh * double(ls.size())) / 2);
  for (size_t i = 0; i < ls.size(); ++i) {
    const double x =
        centred ? area.position.x + std::floor((area.size.x - widths_[i]) / 2) : area.position.x;
    canvas.draw_text(font, {x, y}, ls[i], fs, color, outline, outline_color);
    y += lh;
  }
}

// --- Check box ---

CheckBox::CheckBox(std::string name, std::string text) : Button(std::move(name), std::move(text)) {
  toggle_mode = true;
}

double CheckBox::box_size() const {
  // Font size 20 gives 22; size 12 gives 13, raised to 16.
  return std::max(16.0, std::round(get_theme_font_size() * 1.1));
}

Rect2 CheckBox::caption_rect(const Rect2& content) const {
  const double off = box_size() + get_theme_constant("h_separation");
  return {{content.position.x + off, content.position.y},
          {std::max(0.0, content.size.x - off), content.size.y}};
}

// The height depends on the width already given, so a narrower box wraps into more lines and asks
// for more height. Before any layout, when size.x is 0, the custom minimum width is used.
Vec2 CheckBox::minimum_size() const {
  const StyleBoxRef box = get_theme_stylebox("normal");
  const double off = box_size() + get_theme_constant("h_separation");
  // The caption wraps at the width the check box was given (its own minimum width else).
  const double avail = std::max(size.x, custom_minimum_size.x) - box->minimum_size().x - off;
  const auto& ls = caption_lines(avail > 0 ? avail : 0);
  const double lh = get_theme_font().line_height(get_theme_font_size());
  const double h = std::max(box_size(), lh * double(ls.size()));
  // Like wrapped text, the width comes from outside.
  return Vec2{off, h} + box->minimum_size();
}

void CheckBox::size_changed() {
  // Only a new width can change the wrapping. Remembering it also ends the cycle in which a new
  // minimum height resizes the box and calls this again.
  if (wrapped_for_ != size.x) {
    wrapped_for_ = size.x;
    update_minimum_size();
  }
}

void CheckBox::draw(Canvas& canvas) const {
  Button::draw(canvas);
  const Rect2 content = state_box()->content_rect({{0, 0}, size});
  const double s = box_size();
  const Rect2 sq{{content.position.x, content.position.y + std::floor((content.size.y - s) / 2)},
                 {s, s}};
  const Color c = state_color();
  canvas.draw_rect(sq, c, false, 2);
  if (button_pressed()) {
    // The mark is inset by 5 px on each side, so a 16 px square holds a 6 px one.
    canvas.draw_rect({sq.position + Vec2{5, 5}, sq.size - Vec2{10, 10}}, c);
  }
}

}  // namespace tolvary
