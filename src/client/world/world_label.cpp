#include "client/world/world_label.h"

#include "client/ui/ui_skin.h"
#include "engine/canvas.h"

#include <algorithm>
#include <cmath>

namespace tolvary {

Label* add_world_label(Node* parent, const std::string& text, Vec2 corner, Vec2 box,
                       const std::string& name, const WorldLabelStyle& style) {
  auto* label = parent->make_child<Label>(name, text);
  // The pixel font only reads cleanly at its design size: draw at that size and scale the
  // label down to the size asked, so the camera's zoom enlarges clean glyphs.
  const double k = double(style.font_size) / double(UiSkin::FONT_DESIGN_SIZE);
  label->position = corner;
  label->scale = {k, k};
  label->size = box / k;
  label->mouse_filter = Control::MouseFilter::Ignore;
  label->set_horizontal_alignment(Label::HAlign::Center);
  label->set_vertical_alignment(Label::VAlign::Center);
  label->add_theme_font_override("font", &UiSkin::font());
  label->set_font_size(UiSkin::FONT_DESIGN_SIZE);
  label->set_font_color(style.color);
  label->set_outline(std::max(1, int(std::lround(style.outline / k))), style.outline_color);
  label->z_index = style.z_index;
  return label;
}

void RectsNode::draw(Canvas& canvas) const {
  for (const Rect2& r : rects) canvas.draw_rect(r, color);
}

}  // namespace tolvary
