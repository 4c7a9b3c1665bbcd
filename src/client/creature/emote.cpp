/*
 * Shows one piece of text at a time and, unless it is held, lets a tween raise, fade and hide it.
 */
#include "client/creature/emote.h"

#include "engine/font.h"

namespace tolvary {

std::unique_ptr<Emote> Emote::make() {
  auto e = std::make_unique<Emote>("Emote");
  e->z_index = 20;
  e->z_as_relative = true;
  e->visible = false;
  return e;
}

void Emote::show_text(const std::string& t, double base_height, Color c, bool hold) {
  // An older tween would go on moving and fading the new text, and its finished handler would hide
  // it.
  if (tween_) tween_->kill();
  tween_.reset();
  text = t;
  color = c;
  // An earlier fade leaves the alpha at 0.
  modulate.a = 1;
  position = {-WIDTH / 2, base_height - HEIGHT};
  visible = true;
  if (hold) return;
  tween_ = create_tween(this);
  if (!tween_) return;
  tween_->set_parallel(true);
  tween_->tween_property(this, &Node2D::position, Vec2{position.x, position.y - RISE}, RISE_TIME)
      ->set_trans(Trans::Linear);
  Color faded = modulate;
  faded.a = 0;
  tween_->tween_property(this, &CanvasItem::modulate, faded, FADE_TIME)
      ->set_delay(FADE_DELAY)
      ->set_trans(Trans::Linear);
  // The handle yields null once the emote is gone, so the handler touches nothing then.
  tween_->finished.connect([h = handle<Emote>()] {
    if (Emote* e = h.get()) e->visible = false;
  });
}

void Emote::draw(Canvas& canvas) const {
  if (text.empty()) return;
  const Font& font = default_font();
  const Vec2 size = font.measure(text, font_size);
  canvas.draw_text(font, {(WIDTH - size.x) / 2, (HEIGHT - size.y) / 2}, text, font_size, color,
                   outline, outline_color);
}

}  // namespace tolvary
