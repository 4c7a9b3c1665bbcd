/*
 * Builds the look of the interface from the skin's font and pictures. Picture boxes come from
 * frame, which shares the loaded pictures but makes a new box at each call; bars use flat boxes
 * instead. theme gathers the boxes and colours as defaults by widget type, while style_button sets
 * the button look on a single button as overrides. The font, the pictures and the theme are made
 * on first use and kept, so skin files changed later in the run are not picked up.
 */
#include "client/ui/ui_skin.h"

#include "engine/button.h"
#include "engine/resources.h"

namespace tolvary {

const Font& UiSkin::font() {
  // Must outlive the theme, which stores this font's address; a static local also keeps the
  // returned reference valid between calls.
  static const Font f = [] {
    std::string path = resolve_resource(std::string(DIR) + "NormalFont.ttf");
    // Without the skin font, the platform's font draws everything.
    if (path.empty()) path = default_font().path();
    Font::Options o;
    o.fallback = &default_font();
    o.extra_space = 6;
    o.hinting = false;
    return Font(path, o);
  }();
  return f;
}

std::shared_ptr<StyleBoxTexture> UiSkin::frame(const char* file, double texture_margin,
                                               double content_margin, Color tint) {
  // Pictures are cached by path; a missing one leaves the frame empty.
  static std::map<std::string, TextureRef> pictures;
  const std::string path = std::string(DIR) + file;
  auto it = pictures.find(path);
  // The result is stored even when nothing could be loaded, so each path is tried only once per
  // run.
  if (it == pictures.end()) it = pictures.emplace(path, try_load_texture(path)).first;
  // A box of its own for each caller lets button_boxes change the margins without moving other
  // frames that use the same picture.
  auto box = std::make_shared<StyleBoxTexture>();
  box->texture = it->second;
  box->set_texture_margin_all(texture_margin);
  box->set_content_margin_all(content_margin);
  box->modulate = tint;
  return box;
}

StyleBoxRef UiSkin::panel_box(Color tint) {
  return frame("panel.png", 12, 16, tint);
}

StyleBoxRef UiSkin::dialog_box() {
  return frame("dialog.png", 12, 20, Color::white());
}

StyleBoxRef UiSkin::field_box() {
  return frame("field.png", 9, 12, Color::white());
}

std::map<std::string, StyleBoxRef> UiSkin::button_boxes(bool accent) {
  // Less blue in the tint gives the accent buttons a yellowish cast with the same pictures.
  const Color tint = accent ? Color(1, 1, 0.75f) : Color::white();
  std::map<std::string, StyleBoxRef> out;
  const std::pair<const char*, const char*> states[] = {{"normal", "btn_normal.png"},
                                                        {"hover", "btn_hover.png"},
                                                        {"pressed", "btn_pressed.png"},
                                                        {"disabled", "btn_disabled.png"}};
  for (const auto& [state, file] : states) {
    auto box = frame(file, 6, 10, tint);
    // The caption sits 3 px lower while pressed.
    const bool down = std::string(state) == "pressed";
    // Both pairs add up to 18 (8 + 10 and 11 + 7), so pressing moves the caption without asking
    // for another height. Keep the sums equal when changing them.
    box->set_content_margin(SIDE_TOP, down ? 11 : 8);
    box->set_content_margin(SIDE_BOTTOM, down ? 7 : 10);
    out[state] = box;
  }
  out["focus"] = std::make_shared<StyleBoxEmpty>();
  return out;
}

void UiSkin::style_button(Button& b, bool accent) {
  // Every state is replaced on each call, so calling again with the other `accent` leaves no box
  // of the earlier tint.
  for (auto& [state, box] : button_boxes(accent)) b.add_theme_stylebox_override(state, box);
  for (const char* c : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"}) {
    b.add_theme_color_override(c, TEXT);
  }
  b.add_theme_color_override("font_disabled_color", DISABLED_TEXT);
  b.add_theme_color_override("font_outline_color", INK);
  b.add_theme_constant_override("outline_size", 6);
}

// Returns the background first and the fill second, the order in which theme unpacks them. Both
// have the same 2 px border, so the filled part keeps its outline over the background.
std::pair<StyleBoxRef, StyleBoxRef> UiSkin::bar_boxes(Color fill) {
  auto bg = std::make_shared<StyleBoxFlat>();
  bg->bg_color = INK;
  bg->border_color = INK;
  bg->set_border_width_all(2);
  auto fg = std::make_shared<StyleBoxFlat>();
  fg->bg_color = fill;
  fg->border_color = INK;
  fg->set_border_width_all(2);
  fg->border_blend = false;
  return {bg, fg};
}

const ThemeRef& UiSkin::theme() {
  static const ThemeRef t = [] {
    auto th = std::make_shared<Theme>();
    th->default_font = &font();
    th->default_font_size = 20;
    th->set_stylebox("Panel", "panel", panel_box());
    th->set_stylebox("PanelContainer", "panel", panel_box());
    th->set_stylebox("PopupMenu", "panel", panel_box());
    for (const char* type : {"Button", "OptionButton"}) {
      // The boxes are made anew for each type, so changing one of Button's does not affect
      // OptionButton.
      for (auto& [state, box] : button_boxes()) th->set_stylebox(type, state, box);
      for (const char* c :
           {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"}) {
        th->set_color(type, c, TEXT);
      }
      th->set_color(type, "font_outline_color", INK);
      th->set_constant(type, "outline_size", 6);
    }
    // The three states get the same frame, so neither focus nor read-only changes the field's box.
    for (const char* state : {"normal", "focus", "read_only"}) {
      th->set_stylebox("LineEdit", state, field_box());
    }
    th->set_color("LineEdit", "font_color", TEXT);
    th->set_color("LineEdit", "font_placeholder_color", PLACEHOLDER);
    th->set_color("LineEdit", "caret_color", TEXT);
    th->set_color("Label", "font_color", TEXT);
    th->set_color("Label", "font_outline_color", INK);
    th->set_constant("Label", "outline_size", 5);
    th->set_color("PopupMenu", "font_color", TEXT);
    th->set_color("PopupMenu", "font_hover_color", LIGHT);
    th->set_color("PopupMenu", "font_outline_color", INK);
    th->set_color("CheckBox", "font_color", TEXT);
    th->set_color("CheckBox", "font_hover_color", TEXT);
    th->set_color("CheckBox", "font_pressed_color", TEXT);
    th->set_color("CheckBox", "font_focus_color", TEXT);
    th->set_color("CheckBox", "font_outline_color", INK);
    th->set_constant("CheckBox", "outline_size", 5);
    const auto [bg, fill] = bar_boxes(BAR_FILL);
    th->set_stylebox("ProgressBar", "background", bg);
    th->set_stylebox("ProgressBar", "fill", fill);
    return th;
  }();
  return t;
}

}  // namespace tolvary
