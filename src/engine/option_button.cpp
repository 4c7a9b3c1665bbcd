/*
 * Shows a drop-down whose list is built afresh at each opening and freed at closing. The list
 * hangs in the tree's top layer, not under the button: a full-view catcher holds a panel, which
 * holds a box with one entry per item. Entries and catcher reach the button through a Handle, and
 * the button holds the catcher the same way, so either side may vanish first. A chosen entry
 * reports its index to chosen(), which closes, selects and then emits.
 */
#include "engine/option_button.h"

#include <cmath>

#include "engine/containers.h"
#include "engine/scene_tree.h"

namespace tolvary {

namespace {

constexpr const char* ARROW = "▼";

// Covers the view under the list: a touch on it closes the list.
class PopupCatcher : public Control {
 public:
  PopupCatcher(Handle<OptionButton> owner) : Control("OptionPopup"), owner_(std::move(owner)) {}
  void gui_input(const InputEvent& e) override {
    accept_event();
    // Only a press closes the list; a release landing on the catcher leaves it open.
    if (e.type == InputEvent::Type::Touch && e.pressed) {
      if (OptionButton* o = owner_.get()) o->close_popup();
    }
  }

 private:
  Handle<OptionButton> owner_;
};

}  // namespace

// One entry of an open list.
class PopupEntry : public Control {
 public:
  PopupEntry(std::string name, Handle<OptionButton> owner, int index, std::string text)
      : Control(std::move(name)), owner_(std::move(owner)), index_(index), text_(std::move(text)) {}

  Vec2 minimum_size() const override {
    const Font& f = get_theme_font();
    const int fs = get_theme_font_size();
    // draw() starts the text 8 in from the left, so 16 leaves 8 on each side. A line height of 20
    // gives a row 32 high with the text at y = 6.
    return {f.measure(text_, fs).x + 16, double(f.line_height(fs)) + 12};
  }
  std::string_view theme_type() const override { return "PopupMenu"; }
  void gui_input(const InputEvent& e) override {
    if (e.type != InputEvent::Type::Touch) return;
    accept_event();
    if (e.pressed) {
      held_ = true;
    } else if (held_ && has_point(e.position)) {
      // The choice falls on release, after a press on this entry. chosen() only queues the list
      // for deletion, so this entry is still alive when the call returns.
      if (OptionButton* o = owner_.get()) o->chosen(index_);
    }
  }
  void touch_cancelled() override { held_ = false; }
  void draw(Canvas& canvas) const override {
    const Font& f = get_theme_font();
    const int fs = get_theme_font_size();
    const bool lit = is_hovered() || held_;
    const Color c = get_theme_color(lit ? "font_hover_color" : "font_color");
    const double y = std::floor((size.y - f.line_height(fs)) / 2);
    canvas.draw_text(f, {8, y}, text_, fs, c, get_theme_constant("outline_size"),
                     get_theme_color("font_outline_color"));
  }

 private:
  Handle<OptionButton> owner_;
  int index_;
  std::string text_;
  bool held_ = false;
};

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
  pressed.connect([this] { open_popup(); });
}

void OptionButton::add_item(const std::string& text, int id) {
  // Without an id the item takes its index: adding A, then B with id 10, then C gives ids 0, 10
  // and 2.
  items_.push_back({text, id < 0 ? int(items_.size()) : id});
  if (selected_ < 0) select(0);
  update_minimum_size();
}

void OptionButton::clear() {
  // Entries carry indices into items_, so an open list must close before the items go.
  close_popup();
  items_.clear();
  selected_ = -1;
  set_text("");
}

const std::string& OptionButton::item_text(int index) const {
  static const std::string none;
  return index >= 0 && index < item_count() ? items_[size_t(index)].text : none;
}

int OptionButton::item_id(int index) const {
  return index >= 0 && index < item_count() ? items_[size_t(index)].id : -1;
}

void OptionButton::select(int index) {
  selected_ = index >= 0 && index < item_count() ? index : -1;
  set_text(item_text(selected_));
}

void OptionButton::chosen(int index) {
  // The list is closed and the selection updated before the signal, so listeners see the final
  // state. Choosing the current entry again emits too.
  auto self = handle<OptionButton>();
  close_popup();
  select(index);
  if (self) item_selected.emit(index);
}

