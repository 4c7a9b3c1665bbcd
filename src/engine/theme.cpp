/*
 * Stores the look of controls in tables keyed by widget type and entry name, and builds the
 * engine's default theme. The setters store a value and then bump one counter shared by all
 * themes, which lets cached look-ups notice the change. The getters go through find and answer for
 * this theme alone; walking up to other themes is left to the caller. The default theme is filled
 * through the same setters, once, when it is first asked for.
 */
#include "engine/theme.h"

namespace tolvary {

// Creates the type's table when needed and replaces an entry of the same name. The box is shared,
// so editing it later through another reference does not bump the generation.
void Theme::set_stylebox(std::string_view type, std::string_view name, StyleBoxRef box) {
  styles_[std::string(type)][std::string(name)] = std::move(box);
  bump_generation();
}
void Theme::set_color(std::string_view type, std::string_view name, Color color) {
  colors_[std::string(type)][std::string(name)] = color;
  bump_generation();
}
void Theme::set_constant(std::string_view type, std::string_view name, int value) {
  constants_[std::string(type)][std::string(name)] = value;
  bump_generation();
}
// Keeps the pointer, not the font, so the font must outlive the theme.
void Theme::set_font(std::string_view type, std::string_view name, const Font* font) {
  fonts_[std::string(type)][std::string(name)] = font;
  bump_generation();
}
void Theme::set_font_size(std::string_view type, std::string_view name, int size) {
  font_sizes_[std::string(type)][std::string(name)] = size;
  bump_generation();
}

// The pointer leads into the table itself. It stays valid while other entries are added, and
// setting the same entry again changes what it points to.
const StyleBoxRef* Theme::stylebox(std::string_view type, std::string_view name) const {
  return find(styles_, type, name);
}
std::optional<Color> Theme::color(std::string_view type, std::string_view name) const {
  const Color* c = find(colors_, type, name);
  return c ? std::optional<Color>(*c) : std::nullopt;
}
std::optional<int> Theme::constant(std::string_view type, std::string_view name) const {
  const int* c = find(constants_, type, name);
  return c ? std::optional<int>(*c) : std::nullopt;
}
// An entry set to nullptr and a missing entry give the same answer.
const Font* Theme::font(std::string_view type, std::string_view name) const {
  const Font* const* f = find(fonts_, type, name);
  return f ? *f : nullptr;
}
std::optional<int> Theme::font_size(std::string_view type, std::string_view name) const {
  const int* c = find(font_sizes_, type, name);
  return c ? std::optional<int>(*c) : std::nullopt;
}

namespace {

// Makes a new box on each call, so entries built with it can be altered separately.
StyleBoxRef flat(Color bg, double border = 0, Color border_color = Color(0.1f, 0.1f, 0.1f),
                 double margin = 6) {
  auto b = std::make_shared<StyleBoxFlat>();
  b->bg_color = bg;
  b->set_border_width_all(border);
  b->border_color = border_color;
  b->set_content_margin_all(margin);
  return b;
}

Theme make_fallback() {
  Theme t;
  // The defaults are plain fields: assigning them does not bump the generation, unlike the
  // setters.
  t.default_font = &default_font();
  t.default_font_size = 16;
  const Color text(0.9f, 0.9f, 0.9f), dim(0.55f, 0.55f, 0.55f);
  const auto empty = std::make_shared<StyleBoxEmpty>();
  t.set_color("Label", "font_color", Color::white());
  t.set_color("Label", "font_outline_color", Color::black());
  // CheckBox goes through this loop for its focus box and its colours; its other four boxes are
  // replaced further down.
  for (const char* type : {"Button", "OptionButton", "CheckBox"}) {
    t.set_stylebox(type, "normal", flat(Color(0.25f, 0.25f, 0.3f)));
    t.set_stylebox(type, "hover", flat(Color(0.32f, 0.32f, 0.38f)));
    t.set_stylebox(type, "pressed", flat(Color(0.18f, 0.18f, 0.22f)));
    t.set_stylebox(type, "disabled", flat(Color(0.2f, 0.2f, 0.22f, 0.6f)));
    // Just an outline: a transparent fill, a border of 1 and no content margin in place of the
    // usual 6.
    t.set_stylebox(type, "focus", flat(Color::transparent(), 1, Color(0.8f, 0.8f, 0.9f), 0));
    for (const char* c : {"font_color", "font_hover_color", "font_pressed_color",
                          "font_focus_color"}) {
      t.set_color(type, c, text);
    }
    t.set_color(type, "font_disabled_color", dim);
    t.set_color(type, "font_outline_color", Color::black());
  }
  // Has to come after the loop above, which would otherwise put the flat boxes back. One empty box
  // is shared by these entries and by ScrollContainer.
  t.set_stylebox("CheckBox", "normal", empty);
  t.set_stylebox("CheckBox", "hover", empty);
  t.set_stylebox("CheckBox", "pressed", empty);
  t.set_stylebox("CheckBox", "disabled", empty);
  t.set_constant("CheckBox", "h_separation", 8);
  t.set_stylebox("Panel", "panel", flat(Color(0.15f, 0.15f, 0.18f)));
  t.set_stylebox("PanelContainer", "panel", flat(Color(0.15f, 0.15f, 0.18f)));
  t.set_stylebox("PopupMenu", "panel", flat(Color(0.15f, 0.15f, 0.18f), 1));
  t.set_color("PopupMenu", "font_color", text);
  t.set_color("PopupMenu", "font_hover_color", Color(1, 0.8f, 0.4f));
  t.set_color("PopupMenu", "font_outline_color", Color::black());
  t.set_constant("PopupMenu", "v_separation", 6);
  t.set_stylebox("LineEdit", "normal", flat(Color(0.1f, 0.1f, 0.12f), 1, dim));
  t.set_stylebox("LineEdit", "focus", flat(Color(0.1f, 0.1f, 0.12f), 1, text));
  t.set_stylebox("LineEdit", "read_only", flat(Color(0.12f, 0.12f, 0.12f), 1, dim));
  t.set_color("LineEdit", "font_color", text);
  t.set_color("LineEdit", "font_placeholder_color", dim);
  t.set_color("LineEdit", "caret_color", text);
  t.set_color("LineEdit", "selection_color", Color(0.35f, 0.45f, 0.8f, 0.6f));
  t.set_color("LineEdit", "font_outline_color", Color::black());
  // The {} merely fills the border colour's place so that the margin of 0 can be given.
  t.set_stylebox("ProgressBar", "background", flat(Color(0.1f, 0.1f, 0.1f), 0, {}, 0));
  t.set_stylebox("ProgressBar", "fill", flat(Color(0.4f, 0.7f, 0.4f), 0, {}, 0));
  t.set_stylebox("ScrollContainer", "panel", empty);
  t.set_constant("BoxContainer", "separation", 4);
  t.set_constant("HBoxContainer", "separation", 4);
  t.set_constant("VBoxContainer", "separation", 4);
  t.set_constant("GridContainer", "h_separation", 4);
  t.set_constant("GridContainer", "v_separation", 4);
  t.set_constant("FlowContainer", "h_separation", 4);
  t.set_constant("FlowContainer", "v_separation", 4);
  t.set_constant("MarginContainer", "margin_left", 0);
  return t;
}

}  // namespace

// Built on the first call, not at program start, and kept until exit. Building runs the setters,
// so that call also moves generation() on, and look-ups stamped before it seem outdated once.
const Theme& Theme::fallback() {
  static const Theme t = make_fallback();
  return t;
}

}  // namespace tolvary
