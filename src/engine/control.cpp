/*
 * Holds the layout, theme look-up and focus behaviour shared by the controls. Setters record a
 * value and mark the control and its Control ancestors dirty, then raise a request in the tree's
 * GuiState; the sizing itself waits for a later pass. That pass reaches place_free_child, which
 * turns anchors and minimum sizes into a rectangle and hands it to set_rect. Theme getters look in
 * the control's own overrides first, then walk a cached chain of themes that a global generation
 * counter invalidates. Focus and hover live in the GuiState, so a control outside a tree has
 * neither.
 */
#include "engine/control.h"

#include <algorithm>

#include "engine/render.h"
#include "engine/scene_tree.h"

namespace tolvary {

Control::Control(std::string name) : CanvasItem(std::move(name)) {}

Control::~Control() = default;

// --- Anchors ---

void Control::set_anchor(Side side, double fraction) {
  anchors_[side] = fraction;
  // From here on place_free_child computes the rectangle from anchors and offsets, so a `position`
  // written directly is replaced at the next placement.
  anchored_ = true;
  queue_layout();
}

void Control::set_offset(Side side, double px) {
  offsets_[side] = px;
  anchored_ = true;
  queue_layout();
}

void Control::set_offsets(double left, double top, double right, double bottom) {
  offsets_ = {left, top, right, bottom};
  anchored_ = true;
  queue_layout();
}

void Control::set_anchors_preset(Preset p) {
  // left, top, right, bottom
  std::array<double, 4> a{0, 0, 0, 0};
  switch (p) {
    case Preset::TopLeft: a = {0, 0, 0, 0}; break;
    case Preset::TopRight: a = {1, 0, 1, 0}; break;
    case Preset::BottomLeft: a = {0, 1, 0, 1}; break;
    case Preset::BottomRight: a = {1, 1, 1, 1}; break;
    case Preset::CenterLeft: a = {0, 0.5, 0, 0.5}; break;
    case Preset::CenterTop: a = {0.5, 0, 0.5, 0}; break;
    case Preset::CenterRight: a = {1, 0.5, 1, 0.5}; break;
    case Preset::CenterBottom: a = {0.5, 1, 0.5, 1}; break;
    case Preset::Center: a = {0.5, 0.5, 0.5, 0.5}; break;
    case Preset::LeftWide: a = {0, 0, 0, 1}; break;
    case Preset::TopWide: a = {0, 0, 1, 0}; break;
    case Preset::RightWide: a = {1, 0, 1, 1}; break;
    case Preset::BottomWide: a = {0, 1, 1, 1}; break;
    case Preset::VCenterWide: a = {0.5, 0, 0.5, 1}; break;
    case Preset::HCenterWide: a = {0, 0.5, 1, 0.5}; break;
    case Preset::FullRect: a = {0, 0, 1, 1}; break;
  }
  anchors_ = a;
  // Offsets are cleared, so custom offsets must be set after the preset.
  offsets_ = {0, 0, 0, 0};
  anchored_ = true;
  // Equal anchors leave a zero-length span, so the minimum size decides the extent and the grow
  // direction decides where it goes. TopRight has left = right = 1, giving Begin (leftward), and
  // top = bottom = 0, giving End (downward). Wide axes, 0 to 1, get End.
  auto grow = [](double lo, double hi) {
    if (lo == hi && lo == 1) return Grow::Begin;
    if (lo == hi && lo == 0.5) return Grow::Both;
    return Grow::End;
  };
  grow_horizontal = grow(a[SIDE_LEFT], a[SIDE_RIGHT]);
  grow_vertical = grow(a[SIDE_TOP], a[SIDE_BOTTOM]);
  queue_layout();
}

// --- Sizes ---

Vec2 Control::combined_minimum_size() const {
  if (!min_valid_) {
    min_cache_ = minimum_size();
    min_valid_ = true;
  }
  // The custom size is applied outside the cache, so writing that field directly shows up here
  // without dropping min_cache_.
  return {std::max(min_cache_.x, custom_minimum_size.x),
          std::max(min_cache_.y, custom_minimum_size.y)};
}

// An ancestor's minimum may be built from this one's, so the caches are dropped all the way up,
// ending at the first node that is not a Control. Outside a tree the marks are still set and only
// the request is skipped.
void Control::update_minimum_size() {
  for (Node* n = this; n; n = n->parent()) {
    auto* c = dynamic_cast<Control*>(n);
    if (!c) break;
    c->min_valid_ = false;
    c->dirty_ = true;
  }
  if (tree()) tree()->gui().layout_requested = true;
}

// Unlike update_minimum_size, this keeps the cached minimum sizes: use it when placement changes
// but the content's needs do not.
void Control::queue_layout() {
  for (Node* n = this; n; n = n->parent()) {
    auto* c = dynamic_cast<Control*>(n);
    if (!c) break;
    c->dirty_ = true;
  }
  if (tree()) tree()->gui().layout_requested = true;
}

void Control::set_rect(const Rect2& r) {
  position = r.position;
  // A pure move ends here: children are placed in this control's coordinates, so they need no new
  // layout, and `resized` is not emitted.
  if (r.size == size) return;
  size = r.size;
  // Keeps the layout pass's record in step, so this size is not taken for one written directly to
  // the field.
  watch_.size = size;
  dirty_ = true;
  if (tree()) tree()->gui().layout_requested = true;
  size_changed();
  resized.emit();
}

Rect2 Control::global_rect() const {
  const Transform2D t = tree() ? canvas_transform(*tree(), *this) : global_transform();
  // Two opposite corners are mapped, then ordered, because a negative scale swaps them. With x
  // scale -1, position 100 and width 40 the corners land at 100 and 60, giving x = 60 and width
  // 40.
  const Vec2 a = t.xform({0, 0}), b = t.xform(size);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

bool Control::has_point(Vec2 canvas_point) const {
  return global_rect().has_point(canvas_point);
}

bool Control::clips_children(Rect2& local) const {
  if (!clip_contents) return false;
  local = {{0, 0}, size};
  return true;
}

void place_free_child(Control& c, Vec2 ps) {
  const Vec2 min = c.combined_minimum_size();
  // Without anchors the control keeps its position and can only be enlarged here, never shrunk
  // back to its minimum.
  if (!c.anchored_) {
    c.set_rect({c.position, {std::max(c.size.x, min.x), std::max(c.size.y, min.y)}});
    return;
  }
  const auto& a = c.anchors_;
  const auto& o = c.offsets_;
  // Resolves one axis. A span of at least `need` is kept; a shorter or inverted one is replaced by
  // exactly `need`, held at the edge or middle that `g` picks. In a parent 200 wide, anchors 1 and
  // 1 with offsets -10 give lo = hi = 190; with need 50, Begin yields 140 to 190, End 190 to 240
  // and Both 165 to 215.
  auto axis = [](double lo, double hi, double need, Control::Grow g) {
    if (hi - lo >= need) return std::pair{lo, hi};
    switch (g) {
      case Control::Grow::Begin: return std::pair{hi - need, hi};
      case Control::Grow::Both: {
        const double mid = (lo + hi) / 2;
        return std::pair{mid - need / 2, mid + need / 2};
      }
      case Control::Grow::End: break;
    }
    return std::pair{lo, lo + need};
  };
  const auto [l, r] = axis(a[SIDE_LEFT] * ps.x + o[SIDE_LEFT], a[SIDE_RIGHT] * ps.x + o[SIDE_RIGHT],
                           min.x, c.grow_horizontal);
  const auto [t, b] = axis(a[SIDE_TOP] * ps.y + o[SIDE_TOP], a[SIDE_BOTTOM] * ps.y + o[SIDE_BOTTOM],
                           min.y, c.grow_vertical);
  c.set_rect({{l, t}, {r - l, b - t}});
}

void Control::sort_children() {
  for (const auto& ch : children()) {
    if (auto* c = dynamic_cast<Control*>(ch.get())) place_free_child(*c, size);
  }
}

void Control::notice(Notice what) {
  CanvasItem::notice(what);
  if (what == Notice::EnterTree || what == Notice::ExitTree) {
    // Entering or leaving changes which ancestors supply themes, so cached chains must be rebuilt.
    Theme::bump_generation();
    if (auto* p = dynamic_cast<Control*>(parent())) p->update_minimum_size();
    min_valid_ = false;
    dirty_ = true;
    if (tree()) tree()->gui().layout_requested = true;
  }
  if (what == Notice::ExitTree && tree()) {
    GuiState& g = tree()->gui();
    if (g.focus.get() == this) g.focus = {};
    if (g.hover.get() == this) g.hover = {};
  }
}

// --- Theme ---

void Control::set_theme(ThemeRef theme) {
  theme_ = std::move(theme);
  // Cached chains hold raw pointers to themes, so they must be outdated as soon as one is
  // replaced.
  Theme::bump_generation();
  // Every size below may change with the fonts.
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* c = dynamic_cast<Control*>(n)) c->min_valid_ = false, c->dirty_ = true;
    for (const auto& ch : n->children()) stack.push_back(ch.get());
  }
  update_minimum_size();
}

