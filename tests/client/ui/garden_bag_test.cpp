// The garden and bag screens driven headless: plot lines and sowing buttons, the harvest
// caption, the interaction label, item rows, cooking in the refuge only, the remedy button for
// the shown creature, and the pictures.
#include "client/ui/bag_screen.h"
#include "client/ui/garden_screen.h"
#include "client/ui/battle_view.h"
#include "client/ui/hud_screens.h"
#include "client/ui/taming_view.h"
#include "client/ui/trade_panel.h"
#include "client/ui/screen_fixture.h"

namespace tolvary {
namespace {

// Signals are written down and not acted on, so each test decides when the game itself changes.
struct GardenTest : ScreenFixture {
  GardenScreen* garden = nullptr;
  std::vector<std::pair<int, std::string>> plants;
  int harvests = 0;

  void SetUp() override {
    // The base SetUp must come first: the hud, game and t used below belong to it.
    ScreenFixture::SetUp();
    garden = add_screen<GardenScreen>();
    hud->plant_requested.connect([this](int i, const std::string& c) { plants.emplace_back(i, c); });
    hud->harvest_requested.connect([this] { ++harvests; });
    // The old plots are dropped and the garden is built again at time t, so a test starts from the
    // four plots it expects.
    game->inventory.plots.clear();
    game->inventory.ensure_garden(game->economy(), t);
  }
  // Plot i sown `hours_ago` hours ago.
  void sown(size_t i, const std::string& crop, double hours_ago) {
    // Written straight into the plot, past the game's sowing rules. The sowing time is in seconds:
    // 5 hours ago is t - 18000.
    game->inventory.plots[i] = {crop, t - hours_ago * 3600};
  }
};

TEST_F(GardenTest, PlotLinesSowingAndHarvest) {
  ASSERT_EQ(game->inventory.plots.size(), 4u);
  // Carrots and pumpkins take 4 hours here: a carrot sown 5 hours ago is ripe, one sown 2 hours
  // ago is at 50 % with 2 hours left, and a pumpkin after 1 hour is at 25 %.
  sown(0, "carotte", 5);
  sown(1, "citrouille", 1);
  sown(2, "herbe", 4);
  sown(3, "carotte", 2);
  garden->open();
  h.step_frames(1);
  EXPECT_EQ(h.text("Garden_title"), "Potager");
  EXPECT_EQ(h.text("Plot_0_label"), "Parcelle 1 : Carotte, mûre !");
  EXPECT_EQ(h.text("Plot_1_label"), "Parcelle 2 : Citrouille, pousse (25 %, prête dans 3 h 00 min)");
  EXPECT_EQ(h.text("Plot_2_label"), "Parcelle 3 : Herbe médicinale, mûre !");
  EXPECT_EQ(h.text("Plot_3_label"), "Parcelle 4 : Carotte, pousse (50 %, prête dans 2 h 00 min)");
  // A ripe plot has no sowing button; a growing one one per other crop.
  EXPECT_EQ(h.find("Plant_0_citrouille"), nullptr);
  // The crop already growing in the plot is not offered again.
  EXPECT_EQ(h.find("Plant_1_citrouille"), nullptr);
  EXPECT_EQ(h.text("Plant_1_carotte"), "Semer carotte");
  EXPECT_EQ(h.text("Plant_1_herbe"), "Semer herbe");
  EXPECT_EQ(h.text("Plant_3_citrouille"), "Semer citrouille");
  // Plots 0 and 2 are the ripe ones; the interaction label below must give the same count.
  EXPECT_EQ(h.text("Garden_harvest"), "Récolter (2)");
  EXPECT_FALSE(h.is_disabled("Garden_harvest"));
  EXPECT_EQ(garden->garden_label(), "Potager : récolter (2)");
  shot("garden_screen.png");

  ASSERT_TRUE(h.tap("Plant_1_herbe")) << h.last_error();
  // The signal carries the index from 0, while the label counts from 1: index 1 is "Parcelle 2".
  EXPECT_EQ(plants, (std::vector<std::pair<int, std::string>>{{1, "herbe"}}));
  ASSERT_TRUE(h.tap("Garden_harvest"));
  EXPECT_EQ(harvests, 1);
  // The main scene harvests; the screen refreshed itself at the end of the frame.
  game->harvest_garden();
  // The refresh waits for the end of the frame, so the texts are read after this step.
  h.step_frames(1);
  EXPECT_EQ(h.text("Garden_harvest"), "Rien à récolter");
  EXPECT_TRUE(h.is_disabled("Garden_harvest"));
  // A harvested plot is not left empty: the same crop starts again from 0 % with the full 4 hours
  // ahead.
  EXPECT_EQ(h.text("Plot_0_label"), "Parcelle 1 : Carotte, pousse (0 %, prête dans 4 h 00 min)");
  // The result is left unchecked on purpose of the next line: what counts is that a disabled
  // button sends no second harvest.
  h.tap("Garden_harvest");
  EXPECT_EQ(harvests, 1);
}

TEST_F(GardenTest, LabelNamesTheShortestWaitAndHiddenScreenStaysStill) {
  // The pumpkin is the nearest to ripe: 3.5 of its 4 hours have passed, which leaves the 30
  // minutes of the label.
  sown(0, "carotte", 1);
  sown(1, "citrouille", 3.5);
  sown(2, "herbe", 2);
  sown(3, "carotte", 0);
  EXPECT_EQ(garden->garden_label(), "Potager : prêt dans 30 min");
  // The screen was never opened, so a refresh must not build any plot rows.
  garden->refresh_garden();
  EXPECT_EQ(garden->find_child("Plot_0"), nullptr);
  ASSERT_TRUE(h.tap("Garden_harvest") == false);
}

struct BagTest : ScreenFixture {
  BagScreen* bag = nullptr;
  std::vector<std::string> cooks, remedies;

