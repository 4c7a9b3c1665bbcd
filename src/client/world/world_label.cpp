#include "client/world/world_label.h"

#include "engine/canvas.h"
#include "engine/font.h"

namespace tolvary {

WorldLabel* WorldLabel::add_to(Node* parent, const std::string& text, Vec2 corner, Vec2 box,
                               const std::string& name) {
  auto* label = parent->make_child<WorldLabel>(name);
  label->text = text;
  label->position = corner;
  label->box = box;
  return label;
}

void WorldLabel::draw(Canvas& canvas) const {
  if (text.empty()) return;
  const Font& font = default_font();
  const Vec2 size = font.measure(text, font_size);
  canvas.draw_text(font, {(box.x - size.x) / 2, (box.y - size.y) / 2}, text, font_size, color,
                   outline, outline_color);
}

void RectsNode::draw(Canvas& canvas) const {
  for (const Rect2& r : rects) canvas.draw_rect(r, color);
}

}  // namespace tolvary
