// The world HUD driven like a player: modes, the picker, the action and encounter rows, the
// interact button and keys, the observation gauge, the header card and the needs panel.
#include <gtest/gtest.h>

#include "base/switches.h"
#include "client/core/updater.h"
#include "client/ui/hud.h"
#include "client/ui/hud_screens.h"
#include "engine/harness.h"
#include "rules/core/game_state_fixture.h"

namespace tolvary {
namespace {

// Drives a Hud over a game state through named nodes, taps and key presses, then checks what it
// shows and which signals it sends. WorldHud owns the harness and the Hud, and inherits the game
// they run on; with adopt set, the companion exists before the Hud is built. Tests act either
// through the screen or by writing to the game directly. Companion data written by hand is
// followed by companion_changed before labels are read, because a plain field write tells nobody.
// Two tests build their own Hud instead, one for a different species catalog and one for the
// game's own set of screens.
struct WorldHud : testing::GameFixture {
  Harness h;
  Hud* hud = nullptr;
  explicit WorldHud(bool adopt = false) {
    if (adopt) game->adopt("lumeli");
    // The harness's root takes ownership of the Hud, so hud is a borrowed pointer that is good as
    // long as h lives. The game sits in the base class, which is built before h and destroyed
    // after it, so the game pointer given to the Hud cannot outlive its target.
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(game.get(), placeholder_hud_screens())));
    // The flag is set once the Hud is already in the tree, so the mode is worked out again by hand
    // before the first frame.
    hud->debug_allowed = true;
    hud->_update_mode();
    h.step_frames(1);
  }
  bool shown(const char* name) { return h.is_visible(name); }
  // Turns seconds into frames at 60 per second, so wait(0.2) steps 12 frames. Rounding keeps a
  // product that lands just under a whole number from losing a frame.
  void wait(double s) { h.step_frames(int(std::lround(s * 60))); }
};

TEST(HudWorldTest, ModesFollowTheCompanionAndThePetHome) {
  WorldHud w;
  // No companion: the picker over everything, one card per starter.
  EXPECT_TRUE(w.shown("StarterPicker"));
  EXPECT_EQ(w.h.text("PickerTitle"), "Choisis ton premier compagnon");
  EXPECT_NE(w.h.find("Adopt_lumeli"), nullptr);
  EXPECT_EQ(w.h.find("Adopt_bulle"), nullptr);
  for (const char* n : {"HeaderCard", "Joystick", "NeedsPanel", "ActionRow", "EncounterRow"}) {
    EXPECT_FALSE(w.shown(n)) << n;
  }
  EXPECT_TRUE(w.shown("RightColumn"));
  EXPECT_TRUE(w.shown("DebugPanel"));
  // Adopting hides the picker; the world view shows, the needs panel stays hidden.
  ASSERT_TRUE(w.h.tap("Adopt_lumeli")) << w.h.last_error();
  EXPECT_TRUE(w.game->has_companion());
  EXPECT_FALSE(w.shown("StarterPicker"));
  for (const char* n : {"HeaderCard", "Joystick", "ActionRow"}) EXPECT_TRUE(w.shown(n)) << n;
  EXPECT_FALSE(w.shown("NeedsPanel"));
  ASSERT_TRUE(w.h.tap("Besoins")) << w.h.last_error();
  EXPECT_TRUE(w.shown("NeedsPanel"));
  // The pet home (the hub) turns the world HUD and the right column off.
  ASSERT_TRUE(w.h.tap("HomeButton")) << w.h.last_error();
  EXPECT_TRUE(w.shown("PetHome"));
  // The needs panel was opened just before, so its place in this list checks that the pet home
  // hides even a panel the player had opened.
  for (const char* n : {"HeaderCard", "Joystick", "NeedsPanel", "ActionRow", "RightColumn"}) {
    EXPECT_FALSE(w.shown(n)) << n;
  }
  ASSERT_TRUE(w.h.tap("PetHome_close")) << w.h.last_error();
  EXPECT_TRUE(w.shown("HeaderCard"));
  EXPECT_TRUE(w.shown("RightColumn"));
  // A new game from the debug panel brings the picker back.
  ASSERT_TRUE(w.h.tap("NewGameButton")) << w.h.last_error();
  EXPECT_FALSE(w.game->has_companion());
  EXPECT_TRUE(w.shown("StarterPicker"));
  EXPECT_FALSE(w.shown("HeaderCard"));
}

