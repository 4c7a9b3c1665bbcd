/*
 * Drawing takes two passes. Collector first walks the tree and flattens it into one item list per
 * layer index, with transform, colour, z and clip already inherited from the ancestors; then
 * draw_tree sorts each list by z and sends it to the canvas. Collected transforms are relative to
 * their layer, whose base is multiplied in only at draw time, whereas clips are already in canvas
 * pixels. The current clip is shared state in the Collector, so each branch that changes it must
 * put it back.
 */
#include "engine/render.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/scene_tree.h"

namespace tolvary {

namespace {

struct Item {
  const CanvasItem* item;
  Transform2D xf;
  Color mod;
  int z;
  std::optional<Rect2> clip;  // canvas pixels
};

// Taking the smaller corner and absolute differences keeps the size non-negative when an axis is
// mirrored: x from 10 to 30 under a scale of -1 becomes position -30, width 20.
Rect2 bounds(const Transform2D& t, const Rect2& r) {
  const Vec2 a = t.xform(r.position), b = t.xform(r.end());
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

Rect2 intersection(const Rect2& a, const Rect2& b) {
  const Vec2 lo{std::max(a.position.x, b.position.x), std::max(a.position.y, b.position.y)};
  const Vec2 hi{std::min(a.end().x, b.end().x), std::min(a.end().y, b.end().y)};
  // Rectangles that do not meet give a size of 0, not a negative one: x 0..10 with 20..30 has lo
  // 20 and hi 10, so width 0.
  return {lo, {std::max(0.0, hi.x - lo.x), std::max(0.0, hi.y - lo.y)}};
}

struct Layer {
  Transform2D base;
  std::vector<Item> items;
  std::optional<Color> canvas_mod;
};

class Collector {
 public:
  explicit Collector(const SceneTree& tree) : tree_(tree) {}

  void collect(const Node* n, const Transform2D& xf, Color mod, int z, Layer& layer,
               std::vector<Item>& out) {
    if (auto* cl = dynamic_cast<const CanvasLayer*>(n)) {
      if (!cl->visible) return;
      // std::map keeps references to its elements valid when another index is inserted, so the
      // layer references held by outer calls survive this line.
      Layer& inner = layers_[cl->layer];
      inner.base = cl->follow_camera ? tree_.view_transform() : cl->transform;
      auto saved = clip_;
      // A layer starts without the clip of the branch it hangs from; that clip comes back once its
      // children are collected.
      clip_.reset();
      for (const auto& c : n->children()) collect(c.get(), {}, Color(), 0, inner, inner.items);
      clip_ = saved;
      return;
    }
    auto* ci = dynamic_cast<const CanvasItem*>(n);
    if (!ci) {
      for (const auto& c : n->children()) collect(c.get(), xf, mod, z, layer, out);
      return;
    }
    if (!ci->visible) return;
    // The first visible CanvasModulate met in a layer wins. Its colour is applied in draw_tree, so
    // it also tints items collected before it.
    if (auto* cm = dynamic_cast<const CanvasModulate*>(n); cm && !layer.canvas_mod) {
      layer.canvas_mod = cm->color;
    }
    const Transform2D mine = xf * ci->local_transform();
    const Color my_mod = mod * ci->modulate;
    const int my_z = std::clamp(ci->z_as_relative ? z + ci->z_index : ci->z_index,
                                CanvasItem::Z_MIN, CanvasItem::Z_MAX);
    // A control wholly outside the clip of its scroll area or frame is not drawn.
    bool culled = false;
    if (clip_ && !ci->on_draw) {
      if (Rect2 own; ci->visible_rect(own)) {
        const Rect2 r = bounds(layer.base * mine, own);
        // Only the item itself is dropped; its children are still visited. An empty rectangle
        // never counts as outside.
        culled = !r.intersects(*clip_) && r.size.x > 0 && r.size.y > 0;
      }
    }
    if (!culled) out.push_back({ci, mine, my_mod, my_z, clip_});
    auto saved = clip_;
    if (Rect2 local; ci->clips_children(local)) {
      const Rect2 r = bounds(layer.base * mine, local);
      // Nested clips can only shrink: x 0..100 holding 60..200 leaves 60..100.
      clip_ = clip_ ? intersection(*clip_, r) : r;
    }
    // The destructor restores the clip on both ways out, the early return of the y-sorted branch
    // included.
    struct Restore {
      std::optional<Rect2>& slot;
      std::optional<Rect2> value;
      ~Restore() { slot = value; }
    } restore{clip_, saved};
    auto* n2d = dynamic_cast<const Node2D*>(n);
    if (n2d && n2d->y_sort_enabled) {
      std::vector<Unit> units;
      for (const auto& c : n->children()) gather(c.get(), mine, my_mod, my_z, layer, units);
      // A stable sort keeps tree order for equal y, and a unit's items stay together and in order.
      std::stable_sort(units.begin(), units.end(),
                       [](const Unit& a, const Unit& b) { return a.y < b.y; });
      for (auto& u : units) out.insert(out.end(), u.items.begin(), u.items.end());
      return;
    }
    for (const auto& c : n->children()) collect(c.get(), mine, my_mod, my_z, layer, out);
  }

  std::map<int, Layer>& layers() { return layers_; }

 private:
  struct Unit {
    double y;
    std::vector<Item> items;
  };

  // One child of a y-sorted node: a unit of its own, or, when it y-sorts too, its own item
  // plus one unit per child (nested sorts merge into one).
  void gather(const Node* n, const Transform2D& xf, Color mod, int z, Layer& layer,
              std::vector<Unit>& units) {
    auto* n2d = dynamic_cast<const Node2D*>(n);
    if (n2d && n2d->y_sort_enabled && n2d->visible) {
      const Transform2D mine = xf * n2d->local_transform();
      const Color my_mod = mod * n2d->modulate;
      const int my_z = n2d->z_as_relative ? z + n2d->z_index : n2d->z_index;
      units.push_back({mine.origin.y, {{n2d, mine, my_mod, my_z, clip_}}});
      for (const auto& c : n->children()) gather(c.get(), mine, my_mod, my_z, layer, units);
      return;
    }
    // A plain node has no position, so its children join the sort as separate units.
    if (!dynamic_cast<const CanvasItem*>(n) && !dynamic_cast<const CanvasLayer*>(n)) {
      for (const auto& c : n->children()) gather(c.get(), xf, mod, z, layer, units);
      return;
    }
    Unit u;
    auto* ci = dynamic_cast<const CanvasItem*>(n);
    // The 0 for a CanvasLayer is never compared: its items go to its own layer, which leaves this
    // unit empty and dropped below.
    u.y = ci ? (xf * ci->local_transform()).origin.y : 0;
    collect(n, xf, mod, z, layer, u.items);
    if (!u.items.empty()) units.push_back(std::move(u));
  }

  const SceneTree& tree_;
  std::map<int, Layer> layers_;
  std::optional<Rect2> clip_;
};

}  // namespace

void draw_tree(const SceneTree& tree, Canvas& canvas) {
  Collector col(tree);
  // Items outside any CanvasLayer belong to index 0. The map is walked in ascending order, so
  // layer -1 is drawn behind them and layer 1 over them.
  Layer& world = col.layers()[0];
  world.base = tree.view_transform();
  col.collect(tree.root(), {}, Color(), 0, world, world.items);
  for (auto& [index, layer] : col.layers()) {
    // Must be stable: items with equal z keep the tree and y-sorted order that collect gave them.
    std::stable_sort(layer.items.begin(), layer.items.end(),
                     [](const Item& a, const Item& b) { return a.z < b.z; });
    const Color tint = layer.canvas_mod.value_or(Color());
    for (const Item& it : layer.items) {
      canvas.set_transform(layer.base * it.xf);
      canvas.set_modulate(it.mod * it.item->self_modulate * tint);
      canvas.set_clip(it.clip ? &*it.clip : nullptr);
      it.item->draw_all(canvas);
    }
  }
  canvas.set_transform({});
  canvas.set_modulate(Color());
  canvas.set_clip(nullptr);
}

// The nearest CanvasLayer above the item decides the base, by the same choice as in
// Collector::collect; without one the camera's view applies.
Transform2D canvas_transform(const SceneTree& tree, const CanvasItem& item) {
  for (const Node* n = item.parent(); n; n = n->parent()) {
    if (auto* cl = dynamic_cast<const CanvasLayer*>(n)) {
      return (cl->follow_camera ? tree.view_transform() : cl->transform) * item.global_transform();
    }
  }
  return tree.view_transform() * item.global_transform();
}

}  // namespace tolvary
