// Floating texts of the world (gate and zone names, quest marks): a label of the interface kit
// in the kit's font, one line centred in its box, outlined so it reads over any ground, drawn
// above the entities and letting touches through.
#pragma once

#include <string>

#include "engine/canvas_item.h"
#include "engine/label.h"

namespace tolvary {

struct WorldLabelStyle {
  int font_size = 9;
  Color color = Color::white();
  int outline = 3;
  Color outline_color{0.1f, 0.07f, 0.15f, 1.0f};
  int z_index = 15;
};

// A label whose box has its top-left corner at `corner` in the parent's coordinates.
Label* add_world_label(Node* parent, const std::string& text, Vec2 corner, Vec2 box,
                       const std::string& name = "Label", const WorldLabelStyle& style = {});

// Filled rectangles in local px, all in one colour (the forest shade, a zone's ground).
class RectsNode : public Node2D {
 public:
  explicit RectsNode(std::string name = "Rects") : Node2D(std::move(name)) {}
  std::vector<Rect2> rects;
  Color color = Color::white();
  void draw(Canvas& canvas) const override;
};

}  // namespace tolvary
