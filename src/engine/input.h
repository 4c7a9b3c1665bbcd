// Input as intents: touches (the mouse acts as touch 0), keys by physical position, and named
// actions with strengths. The window layer and the tests both feed InputEvents; game code
// never sees the windowing library's events.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace tolvary {

// Physical key positions (USB HID usage numbers): Key::W is the key left of E on any layout,
// which is Z on a French keyboard.
enum class Key : int {
  Unknown = 0,
  A = 4,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num1 = 30,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Num0,
  Return = 40,
  Escape = 41,
  Backspace = 42,
  Tab = 43,
  Space = 44,
  F1 = 58,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home = 74,
  End = 77,
  Delete = 76,
  Right = 79,
  Left = 80,
  Down = 81,
  Up = 82,
  KpEnter = 88,
  LeftCtrl = 224,
  LeftShift = 225,
  RightCtrl = 228,
  RightShift = 229,
};

struct InputEvent {
  // Hover: the mouse moved with no button down. Wheel: `relative.y` notches (up > 0).
  enum class Type { Key, Touch, Drag, Text, Action, Hover, Wheel };
  Type type = Type::Key;
  // Key: the key, pressed or released, and whether it is a held key's repeat.
  Key key = Key::Unknown;
  bool pressed = false;
  bool echo = false;
  // Touch / Drag: finger index (0 for the mouse), position on the canvas, motion.
  int index = 0;
  Vec2 position{};
  Vec2 relative{};
  // Text: typed characters (UTF-8). Action: the action's name, with pressed and strength.
  std::string text{};
  double strength = 1.0;

  static InputEvent key_event(Key k, bool down, bool repeat = false);
  static InputEvent touch(Vec2 at, bool down, int finger = 0);
  static InputEvent drag(Vec2 at, Vec2 motion, int finger = 0);
  static InputEvent typed(std::string characters);
  static InputEvent hover(Vec2 at);
  static InputEvent wheel(Vec2 at, double notches);
  static InputEvent action(std::string name, bool down, double strength = 1.0);
};

// Action names bound to keys, and the state of keys and actions over frames.
class Input {
 public:
  Input();  // with the default bindings below

  // Default bindings: "move_left"/"move_right"/"move_up"/"move_down" on the arrows and on
  // the W A S D positions (Z Q S D on a French keyboard); "confirm" on Return, keypad
  // Enter and Space; "up" on the up arrow.
  void bind(const std::string& action, Key key);
  void clear_bindings(const std::string& action);
  bool has_action(const std::string& action) const;
  // Does this event press or release the action (key binding or an action event)?
  bool event_is_action(const InputEvent& event, const std::string& action) const;
  // The action was pressed by this event (echoes only when allow_echo).
  bool event_is_action_pressed(const InputEvent& event, const std::string& action,
                               bool allow_echo = false) const;

  bool is_key_pressed(Key key) const { return keys_down_.count(key) > 0; }
  bool is_action_pressed(const std::string& action) const;
  bool is_action_just_pressed(const std::string& action) const;
  bool is_action_just_released(const std::string& action) const;
  // 0..1: 1 for a key; a virtual stick presses with its own strength.
  double action_strength(const std::string& action) const;
  // (right - left, down - up) strengths, cut to length 1.
  Vec2 get_vector(const std::string& neg_x, const std::string& pos_x, const std::string& neg_y,
                  const std::string& pos_y) const;
  // Presses or releases an action directly (a virtual joystick, a test).
  void action_press(const std::string& action, double strength = 1.0);
  void action_release(const std::string& action);

  // The tree calls these: a new frame starts; an event is taken into the state.
  void begin_frame(uint64_t frame) { frame_ = frame; }
  void apply(const InputEvent& event);
  // Everything released (focus lost).
  void release_all();

 private:
  struct ActionState {
    double strength = 0;
    uint64_t pressed_frame = 0;
    uint64_t released_frame = 0;
    bool forced = false;  // pressed by action_press
  };
  void refresh(const std::string& action);

  std::map<std::string, std::vector<Key>> bindings_;
  std::map<std::string, ActionState> actions_;
  std::set<Key> keys_down_;
  uint64_t frame_ = 0;
};

}  // namespace tolvary