  void SetUp() override {
    ScreenFixture::SetUp();
    bag = add_screen<BagScreen>();
    // toggle_bag works through this pointer, so the screen added by hand has to be put there
    // first.
    hud->bag_screen = bag;  // what the game's Hud makes (the action row's "Sac" toggles it)
    hud->cook_requested.connect([this](const std::string& r) { cooks.push_back(r); });
    hud->remedy_requested.connect([this](const std::string& u) { remedies.push_back(u); });
    game->inventory.items.clear();
  }
};

TEST_F(BagTest, EmptyBagAndNoRemedy) {
  ASSERT_TRUE(game->adopt("lumeli"));
  // Emptied again after adopt, so the test does not depend on what adopting leaves in the bag.
  game->inventory.items.clear();
  hud->toggle_bag();
  h.step_frames(1);
  EXPECT_EQ(h.text("Bag_title"), "Sac");
  EXPECT_EQ(h.text("Bag_empty"), "Ton sac est vide.");
  // There is a companion to treat, but without a remedy in the bag the button stays hidden.
  EXPECT_FALSE(h.is_visible("Bag_remedy"));
  EXPECT_FALSE(h.is_visible("Bag_cook"));
  hud->toggle_bag();
  EXPECT_FALSE(bag->visible);
}

TEST(HudScreensTest, TheGameHudMakesTheRealScreens) {
  Clock clock;
  GameState game(clock, GameTables::load());
  game.persist = false;
  // The Hud is not put in a tree and no frame is run: the screens must exist as soon as the
  // constructor returns.
  Hud hud(&game, default_hud_screens());
  EXPECT_NE(dynamic_cast<GardenScreen*>(hud.garden_screen), nullptr);
  EXPECT_NE(dynamic_cast<BagScreen*>(hud.bag_screen), nullptr);
  EXPECT_NE(dynamic_cast<TradePanel*>(hud.trade_panel), nullptr);
  // Other code and tests find these screens by node name, so a changed name breaks them even when
  // the class is right.
  EXPECT_EQ(hud.garden_screen->name(), "GardenScreen");
  EXPECT_EQ(hud.bag_screen->name(), "BagScreen");
  EXPECT_EQ(hud.trade_panel->name(), "TradePanel");
  EXPECT_EQ(hud.taming_panel->name(), "TamingPanel");
  EXPECT_EQ(hud.battle_view->name(), "BattleView");
}

TEST_F(BagTest, CookingOnlyInTheRefuge) {
  // One carrot and two remedies: too little for either recipe, so in the refuge both cooking
  // buttons show but are disabled.
  game->inventory.add("carotte", 1);
  game->inventory.add("remede", 2);
  struct Case {
    const char* place;
    bool shown;
  };
  // The bag is opened again after each change of place, so the buttons are judged for the new
  // location.
  for (const Case& c : {Case{"village", false}, Case{"refuge", true}}) {
    hud->set_location(c.place);
    bag->open();
    h.step_frames(1);
    EXPECT_EQ(h.is_visible("Bag_cook"), c.shown) << c.place;
    EXPECT_EQ(h.is_visible("Bag_cook_remede"), c.shown) << c.place;
  }
  EXPECT_EQ(h.text("Bag_cook"), "Cuisiner 3 friandises (1 carotte + 1 citrouille)");
  EXPECT_TRUE(h.is_disabled("Bag_cook"));
  EXPECT_EQ(h.text("Bag_cook_remede"), "Préparer : Remède (2 herbe médicinale)");
  EXPECT_TRUE(h.is_disabled("Bag_cook_remede"));
  // The empty text is missing as a node here, not just hidden.
  EXPECT_EQ(h.find("Bag_empty"), nullptr);
  EXPECT_EQ(h.text("Item_carotte_name"), "Carotte");
  EXPECT_EQ(h.text("Item_carotte_count"), "× 1");
  EXPECT_EQ(h.text("Item_remede_count"), "× 2");
  EXPECT_EQ(h.find("Item_citrouille"), nullptr);

  // One pumpkin completes the treats, and two herbs are exactly what a remedy takes.
  game->inventory.add("citrouille", 1);
  game->inventory.add("herbe", 2);
  game->inventory.add("graine_inconnue", 3);  // not in the table: not shown
  bag->refresh_bag();
  h.step_frames(1);
  EXPECT_EQ(h.find("Item_graine_inconnue"), nullptr);
  EXPECT_FALSE(h.is_disabled("Bag_cook"));
  ASSERT_TRUE(h.tap("Bag_cook")) << h.last_error();
  ASSERT_TRUE(h.tap("Bag_cook_remede"));
  // The signal sends the recipe's id, "friandises" or "remede", not the text on the button.
  EXPECT_EQ(cooks, (std::vector<std::string>{"friandises", "remede"}));
  shot("bag_screen.png");
}

TEST_F(BagTest, RemedyForTheShownCreature) {
  ASSERT_TRUE(game->adopt("lumeli"));
  game->companion->nickname = "Pompon";
  CreaturePtr resident = game->tame("brumousse");
  ASSERT_NE(resident, nullptr);
  resident->nickname = "Bulle";
  resident->sick = true;
  game->inventory.items.clear();
  game->inventory.add("remede", 1);

  // The shown creature comes before the companion: the button names Bulle and the signal carries
  // Bulle's uuid.
  hud->set_focus(resident);
  bag->open();
  h.step_frames(1);
  EXPECT_EQ(h.text("Bag_remedy"), "Soigner Bulle (remède)");
  ASSERT_TRUE(h.tap("Bag_remedy")) << h.last_error();

  // With no focus the button turns to the companion, and the signal then carries an empty uuid.
  hud->set_focus(nullptr);
  bag->refresh_bag();
  h.step_frames(1);
  EXPECT_EQ(h.text("Bag_remedy"), "Donner un remède à Pompon");
  ASSERT_TRUE(h.tap("Bag_remedy"));
  EXPECT_EQ(remedies, (std::vector<std::string>{resident->creature_uuid, ""}));

  // Never for an egg.
  resident->life_stage = Stage::EGG;
  // Bulle is still sick and the remedy is still in the bag, since the handler uses nothing up;
  // being an egg is what hides the button.
  hud->set_focus(resident);
  bag->refresh_bag();
  h.step_frames(1);
  EXPECT_FALSE(h.is_visible("Bag_remedy"));
}

}  // namespace
}  // namespace tolvary
