// The interface branch of the tree: rectangles laid out in their parent's coordinates.
// Labels, buttons, boxes, scroll areas and the rest build on Control.
//
// Layout. A control's rectangle comes from its container (containers.h) when its parent is
// one; else from its anchors and offsets inside the parent's rectangle (the view for a
// control whose parent is not a Control) once anchors were set; else it stays where
// `position` and `size` put it. It is never smaller than its combined minimum size (the
// larger of `custom_minimum_size` and what its content needs); an anchored control that
// must grow grows toward its `grow_*` direction. Layout is a pass the tree runs once per
// frame (before input and after the frame's work): changing text, a minimum size,
// visibility, size flags or a child marks the control and its ancestors, and only marked
// branches are sized and placed again. An untouched frame measures nothing.
//
// Look. Theme entries (theme.h) are found in the control's own overrides, then in the
// nearest ancestors' themes, then in the default theme; the chain is cached until a theme
// is set anywhere or a control moves.
//
// Pointers: a touch goes to the topmost visible Control under it (the last drawn, higher
// canvas layers first; a control outside an ancestor's clip is not under it). Its
// `mouse_filter` decides: Stop takes the event; Pass gives it to the control and then to its
// Control ancestors; Ignore lets it through to what lies beneath. A control that took a
// touch-down keeps that finger's drags and release, unless an ancestor takes the drag over
// (a scroll area past its threshold): the holder then gets `touch_cancelled`. Mouse motion
// without a button is hover: the topmost control under it is hovered. The wheel goes to the
// control under the pointer and up its ancestors until one accepts it. Keys and typed text
// go to the control holding keyboard focus first; what it does not accept reaches the
// nodes' `unhandled_input`. Touches no control took reach `unhandled_input` too.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas_item.h"
#include "engine/input.h"
#include "engine/theme.h"

namespace tolvary {

class SceneTree;
class CanvasLayer;
class Control;

// Places a child that no container places: by its anchors inside `parent_size`, or where its
// position and size put it, never below its combined minimum size.
void place_free_child(Control& child, Vec2 parent_size);

class Control : public CanvasItem {
 public:
  enum class MouseFilter { Stop, Pass, Ignore };
  enum class FocusMode { None, Click, All };
  enum class Grow { Begin, End, Both };
  enum class Preset {
    TopLeft, TopRight, BottomLeft, BottomRight,
    CenterLeft, CenterTop, CenterRight, CenterBottom, Center,
    LeftWide, TopWide, RightWide, BottomWide, VCenterWide, HCenterWide, FullRect
  };
  // Size flags, per axis, inside a container.
  static constexpr int SHRINK_BEGIN = 0;  // own minimum size, at the start
  static constexpr int FILL = 1;          // the whole cell
  static constexpr int EXPAND = 2;        // takes a share of the free space
  static constexpr int EXPAND_FILL = 3;
  static constexpr int SHRINK_CENTER = 4;
  static constexpr int SHRINK_END = 8;

  explicit Control(std::string name = "Control");
  ~Control() override;

  Vec2 position;  // top-left corner in the parent's coordinates
  Vec2 size;
  Vec2 scale{1, 1};
  Vec2 custom_minimum_size;
  MouseFilter mouse_filter = MouseFilter::Stop;
  FocusMode focus_mode = FocusMode::None;
  int size_flags_horizontal = FILL;
  int size_flags_vertical = FILL;
  double size_flags_stretch_ratio = 1.0;
  bool clip_contents = false;  // children drawn and hit only inside the rectangle
  Grow grow_horizontal = Grow::End;
  Grow grow_vertical = Grow::End;

  // --- Anchors and offsets (fractions of the parent's size, then pixels) ---
  void set_anchor(Side side, double fraction);
  double anchor(Side side) const { return anchors_[side]; }
  void set_offset(Side side, double px);
  double offset(Side side) const { return offsets_[side]; }
  void set_offsets(double left, double top, double right, double bottom);
  // Anchors of a preset, offsets zero and the grow directions that keep it in place
  // (a control anchored right grows leftward, a centred one both ways).
  void set_anchors_preset(Preset preset);
  bool uses_anchors() const { return anchored_; }

  // --- Sizes ---
  // What the content needs (text, children of a container); 0 by default.
  virtual Vec2 minimum_size() const { return {}; }
  // max(custom_minimum_size, minimum_size()), per axis; cached.
  Vec2 combined_minimum_size() const;
  // The content's needs changed: drops the cached sizes up the ancestors and asks for layout.
  void update_minimum_size();
  // This control must place its children again at the next pass.
  void queue_layout();
  // Containers and the layout pass place a control here.
  void set_rect(const Rect2& rect);

  Rect2 rect() const { return {position, size}; }
  // The rectangle in canvas coordinates (axis-aligned bounds).
  Rect2 global_rect() const;
  // Accepts a point (canvas coordinates): inside the rectangle by default.
  virtual bool has_point(Vec2 canvas_point) const;

