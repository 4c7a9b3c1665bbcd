// Draws a scene tree onto a canvas: layers in order, items by z index, then tree order with
// y-sorted branches merged by foot point (see canvas_item.h).
#pragma once

#include "engine/canvas.h"
#include "engine/canvas_item.h"

namespace tolvary {

class SceneTree;

void draw_tree(const SceneTree& tree, Canvas& canvas);
// An item's transform to canvas pixels (its layer's transform or the camera's view, times its
// global transform).
Transform2D canvas_transform(const SceneTree& tree, const CanvasItem& item);

}  // namespace tolvary
