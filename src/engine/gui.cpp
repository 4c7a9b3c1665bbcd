// Event routing to the controls and the layout pass (see control.h for the rules).
#include <algorithm>
#include <functional>
#include <optional>

#include "engine/control.h"
#include "engine/scene_tree.h"

namespace tolvary {

namespace {

struct Hit {
  Control* control;
  std::optional<Rect2> clip;
  int layer;
  int z;
};

Rect2 cut(const Rect2& a, const Rect2& b) {
  const Vec2 lo{std::max(a.position.x, b.position.x), std::max(a.position.y, b.position.y)};
  const Vec2 hi{std::min(a.end().x, b.end().x), std::min(a.end().y, b.end().y)};
  return {lo, {std::max(0.0, hi.x - lo.x), std::max(0.0, hi.y - lo.y)}};
}

// Visible controls in tree order, with the clip their ancestors put on them.
void collect(const Node* n, std::optional<Rect2> clip, int layer, std::vector<Hit>& out) {
  if (auto* l = dynamic_cast<const CanvasLayer*>(n)) {
    if (!l->visible) return;
    layer = l->layer;
    clip.reset();
  }
  if (auto* ci = dynamic_cast<const CanvasItem*>(n); ci && !ci->visible) return;
  if (auto* c = dynamic_cast<const Control*>(n); c && !c->is_queued_for_deletion()) {
    out.push_back({const_cast<Control*>(c), clip, layer, c->effective_z()});
    if (c->clip_contents) {
      const Rect2 r = c->global_rect();
      clip = clip ? cut(*clip, r) : r;
    }
  }
  for (const auto& ch : n->children()) collect(ch.get(), clip, layer, out);
}

// Controls under a point that take pointers, topmost first.
std::vector<Control*> controls_at(SceneTree& tree, Vec2 p) {
  std::vector<Hit> all;
  collect(tree.root(), std::nullopt, 0, all);
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Topmost first: higher layer, then higher z, then later in tree order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (all[a].layer != all[b].layer) return all[a].layer > all[b].layer;
    if (all[a].z != all[b].z) return all[a].z > all[b].z;
    return a > b;
  });
  std::vector<Control*> out;
  for (size_t i : order) {
    const Hit& h = all[i];
    if (h.control->mouse_filter == Control::MouseFilter::Ignore) continue;
    if (h.clip && !h.clip->has_point(p)) continue;
    if (!h.control->has_point(p)) continue;
    out.push_back(h.control);
  }
  return out;
}

// Gives the event to `c`, then up its Control ancestors while they pass. True when taken;
// `taker` is then the control that took it.
bool deliver(SceneTree& tree, Control* c, const InputEvent& e, Handle<Control>* taker = nullptr) {
  for (Node* n = c; n; n = n->parent()) {
    auto* ctl = dynamic_cast<Control*>(n);
    if (!ctl) continue;
    if (ctl->mouse_filter == Control::MouseFilter::Ignore) continue;
    auto h = ctl->handle<Control>();
    ctl->gui_input(e);
    if (!h || tree.is_input_handled() || ctl->mouse_filter == Control::MouseFilter::Stop) {
      if (taker) *taker = h;
      return true;
    }
  }
  return false;
}

std::vector<Handle<Control>> ancestors(Control* c) {
  std::vector<Handle<Control>> out;
  for (Node* n = c->parent(); n; n = n->parent()) {
    if (auto* a = dynamic_cast<Control*>(n)) out.push_back(a->handle<Control>());
  }
  return out;
}

bool route_touch(SceneTree& tree, const InputEvent& e) {
  GuiState& g = tree.gui();
  if (e.type == InputEvent::Type::Drag || !e.pressed) {
    auto it = g.captures.find(e.index);
    if (it == g.captures.end()) return false;
    Handle<Control> holder = it->second;
    const bool release = e.type == InputEvent::Type::Touch && !e.pressed;
    if (release) g.captures.erase(it);
    Control* c = holder.get();
    if (!c) return false;
    // An ancestor may take a drag over (a scroll area); it also sees the release.
    for (auto& a : ancestors(c)) {
      Control* anc = a.get();
      if (!anc || !anc->intercept_touch(e, c) || release) continue;
      if (Control* h = holder.get()) h->touch_cancelled();
      g.captures[e.index] = a;
      if (Control* again = a.get()) again->gui_input(e);
      return true;
    }
    if (Control* h = holder.get()) h->gui_input(e);
    return true;
  }
  const auto under = controls_at(tree, e.position);
  // A touch elsewhere ends the keyboard focus of a field.
  if (Control* f = g.focus.get()) {
    const bool inside = !under.empty() && (under.front() == f || f->is_ancestor_of(under.front()));
    if (!inside) f->release_focus();
  }
  if (under.empty()) return false;
  Control* c = under.front();
  auto h = c->handle<Control>();
  for (auto& a : ancestors(c)) {
    if (Control* anc = a.get()) anc->intercept_touch(e, c);
  }
  if (!h) return true;
  Handle<Control> taker;
  const bool taken = deliver(tree, h.get(), e, &taker);
  // The finger stays with the control that took it (or, passed all the way up, the one
  // under it).
  if (taken && taker) {
    g.captures[e.index] = taker;
  } else if (h) {
    g.captures[e.index] = h;
  }
  return taken;
}

