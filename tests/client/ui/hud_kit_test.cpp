// The widget kit of the Hud: toasts, the dialogue box, the texts, panel tints, fitting
// overlay screens to the view, the world HUD switch and the safe area.
#include <gtest/gtest.h>

#include <cmath>

#include "client/ui/hud.h"
#include "client/ui/ui_skin.h"
#include "engine/harness.h"
#include "rules/genetics/genetics.h"

namespace tolvary {
namespace {

// A Hud without a game, for the parts of the kit that need none.
struct HudFixture {
  // Must stay above hud: members are initialised in this order, and hud's initialiser already uses
  // h.root().
  Harness h;
  Hud* hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>()));
  HudFixture() {
    h.step_frames(1);
    hud->starter_picker->hide();  // no game here: the picker would cover everything
  }
  // Steps whole frames until `seconds` have passed.
  void wait(double seconds) { h.step_frames(int(std::lround(seconds * 60))); }
};

TEST(HudKitTest, ASecondToastRestartsTheHoldAndFade) {
  HudFixture f;
  Label* t = f.hud->toast_label();
  // An idle toast is hidden by its alpha, not by the visible flag, so the tests read modulate.a.
  EXPECT_EQ(t->modulate.a, 0);
  f.hud->toast("Premier");
  f.wait(1.0);
  EXPECT_EQ(t->modulate.a, 1);
  f.hud->toast("Second");
  EXPECT_EQ(f.h.text("Toast"), "Second");
  f.wait(1.75);  // 2.75 s after the first: still held by the second
  EXPECT_EQ(t->modulate.a, 1);
  f.wait(0.35);  // half-way through the fade
  // Wide bounds, so the test asks for a fade under way and not for an exact curve. It must be over
  // 2.45 s after the second toast.
  EXPECT_GT(t->modulate.a, 0.2);
  EXPECT_LT(t->modulate.a, 0.8);
  f.wait(0.35);
  EXPECT_EQ(t->modulate.a, 0);
}

TEST(HudKitTest, DialogueCountdownsByButtons) {
  const std::string text(100, 'a');
  struct Case {
    const char* what;
    std::string action, action2;
    double seconds;
  };
  // With 100 letters a box stays 9 seconds, or 17 when the first button is there to be answered. A
  // second button alone gives no extra time.
  for (const Case& c : {Case{"first button", "Oui", "", 17}, Case{"no button", "", "", 9},
                        Case{"second button only", "", "Non", 9}}) {
    HudFixture f;
    f.hud->show_dialogue("Guide", text, c.action, {}, c.action2, {});
    EXPECT_TRUE(f.h.is_visible("Dialogue")) << c.what;
    EXPECT_EQ(f.h.is_visible("Dialogue_action"), !c.action.empty()) << c.what;
    EXPECT_EQ(f.h.is_visible("Dialogue_action2"), !c.action2.empty()) << c.what;
    // Checked 0.1 s before and 0.1 s after the limit, so a countdown off by a few frames still
    // passes.
    f.wait(c.seconds - 0.1);
    EXPECT_TRUE(f.hud->dialogue_shown()) << c.what;
    f.wait(0.2);
    EXPECT_FALSE(f.hud->dialogue_shown()) << c.what;
  }
}

TEST(HudKitTest, ATapOnTheDialogueTextHidesItAndCallsNothing) {
  HudFixture f;
  int first = 0, second = 0;
  f.hud->show_dialogue("Ancien", "Veux-tu m'aider ?", "Oui", [&] { ++first; }, "Non",
                       [&] { ++second; });
  // Tapping the text counts as no answer: the box closes and neither callback runs.
  ASSERT_TRUE(f.h.tap("Dialogue_text")) << f.h.last_error();
  EXPECT_FALSE(f.hud->dialogue_shown());
  EXPECT_EQ(first + second, 0);
  // A button hides the box first, then calls its callback.
  bool hidden_before = false;
  f.hud->show_dialogue("Ancien", "Encore ?", "Oui", [&] {
    ++first;
    // Read inside the callback, as hiding first lets a callback open the next dialogue without
    // having it closed again.
    hidden_before = !f.hud->dialogue_shown();
  });
  ASSERT_TRUE(f.h.tap("Dialogue_action")) << f.h.last_error();
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(hidden_before);
  // A new dialogue replaces the shown one and restarts its countdown.
  f.hud->show_dialogue("A", "x");
  f.wait(3);
  f.hud->show_dialogue("B", "y");
  // One letter without a button gives 4.05 s, and 100 letters gave 9: 4 seconds plus 0.05 for each
  // letter. No frame has run since the call, hence the tight tolerance.
  EXPECT_NEAR(f.hud->dialogue_time_left(), 4.05, 1e-9);
  EXPECT_EQ(f.h.text("Dialogue_speaker"), "B");
}