// A species with first_egg set changes the whole picker: the title speaks of eggs, bulle gets a
// card although it has none in the plain picker, and lumeli loses the card it has there.
TEST(HudWorldTest, EggCardsWhenFirstEggsExist) {
  testing::GameFixture g;
  auto eggy = testing::test_species("bulle", false);
  eggy.first_egg = true;
  eggy.egg_hint = "Un œuf tiède qui ronronne.";
  GameTables tables;
  // The fixture's own game is left alone. A second state is built on a two-species catalog and
  // borrows only the clock and the balance from g.
  tables.species = std::make_shared<SpeciesCatalog>(
      std::vector<SpeciesData>{testing::test_species("lumeli", true), eggy});
  tables.balance = g.balance;
  // Declared before the harness on purpose of lifetime: locals are destroyed in reverse order, so
  // the Hud goes away before the state it points to.
  GameState state(g.clock, tables);
  Harness h;
  auto* hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(&state, placeholder_hud_screens())));
  h.step_frames(1);
  EXPECT_EQ(h.text("PickerTitle"), "Choisis ton œuf");
  EXPECT_NE(h.find("Adopt_bulle"), nullptr);
  EXPECT_EQ(h.find("Adopt_lumeli"), nullptr);
  EXPECT_EQ(h.text("Adopt_bulle"), "Choisir cet œuf");
  (void)hud;
}

TEST(HudWorldTest, InteractButtonAndKeys) {
  WorldHud w(true);
  int interacts = 0;
  w.hud->interact_requested.connect([&] { ++interacts; });
  // An empty prompt does not remove the button. It stays in view, disabled, with its default
  // caption, and the E key is ignored in the same way, so the count stays at 0.
  w.hud->set_interaction("");
  w.h.step_frames(1);
  EXPECT_TRUE(w.shown("Interact_button"));
  EXPECT_EQ(w.h.text("Interact_button"), "Interagir");
  EXPECT_TRUE(w.h.is_disabled("Interact_button"));
  w.h.press_key(Key::E);
  EXPECT_EQ(interacts, 0);
  w.hud->set_interaction("Parler");
  w.h.press_key(Key::E);
  w.h.press_key(Key::Space);
  EXPECT_EQ(interacts, 2);
  ASSERT_TRUE(w.h.tap("Interact_button"));
  EXPECT_EQ(interacts, 3);
  // E with a dialogue shown only hides it.
  w.hud->show_dialogue("Ancien", "Bonjour !");
  w.h.press_key(Key::E);
  EXPECT_FALSE(w.hud->dialogue_shown());
  EXPECT_EQ(interacts, 3);
  // A child screen open hides the button at the next scan.
  ASSERT_TRUE(w.h.tap("CareButton"));
  // This call plays the part of that scan. The prompt is not empty, yet the button is hidden, and
  // no frame is stepped before the check.
  w.hud->set_interaction("Parler");
  EXPECT_FALSE(w.shown("Interact_button"));
}

// The row needs both a target and a choice. A target alone shows nothing, open_encounter on the
// same name shows the row, and clearing the target also drops the choice, so naming Pompon again
// is not enough to bring the row back.
TEST(HudWorldTest, EncounterRowOnlyForTheChosenCreature) {
  WorldHud w(true);
  int tames = 0, challenges = 0;
  w.hud->tame_requested.connect([&] { ++tames; });
  w.hud->challenge_requested.connect([&] { ++challenges; });
  w.hud->set_tame_target("Pompon");
  EXPECT_FALSE(w.shown("EncounterRow"));
  w.hud->open_encounter("Pompon");
  EXPECT_TRUE(w.shown("EncounterRow"));
  EXPECT_EQ(w.h.text("TameButton"), "Apprivoiser Pompon");
  EXPECT_FALSE(w.shown("ChallengeButton"));
  ASSERT_TRUE(w.h.tap("TameButton")) << w.h.last_error();
  EXPECT_EQ(tames, 1);
  // The combat flag is written without a signal, so set_tame_target is called again with the same
  // name before the challenge button is tapped. The repeated call keeps Pompon chosen.
  w.game->combat = true;
  w.hud->set_tame_target("Pompon");
  ASSERT_TRUE(w.h.tap("ChallengeButton")) << w.h.last_error();
  EXPECT_EQ(challenges, 1);
  w.hud->set_tame_target("");
  EXPECT_FALSE(w.shown("EncounterRow"));
  w.hud->set_tame_target("Pompon");  // forgotten: nothing until chosen again
  EXPECT_FALSE(w.shown("EncounterRow"));
}

