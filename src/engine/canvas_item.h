// Drawn nodes. A CanvasItem has visibility, colour modulation and a z index; Node2D places it
// in the world (position, rotation, scale) and can y-sort its children; Control (control.h)
// is the rectangle-based branch for the interface.
//
// Drawing order: items are drawn by z index (lower first), then in tree order (parents before
// children). A Node2D with `y_sort_enabled` draws its children by the y of their origin (their
// foot point), lowest first; a y-sorted child's own children join that same sort (nested
// y-sort layers merge), so a tree's trunk and a character in two different layers still
// interleave correctly. Equal y keeps tree order.
//
// Colour: an item's final colour is the product of every ancestor's `modulate`, its own
// `modulate` and its `self_modulate` (the latter not passed down), and of the nearest visible
// CanvasModulate of its layer. An invisible item hides its whole subtree.
#pragma once

#include <functional>

#include "engine/canvas.h"
#include "engine/math.h"
#include "engine/node.h"

namespace tolvary {

class CanvasItem : public Node {
 public:
  static constexpr int Z_MIN = -4096;
  static constexpr int Z_MAX = 4096;

  explicit CanvasItem(std::string name = "CanvasItem") : Node(std::move(name)) {}

  bool visible = true;
  Color modulate;       // passed down to the children
  Color self_modulate;  // this item only
  int z_index = 0;
  bool z_as_relative = true;  // z index added to the parent's
  // Custom drawing without a subclass: called after `draw` with the same canvas state.
  std::function<void(Canvas&)> on_draw;

  void show() { visible = true; }
  void hide() { visible = false; }
  // Visible, and every CanvasItem ancestor visible too.
  bool is_visible_in_tree() const;
  // The z index it draws at (relative ones summed up the tree, clamped).
  int effective_z() const;
  // The product of the ancestors' and its own modulate (without self_modulate).
  Color inherited_modulate() const;

  // Transform relative to the parent.
  virtual Transform2D local_transform() const { return {}; }
  // Transform to world (canvas-layer) coordinates.
  Transform2D global_transform() const;
  // Draws the item itself in local coordinates (children are drawn by the tree).
  virtual void draw(Canvas& /*canvas*/) const {}
  // True when the subtree below is cut to `local` (in this item's coordinates).
  virtual bool clips_children(Rect2& /*local*/) const { return false; }
  // True when everything the item draws itself lies in `local` (lets clipped-out items be
  // skipped).
  virtual bool visible_rect(Rect2& /*local*/) const { return false; }
  // The tree calls this: draw, then on_draw.
  void draw_all(Canvas& canvas) const;
};

class Node2D : public CanvasItem {
 public:
  explicit Node2D(std::string name = "Node2D") : CanvasItem(std::move(name)) {}

  Vec2 position;
  double rotation = 0;  // radians
  Vec2 scale{1, 1};
  bool y_sort_enabled = false;

  Transform2D local_transform() const override {
    return Transform2D::make(position, rotation, scale);
  }
  Vec2 global_position() const { return global_transform().origin; }
  void set_global_position(Vec2 p);
  // World point -> this node's local coordinates.
  Vec2 to_local(Vec2 world) const { return global_transform().affine_inverse().xform(world); }
  Vec2 to_global(Vec2 local) const { return global_transform().xform(local); }
};

// A separate drawing layer: its subtree ignores the camera and is drawn above (layer > 0)
// or below (layer < 0) the world, which is layer 0. The interface lives in layers.
class CanvasLayer : public Node {
 public:
  explicit CanvasLayer(std::string name = "CanvasLayer") : Node(std::move(name)) {}
  int layer = 1;
  bool visible = true;
  Transform2D transform;  // applied to the whole layer (no camera)
  // When set, the layer follows the camera like the world (drawn in its own order).
  bool follow_camera = false;
};

// Multiplies everything drawn in its layer by `color` while it is visible (a day tint).
class CanvasModulate : public CanvasItem {
 public:
  explicit CanvasModulate(std::string name = "CanvasModulate") : CanvasItem(std::move(name)) {}
  Color color;
};

}  // namespace tolvary
