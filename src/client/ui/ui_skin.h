// The look of every screen: a palette, the pixel font, the nine-slice frames of panels, the
// dialogue box, text fields and buttons, and one theme shared by the whole interface. The
// font and the theme are made on first use and kept for the life of the process.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/font.h"
#include "engine/style_box.h"
#include "engine/theme.h"

namespace tolvary {

class Button;

class UiSkin {
 public:
  static constexpr const char* DIR = "assets/cc0/brickmoth/ninja-adventure/ui/";

  static constexpr Color INK = Color::rgba8(0x13, 0x1b, 0x1b);
  static constexpr Color DARK = Color::rgba8(0x46, 0x40, 0x2e);
  static constexpr Color ORANGE = Color::rgba8(0xf0, 0x67, 0x33);
  static constexpr Color LIGHT = Color::rgba8(0xff, 0xad, 0x55);
  static constexpr Color TEXT{0.98f, 0.95f, 0.88f};
  static constexpr Color DIALOG_TEXT = Color::rgba8(0x3b, 0x2a, 0x26);
  static constexpr Color DISABLED_TEXT{0.8f, 0.75f, 0.68f};
  static constexpr Color PLACEHOLDER{0.75f, 0.7f, 0.62f};
  static constexpr Color BAR_FILL{0.45f, 0.85f, 0.45f};

  // "NormalFont.ttf" drawn without antialiasing or hinting, the platform's font for glyphs
  // it lacks, and 6 px more on every space.
  static const Font& font();
  // The font's pixel grid: text drawn at this size (or a whole multiple) has clean glyphs.
  static constexpr int FONT_DESIGN_SIZE = 16;
  static StyleBoxRef panel_box(Color tint = Color::white());
  static StyleBoxRef dialog_box();
  static StyleBoxRef field_box();
  // "normal", "hover", "pressed", "disabled" and "focus" (empty). Accent tints the four
  // pictures yellow.
  static std::map<std::string, StyleBoxRef> button_boxes(bool accent = false);
  // The five boxes, the text colours (a duller one when disabled) and the INK outline.
  static void style_button(Button& button, bool accent = false);
  // [background, fill] of a progress bar.
  static std::pair<StyleBoxRef, StyleBoxRef> bar_boxes(Color fill);
  static const ThemeRef& theme();

 private:
  static std::shared_ptr<StyleBoxTexture> frame(const char* file, double texture_margin,
                                                double content_margin, Color tint);
};

}  // namespace tolvary