const std::vector<const Theme*>& Control::theme_chain() const {
  if (chain_gen_ == Theme::generation()) return chain_;
  chain_.clear();
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* c = dynamic_cast<const Control*>(n); c && c->theme_) chain_.push_back(c->theme_.get());
  }
  // The fallback goes last, so nearer themes win and the chain is never empty.
  chain_.push_back(&Theme::fallback());
  chain_gen_ = Theme::generation();
  return chain_;
}

void Control::add_theme_stylebox_override(const std::string& name, StyleBoxRef box) {
  style_over_[name] = std::move(box);
  update_minimum_size();
}
// A colour does not affect any size, so no layout is requested, unlike the other overrides.
void Control::add_theme_color_override(const std::string& name, Color color) {
  color_over_[name] = color;
}
void Control::add_theme_constant_override(const std::string& name, int value) {
  const_over_[name] = value;
  update_minimum_size();
}
void Control::add_theme_font_override(const std::string& name, const Font* font) {
  font_over_[name] = font;
  update_minimum_size();
}
void Control::add_theme_font_size_override(const std::string& name, int size) {
  size_over_[name] = size;
  update_minimum_size();
}

StyleBoxRef Control::get_theme_stylebox(std::string_view name, std::string_view type) const {
  // An override matches by name alone, whatever `type` was asked for.
  if (auto it = style_over_.find(name); it != style_over_.end()) return it->second;
  if (type.empty()) type = theme_type();
  for (const Theme* t : theme_chain()) {
    if (const StyleBoxRef* b = t->stylebox(type, name)) return *b;
  }
  static const StyleBoxRef empty = std::make_shared<StyleBoxEmpty>();
  return empty;
}

