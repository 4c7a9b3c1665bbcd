// The floating text over a character: a reaction glyph, the "!" of a greeting, a damage number.
// It rises 8 px over 1.1 s, starts fading 0.4 s in and hides at 1.5 s, unless it is held.
#pragma once

#include <memory>
#include <string>

#include "engine/canvas_item.h"
#include "engine/tween.h"

namespace tolvary {

class Emote : public Node2D {
 public:
  static constexpr double WIDTH = 40, HEIGHT = 14;
  static constexpr double RISE = 8, RISE_TIME = 1.1, FADE_DELAY = 0.4, FADE_TIME = 1.1;

  explicit Emote(std::string name = "Emote") : Node2D(std::move(name)) {}

  // A hidden emote, drawn 20 layers above its parent.
  static std::unique_ptr<Emote> make();

  // Shows the text with its bottom edge at base_height (negative: above the feet).
  void show_text(const std::string& text, double base_height, Color color = Color::white(),
                 bool hold = false);

  std::string text;
  Color color = Color::white();
  int font_size = 10;
  int outline = 3;
  Color outline_color{0.1f, 0.07f, 0.15f, 1.0f};

  void draw(Canvas& canvas) const override;

 private:
  std::shared_ptr<Tween> tween_;
};

}  // namespace tolvary
