/*
 * Sizes and places child controls in two passes over the same filtered list. `minimum_size`
 * combines the children's minimums into the container's own, and `sort_children` divides the
 * current `size` into rectangles in the container's coordinates. Most containers hand each cell to
 * `fit_child_in_rect`, which applies the child's size flags. A flow's height depends on its width,
 * so its two passes also share `height_` to notice when the reported minimum is out of date.
 */
#include "engine/containers.h"

#include <cmath>

namespace tolvary {

Container::Container(std::string name) : Control(std::move(name)) {
  mouse_filter = MouseFilter::Pass;
}

// Hidden children and those queued for deletion are left out, so they take neither space nor a
// separation. The order is tree order.
std::vector<Control*> Container::managed_children() const {
  std::vector<Control*> out;
  for (const auto& ch : children()) {
    auto* c = dynamic_cast<Control*>(ch.get());
    if (c && c->visible && !c->is_queued_for_deletion()) out.push_back(c);
  }
  return out;
}

// On each axis, FILL takes the whole cell; otherwise the child gets its minimum, at the start
// unless a shrink flag moves it. In a cell 100 wide, a child needing 41 has 59 to spare: centred
// it starts at 29, at the end it starts at 59.
void Container::fit_child_in_rect(Control& child, const Rect2& cell) {
  const Vec2 min = child.combined_minimum_size();
  Rect2 r = cell;
  auto axis = [](int flags, double& pos, double& len, double need) {
    if (flags & FILL) return;
    const double spare = std::max(0.0, len - need);
    if (flags & SHRINK_CENTER) {
      pos += std::floor(spare / 2);
    } else if (flags & SHRINK_END) {
      pos += spare;
    }
    len = std::min(len, need);
  };
  axis(child.size_flags_horizontal, r.position.x, r.size.x, min.x);
  axis(child.size_flags_vertical, r.position.y, r.size.y, min.y);
  // The minimum wins over the cell, so a child too large for it runs over the right or bottom
  // edge.
  r.size = {std::max(r.size.x, min.x), std::max(r.size.y, min.y)};
  child.set_rect(r);
}

// --- Boxes ---

BoxContainer::BoxContainer(std::string name, bool vertical)
    : Container(std::move(name)), vertical_(vertical) {}

// Adds up along the main axis and takes the largest across it. Children of 10, 20 and 30 with
// separation 4 need 68.
Vec2 BoxContainer::minimum_size() const {
  const auto kids = managed_children();
  const double sep = get_theme_constant("separation");
  double main = 0, cross = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    const Vec2 m = kids[i]->combined_minimum_size();
    main += (vertical_ ? m.y : m.x) + (i > 0 ? sep : 0);
    cross = std::max(cross, vertical_ ? m.x : m.y);
  }
  return vertical_ ? Vec2{cross, main} : Vec2{main, cross};
}

