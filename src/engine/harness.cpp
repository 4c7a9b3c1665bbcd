/*
 * Plays the part of a window and a player for tests: it queues synthetic events on its own tree,
 * then steps the tree so they are delivered before the call returns. Lookups that need positions
 * run the layout pass first, so a screen built between frames can be tapped at once. Taps by name
 * go through the same hit test as real touches, and pixel reads redraw the tree without advancing
 * time.
 */
#include "engine/harness.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/strings.h"
#include "engine/button.h"
#include "engine/control.h"
#include "engine/label.h"
#include "engine/line_edit.h"
#include "engine/widgets.h"

namespace tolvary {

Harness::Harness() {
  // The 0 keeps a driver already set in the environment. It has to come before the display opens,
  // as SDL reads the variable when video starts.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Display::Options o;
  o.headless = true;
  display_ = Display::open(o);
}

void Harness::step_frames(int frames, double dt) {
  for (int i = 0; i < frames; ++i) tree_.step(dt);
}

void Harness::layout() {
  update_layout(tree_);
}

namespace {

// Depth first, parents before children. A hidden control does not end the search, so a visible one
// of the same name further on is still found.
Control* first_visible(Node* n, const std::string& name) {
  if (auto* c = dynamic_cast<Control*>(n); c && n->name() == name && c->is_visible_in_tree()) {
    return c;
  }
  for (const auto& ch : n->children()) {
    if (Control* found = first_visible(ch.get(), name)) return found;
  }
  return nullptr;
}

}  // namespace

Control* Harness::find_visible(const std::string& name) {
  layout();
  return first_visible(tree_.root(), name);
}

void Harness::tap_at(Vec2 p) {
  tree_.push_input(InputEvent::touch(p, true));
  tree_.push_input(InputEvent::touch(p, false));
  tree_.step(1.0 / 60.0);
}

bool Harness::tap(const std::string& control_name) {
  error_.clear();
  Control* c = find_visible(control_name);
  if (!c) {
    // `find` ignores visibility, which tells a hidden control from a missing one. A node that is
    // not a control counts as missing.
    error_ = dynamic_cast<Control*>(find(control_name))
                 ? strf("« %s » est caché", control_name.c_str())
                 : strf("« %s » est introuvable", control_name.c_str());
    return false;
  }
  const Vec2 at = c->global_rect().center();
  Control* top = gui_control_at(tree_, at);
  // Text that lets touches through is tapped through to its own frame.
  const bool through = c->mouse_filter == Control::MouseFilter::Ignore && top && top->is_ancestor_of(c);
  // Accepts the control itself, something inside it, or the frame behind a control that ignores
  // pointers. A label with the Ignore filter on a button is skipped by the hit test, so `top` is
  // the button, an ancestor of the label, and the tap goes through.
  if (top != c && !(top && c->is_ancestor_of(top)) && !through) {
    error_ = strf("« %s » est couvert par « %s »", control_name.c_str(),
                  top ? top->name().c_str() : "rien");
    return false;
  }
  tap_at(at);
  return true;
}

void Harness::drag(Vec2 from, Vec2 to, double seconds, int steps) {
  // At least one step, or `dt` would divide by zero.
  steps = std::max(1, steps);
  const double dt = seconds / steps;
  tree_.push_input(InputEvent::touch(from, true));
  tree_.step(dt);
  Vec2 at = from;
  for (int i = 1; i <= steps; ++i) {
    // Each point is taken from the full path, so the last one lands on `to`. From x 0 to 100 in 10
    // steps, each event moves by 10.
    const Vec2 next = from.lerp(to, double(i) / steps);
    tree_.push_input(InputEvent::drag(next, next - at));
    at = next;
    tree_.step(dt);
  }
  tree_.push_input(InputEvent::touch(to, false));
  tree_.step(1.0 / 60.0);
}

void Harness::hover(Vec2 p) {
  tree_.push_input(InputEvent::hover(p));
  tree_.step(1.0 / 60.0);
}

void Harness::wheel(Vec2 p, double notches) {
  tree_.push_input(InputEvent::wheel(p, notches));
  tree_.step(1.0 / 60.0);
}

// Down and up go in separate frames, so one frame runs with the key held.
void Harness::press_key(Key key) {
  tree_.push_input(InputEvent::key_event(key, true));
  tree_.step(1.0 / 60.0);
  tree_.push_input(InputEvent::key_event(key, false));
  tree_.step(1.0 / 60.0);
}

void Harness::press_action(const std::string& action) {
  tree_.push_input(InputEvent::action(action, true));
  tree_.step(1.0 / 60.0);
  tree_.push_input(InputEvent::action(action, false));
  tree_.step(1.0 / 60.0);
}

void Harness::type_text(const std::string& text) {
  tree_.push_input(InputEvent::typed(text));
  tree_.step(1.0 / 60.0);
}

void Harness::set_view_size(Vec2 size) {
  // Laid out at once, so positions can be read without stepping a frame.
  tree_.set_view_size(size);
  layout();
}

void Harness::set_screen(const SceneTree::Screen& screen) {
  tree_.set_screen(screen);
  layout();
}

std::string Harness::text(const std::string& name) const {
  Node* n = find(name);
  if (auto* l = dynamic_cast<Label*>(n)) return l->text();
  if (auto* b = dynamic_cast<Button*>(n)) return b->text();
  if (auto* e = dynamic_cast<LineEdit*>(n)) return e->text();
  return "";
}

double Harness::value(const std::string& name) const {
  if (auto* b = dynamic_cast<ProgressBar*>(find(name))) return b->value();
  // NaN equals nothing, itself included, so an equality check on a missing bar fails.
  return std::numeric_limits<double>::quiet_NaN();
}

bool Harness::is_visible(const std::string& name) const {
  auto* c = dynamic_cast<CanvasItem*>(find(name));
  return c && c->is_visible_in_tree();
}

bool Harness::is_disabled(const std::string& name) const {
  Node* n = find(name);
  if (auto* b = dynamic_cast<BaseButton*>(n)) return b->disabled();
  if (auto* e = dynamic_cast<LineEdit*>(n)) return !e->editable();
  // Also the answer for a missing name or another kind of node.
  return false;
}

Color Harness::pixel(int x, int y) {
  // With no display every pixel reads as transparent.
  if (!display_) return Color::transparent();
  layout();
  display_->render(tree_);
  return display_->screenshot().get_pixel(x, y);
}

std::string Harness::screenshot(const std::string& path) {
  if (!display_) return strf("Affichage indisponible : %s", path.c_str());
  layout();
  display_->render(tree_);
  return display_->save_screenshot(path);
}

}  // namespace tolvary
