// A theme: the look of the controls below the control that carries it. Entries are keyed by
// the widget type ("Label", "Button", "LineEdit", …) and a name ("normal", "font_color", …).
// A control looks a name up in its own overrides, then in the themes of its ancestors
// (nearest first), then in the engine's default theme (`Theme::fallback`). The font and the
// font size also fall back on a theme's defaults before the next theme up.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/font.h"
#include "engine/style_box.h"

namespace tolvary {

class Theme {
 public:
  const Font* default_font = nullptr;  // process-lived fonts only
  int default_font_size = 0;           // 0: not set here

  void set_stylebox(std::string_view type, std::string_view name, StyleBoxRef box);
  void set_color(std::string_view type, std::string_view name, Color color);
  void set_constant(std::string_view type, std::string_view name, int value);
  void set_font(std::string_view type, std::string_view name, const Font* font);
  void set_font_size(std::string_view type, std::string_view name, int size);

  // nullptr / nullopt when this theme has no such entry.
  const StyleBoxRef* stylebox(std::string_view type, std::string_view name) const;
  std::optional<Color> color(std::string_view type, std::string_view name) const;
  std::optional<int> constant(std::string_view type, std::string_view name) const;
  const Font* font(std::string_view type, std::string_view name) const;
  std::optional<int> font_size(std::string_view type, std::string_view name) const;

  // The engine's own look (Unifont at 16, plain grey boxes); every lookup ends here.
  static const Theme& fallback();
  // Bumped whenever a theme is put on a control or a control moves: cached look-ups compare it.
  static uint64_t generation() { return generation_; }
  static void bump_generation() { ++generation_; }

 private:
  template <class V>
  using Table = std::map<std::string, std::map<std::string, V, std::less<>>, std::less<>>;
  template <class V>
  static const V* find(const Table<V>& t, std::string_view type, std::string_view name) {
    auto it = t.find(type);
    if (it == t.end()) return nullptr;
    auto jt = it->second.find(name);
    return jt == it->second.end() ? nullptr : &jt->second;
  }

  Table<StyleBoxRef> styles_;
  Table<Color> colors_;
  Table<int> constants_;
  Table<const Font*> fonts_;
  Table<int> font_sizes_;
  static inline uint64_t generation_ = 1;
};

using ThemeRef = std::shared_ptr<Theme>;

}  // namespace tolvary
