// The interface branch of the tree: rectangles laid out in their parent's coordinates.
// Labels, buttons, boxes, scroll areas and the rest build on Control.
//
// Pointers: a touch goes to the topmost visible Control under it (the last drawn). Its
// `mouse_filter` decides: Stop takes the event; Pass gives it to the control and then to its
// Control ancestors; Ignore lets it through to what lies beneath. A control that took a
// touch-down keeps that finger's drags and release (scrolling by dragging). Touches no
// control took reach the nodes' `unhandled_input`.
#pragma once

#include "engine/canvas_item.h"
#include "engine/input.h"

namespace tolvary {

class SceneTree;

class Control : public CanvasItem {
 public:
  enum class MouseFilter { Stop, Pass, Ignore };

  explicit Control(std::string name = "Control") : CanvasItem(std::move(name)) {}

  Vec2 position;  // top-left corner in the parent's coordinates
  Vec2 size;
  Vec2 scale{1, 1};
  Vec2 custom_minimum_size;
  MouseFilter mouse_filter = MouseFilter::Stop;

  Rect2 rect() const { return {position, size}; }
  // The rectangle in canvas coordinates (axis-aligned bounds).
  Rect2 global_rect() const;
  // What the control needs at least; containers grow from this.
  virtual Vec2 minimum_size() const { return custom_minimum_size; }
  // Pointer events aimed at this control (positions in canvas coordinates).
  virtual void gui_input(const InputEvent& /*event*/) {}
  // Accepts a point (canvas coordinates): inside the rectangle by default.
  virtual bool has_point(Vec2 canvas_point) const;

  Transform2D local_transform() const override { return Transform2D::make(position, 0, scale); }
};

// A filled rectangle.
class ColorRect : public Control {
 public:
  explicit ColorRect(std::string name = "ColorRect") : Control(std::move(name)) {}
  Color color;
  void draw(Canvas& canvas) const override;
};

// Routes a pointer event to the controls; true when a control took it.
bool gui_dispatch(SceneTree& tree, const InputEvent& event);

}  // namespace tolvary
