// Containers place their visible child controls; a child's anchors are ignored there and its
// size flags decide how it uses its cell (FILL: the whole cell, else its minimum size at the
// start, centre or end; EXPAND: a share of the free space, by stretch ratio). A container's
// minimum size is what its children need. Containers let touches pass to their parent,
// except panels, which stop them.
//
//   auto* box = panel->make_child<VBoxContainer>("Rows");
//   box->add_theme_constant_override("separation", 12);
//   auto* title = box->make_child<Label>("Title");
#pragma once

#include <vector>

#include "engine/control.h"

namespace tolvary {

class Container : public Control {
 public:
  explicit Container(std::string name = "Container");
  // Places a child in a cell following its size flags.
  static void fit_child_in_rect(Control& child, const Rect2& cell);

 protected:
  // The children the container places: visible controls, in order.
  std::vector<Control*> managed_children() const;
};

// A row (horizontal) or column (vertical) of children, `separation` px apart. Without an
// expanding child the row sits at the start, centre or end of the box (`alignment`).
class BoxContainer : public Container {
 public:
  enum class Alignment { Begin, Center, End };
  BoxContainer(std::string name, bool vertical);
  bool vertical() const { return vertical_; }
  Alignment alignment = Alignment::Begin;
  void set_alignment(Alignment a) {
    alignment = a;
    queue_layout();
  }

  Vec2 minimum_size() const override;
  std::string_view theme_type() const override {
    return vertical_ ? "VBoxContainer" : "HBoxContainer";
  }

 protected:
  void sort_children() override;

 private:
  bool vertical_;
};

class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(std::move(name), true) {}
};

class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(std::string name = "HBoxContainer")
      : BoxContainer(std::move(name), false) {}
};

// Children in rows of `columns` cells; column widths and row heights are the largest minimum
// of their cells; columns (rows) holding an expanding child share the free space. Gaps:
// "h_separation", "v_separation".
class GridContainer : public Container {
 public:
  explicit GridContainer(std::string name = "GridContainer") : Container(std::move(name)) {}
  int columns() const { return columns_; }
  void set_columns(int n) {
    columns_ = std::max(1, n);
    update_minimum_size();
  }
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "GridContainer"; }

 protected:
  void sort_children() override;

 private:
  struct Grid {
    std::vector<double> col_w, row_h;
    std::vector<bool> col_exp, row_exp;
  };
  Grid measure() const;
  int columns_ = 1;
};

// Each child at its minimum size in the middle.
class CenterContainer : public Container {
 public:
  explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "CenterContainer"; }

 protected:
  void sort_children() override;
};

// Children fill the rectangle less the margins ("margin_left", "margin_top", "margin_right",
// "margin_bottom" constants).
class MarginContainer : public Container {
 public:
  explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}
  void set_margins(int left, int top, int right, int bottom);
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "MarginContainer"; }

 protected:
  void sort_children() override;

 private:
  Rect2 inner() const;
};

// A framed box: draws its "panel" style box and holds its children inside the box's content
// margins. Stops touches.
class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = "PanelContainer");
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "PanelContainer"; }
  void draw(Canvas& canvas) const override;

 protected:
  void sort_children() override;
};

// A frame alone: draws its "panel" style box; children are placed by their anchors.
class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
  std::string_view theme_type() const override { return "Panel"; }
  void draw(Canvas& canvas) const override;
};

// Children left to right, wrapping onto new lines when the width is used up; each line is
// aligned at the start, centre or end. Gaps: "h_separation" across, "v_separation" down.
class FlowContainer : public Container {
 public:
  explicit FlowContainer(std::string name = "FlowContainer") : Container(std::move(name)) {}
  BoxContainer::Alignment alignment = BoxContainer::Alignment::Begin;
  void set_alignment(BoxContainer::Alignment a) {
    alignment = a;
    queue_layout();
  }
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "FlowContainer"; }

 protected:
  void sort_children() override;

 private:
  // Lays the lines out for a width; answers the height they take (placing when asked).
  double flow(double width, bool place);
  double height_ = 0;
};

}  // namespace tolvary
