/*
 * Feeds key, touch and drag events to the engine and checks which actions they switch on and which
 * nodes receive them. Events pushed to a SceneTree are looked at after a step, while a bare Input
 * is changed directly through apply. Probe controls and the Stage node append to one shared log,
 * so a single comparison covers both who got an event and in what order. The last test goes
 * through Harness, which finds controls by name and runs the frames itself.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/control.h"
#include "engine/harness.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

// Each case gets a fresh tree, so a key held by an earlier row cannot keep an action pressed.
// Key::Up is listed twice because that one key drives two actions, move_up and up.
TEST(InputTest, DefaultActionsOnArrowsAndLetterPositions) {
  struct Case {
    Key key;
    std::string action;
  };
  const std::vector<Case> cases = {
      {Key::Left, "move_left"},  {Key::A, "move_left"},   {Key::Right, "move_right"},
      {Key::D, "move_right"},    {Key::Up, "move_up"},    {Key::W, "move_up"},
      {Key::Down, "move_down"},  {Key::S, "move_down"},   {Key::Return, "confirm"},
      {Key::KpEnter, "confirm"}, {Key::Space, "confirm"}, {Key::Up, "up"},
  };
  for (const Case& c : cases) {
    SceneTree tree;
    tree.push_input(InputEvent::key_event(c.key, true));
    tree.step(0.1);
    EXPECT_TRUE(tree.input().is_action_pressed(c.action)) << c.action;
    EXPECT_TRUE(tree.input().is_action_just_pressed(c.action)) << c.action;
    EXPECT_DOUBLE_EQ(tree.input().action_strength(c.action), 1.0);
    // No event is queued for this step: the key stays down, but the just-pressed mark must be
    // gone.
    tree.step(0.1);
    EXPECT_FALSE(tree.input().is_action_just_pressed(c.action));
    tree.push_input(InputEvent::key_event(c.key, false));
    tree.step(0.1);
    EXPECT_FALSE(tree.input().is_action_pressed(c.action)) << c.action;
    EXPECT_TRUE(tree.input().is_action_just_released(c.action)) << c.action;
  }
}

TEST(InputTest, TwoKeysOfOneActionAndVectorsWithStrengths) {
  Input in;
  in.apply(InputEvent::key_event(Key::Left, true));
  in.apply(InputEvent::key_event(Key::A, true));
  in.apply(InputEvent::key_event(Key::Left, false));
  EXPECT_TRUE(in.is_action_pressed("move_left"));  // A still holds it
  in.apply(InputEvent::key_event(Key::S, true));
  // Left and down are both at full strength, so the raw vector is (-1, 1), of length 1.414; scaled
  // to length 1 it is about (-0.707, 0.707). Positive y means down.
  const Vec2 v = in.get_vector("move_left", "move_right", "move_up", "move_down");
  EXPECT_NEAR(v.x, -std::sqrt(0.5), 1e-12);  // cut to length 1
  EXPECT_NEAR(v.y, std::sqrt(0.5), 1e-12);
  // A and S are still held here and would mix into the stick's vector.
  in.release_all();
  // A strength below 1 comes through unchanged; only longer vectors are cut.
  in.action_press("move_right", 0.4);  // a virtual stick
  EXPECT_DOUBLE_EQ(in.get_vector("move_left", "move_right", "move_up", "move_down").x, 0.4);
  // A repeat is seen by event checks only when asked for.
  const InputEvent repeat = InputEvent::key_event(Key::Return, true, true);
  // The repeat is never applied to the Input, so the answer comes from the event and the key
  // bindings, not from held state.
  EXPECT_FALSE(in.event_is_action_pressed(repeat, "confirm"));
  EXPECT_TRUE(in.event_is_action_pressed(repeat, "confirm", true));
}

struct Probe : Control {
  Probe(std::string n, std::vector<std::string>& log) : Control(std::move(n)), log_(log) {}
  void gui_input(const InputEvent& e) override {
    log_.push_back(name() + (e.type == InputEvent::Type::Drag ? " drag"
                             : e.pressed                      ? " down"
                                                              : " up"));
  }
  std::vector<std::string>& log_;
};

// Logs what no control has taken. Press, drag and release all read "stage touch", so one tap over
// empty space leaves three equal entries.
struct Stage : Node {
  Stage(std::vector<std::string>& log) : Node("Stage"), log_(log) {}
  void unhandled_input(const InputEvent& e) override {
    log_.push_back(e.type == InputEvent::Type::Key ? "stage key" : "stage touch");
  }
  std::vector<std::string>& log_;
};

TEST(InputTest, PointerFiltersStopPassIgnoreAndTheStage) {
  SceneTree tree;
  std::vector<std::string> log;
  tree.root()->make_child<Stage>(log);
  auto* hud = tree.root()->make_child<CanvasLayer>("Hud");
  auto* panel = hud->make_child<Probe>("Panel", log);
  panel->size = {200, 200};
  auto* button = panel->make_child<Probe>("Button", log);
  button->position = {10, 10};
  button->size = {50, 50};
  // With Pass the control sees the event first and its parent gets it next, hence "Button down"
  // before "Panel down".
  button->mouse_filter = Control::MouseFilter::Pass;
  auto* veil = hud->make_child<ColorRect>("Veil");  // over everything, lets touches through
  veil->size = {720, 1280};
  veil->mouse_filter = Control::MouseFilter::Ignore;

  // The drag and the release are queued together with the press, so one step has to handle all
  // three in order.
  auto tap = [&](Vec2 at) {
    tree.push_input(InputEvent::touch(at, true));
    tree.push_input(InputEvent::drag(at + Vec2{5, 0}, {5, 0}));
    tree.push_input(InputEvent::touch(at + Vec2{5, 0}, false));
    tree.step(0.1);
  };
  tap({20, 20});  // the button passes to the panel, which takes it: drags follow the panel
  EXPECT_EQ(log,
            (std::vector<std::string>{"Button down", "Panel down", "Panel drag", "Panel up"}));
  log.clear();
  // Inside the panel's 200 px square but outside the button, which ends at 60.
  tap({150, 150});  // the panel alone
  EXPECT_EQ(log, (std::vector<std::string>{"Panel down", "Panel drag", "Panel up"}));
  log.clear();
  panel->mouse_filter = Control::MouseFilter::Pass;
  tap({300, 300});  // nothing there: the stage gets it
  tree.push_input(InputEvent::key_event(Key::Space, true));
  tree.step(0.1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"stage touch", "stage touch", "stage touch", "stage key"}));
  log.clear();
  // Hiding the panel takes its button out of play too: (20, 20) lies inside both, yet the stage
  // gets the touch.
  panel->visible = false;
  tap({20, 20});
  EXPECT_EQ(log, (std::vector<std::string>{"stage touch", "stage touch", "stage touch"}));
}

}  // namespace
}  // namespace tolvary

namespace tolvary {
namespace {

TEST(HarnessTest, TapsNamedControlsAndReadsPixels) {
  Harness h;
  ASSERT_NE(h.display(), nullptr);
  auto* hud = h.root()->make_child<CanvasLayer>("Hud");
  std::vector<std::string> log;
  auto* button = hud->make_child<Probe>("Menu_Jouer", log);
  button->position = {300, 600};
  button->size = {120, 60};
  // Covers the button exactly, giving the pixel check a known colour at the centre (300 + 60, 600
  // + 30). It ignores the pointer, otherwise the tap would not reach the button beneath.
  auto* face = hud->make_child<ColorRect>("Face");
  face->position = {300, 600};
  face->size = {120, 60};
  face->color = Color(0, 0, 1);
  face->mouse_filter = Control::MouseFilter::Ignore;
  EXPECT_TRUE(h.tap("Menu_Jouer"));
  EXPECT_EQ(log, (std::vector<std::string>{"Menu_Jouer down", "Menu_Jouer up"}));
  EXPECT_FALSE(h.tap("Absent"));
  EXPECT_EQ(h.pixel(360, 630), Color(0, 0, 1));
  // An action pressed for one frame: a node sees it held in that frame only.
  struct Watcher : Node {
    using Node::Node;
    std::vector<bool> seen;
    // One entry per frame, so the length of the list also shows how many frames press_action ran.
    void process(double) override { seen.push_back(tree()->input().is_action_pressed("confirm")); }
  };
  auto* w = h.root()->make_child<Watcher>("Watcher");
  h.press_action("confirm");
  EXPECT_EQ(w->seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tolvary
