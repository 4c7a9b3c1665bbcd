// Buttons. A press is a touch that goes down and comes back up on the button; a drag that a
// scroll area takes over, or a release outside, presses nothing. A disabled button takes
// touches and does nothing. A button with keyboard focus presses on Enter or Space.
// `focus_mode` None (the default here) never takes focus.
//
// Look (theme type "Button"): a style box per state ("normal", "hover", "pressed",
// "disabled"; "focus" drawn over the others while focused) and a text colour per state
// ("font_color", "font_hover_color", "font_pressed_color", "font_disabled_color",
// "font_focus_color"), "font", "font_size", "outline_size", "font_outline_color". The caption
// sits centred in the content rectangle of the state's box, so a box with other margins
// while pressed moves it. Captions break at "\n"; other controls may sit inside a button.
#pragma once

#include <string>
#include <vector>

#include "engine/control.h"

namespace tolvary {

class BaseButton : public Control {
 public:
  enum class DrawMode { Normal, Hover, Pressed, Disabled };

  explicit BaseButton(std::string name);

  bool disabled() const { return disabled_; }
  void set_disabled(bool on);
  // A toggle button stays pressed after a press until pressed again.
  bool toggle_mode = false;
  bool button_pressed() const { return toggled_on_; }
  // Sets the toggled state from code: emits nothing.
  void set_pressed_no_signal(bool on) { toggled_on_ = on; }
  // Held down by a touch right now.
  bool is_held() const { return held_; }
  DrawMode draw_mode() const;

  Signal<> pressed;
  Signal<bool> toggled;

  void gui_input(const InputEvent& event) override;
  void touch_cancelled() override { held_ = false; }
  void mouse_exited() override {}

 protected:
  void focus_exited() override { held_ = false; }
  // The press happened (after the toggle flipped).
  void activate();

 private:
  bool disabled_ = false;
  bool held_ = false;
  bool toggled_on_ = false;
};

class Button : public BaseButton {
 public:
  explicit Button(std::string name = "Button", std::string text = "");

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  void set_font_size(int px) { add_theme_font_size_override("font_size", px); }
  // The style box and text colour of the current state.
  StyleBoxRef state_box() const;
  Color state_color() const;

  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "Button"; }
  void draw(Canvas& canvas) const override;

 protected:
  // Where the caption goes (a check box keeps room for its box).
  virtual Rect2 caption_rect(const Rect2& content) const { return content; }
  // Lines of the caption for a width (<= 0: only at "\n").
  const std::vector<std::string>& caption_lines(double width) const;
  std::string text_;
  mutable std::vector<double> widths_;  // of the lines last laid out

 private:
  mutable std::vector<std::string> lines_;
  mutable const Font* lines_font_ = nullptr;
  mutable int lines_size_ = -1;
  mutable double lines_width_ = -2;
};

// A box that is ticked or not, followed by its caption, which wraps at the width it is given
// (its container's, or its custom minimum width) like wrapped text (theme type "CheckBox";
// the box drawn in the text colour; gap "h_separation").
class CheckBox : public Button {
 public:
  explicit CheckBox(std::string name = "CheckBox", std::string text = "");
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "CheckBox"; }
  void draw(Canvas& canvas) const override;

 protected:
  Rect2 caption_rect(const Rect2& content) const override;
  void size_changed() override;

 private:
  double box_size() const;
  double wrapped_for_ = -1;
};

}  // namespace tolvary
