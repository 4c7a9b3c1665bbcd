#include "engine/control.h"

#include <algorithm>

#include "engine/render.h"
#include "engine/scene_tree.h"

namespace tolvary {

Rect2 Control::global_rect() const {
  const Transform2D t = tree() ? canvas_transform(*tree(), *this) : global_transform();
  const Vec2 a = t.xform({0, 0}), b = t.xform(size);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

bool Control::has_point(Vec2 canvas_point) const {
  return global_rect().has_point(canvas_point);
}

void ColorRect::draw(Canvas& canvas) const {
  canvas.draw_rect({{0, 0}, size}, color);
}

namespace {

// Controls able to take a pointer, topmost (last drawn) first.
void visible_controls(const Node* n, std::vector<Control*>& out) {
  if (auto* layer = dynamic_cast<const CanvasLayer*>(n); layer && !layer->visible) return;
  if (auto* ci = dynamic_cast<const CanvasItem*>(n); ci && !ci->visible) return;
  if (auto* c = dynamic_cast<const Control*>(n); c && !c->is_queued_for_deletion()) {
    out.push_back(const_cast<Control*>(c));
  }
  for (const auto& ch : n->children()) visible_controls(ch.get(), out);
}

int layer_of(const Node* n) {
  for (; n; n = n->parent()) {
    if (auto* l = dynamic_cast<const CanvasLayer*>(n)) return l->layer;
  }
  return 0;
}

// Gives the event to `c`, then up its Control ancestors while they pass. True when taken.
bool deliver(SceneTree& tree, Control* c, const InputEvent& e) {
  for (Node* n = c; n; n = n->parent()) {
    auto* ctl = dynamic_cast<Control*>(n);
    if (!ctl) continue;
    if (ctl->mouse_filter == Control::MouseFilter::Ignore) continue;
    auto h = ctl->handle<Control>();
    ctl->gui_input(e);
    if (!h || tree.is_input_handled()) return true;
    if (ctl->mouse_filter == Control::MouseFilter::Stop) return true;
  }
  return false;
}

}  // namespace

bool gui_dispatch(SceneTree& tree, const InputEvent& e) {
  if (e.type != InputEvent::Type::Touch && e.type != InputEvent::Type::Drag) return false;
  auto& captures = tree.pointer_captures();
  // Drags and the release go to the control that took the touch-down.
  if (e.type == InputEvent::Type::Drag || !e.pressed) {
    auto it = captures.find(e.index);
    if (it == captures.end()) return false;
    auto* c = dynamic_cast<Control*>(it->second.get());
    if (!e.pressed && e.type == InputEvent::Type::Touch) captures.erase(it);
    if (!c) return false;
    auto keep = c->handle<Control>();
    c->gui_input(e);
    (void)keep;
    return true;
  }
  std::vector<Control*> all;
  visible_controls(tree.root(), all);
  // Topmost first: higher layer, then higher z, then later in tree order.
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int la = layer_of(all[a]), lb = layer_of(all[b]);
    if (la != lb) return la > lb;
    const int za = all[a]->effective_z(), zb = all[b]->effective_z();
    if (za != zb) return za > zb;
    return a > b;
  });
  for (size_t i : order) {
    Control* c = all[i];
    if (c->mouse_filter == Control::MouseFilter::Ignore || !c->has_point(e.position)) continue;
    auto h = c->handle<Control>();
    if (deliver(tree, c, e)) {
      if (h) captures[e.index] = h;
      return true;
    }
    // Passed all the way up: nobody stopped it, it goes on to the stage.
    if (h) captures[e.index] = h;
    return false;
  }
  return false;
}

}  // namespace tolvary