  // --- Theme ---
  void set_theme(ThemeRef theme);
  const ThemeRef& theme() const { return theme_; }
  // The type name used for theme entries ("Label", "Button", …).
  virtual std::string_view theme_type() const { return "Control"; }
  void add_theme_stylebox_override(const std::string& name, StyleBoxRef box);
  void add_theme_color_override(const std::string& name, Color color);
  void add_theme_constant_override(const std::string& name, int value);
  void add_theme_font_override(const std::string& name, const Font* font);
  void add_theme_font_size_override(const std::string& name, int size);
  // Look-ups (`type` defaults to theme_type()). A missing style box answers an empty box.
  StyleBoxRef get_theme_stylebox(std::string_view name, std::string_view type = {}) const;
  Color get_theme_color(std::string_view name, std::string_view type = {}) const;
  int get_theme_constant(std::string_view name, std::string_view type = {}) const;
  const Font& get_theme_font(std::string_view name = "font", std::string_view type = {}) const;
  int get_theme_font_size(std::string_view name = "font_size", std::string_view type = {}) const;
  bool has_theme_color(std::string_view name, std::string_view type = {}) const;

  // --- Input ---
  // Pointer events aimed at this control, keys and text while it has focus (canvas coords).
  virtual void gui_input(const InputEvent& /*event*/) {}
  // The event stops here (nothing further sees it).
  void accept_event();
  // A touch this control held was taken over by an ancestor: forget a half-made press.
  virtual void touch_cancelled() {}
  // Asked of the holder's ancestors for each drag of a held touch (and its touch-down, to
  // note where it began): true takes the touch over from the holder.
  virtual bool intercept_touch(const InputEvent& /*event*/, Control* /*holder*/) { return false; }
  bool is_hovered() const;
  virtual void mouse_entered() {}
  virtual void mouse_exited() {}
  void grab_focus();
  void release_focus();
  bool has_focus() const;
  virtual void focus_entered() {}
  virtual void focus_exited() {}

  Signal<> resized;  // after the layout changed the size

  Transform2D local_transform() const override { return Transform2D::make(position, 0, scale); }
  bool clips_children(Rect2& local) const override;
  bool visible_rect(Rect2& local) const override {
    local = {{0, 0}, size};
    return true;
  }

 protected:
  void notice(Notice what) override;
  void children_reordered() override { queue_layout(); }
  // The layout pass: place the children (containers override; the default places anchored
  // and free children inside this rectangle).
  virtual void sort_children();
  // Called when set_rect changed the size.
  virtual void size_changed() {}

 private:
  friend struct LayoutPass;
  friend void place_free_child(Control& child, Vec2 parent_size);
  const std::vector<const Theme*>& theme_chain() const;

  std::array<double, 4> anchors_{0, 0, 0, 0};
  std::array<double, 4> offsets_{0, 0, 0, 0};
  bool anchored_ = false;
  ThemeRef theme_;
  std::map<std::string, StyleBoxRef, std::less<>> style_over_;
  std::map<std::string, Color, std::less<>> color_over_;
  std::map<std::string, int, std::less<>> const_over_;
  std::map<std::string, const Font*, std::less<>> font_over_;
  std::map<std::string, int, std::less<>> size_over_;
  mutable std::vector<const Theme*> chain_;
  mutable uint64_t chain_gen_ = 0;
  mutable Vec2 min_cache_;
  mutable bool min_valid_ = false;
  bool dirty_ = true;
  // What the layout pass saw last, to notice fields set directly.
  struct Watch {
    bool visible = false;
    Vec2 custom_min{-1, -1};
    Vec2 size{-1, -1};
    int flags_h = -1, flags_v = -1;
    double ratio = -1;
    bool operator==(const Watch&) const = default;
  } watch_;
};

// A filled rectangle.
class ColorRect : public Control {
 public:
  explicit ColorRect(std::string name = "ColorRect") : Control(std::move(name)) {}
  Color color;
  void draw(Canvas& canvas) const override;
};

// The tree's interface state: keyboard focus, the hovered control, held touches, the top
// layer and whether a layout pass is due.
struct GuiState {
  Handle<Control> focus;
  Handle<Control> hover;
  std::map<int, Handle<Control>> captures;  // finger -> the control holding it
  Handle<Node> top_layer;
  bool layout_requested = true;
};

// Routes an event to the controls; true when a control took it.
bool gui_dispatch(SceneTree& tree, const InputEvent& event);
// The topmost control under a canvas point that takes pointers (not Ignore), or nullptr.
Control* gui_control_at(SceneTree& tree, Vec2 canvas_point);
// The layout pass (the tree runs it each frame; tests may call it after building).
void update_layout(SceneTree& tree);
// The layer above every screen for popups and carried things (made on first use).
CanvasLayer* gui_top_layer(SceneTree& tree);

}  // namespace tolvary
