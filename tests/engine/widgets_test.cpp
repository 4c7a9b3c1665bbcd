// Buttons, text fields, focus and key routing, hover, clipping, and the harness's taps.
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/containers.h"
#include "engine/harness.h"
#include "engine/label.h"
#include "engine/line_edit.h"
#include "engine/widgets.h"

namespace tolvary {
namespace {

// Stands for the game behind the interface: it logs the input that no control took. The log is
// held by reference and belongs to the test.
struct KeyStage : Node {
  explicit KeyStage(std::vector<std::string>& log) : Node("Stage"), log_(log) {}
  void unhandled_input(const InputEvent& e) override {
    // Releases are left out, so one key press makes one entry.
    if (e.type == InputEvent::Type::Key && e.pressed) log_.push_back("stage key");
    if (e.type == InputEvent::Type::Text) log_.push_back("stage text " + e.text);
  }
  std::vector<std::string>& log_;
};

TEST(ButtonTest, PressesOnReleaseInsideOnlyAndNotWhenDisabled) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* b = ui->make_child<Button>("Ok", "Valider");
  b->position = {100, 100};
  b->size = {200, 80};
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  ASSERT_TRUE(h.tap("Ok")) << h.last_error();
  EXPECT_EQ(presses, 1);
  // Down on the button, up outside: nothing.
  h.drag({150, 140}, {600, 600}, 0.1, 2);
  EXPECT_EQ(presses, 1);
  // A release outside must still clear the held state, or the button would go on looking pressed.
  EXPECT_FALSE(b->is_held());
  b->set_disabled(true);
  // Sends the touch to a point instead of asking for the button by name, so it is the button that
  // has to ignore it.
  h.tap_at({150, 140});
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(h.is_disabled("Ok"));
  EXPECT_EQ(h.text("Ok"), "Valider");
}

TEST(ButtonTest, StateStylesFollowHoverPressAndDisable) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* b = ui->make_child<Button>("B", "Go");
  b->position = {0, 0};
  b->size = {100, 50};
  // Keeps each box by state name, so that the checks can compare which object is in use; the boxes
  // all look alike.
  std::map<std::string, StyleBoxRef> boxes;
  for (const char* s : {"normal", "hover", "pressed", "disabled"}) {
    auto box = std::make_shared<StyleBoxFlat>();
    boxes[s] = box;
    b->add_theme_stylebox_override(s, box);
  }
  b->add_theme_color_override("font_hover_color", Color(1, 0, 0));
  EXPECT_EQ(b->state_box(), boxes["normal"]);
  h.hover({50, 25});
  EXPECT_TRUE(b->is_hovered());
  EXPECT_EQ(b->state_box(), boxes["hover"]);
  EXPECT_EQ(b->state_color(), Color(1, 0, 0));
  // Pushed by hand, because a tap would also release and the pressed state could not be seen
  // between the two.
  h.tree().push_input(InputEvent::touch({50, 25}, true));
  h.step_frames(1);
  // The pointer is still over the button, so pressed takes precedence over hover.
  EXPECT_EQ(b->state_box(), boxes["pressed"]);
  h.tree().push_input(InputEvent::touch({50, 25}, false));
  h.hover({400, 400});
  EXPECT_FALSE(b->is_hovered());
  b->set_disabled(true);
  EXPECT_EQ(b->state_box(), boxes["disabled"]);
}

TEST(HarnessTest, TapRefusesHiddenAndCoveredControls) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* b = ui->make_child<Button>("Under", "Sous");
  b->position = {100, 100};
  b->size = {100, 100};
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  auto* inner = b->make_child<Label>("Caption", "x");  // inside the button: not covering it
  // Passes the touch on to the button, although the caption fills it and lies on top.
  inner->mouse_filter = Control::MouseFilter::Pass;
  inner->set_anchors_preset(Control::Preset::FullRect);
  ASSERT_TRUE(h.tap("Under")) << h.last_error();
  auto* veil = ui->make_child<ColorRect>("Veil");
  veil->size = {720, 1280};
  EXPECT_FALSE(h.tap("Under"));
  // The error names the control in the way, which is what a failing test needs to show.
  EXPECT_NE(h.last_error().find("Veil"), std::string::npos);
  veil->mouse_filter = Control::MouseFilter::Ignore;  // a veil that lets touches through
  EXPECT_TRUE(h.tap("Under")) << h.last_error();
  b->hide();
  // Refused for being hidden; the next one because there is no such control. Both report false.
  EXPECT_FALSE(h.tap("Under"));
  EXPECT_FALSE(h.tap("Nowhere"));
  // One from the first tap and one through the veil. The refused taps sent no touch to the button.
  EXPECT_EQ(presses, 2);  // through the caption, which passes touches to its button
}

TEST(GuiTest, ClippedChildrenAreNotHitOutsideTheClip) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* frame = ui->make_child<Control>("Frame");
  frame->size = {100, 100};
  frame->clip_contents = true;
  // The frame must not take touches itself, so the button and the clip alone decide the result.
  frame->mouse_filter = Control::MouseFilter::Ignore;
  auto* b = frame->make_child<Button>("Far", "Loin");
  // The button reaches from 50 to 250, but the frame cuts it at 100, so only 50 to 100 can be
  // touched.
  b->position = {50, 50};
  b->size = {200, 200};
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  h.tap_at({200, 200});  // on the button but outside the frame
  EXPECT_EQ(presses, 0);
  h.tap_at({75, 75});
  EXPECT_EQ(presses, 1);
}