Color Control::get_theme_color(std::string_view name, std::string_view type) const {
  if (auto it = color_over_.find(name); it != color_over_.end()) return it->second;
  if (type.empty()) type = theme_type();
  for (const Theme* t : theme_chain()) {
    if (auto c = t->color(type, name)) return *c;
  }
  return Color::white();
}

bool Control::has_theme_color(std::string_view name, std::string_view type) const {
  if (color_over_.count(name)) return true;
  if (type.empty()) type = theme_type();
  for (const Theme* t : theme_chain()) {
    if (t->color(type, name)) return true;
  }
  return false;
}

// A missing constant reads as 0, the same as one set to 0.
int Control::get_theme_constant(std::string_view name, std::string_view type) const {
  if (auto it = const_over_.find(name); it != const_over_.end()) return it->second;
  if (type.empty()) type = theme_type();
  for (const Theme* t : theme_chain()) {
    if (auto c = t->constant(type, name)) return *c;
  }
  return 0;
}

const Font& Control::get_theme_font(std::string_view name, std::string_view type) const {
  // A null font override counts as unset and falls through to the themes.
  if (auto it = font_over_.find(name); it != font_over_.end() && it->second) return *it->second;
  if (type.empty()) type = theme_type();
  for (const Theme* t : theme_chain()) {
    if (const Font* f = t->font(type, name)) return *f;
    // Checked within each theme, so a nearer theme's default font beats a specific entry in a
    // farther one. Font sizes follow the same order.
    if (t->default_font) return *t->default_font;
  }
  return default_font();
}

int Control::get_theme_font_size(std::string_view name, std::string_view type) const {
  if (auto it = size_over_.find(name); it != size_over_.end()) return it->second;
  if (type.empty()) type = theme_type();
  for (const Theme* t : theme_chain()) {
    if (auto s = t->font_size(type, name)) return *s;
    if (t->default_font_size > 0) return t->default_font_size;
  }
  return 16;
}

// --- Input ---

void Control::accept_event() {
  if (tree()) tree()->set_input_as_handled();
}

bool Control::is_hovered() const {
  return tree() && tree()->gui().hover.get() == this;
}

void Control::grab_focus() {
  if (!tree()) return;
  GuiState& g = tree()->gui();
  Control* old = g.focus.get();
  if (old == this) return;
  // Focus moves before the callbacks run, so has_focus() is already false for the old holder
  // inside its focus_exited().
  g.focus = handle<Control>();
  if (old) old->focus_exited();
  focus_entered();
}

void Control::release_focus() {
  // has_focus() also proves that tree() is not null for the next line.
  if (!has_focus()) return;
  tree()->gui().focus = {};
  focus_exited();
}

bool Control::has_focus() const {
  return tree() && tree()->gui().focus.get() == this;
}

void ColorRect::draw(Canvas& canvas) const {
  // Drawn from the local origin; `position` belongs to the control's transform.
  canvas.draw_rect({{0, 0}, size}, color);
}

}  // namespace tolvary
