/*
 * Builds input events and turns them into named actions with a strength from 0 to 1. `apply`
 * updates the set of held keys, then `refresh` recomputes the actions bound to the key that
 * changed. Action events bypass the keys and force a strength until they are released. Each change
 * between idle and held is stamped with `frame_`, and the "just pressed" and "just released"
 * queries compare that stamp with the current frame.
 */
#include "engine/input.h"

#include <algorithm>

namespace tolvary {

// Each kind sets only its own fields; the rest keep their defaults.
InputEvent InputEvent::key_event(Key k, bool down, bool repeat) {
  return {.type = Type::Key, .key = k, .pressed = down, .echo = repeat};
}

InputEvent InputEvent::touch(Vec2 at, bool down, int finger) {
  return {.type = Type::Touch, .pressed = down, .index = finger, .position = at};
}

InputEvent InputEvent::drag(Vec2 at, Vec2 motion, int finger) {
  // Marked pressed because the finger is still down while it moves.
  return {.type = Type::Drag, .pressed = true, .index = finger, .position = at, .relative = motion};
}

InputEvent InputEvent::typed(std::string characters) {
  return {.type = Type::Text, .text = std::move(characters)};
}

InputEvent InputEvent::hover(Vec2 at) {
  return {.type = Type::Hover, .position = at};
}

InputEvent InputEvent::wheel(Vec2 at, double notches) {
  // The notches travel in the vertical part of `relative`.
  return {.type = Type::Wheel, .position = at, .relative = {0, notches}};
}

InputEvent InputEvent::action(std::string name, bool down, double strength) {
  return {.type = Type::Action,
          .pressed = down,
          .text = std::move(name),
          .strength = down ? std::clamp(strength, 0.0, 1.0) : 0.0};
}

Input::Input() {
  // Up serves both "move_up" and "up", so one press raises the two actions.
  for (auto [action, keys] : std::vector<std::pair<std::string, std::vector<Key>>>{
           {"move_left", {Key::Left, Key::A}},
           {"move_right", {Key::Right, Key::D}},
           {"move_up", {Key::Up, Key::W}},
           {"move_down", {Key::Down, Key::S}},
           {"confirm", {Key::Return, Key::KpEnter, Key::Space}},
           {"up", {Key::Up}},
       }) {
    for (Key k : keys) bind(action, k);
  }
}

void Input::bind(const std::string& action, Key key) {
  auto& keys = bindings_[action];
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  // The bare lookup creates an idle state for the action if it has none.
  actions_[action];
}

void Input::clear_bindings(const std::string& action) {
  // The action keeps an empty key list, so `has_action` still answers true. The refresh then lets
  // go of an action that only its keys were holding.
  bindings_[action].clear();
  refresh(action);
}

bool Input::has_action(const std::string& action) const {
  return bindings_.count(action) > 0;
}

bool Input::event_is_action(const InputEvent& e, const std::string& action) const {
  // Action events match by name alone, even when no key is bound to that name.
  if (e.type == InputEvent::Type::Action) return e.text == action;
  if (e.type != InputEvent::Type::Key) return false;
  auto it = bindings_.find(action);
  if (it == bindings_.end()) return false;
  return std::find(it->second.begin(), it->second.end(), e.key) != it->second.end();
}

bool Input::event_is_action_pressed(const InputEvent& e, const std::string& action,
                                    bool allow_echo) const {
  return e.pressed && (allow_echo || !e.echo) && event_is_action(e, action);
}

bool Input::is_action_pressed(const std::string& action) const {
  return action_strength(action) > 0;
}

bool Input::is_action_just_pressed(const std::string& action) const {
  auto it = actions_.find(action);
  // The strength is checked too: an action pressed and released within one frame counts as just
  // released, not just pressed.
  return it != actions_.end() && it->second.strength > 0 && it->second.pressed_frame == frame_;
}

bool Input::is_action_just_released(const std::string& action) const {
  auto it = actions_.find(action);
  return it != actions_.end() && it->second.strength <= 0 && it->second.released_frame == frame_;
}

double Input::action_strength(const std::string& action) const {
  auto it = actions_.find(action);
  return it == actions_.end() ? 0.0 : it->second.strength;
}

Vec2 Input::get_vector(const std::string& neg_x, const std::string& pos_x, const std::string& neg_y,
                       const std::string& pos_y) const {
  Vec2 v{action_strength(pos_x) - action_strength(neg_x),
         action_strength(pos_y) - action_strength(neg_y)};
  // Keeps diagonals no faster than straight moves: (1, 1) becomes about (0.71, 0.71), while a
  // gentle (0.5, 0) is left as it is.
  if (v.length_squared() > 1.0) v = v.normalized();
  return v;
}

void Input::action_press(const std::string& action, double strength) {
  ActionState& s = actions_[action];
  const bool was = s.strength > 0;
  s.forced = true;
  s.strength = std::clamp(strength, 0.0, 1.0);
  // Stamped only when the action was idle, so changing the strength of a held action is not a new
  // press.
  if (!was && s.strength > 0) s.pressed_frame = frame_;
}

void Input::action_release(const std::string& action) {
  ActionState& s = actions_[action];
  // Cleared before the refresh, which leaves forced actions alone. If a bound key is still down,
  // the action stays held at full strength.
  s.forced = false;
  refresh(action);
}

void Input::refresh(const std::string& action) {
  ActionState& s = actions_[action];
  const bool was = s.strength > 0;
  if (s.forced) return;
  bool down = false;
  auto it = bindings_.find(action);
  if (it != bindings_.end()) {
    // One held key is enough. With Left and A both down, letting go of A leaves "move_left" at 1
    // with no release stamp.
    for (Key k : it->second) down = down || keys_down_.count(k) > 0;
  }
  s.strength = down ? 1.0 : 0.0;
  if (!was && down) s.pressed_frame = frame_;
  if (was && !down) s.released_frame = frame_;
}

void Input::apply(const InputEvent& e) {
  if (e.type == InputEvent::Type::Action) {
    if (e.pressed) {
      action_press(e.text, e.strength);
    } else {
      action_release(e.text);
    }
    return;
  }
  // Key repeats change nothing here, as the key is already in the set.
  if (e.type != InputEvent::Type::Key || e.echo) return;
  if (e.pressed) {
    keys_down_.insert(e.key);
  } else {
    keys_down_.erase(e.key);
  }
  for (const auto& [action, keys] : bindings_) {
    if (std::find(keys.begin(), keys.end(), e.key) != keys.end()) refresh(action);
  }
}

void Input::release_all() {
  // Emptied before the loop, so each refresh finds no key down and stamps the held actions as
  // released.
  keys_down_.clear();
  for (auto& [name, s] : actions_) {
    s.forced = false;
    // The name already has a state, so `refresh` inserts nothing into the map being walked.
    refresh(name);
  }
}

}  // namespace tolvary