void BoxContainer::sort_children() {
  const auto kids = managed_children();
  if (kids.empty()) return;
  const double sep = get_theme_constant("separation");
  const double avail = vertical_ ? size.y : size.x;
  const double cross = vertical_ ? size.x : size.y;
  const size_t n = kids.size();
  std::vector<double> len(n), mins(n);
  std::vector<bool> stretch(n);
  // Collects what cannot be shared: the separations, then the minimums of children that do not
  // expand.
  double fixed = sep * double(n - 1);
  bool any_expand = false;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 m = kids[i]->combined_minimum_size();
    mins[i] = vertical_ ? m.y : m.x;
    const int flags = vertical_ ? kids[i]->size_flags_vertical : kids[i]->size_flags_horizontal;
    stretch[i] = (flags & EXPAND) != 0;
    any_expand = any_expand || stretch[i];
    len[i] = mins[i];
    if (!stretch[i]) fixed += mins[i];
  }
  // Share the space among expanders by ratio; one whose share is below its minimum keeps
  // its minimum and leaves the sharing (then the rest is shared again).
  double space = avail - fixed;
  // With 300 to share, equal ratios and minimums 200, 10 and 10, the first share of 100 is below
  // 200. That child keeps 200 and the others split the remaining 100 into 50 each. Each repeat
  // removes one expander, so the loop ends.
  for (bool again = true; again && any_expand;) {
    again = false;
    double ratios = 0;
    for (size_t i = 0; i < n; ++i) {
      if (stretch[i]) ratios += std::max(0.0, kids[i]->size_flags_stretch_ratio);
    }
    // Covers expanders whose ratios are all zero as well as none being left; it also avoids a
    // division by zero.
    if (ratios <= 0) break;
    for (size_t i = 0; i < n; ++i) {
      if (!stretch[i]) continue;
      const double share = space * std::max(0.0, kids[i]->size_flags_stretch_ratio) / ratios;
      if (share < mins[i]) {
        stretch[i] = false;
        space -= mins[i];
        len[i] = mins[i];
        again = true;
        // `space` and `ratios` no longer match, so the pass is abandoned. Shares already written
        // are worked out again in the next one.
        break;
      }
      len[i] = share;
    }
  }
  double used = sep * double(n - 1);
  for (double l : len) used += l;
  double at = 0;
  // Alignment counts only when no child has EXPAND, even if the expanders all fell back to their
  // minimums.
  if (!any_expand) {
    const double spare = std::max(0.0, avail - used);
    if (alignment == Alignment::Center) at = std::floor(spare / 2);
    if (alignment == Alignment::End) at = spare;
  }
  for (size_t i = 0; i < n; ++i) {
    // Whole pixels: neighbours meet exactly.
    const double a0 = std::round(at), a1 = std::round(at + len[i]);
    // Both ends are rounded rather than the length: three lengths of 33.33 without separation get
    // edges 0, 33, 67 and 100.
    const Rect2 cell = vertical_ ? Rect2(0, a0, cross, a1 - a0) : Rect2(a0, 0, a1 - a0, cross);
    Control& c = *kids[i];
    if (vertical_) {
      // The main axis always takes the whole cell.
      const int keep = c.size_flags_vertical;
      // `fit_child_in_rect` reads the flags from the child itself, so they are replaced for this
      // one call. They must be put back, because the next layout looks for EXPAND in them.
      c.size_flags_vertical = FILL;
      fit_child_in_rect(c, cell);
      c.size_flags_vertical = keep;
    } else {
      const int keep = c.size_flags_horizontal;
      c.size_flags_horizontal = FILL;
      fit_child_in_rect(c, cell);
      c.size_flags_horizontal = keep;
    }
    // `at` stays unrounded, so rounding errors do not add up along the row.
    at += len[i] + sep;
  }
}

// --- Grid ---

GridContainer::Grid GridContainer::measure() const {
  // Children fill the grid row by row. `columns_` must be at least 1, as it is a divisor here. The
  // row count rounds up: 7 children in 3 columns take 3 rows.
  const auto kids = managed_children();
  Grid g;
  const size_t cols = size_t(columns_);
  const size_t rows = (kids.size() + cols - 1) / cols;
  // With fewer children than columns only the used columns exist, so empty ones add no separation.
  g.col_w.assign(std::min(cols, kids.size()), 0);
  g.col_exp.assign(g.col_w.size(), false);
  g.row_h.assign(rows, 0);
  g.row_exp.assign(rows, false);
  for (size_t i = 0; i < kids.size(); ++i) {
    const size_t c = i % cols, r = i / cols;
    const Vec2 m = kids[i]->combined_minimum_size();
    g.col_w[c] = std::max(g.col_w[c], m.x);
    g.row_h[r] = std::max(g.row_h[r], m.y);
    // One expanding child makes its whole column expand.
    if (kids[i]->size_flags_horizontal & EXPAND) g.col_exp[c] = true;
    if (kids[i]->size_flags_vertical & EXPAND) g.row_exp[r] = true;
  }
  return g;
}