TEST(HudKitTest, DurationTexts) {
  // Parts are cut off, not rounded: 3599.9 is still 59 min. From one day on the minutes are
  // dropped, so 90061 reads 1 day 1 hour. Negative and NaN values count as zero. 1e300 is held to
  // 9e15 seconds, which is 104166666666 days and 16 hours, because a double that large does not
  // fit an integer.
  const std::pair<double, const char*> cases[] = {
      {59, "0 min"},          {3600, "1 h 00 min"},  {90061, "1 j 1 h"}, {-5, "0 min"},
      {3599.9, "59 min"},     {7260, "2 h 01 min"},  {86400, "1 j 0 h"}, {1e300, "104166666666 j 16 h"},
      {std::nan(""), "0 min"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(Hud::_duration(s), text) << s;
}

// Starts from a complete random genome, so the genes not named here are present, then fixes the
// five that the traits line mentions.
Genome known_genome() {
  Genome g = Genetics::random_genome(nullptr, 7);
  g["coat_hue"] = {"azur", "blanc"};
  g["ear_shape"] = {"longues", "courtes"};
  g["tail_shape"] = {"panache", "panache"};
  g["body_size"] = {"moyenne", "moyenne"};
  g["rare_glow"] = {"non", "non"};
  return g;
}

TEST(HudKitTest, TraitsLine) {
  // An empty object and a null value both give an empty line rather than a row of blank traits.
  EXPECT_EQ(Hud::traits_text(Json::object()), "");
  EXPECT_EQ(Hud::traits_text(Json()), "");
  Genome g = known_genome();
  ASSERT_TRUE(Genetics::is_valid(g));
  // Azur with blanc shows azur alone, and long ears hide short ones. The ambre and azur pair below
  // shows both colours. A glow of "non" twice adds nothing to the line.
  EXPECT_EQ(Hud::traits_text(g), "Pelage azur · oreilles longues · queue panache · taille moyenne");
  g["coat_hue"] = {"ambre", "azur"};
  g["rare_glow"] = {"oui", "oui"};
  EXPECT_EQ(Hud::traits_text(g),
            "Pelage ambre et azur · oreilles longues · queue panache · taille moyenne · lueur rare ✦");
}

TEST(HudKitTest, PanelTints) {
  HudFixture f;
  // A panel without a texture box gives -1 in every channel, which matches no expected tint, so
  // the test fails instead of crashing.
  auto tint_of = [](PanelContainer* p) {
    auto box = std::dynamic_pointer_cast<const StyleBoxTexture>(p->get_theme_stylebox("panel"));
    return box ? box->modulate : Color(-1, -1, -1, -1);
  };
  EXPECT_EQ(tint_of(f.hud->_panel(f.hud)), Color::white());
  const Color t = tint_of(f.hud->_panel(f.hud, Color(0.25f, 0.1f, 0.1f)));
  // Each channel becomes 0.65 + 0.77 times its value: 0.25 gives 0.8425 and 0.1 gives 0.727. Alpha
  // follows the same rule, so 1 becomes 1.42 and is not clamped.
  EXPECT_NEAR(t.r, 0.8425, 1e-5);
  EXPECT_NEAR(t.g, 0.727, 1e-5);
  EXPECT_NEAR(t.b, 0.727, 1e-5);
  EXPECT_NEAR(t.a, 1.42, 1e-5);
}

TEST(HudKitTest, OverlaysScaleToFitTheViewAndBack) {
  HudFixture f;
  Hud::Overlay sheet = f.hud->_overlay(f.hud, "SheetScreen", 1000);
  f.hud->_label(sheet.box, "Fiche", 30);
  sheet.root->show();
  f.hud->apply_theme();
  // The fitting does not happen on every frame, so 12 frames are run before the scale is read.
  f.wait(0.2);
  // A 1000 px sheet in a 720 px view with 12 px free on each side gets 696 px, so the scale is
  // 0.696.
  EXPECT_NEAR(sheet.center->scale.x, 696.0 / 1000.0, 1e-9);
  EXPECT_EQ(sheet.center->scale.x, sheet.center->scale.y);
  // The scaled container covers the dimming rectangle; the panel stays centred.
  const Rect2 shown = sheet.panel->global_rect();
  EXPECT_NEAR(shown.center().x, 360, 1);
  EXPECT_GE(shown.position.x, 11);
  f.h.set_view_size({1100, 1280});
  f.wait(0.2);
  // 1100 less the margins is 1076, more than the sheet needs; the scale stops at 1 and does not
  // enlarge it.
  EXPECT_EQ(sheet.center->scale.x, 1);
  EXPECT_NEAR(sheet.panel->global_rect().center().x, 550, 1);
  // A hidden screen is left alone.
  sheet.root->hide();
  f.h.set_view_size({720, 1280});
  f.wait(0.2);
  // At 720 px a shown sheet would shrink to 0.696, so a scale still at 1 proves that the hidden
  // one was skipped.
  EXPECT_EQ(sheet.center->scale.x, 1);
}

TEST(HudKitTest, MapUiWithoutACompanionShowsOnlyTheRightColumn) {
  HudFixture f;
  f.hud->set_map_ui(false);
  EXPECT_FALSE(f.h.is_visible("RightColumn"));
  f.hud->set_map_ui(true);
  // These four stay hidden even with the map UI on, as there is no companion to show or steer.
  for (const char* n : {"HeaderCard", "Joystick", "NeedsPanel", "ActionRow"}) {
    EXPECT_FALSE(f.h.is_visible(n)) << n;
  }
  EXPECT_TRUE(f.h.is_visible("RightColumn"));
}

TEST(HudKitTest, SafeAreaMarginsOnDesktopAndPhone) {
  HudFixture f;
  MarginContainer* box = f.hud->world_hud();
  EXPECT_EQ(f.hud->safe_top, 0);
  EXPECT_EQ(f.hud->safe_bottom, 0);
  for (const char* m : {"margin_left", "margin_top", "margin_right", "margin_bottom"}) {
    EXPECT_EQ(box->get_theme_constant(m), 16) << m;
  }
  // A phone window of 360 x 640 with a 24 px notch and a 17 px bar: twice that in view px.
  SceneTree::Screen phone;
  phone.mobile = true;
  phone.window_size = {360, 640};
  // The safe area leaves out 24 px at the top and 17 at the bottom. The 720 px view is twice the
  // window's width, which gives 48 and 34.
  phone.safe_area = {{0, 24}, {360, 640 - 24 - 17}};
  f.h.set_screen(phone);
  EXPECT_EQ(f.hud->safe_top, 48);
  EXPECT_EQ(f.hud->safe_bottom, 34);
  // The usual 16 plus the 48 of the notch. The sides keep 16, since the safe area is as wide as
  // the window.
  EXPECT_EQ(box->get_theme_constant("margin_top"), 64);
  EXPECT_EQ(box->get_theme_constant("margin_left"), 16);
  // The margins change as soon as the screen is set, but the toast's position is read after a
  // layout pass.
  f.h.step_frames(1);
  EXPECT_NEAR(f.hud->toast_label()->global_rect().position.y, 70 + 48, 1e-9);
}

TEST(HudKitTest, KitFactoriesMakeWhatScreensExpect) {
  HudFixture f;
  auto* row = f.hud->hud_layer()->make_child<VBoxContainer>("Row");
  int pressed = 0;
  Button* a = f.hud->_action_button(row, "Soins", [&] { ++pressed; }, "KitButton");
  Button* d = f.hud->_debug_button(row, "+1 h", {}, "Plus");
  ProgressBar* bar = f.hud->_bar(row, Color(1, 0, 0), {250, 14}, "Faim");
  LineEdit* field = f.hud->_field(row, "Courriel", true, "Mail");
  Label* l = f.hud->_label(row, "Bonjour", 18, Hud::TEXT, "Hello");
  f.hud->apply_theme();
  f.h.step_frames(1);
  // Lower bounds, because the column may stretch a button beyond its minimum size.
  EXPECT_GE(a->size.x, 124);
  EXPECT_GE(a->size.y, 84);
  EXPECT_EQ(a->get_theme_font_size(), 22);
  // With no focus mode a tap can't leave the button focused, which is checked again after the tap
  // below.
  EXPECT_EQ(a->focus_mode, Control::FocusMode::None);
  EXPECT_GE(d->size.y, 52);
  EXPECT_EQ(d->get_theme_font_size(), 18);
  EXPECT_EQ(bar->max_value(), 100);
  EXPECT_EQ(bar->combined_minimum_size(), Vec2(250, 14));
  EXPECT_TRUE(field->secret());
  EXPECT_EQ(field->placeholder(), "Courriel");
  EXPECT_GE(field->size.x, 520);
  // A label ignores the pointer, so a touch on its text reaches the control behind it.
  EXPECT_EQ(l->mouse_filter, Control::MouseFilter::Ignore);
  EXPECT_EQ(l->get_theme_font_size(), 18);
  // Compares addresses: labels must share the skin's one font and not hold a copy.
  EXPECT_EQ(&l->get_theme_font(), &UiSkin::font());
  ASSERT_TRUE(f.h.tap("KitButton")) << f.h.last_error();
  EXPECT_FALSE(a->has_focus());
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace tolvary