void route_hover(SceneTree& tree, const InputEvent& e) {
  GuiState& g = tree.gui();
  const auto under = controls_at(tree, e.position);
  Control* now = under.empty() ? nullptr : under.front();
  Control* before = g.hover.get();
  if (now == before) return;
  g.hover = now ? now->handle<Control>() : Handle<Control>();
  if (before) before->mouse_exited();
  if (now && g.hover.get() == now) now->mouse_entered();
}

bool route_wheel(SceneTree& tree, const InputEvent& e) {
  const auto under = controls_at(tree, e.position);
  if (under.empty()) return false;
  std::vector<Handle<Control>> chain{under.front()->handle<Control>()};
  for (auto& a : ancestors(under.front())) chain.push_back(a);
  for (auto& h : chain) {
    if (Control* c = h.get()) c->gui_input(e);
    if (tree.is_input_handled()) return true;
  }
  return false;
}

bool route_key(SceneTree& tree, const InputEvent& e) {
  Control* f = tree.gui().focus.get();
  if (!f || !f->is_visible_in_tree()) return false;
  f->gui_input(e);
  return tree.is_input_handled();
}

void walk(Node* n, const std::function<void(Node*)>& fn) {
  fn(n);
  for (size_t i = 0; i < n->children().size(); ++i) walk(n->children()[i].get(), fn);
}

}  // namespace

bool gui_dispatch(SceneTree& tree, const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Touch:
    case InputEvent::Type::Drag:
      return route_touch(tree, e);
    case InputEvent::Type::Hover:
      route_hover(tree, e);
      return false;
    case InputEvent::Type::Wheel:
      return route_wheel(tree, e);
    case InputEvent::Type::Key:
    case InputEvent::Type::Text:
      return route_key(tree, e);
    case InputEvent::Type::Action:
      return false;
  }
  return false;
}

Control* gui_control_at(SceneTree& tree, Vec2 p) {
  const auto under = controls_at(tree, p);
  return under.empty() ? nullptr : under.front();
}

CanvasLayer* gui_top_layer(SceneTree& tree) {
  if (auto* l = dynamic_cast<CanvasLayer*>(tree.gui().top_layer.get())) return l;
  auto owned = std::make_unique<CanvasLayer>("TopLayer");
  owned->layer = 4096;
  auto* raw = static_cast<CanvasLayer*>(tree.root()->add_child(std::move(owned)));
  tree.gui().top_layer = raw->handle();
  return raw;
}

struct LayoutPass {
// Notices fields set directly (visibility, minimum size, size flags, a size set by hand).
static void check_watch(Control* c) {
  Control::Watch w = c->watch_;
  const Control::Watch now{c->visible, c->custom_minimum_size, c->size, c->size_flags_horizontal,
                           c->size_flags_vertical, c->size_flags_stretch_ratio};
  if (now == w) return;
  const bool sizing = now.visible != w.visible || now.custom_min != w.custom_min ||
                      now.flags_h != w.flags_h || now.flags_v != w.flags_v || now.ratio != w.ratio;
  c->watch_ = now;
  if (sizing) {
    c->update_minimum_size();
    // A control shown again is placed by its parent at once.
    if (auto* p = dynamic_cast<Control*>(c->parent())) p->queue_layout();
  }
  if (now.size != w.size) c->queue_layout();
}

static void resolve(Control* c) {
  if (!c->dirty_ || !c->visible) return;
  c->dirty_ = false;
  c->sort_children();
  for (const auto& ch : c->children()) {
    if (auto* cc = dynamic_cast<Control*>(ch.get())) resolve(cc);
  }
}

static bool dirty(const Control* c) { return c->dirty_; }
};

void update_layout(SceneTree& tree) {
  GuiState& g = tree.gui();
  walk(tree.root(), [](Node* n) {
    if (auto* c = dynamic_cast<Control*>(n)) LayoutPass::check_watch(c);
  });
  // Wrapped text can change height once its width is known: a few rounds settle it.
  for (int round = 0; round < 4 && g.layout_requested; ++round) {
    g.layout_requested = false;
    const Vec2 view = tree.view_size();
    walk(tree.root(), [&](Node* n) {
      auto* c = dynamic_cast<Control*>(n);
      if (!c || dynamic_cast<Control*>(n->parent()) || !LayoutPass::dirty(c)) return;
      place_free_child(*c, view);
      LayoutPass::resolve(c);
    });
  }
}

}  // namespace tolvary