Vec2 GridContainer::minimum_size() const {
  const Grid g = measure();
  const double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
  Vec2 m;
  for (double w : g.col_w) m.x += w;
  for (double h : g.row_h) m.y += h;
  if (!g.col_w.empty()) m.x += hs * double(g.col_w.size() - 1);
  if (!g.row_h.empty()) m.y += vs * double(g.row_h.size() - 1);
  return m;
}

void GridContainer::sort_children() {
  Grid g = measure();
  const auto kids = managed_children();
  if (kids.empty()) return;
  const double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
  // Unlike the boxes, this adds equal extra on top of the minimums and ignores stretch ratios.
  // With 300 available, separation 10 and columns of 50 (expanding) and 100, 160 is used, so the
  // first column grows by 140 to 190. Too little space leaves the minimums as they are.
  auto spread = [](std::vector<double>& lens, const std::vector<bool>& exp, double avail,
                   double sep) {
    double used = sep * double(lens.size() - 1);
    int n_exp = 0;
    for (size_t i = 0; i < lens.size(); ++i) {
      used += lens[i];
      n_exp += exp[i] ? 1 : 0;
    }
    if (n_exp == 0 || avail <= used) return;
    const double extra = (avail - used) / n_exp;
    for (size_t i = 0; i < lens.size(); ++i) {
      if (exp[i]) lens[i] += extra;
    }
  };
  spread(g.col_w, g.col_exp, size.x, hs);
  spread(g.row_h, g.row_exp, size.y, vs);
  // May be less than `columns_`, but then there is a single row and the index arithmetic below
  // still agrees with `measure`.
  const size_t cols = g.col_w.size();
  std::vector<double> xs(cols), ys(g.row_h.size());
  for (size_t c = 0; c < cols; ++c) xs[c] = c ? xs[c - 1] + g.col_w[c - 1] + hs : 0;
  for (size_t r = 0; r < ys.size(); ++r) ys[r] = r ? ys[r - 1] + g.row_h[r - 1] + vs : 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    const size_t c = i % cols, r = i / cols;
    fit_child_in_rect(*kids[i], Rect2(std::round(xs[c]), std::round(ys[r]), std::round(g.col_w[c]),
                                      std::round(g.row_h[r])));
  }
}

// --- Centre ---

Vec2 CenterContainer::minimum_size() const {
  Vec2 m;
  for (Control* c : managed_children()) {
    const Vec2 cm = c->combined_minimum_size();
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  }
  return m;
}

// Size flags are not consulted; each child gets exactly its minimum. One larger than the container
// gets a negative offset and sticks out on both sides: 140 in 100 starts at -20.
void CenterContainer::sort_children() {
  for (Control* c : managed_children()) {
    const Vec2 m = c->combined_minimum_size();
    c->set_rect({{std::floor((size.x - m.x) / 2), std::floor((size.y - m.y) / 2)}, m});
  }
}

// --- Margins ---

void MarginContainer::set_margins(int left, int top, int right, int bottom) {
  add_theme_constant_override("margin_left", left);
  add_theme_constant_override("margin_top", top);
  add_theme_constant_override("margin_right", right);
  add_theme_constant_override("margin_bottom", bottom);
  queue_layout();
}

// Margins wider than the container give an empty rectangle, not a negative one;
// `fit_child_in_rect` then grows the children back to their minimums.
Rect2 MarginContainer::inner() const {
  const double l = get_theme_constant("margin_left"), t = get_theme_constant("margin_top");
  const double r = get_theme_constant("margin_right"), b = get_theme_constant("margin_bottom");
  return {{l, t}, {std::max(0.0, size.x - l - r), std::max(0.0, size.y - t - b)}};
}