// The time on screen depends on the value shown. At 40 the gauge is still there after 1.4 s and
// gone after 1.6 s; at 100 it is there after 2.4 s and gone after 2.6 s. The checks stay 0.1 s
// away from the limit on both sides, so a frame more or less does not matter.
TEST(HudWorldTest, ObservationGaugeHidesAfterItsLastUpdate) {
  WorldHud w(true);
  w.hud->show_observation("Pompon", 40);
  EXPECT_TRUE(w.shown("ObservationGauge"));
  EXPECT_EQ(w.h.text("ObservationTitle"), "Observation : Pompon");
  EXPECT_EQ(w.h.value("ObservationBar"), 40);
  w.wait(1.0);
  w.hud->show_observation("Pompon", 100);  // restarts the delay: 2.5 s now
  w.wait(2.4);
  EXPECT_TRUE(w.shown("ObservationGauge"));
  w.wait(0.2);
  EXPECT_FALSE(w.shown("ObservationGauge"));
  // An update after the gauge has gone brings it back, with the shorter delay and nothing left
  // over from the longer one.
  w.hud->show_observation("Pompon", 40);
  w.wait(1.4);
  EXPECT_TRUE(w.shown("ObservationGauge"));
  w.wait(0.2);
  EXPECT_FALSE(w.shown("ObservationGauge"));
}

TEST(HudWorldTest, HeaderDebugLineQuestsAndStatus) {
  WorldHud w(true);
  const std::string v = TOLVARY_VERSION;
  EXPECT_EQ(w.h.text("DebugClockLabel"), "Décalage : aucun · v" + v);
  ASSERT_TRUE(w.h.tap("+1 h")) << w.h.last_error();
  EXPECT_EQ(w.h.text("DebugClockLabel"), "Décalage : +1 h 00 min · v" + v);
  // The card expands on a tap and shows the quests.
  EXPECT_FALSE(w.shown("QuestLabel"));
  // The quest is pushed straight into the active list, so quests_changed has to be emitted by
  // hand. A progress of 3 against a goal of 1 is printed as it stands, 3/1 with the tick, and is
  // not cut down to 1/1.
  w.game->quests.active.push_back({"cueillette", 3});
  w.game->quests_changed.emit();
  ASSERT_TRUE(w.h.tap("HeaderCard"));
  EXPECT_TRUE(w.hud->header_expanded());
  EXPECT_EQ(w.h.text("QuestLabel"), "Quêtes : cueillette 3/1 ✔");
  // A sick companion: the alert on the collapsed card, the status in red when expanded.
  w.game->companion->sick = true;
  // Both states are set together to check that the status line joins them, sickness first, with a
  // dot between.
  w.game->companion->is_sleeping = true;
  w.game->companion_changed.emit();
  EXPECT_EQ(w.h.text("StatusLine"), "Malade ! Donne-lui un remède (Sac) · Dort… Zz");
  EXPECT_FALSE(w.shown("AlertLine"));
  w.hud->set_header_expanded(false);
  EXPECT_TRUE(w.shown("AlertLine"));
  EXPECT_EQ(w.h.text("AlertLine"), "Malade !");
  // Weak but not sick.
  w.game->companion->sick = false;
  w.game->companion->is_sleeping = false;
  // Five points above the balance's own threshold, so the test follows the table if that value
  // changes and still lands in the weak range just over sickness.
  w.game->companion->set_need("health", w.game->tables.balance->sick_below_health + 5);
  w.game->companion_changed.emit();
  EXPECT_EQ(w.h.text("AlertLine"), "Affaibli");
  // The card is still collapsed here; its status text is refreshed all the same.
  EXPECT_EQ(w.h.text("StatusLine"), "Affaibli : nourris-le");
}

TEST(HudWorldTest, NeedsPanelShowsTheShownCreature) {
  WorldHud w(true);
  // A value with a decimal part separates the two displays: the label rounds 42.6 to 43 %, while
  // the bar keeps 42.6.
  w.game->companion->set_need("hunger", 42.6);
  w.game->companion_changed.emit();
  EXPECT_EQ(w.h.text("NeedsTitle"), "Besoins de " + w.game->companion->nickname);
  EXPECT_EQ(w.h.text("NeedValue_hunger"), "43 %");
  EXPECT_NEAR(w.h.value("NeedBar_hunger"), 42.6, 1e-9);
  // A focused resident takes its place, with "(refuge)" on the name line.
  auto resident = w.add_resident();
  resident->nickname = "Noisette";
  resident->set_need("trust", 12);
  // Setting the focus refreshes the panel by itself; no changed signal is emitted for the
  // resident.
  w.hud->set_focus(resident);
  EXPECT_EQ(w.h.text("NeedsTitle"), "Besoins de Noisette");
  EXPECT_EQ(w.h.text("NeedValue_trust"), "12 %");
  EXPECT_NE(w.h.text("NameLine").find("  (refuge)"), std::string::npos);
}

}  // namespace
}  // namespace tolvary

