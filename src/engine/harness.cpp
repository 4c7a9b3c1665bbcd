#include "engine/harness.h"

#include <cstdlib>

#include "base/strings.h"
#include "engine/control.h"

namespace tolvary {

Harness::Harness() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Display::Options o;
  o.headless = true;
  display_ = Display::open(o);
}

void Harness::step_frames(int frames, double dt) {
  for (int i = 0; i < frames; ++i) tree_.step(dt);
}

void Harness::tap_at(Vec2 p) {
  tree_.push_input(InputEvent::touch(p, true));
  tree_.push_input(InputEvent::touch(p, false));
  tree_.step(1.0 / 60.0);
}

bool Harness::tap(const std::string& control_name) {
  auto* c = dynamic_cast<Control*>(find(control_name));
  if (!c || !c->is_visible_in_tree()) return false;
  tap_at(c->global_rect().center());
  return true;
}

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

Color Harness::pixel(int x, int y) {
  if (!display_) return Color::transparent();
  display_->render(tree_);
  return display_->screenshot().get_pixel(x, y);
}

std::string Harness::screenshot(const std::string& path) {
  if (!display_) return strf("Affichage indisponible : %s", path.c_str());
  display_->render(tree_);
  return display_->save_screenshot(path);
}

}  // namespace tolvary