Vec2 MarginContainer::minimum_size() const {
  Vec2 m;
  for (Control* c : managed_children()) {
    const Vec2 cm = c->combined_minimum_size();
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  }
  return m + Vec2{double(get_theme_constant("margin_left") + get_theme_constant("margin_right")),
                  double(get_theme_constant("margin_top") + get_theme_constant("margin_bottom"))};
}

// All children share the same rectangle, so several of them overlap. That is why `minimum_size`
// takes the largest child, not the sum.
void MarginContainer::sort_children() {
  const Rect2 in = inner();
  for (Control* c : managed_children()) fit_child_in_rect(*c, in);
}

// --- Panels ---

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
  mouse_filter = MouseFilter::Stop;
}

Vec2 PanelContainer::minimum_size() const {
  Vec2 m;
  for (Control* c : managed_children()) {
    const Vec2 cm = c->combined_minimum_size();
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  }
  return m + get_theme_stylebox("panel")->minimum_size();
}

void PanelContainer::sort_children() {
  // `minimum_size` adds the box's own minimum around the children, and the content rectangle takes
  // the box's margins off again here.
  const Rect2 in = get_theme_stylebox("panel")->content_rect({{0, 0}, size});
  for (Control* c : managed_children()) fit_child_in_rect(*c, in);
}

void PanelContainer::draw(Canvas& canvas) const {
  get_theme_stylebox("panel")->draw(canvas, {{0, 0}, size});
}

void Panel::draw(Canvas& canvas) const {
  get_theme_stylebox("panel")->draw(canvas, {{0, 0}, size});
}

// --- Flow ---

double FlowContainer::flow(double width, bool place) {
  // Breaks the children into lines and returns the total height; with `place` false it moves
  // nothing, which lets `minimum_size` use it for measuring. At width 100 with separation 4, three
  // children of 40 reach 40, 84 and 128, so the third starts a new line.
  const auto kids = managed_children();
  const double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
  double y = 0;
  size_t i = 0;
  while (i < kids.size()) {
    // One line: as many children as fit (at least one).
    size_t j = i;
    double line_w = 0, line_h = 0;
    while (j < kids.size()) {
      const Vec2 m = kids[j]->combined_minimum_size();
      const double w = line_w + (j > i ? hs : 0) + m.x;
      // The first child of a line is accepted even when it is too wide. Without that, `j` would
      // stay at `i` and the outer loop would not advance.
      if (j > i && w > width) break;
      line_w = w;
      line_h = std::max(line_h, m.y);
      ++j;
    }
    if (place) {
      double x = 0;
      const double spare = std::max(0.0, width - line_w);
      if (alignment == BoxContainer::Alignment::Center) x = std::floor(spare / 2);
      if (alignment == BoxContainer::Alignment::End) x = spare;
      for (size_t k = i; k < j; ++k) {
        const Vec2 m = kids[k]->combined_minimum_size();
        // The cell is as wide as the child's minimum and as high as the line, so only the vertical
        // size flags have a visible effect.
        fit_child_in_rect(*kids[k], Rect2(x, y, m.x, line_h));
        x += m.x + hs;
      }
    }
    y += line_h + (j < kids.size() ? vs : 0);
    i = j;
  }
  return y;
}

Vec2 FlowContainer::minimum_size() const {
  double w = 0;
  // Lines can break between any two children, so the widest child sets the least width.
  for (Control* c : managed_children()) w = std::max(w, c->combined_minimum_size().x);
  // The height depends on the width: the lines as laid out at the current width.
  const double h = const_cast<FlowContainer*>(this)->flow(std::max(size.x, w), false);
  // Remembers the height just reported, for `sort_children` to compare with.
  const_cast<FlowContainer*>(this)->height_ = h;
  return {w, h};
}

void FlowContainer::sort_children() {
  // At a new width the lines (and so the height needed) may change.
  const double h = flow(size.x, true);
  // Asking only on a difference keeps an unchanged layout from requesting another one. `height_`
  // itself is updated when the minimum is next measured.
  if (h != height_) update_minimum_size();
}

}  // namespace tolvary