namespace tolvary {
namespace {

TEST(HudWorldTest, TheGameHudHoldsEveryScreenInDrawOrder) {
  testing::GameFixture g;
  Harness h;
  auto* hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(g.game.get(), default_hud_screens())));
  h.step_frames(1);
  std::vector<std::string> names;
  for (const auto& c : hud->children()) names.push_back(c->name());
  // Children are drawn in this order, later ones over earlier ones: the picker covers the other
  // screens and Fade covers the picker. A screen added to the default set, or moved in it, must be
  // added or moved here too.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "PetHome", "WorldHud", "Collection", "CreatureList", "ZoneDialog",
                       "BreedingPanel", "TradePanel", "MinigamePanel", "CareRoom", "CreatureSheet",
                       "BagScreen", "GardenScreen", "AccountScreen", "StarterPicker", "Fade"}));
  EXPECT_EQ(hud->pet_home, hud->child(0));
  // Every screen starts hidden; only the picker shows without a companion.
  for (const auto& c : hud->children()) {
    auto* ctl = dynamic_cast<Control*>(c.get());
    ASSERT_NE(ctl, nullptr);
    if (c->name() == "WorldHud" || c->name() == "StarterPicker" || c->name() == "Fade") continue;
    EXPECT_FALSE(ctl->visible) << c->name();
  }
  EXPECT_TRUE(h.is_visible("StarterPicker"));
}

}  // namespace
}  // namespace tolvary

namespace tolvary {
namespace {

TEST(HudWorldTest, StageToastsCreditsAndResultMessages) {
  WorldHud w(true);
  const std::string nick = w.game->companion->nickname;
  // The stage signals are emitted by hand, without the companion really growing. Leaving the egg
  // has its own message; the next step uses the nickname and the new stage. The toast text is set
  // during the emit, so no frame is needed before reading it.
  w.game->companion_stage_changed.emit(Stage::EGG, Stage::BABY);
  EXPECT_EQ(w.h.text("Toast"), "L'œuf a éclos !");
  w.game->companion_stage_changed.emit(Stage::BABY, Stage::JUVENILE);
  EXPECT_EQ(w.h.text("Toast"), nick + " devient juvénile !");
  w.game->action_result.emit("feed", false, "Un instant…");
  EXPECT_EQ(w.h.text("Toast"), "Un instant…");
  w.game->action_result.emit("feed", true, "");
  EXPECT_EQ(w.h.text("Toast"), "Un instant…");  // an empty message shows nothing new
  w.hud->set_header_expanded(true);
  ASSERT_TRUE(w.h.tap("CreditsButton")) << w.h.last_error();
  EXPECT_EQ(w.h.text("Dialogue_speaker"), "Crédits");
  EXPECT_NE(w.h.text("Dialogue_text").find("GNU Unifont"), std::string::npos);
  // The sound button does nothing without a sound service.
  ASSERT_TRUE(w.h.tap("SoundButton")) << w.h.last_error();
  EXPECT_EQ(w.h.text("SoundButton"), "Son");
}

TEST(HudWorldTest, UpdaterNewsBecomeToasts) {
  WorldHud w(true);
  UpdaterSettings settings;
  settings.base_version = "1.0.0";
  settings.folder = (w.dir / "updates").string();
  // The updater is built with updates switched off and a folder inside the fixture's directory,
  // and its signals are emitted by hand. It is declared after w, so it is destroyed first, while
  // the Hud it is connected to still exists.
  Updater updater(Switches({"--no-update"}), settings);
  w.hud->connect_updater(updater);
  updater.update_ready.emit("1.2.0");
  EXPECT_EQ(w.h.text("Toast"), "Mise à jour 1.2.0 prête : relance le jeu pour l'appliquer.");
  // The signal carries a version and an address, but only the version appears in the toast.
  updater.reinstall_required.emit("2.0.0", "https://tolvary.fr/");
  EXPECT_EQ(w.h.text("Toast"), "Version 2.0.0 disponible : réinstalle le jeu depuis le site.");
}

}  // namespace
}  // namespace tolvary