void OptionButton::open_popup() {
  if (!tree() || items_.empty() || popup_) return;
  CanvasLayer* top = gui_top_layer(*tree());
  auto* catcher = static_cast<Control*>(
      top->add_child(std::make_unique<PopupCatcher>(handle<OptionButton>())));
  catcher->set_anchors_preset(Preset::FullRect);
  // The list wears the look of the screen it came from.
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* c = dynamic_cast<const Control*>(n); c && c->theme()) {
      catcher->set_theme(c->theme());
      break;
    }
  }
  auto* panel = catcher->make_child<PanelContainer>("List");
  panel->add_theme_stylebox_override("panel", get_theme_stylebox("panel", "PopupMenu"));
  auto* box = panel->make_child<VBoxContainer>("Entries");
  box->add_theme_constant_override("separation", 0);
  // The entries use the theme type "PopupMenu", so the button's own font and size are handed to
  // them as overrides.
  const Font* font = &get_theme_font();
  const int fs = get_theme_font_size();
  for (int i = 0; i < item_count(); ++i) {
    auto* e = box->add_child(std::make_unique<PopupEntry>("Item_" + std::to_string(i),
                                                          handle<OptionButton>(), i, item_text(i)));
    auto* entry = static_cast<Control*>(e);
    entry->add_theme_font_override("font", font);
    entry->add_theme_font_size_override("font_size", fs);
  }
  // Below the button, as wide as it; above it when the view is too short below.
  const Rect2 r = global_rect();
  const Vec2 need = panel->combined_minimum_size();
  const Vec2 view = tree()->view_size();
  const double w = std::max(need.x, r.size.x);
  double y = r.end().y;
  // With a view 600 high, a button from y 560 to 590 and a list 100 high, 690 overruns the view,
  // so the list goes to 460. If it fits neither way it stays below.
  if (y + need.y > view.y && r.position.y - need.y >= 0) y = r.position.y - need.y;
  // The inner max keeps the clamp's upper bound from falling below 0 when the list is wider than
  // the view; x is then 0.
  const double x = std::clamp(r.position.x, 0.0, std::max(0.0, view.x - w));
  panel->position = {x, y};
  panel->size = {w, need.y};
  popup_ = catcher->handle<Control>();
}

void OptionButton::close_popup() {
  // queue_free keeps the list alive until the frame ends, as the call may come from one of its own
  // event handlers. Clearing popup_ lets a new list open at once.
  if (Control* p = popup_.get()) p->queue_free();
  popup_ = {};
}

void OptionButton::process(double) {
  // A list whose button went out of sight closes.
  if (popup_ && !is_visible_in_tree()) close_popup();
}

void OptionButton::notice(Notice what) {
  Button::notice(what);
  // The list is not in the button's subtree, so it would stay on screen when the button leaves the
  // tree.
  if (what == Notice::ExitTree) close_popup();
}

Vec2 OptionButton::minimum_size() const {
  const Font& f = get_theme_font();
  const int fs = get_theme_font_size();
  double w = 0;
  // Measured over all items rather than the selected one, so a new choice does not change the
  // width.
  for (const auto& it : items_) w = std::max(w, f.measure(it.text, fs).x);
  return Vec2{w + f.measure(ARROW, fs).x + 12, double(f.line_height(fs))} +
         get_theme_stylebox("normal")->minimum_size();
}

void OptionButton::draw(Canvas& canvas) const {
  const Rect2 all{{0, 0}, size};
  const StyleBoxRef box = state_box();
  box->draw(canvas, all);
  const Rect2 in = box->content_rect(all);
  const Font& f = get_theme_font();
  const int fs = get_theme_font_size();
  const double y = in.position.y + std::floor((in.size.y - f.line_height(fs)) / 2);
  const Color c = state_color();
  const int outline = get_theme_constant("outline_size");
  const Color oc = get_theme_color("font_outline_color");
  canvas.draw_text(f, {in.position.x, y}, text_, fs, c, outline, oc);
  const double aw = f.measure(ARROW, fs).x;
  canvas.draw_text(f, {in.end().x - aw, y}, ARROW, fs, c, outline, oc);
}

}  // namespace tolvary
