/*
 * Resolves what an item inherits by walking up its parents at each call; nothing is cached.
 * Transforms stop at the nearest CanvasLayer, while visibility and colour are followed up to the
 * root.
 */
#include "engine/canvas_item.h"

#include <algorithm>

namespace tolvary {

bool CanvasItem::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* ci = dynamic_cast<const CanvasItem*>(n); ci && !ci->visible) return false;
    if (auto* layer = dynamic_cast<const CanvasLayer*>(n); layer && !layer->visible) return false;
  }
  return true;
}

// An item with an absolute index still adds its own before the walk stops: 2 under an absolute 10
// under 5 gives 12.
int CanvasItem::effective_z() const {
  int z = 0;
  const Node* n = this;
  while (n) {
    auto* ci = dynamic_cast<const CanvasItem*>(n);
    if (ci) {
      z += ci->z_index;
      if (!ci->z_as_relative) break;
    }
    n = n->parent();
  }
  return std::clamp(z, Z_MIN, Z_MAX);
}

Color CanvasItem::inherited_modulate() const {
  Color c;
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* ci = dynamic_cast<const CanvasItem*>(n)) c = c * ci->modulate;
  }
  return c;
}

Transform2D CanvasItem::global_transform() const {
  Transform2D t = local_transform();
  for (const Node* n = parent(); n; n = n->parent()) {
    if (dynamic_cast<const CanvasLayer*>(n)) break;
    // The parent goes on the left, so the child's transform applies to a point first.
    if (auto* ci = dynamic_cast<const CanvasItem*>(n)) t = ci->local_transform() * t;
  }
  return t;
}

void CanvasItem::draw_all(Canvas& canvas) const {
  draw(canvas);
  if (on_draw) on_draw(canvas);
}

void Node2D::set_global_position(Vec2 p) {
  Transform2D parent_t;
  for (const Node* n = parent(); n; n = n->parent()) {
    if (dynamic_cast<const CanvasLayer*>(n)) break;
    if (auto* ci = dynamic_cast<const CanvasItem*>(n)) {
      // The nearest CanvasItem is enough, as its global transform already includes those above it.
      parent_t = ci->global_transform();
      break;
    }
  }
  position = parent_t.affine_inverse().xform(p);
}

}  // namespace tolvary
