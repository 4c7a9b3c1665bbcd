// Floating texts of the world (gate and zone names): one line centred in a box, outlined so it
// reads over any ground, drawn above the entities. Positions are the box's top-left corner.
#pragma once

#include <string>

#include "engine/canvas_item.h"

namespace tolvary {

class WorldLabel : public Node2D {
 public:

  explicit WorldLabel(std::string name = "Label") : Node2D(std::move(name)) { z_index = 15; }

  // A label "Label" whose box has its top-left corner at `corner`.
  static WorldLabel* add_to(Node* parent, const std::string& text, Vec2 corner, Vec2 box,
                            const std::string& name = "Label");

  std::string text;
  Vec2 box;
  Color color = Color::white();
  int font_size = 9;
  int outline = 3;
  Color outline_color{0.1f, 0.07f, 0.15f, 1.0f};

  void draw(Canvas& canvas) const override;
};

// Filled rectangles in local px, all in one colour (the forest shade, a zone's ground).
class RectsNode : public Node2D {
 public:
  explicit RectsNode(std::string name = "Rects") : Node2D(std::move(name)) {}
  std::vector<Rect2> rects;
  Color color = Color::white();
  void draw(Canvas& canvas) const override;
};

}  // namespace tolvary
