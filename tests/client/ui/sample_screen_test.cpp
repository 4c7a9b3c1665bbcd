// A sample overlay screen built from the kit (every control, a button in each state, the
// drop-down list open over the screen), drawn headless and written as
// "ui_sample.png" (in the test's working folder, the build tree) to be looked at.
#include <gtest/gtest.h>

#include "client/ui/hud.h"
#include "client/ui/ui_skin.h"
#include "engine/harness.h"
#include "engine/option_button.h"
#include "engine/scroll_container.h"

namespace tolvary {
namespace {

// Builds one overlay from the Hud's helper calls and the engine's own controls, puts some of them
// into pointer states, opens the drop-down and saves a picture. The order matters: everything is
// added first, then the overlay is shown, themed and stepped so that positions exist, and only
// then is the pointer moved. The few checks at the end cover centring and text wrapping; the rest
// is for the eye.
TEST(SampleScreenTest, OverlayWithEveryKitControlDraws) {
  Harness h;
  ASSERT_NE(h.display(), nullptr);
  auto* hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>()));
  Hud::Overlay o = hud->_overlay(hud, "Sample", 600, 12);
  hud->_label(o.box, "Écran d'exemple", 30, Hud::TEXT, "Title")
      ->set_horizontal_alignment(Label::HAlign::Center);
  Label* wrapped = hud->_label(o.box,
                               "Un texte assez long qui passe à la ligne tout seul, avec des "
                               "accents, des symboles ♥ ♪ ✦ et un retour\nà la ligne forcé.",
                               18, Color(0.88f, 0.85f, 0.98f), "Body");
  wrapped->set_autowrap(true);
  auto* states = o.box->make_child<HBoxContainer>("States");
  states->add_theme_constant_override("separation", 8);
  hud->_debug_button(states, "Normal", {}, "Normal");
  Button* hover = hud->_debug_button(states, "Survol", {}, "Hover");
  Button* held = hud->_debug_button(states, "Appui", {}, "Held");
  hud->_debug_button(states, "Inactif", {}, "Off")->set_disabled(true);
  Button* accent = hud->_action_button(o.box, "Interagir", {}, "Accent");
  UiSkin::style_button(*accent, true);
  accent->custom_minimum_size = {380, 92};
  accent->set_font_size(24);
  accent->size_flags_horizontal = Control::SHRINK_CENTER;
  ProgressBar* bar = hud->_bar(o.box, Color(1.0f, 0.82f, 0.35f), {320, 16}, "Bar");
  bar->set_value(62);
  hud->_field(o.box, "Adresse e-mail", false, "Mail");
  hud->_field(o.box, "", true, "Secret")->set_text("motdepasse");
  auto* check = o.box->make_child<CheckBox>(
      "Consent", "J'ai l'âge requis et j'accepte la politique de confidentialité du jeu.");
  check->set_pressed_no_signal(true);
  auto* options = o.box->make_child<OptionButton>("Choice");
  options->custom_minimum_size = {310, 56};
  options->size_flags_horizontal = Control::SHRINK_BEGIN;
  for (const char* n : {"Pompon", "Bulle", "Noisette"}) options->add_item(n);
  auto* scroll = o.box->make_child<ScrollContainer>("List");
  scroll->custom_minimum_size = {0, 150};
  auto* rows = scroll->make_child<VBoxContainer>("Rows");
  // Eight rows are more than the 150 high list is meant to show at once, which gives it something
  // to scroll. The bars run from 20 on the first row to 90 on the last.
  for (int i = 0; i < 8; ++i) {
    auto* row = rows->make_child<HBoxContainer>("Row");
    hud->_label(row, "Créature " + std::to_string(i + 1), 18)->custom_minimum_size = {200, 0};
    ProgressBar* need = hud->_bar(row, Color(0.45f, 0.85f, 0.45f), {250, 14});
    need->set_value(10.0 * (i + 2));
    need->size_flags_vertical = Control::SHRINK_CENTER;
    hud->_debug_button(row, "Voir", {});
  }
  // The callback captures o, a local of this test, by reference, so the button must not be pressed
  // after the test has returned.
  hud->_action_button(o.box, "Fermer", [&] { o.root->hide(); }, "Close")
      ->size_flags_horizontal = Control::SHRINK_CENTER;
  o.root->show();
  hud->apply_theme();
  h.step_frames(2);
  // States that need a pointer: one hovered, one held down.
  h.hover(hover->global_rect().center());
  // Only the press is sent, without its release, so the button stays held while the pointer hovers
  // over another one. A full tap would have let go before the check.
  h.tree().push_input(InputEvent::touch(held->global_rect().center(), true));
  h.step_frames(1);
  ASSERT_TRUE(held->is_held());
  ASSERT_TRUE(hover->is_hovered());
  h.tree().push_input(InputEvent::touch(held->global_rect().center(), false));
  h.step_frames(1);
  scroll->set_scroll_v(40);
  h.tree().push_input(InputEvent::touch(held->global_rect().center(), true));
  ASSERT_TRUE(h.tap("Choice")) << h.last_error();
  // Items count from 0 in the order they were added, so this is Bulle. The drop-down must be open
  // for the item to be found.
  h.hover(h.find_visible("Item_1")->global_rect().center());
  ASSERT_TRUE(options->is_open());
  EXPECT_EQ(h.screenshot("ui_sample.png"), "");
  // The panel sits in the middle of the view, the wrapped text inside its width.
  const Rect2 panel = o.panel->global_rect();
  // 360 is the middle of a view 720 wide, with one pixel allowed for rounding.
  EXPECT_NEAR(panel.center().x, 360, 1);
  EXPECT_LE(wrapped->global_rect().end().x, panel.end().x);
  // The forced line break alone gives two lines, so more than two proves that the text also wraps
  // by itself.
  EXPECT_GT(wrapped->line_count(), 2);
  EXPECT_GT(check->size.y, check->get_theme_font().line_height(20));  // its caption wraps
}

}  // namespace
}  // namespace tolvary