TEST(GuiTest, KeysReachTheFocusedFieldFirstThenTheStage) {
  Harness h;
  std::vector<std::string> log;
  h.root()->make_child<KeyStage>(log);
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* field = ui->make_child<LineEdit>("Name");
  field->position = {10, 10};
  field->size = {300, 40};
  auto* other = ui->make_child<Button>("Other", "x");
  other->position = {400, 400};
  other->size = {50, 50};
  h.type_text("a");
  h.press_key(Key::Space);
  // Nothing has the focus yet, so both reach the stage, as two kinds of event: text typed and a
  // key pressed.
  EXPECT_EQ(log, (std::vector<std::string>{"stage text a", "stage key"}));
  log.clear();
  ASSERT_TRUE(h.tap("Name"));
  EXPECT_TRUE(field->has_focus());
  h.type_text("ab");
  h.press_key(Key::Space);  // the field keeps every key while it edits
  // The Space key added no blank: characters come from text events, not from key events.
  EXPECT_EQ(field->text(), "ab");
  EXPECT_TRUE(log.empty());
  // A touch elsewhere ends the editing; keys go to the stage again.
  ASSERT_TRUE(h.tap("Other"));
  EXPECT_FALSE(field->has_focus());
  h.press_key(Key::E);
  EXPECT_EQ(log, (std::vector<std::string>{"stage key"}));
}

TEST(LineEditTest, TypingLimitsSecretModeAndSubmit) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* f = ui->make_child<LineEdit>("Pass");
  f->size = {300, 40};
  f->set_placeholder("Mot de passe");
  std::vector<std::string> submitted;
  f->text_submitted.connect([&](const std::string& t) { submitted.push_back(t); });
  ASSERT_TRUE(h.tap("Pass"));
  h.type_text("Éléphant ♥");
  EXPECT_EQ(f->text(), "Éléphant ♥");
  // Counted in characters: eight letters, a space and the heart make 10, though they take 14 bytes
  // in UTF-8.
  EXPECT_EQ(f->caret(), 10);
  h.press_key(Key::Backspace);  // one character, three bytes
  EXPECT_EQ(f->text(), "Éléphant ");
  EXPECT_EQ(f->copy_text(), "Éléphant ");
  h.press_key(Key::Return);
  // The text is submitted as it stands, with its trailing space.
  EXPECT_EQ(submitted, (std::vector<std::string>{"Éléphant "}));
  // The limit counts characters; what does not fit is dropped.
  f->set_text("");
  f->set_max_length(4);
  h.type_text("ééééé");
  // Four of the five letters are kept, which is 8 bytes: a limit in bytes would have stopped after
  // two.
  EXPECT_EQ(f->text(), "éééé");
  h.type_text("x");
  EXPECT_EQ(f->text(), "éééé");
  // Secret: bullets on screen, nothing to copy, nothing to undo.
  f->set_secret(true);
  // Zero means no limit; taken literally, it would drop everything typed below.
  f->set_max_length(0);
  f->set_text("");
  h.type_text("s3cr");
  EXPECT_EQ(f->shown_text(), "••••");
  EXPECT_EQ(f->copy_text(), "");
  // Undo reports false and leaves the text alone, so a secret cannot be brought back piece by
  // piece.
  EXPECT_FALSE(f->undo());
  EXPECT_EQ(f->text(), "s3cr");
  // Not secret: undo goes back one change.
  f->set_secret(false);
  h.type_text("et");
  // Text typed in one go is one change: both letters of "et" go at once.
  EXPECT_TRUE(f->undo());
  EXPECT_EQ(f->text(), "s3cr");
}

TEST(LineEditTest, FocusSelectsAllAndTypingReplacesIt) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* f = ui->make_child<LineEdit>("Nick");
  f->size = {300, 40};
  f->set_text("Pompon");
  ASSERT_TRUE(h.tap("Nick"));
  // The tap that gives the focus also selects the whole text, so the next typing replaces it.
  EXPECT_TRUE(f->has_selection());
  EXPECT_EQ(f->copy_text(), "Pompon");
  h.type_text("Bulle");
  EXPECT_EQ(f->text(), "Bulle");
  // Typing left the caret after the last letter. One step left puts it before the "e", which
  // Delete then removes.
  h.press_key(Key::Left);
  h.press_key(Key::Delete);
  EXPECT_EQ(f->text(), "Bull");
}

TEST(ProgressBarTest, ValueStaysInItsRange) {
  ProgressBar bar;
  bar.set_value(150);
  // The range ends at 100 until told otherwise.
  EXPECT_EQ(bar.value(), 100);
  // The maximum has to be raised first: set before it, 150 would be held to 100 again.
  bar.set_max(300);
  bar.set_value(150);
  EXPECT_DOUBLE_EQ(bar.ratio(), 0.5);
  bar.set_value(-4);
  EXPECT_EQ(bar.value(), 0);
  // Comparisons with NaN are false, so a plain clamp would let it through and the ratio would
  // become NaN too.
  bar.set_value(std::nan(""));
  EXPECT_EQ(bar.value(), 0);
}

}  // namespace
}  // namespace tolvary
