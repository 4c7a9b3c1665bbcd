// Text on screen. A label breaks its text at "\n"; with autowrap it also breaks between words
// to fit its width (a word longer than the width is cut between characters); with clip_text
// it shows one line cut at its edge. Look (theme type "Label"): "font", "font_size",
// "font_color", "outline_size" and "font_outline_color". A label lets touches through.
// Lines are measured once per text, font and width, never while drawing.
#pragma once

#include <string>
#include <vector>

#include "engine/control.h"

namespace tolvary {

// The text cut into lines for a width (<= 0: only at "\n").
std::vector<std::string> wrap_text(const Font& font, int size, const std::string& text,
                                   double width);

class Label : public Control {
 public:
  enum class HAlign { Left, Center, Right };
  enum class VAlign { Top, Center, Bottom };

  explicit Label(std::string name = "Label", std::string text = "");

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  bool autowrap() const { return autowrap_; }
  void set_autowrap(bool on);
  bool clip_text() const { return clip_text_; }
  void set_clip_text(bool on);
  HAlign horizontal_alignment() const { return h_align_; }
  void set_horizontal_alignment(HAlign a) { h_align_ = a; }
  VAlign vertical_alignment() const { return v_align_; }
  void set_vertical_alignment(VAlign a) { v_align_ = a; }

  // Shorthands for the usual overrides.
  void set_font_size(int px) { add_theme_font_size_override("font_size", px); }
  void set_font_color(Color c) { add_theme_color_override("font_color", c); }
  void set_outline(int px, Color c) {
    add_theme_constant_override("outline_size", px);
    add_theme_color_override("font_outline_color", c);
  }

  // The lines as laid out at the current width.
  const std::vector<std::string>& lines() const;
  int line_count() const { return int(lines().size()); }

  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "Label"; }
  void draw(Canvas& canvas) const override;

 protected:
  void size_changed() override;

 private:
  double wrap_width() const;
  std::string text_;
  bool autowrap_ = false;
  bool clip_text_ = false;
  HAlign h_align_ = HAlign::Left;
  VAlign v_align_ = VAlign::Top;
  // Lines cache: valid for this font, size and width.
  mutable std::vector<std::string> lines_;
  mutable std::vector<double> widths_;
  mutable const Font* lines_font_ = nullptr;
  mutable int lines_size_ = -1;
  mutable double lines_width_ = -1;
  mutable bool lines_valid_ = false;
};

}  // namespace tolvary
