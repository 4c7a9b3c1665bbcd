// The bag, garden, cooking and quest operations of the game state.
#include <gtest/gtest.h>

#include "game_state_fixture.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

// Seconds in an hour; the fixture's clock f.t and every planted_utc count in seconds.
constexpr double H = 3600.0;

// Records the bag and quest signals in order.
struct Heard {
  std::vector<std::string> events;
  // The listeners capture this and are not disconnected here, so a Heard must stay where it was
  // built while g can still emit. A copy would stay empty while the original went on filling.
  explicit Heard(GameState& g) {
    g.inventory_changed.connect([this] { events.push_back("inventory_changed"); });
    g.quests_changed.connect([this] { events.push_back("quests_changed"); });
    g.quest_completed.connect(
        [this](const std::string& id) { events.push_back("quest_completed:" + id); });
  }
};

// Goals without a "count" are complete after one matching event; goals without a "target" accept
// any. So "voir_trois" takes three species of any kind, while "cuisiner" wants a single "remede".
std::shared_ptr<const QuestBalance> quest_table() {
  return std::make_shared<const QuestBalance>(QuestBalance::from_dict(Json::parse(R"({
    "order": ["voir_bulle", "voir_trois", "recolter", "cuisiner"],
    "quests": {
      "voir_bulle": {"giver": "Elio", "goal": {"type": "discover", "target": "bulle"},
                     "reward": {"friandise": 2}},
      "voir_trois": {"giver": "Ancien", "goal": {"type": "discover", "count": 3},
                     "reward": {"remede": 1}},
      "recolter": {"giver": "Fermiere", "goal": {"type": "harvest", "count": 2},
                   "reward": {"citrouille": 3, "herbe": 1}},
      "cuisiner": {"giver": "Marchande", "goal": {"type": "cook", "target": "remede"},
                   "reward": {"carotte": 1}}
    }
  })")));
}

struct ItemsGame : GameFixture {
  // Set before any quest call: a null quest_defs would be filled from the packaged table on first
  // use, and the ids below would not be these.
  ItemsGame() { game->tables.quest_defs = quest_table(); }
};

}  // namespace

TEST(GameStateItems, FreshGameHasTheKitAndHarvestsFourHoursLater) {
  ItemsGame f;
  ASSERT_TRUE(f.game->adopt("lumeli"));
  GameState& g = *f.game;
  EXPECT_EQ(g.inventory.items, (ItemCounts{{"friandise", 5}, {"carotte", 2}, {"remede", 1}}));
  ASSERT_EQ(g.inventory.plots.size(), 4u);
  for (const auto& p : g.inventory.plots) EXPECT_DOUBLE_EQ(p.planted_utc, f.t);

  Heard heard(g);
  const int64_t saves = g.saves_done;
  // 14399 s after sowing, one second short of ripe. The next step reaches exactly 14400 s, so the
  // limit itself counts as ripe.
  f.t += 4 * H - 1;
  EXPECT_TRUE(g.harvest_garden().empty());  // not ripe yet: nothing saved or announced
  EXPECT_EQ(g.saves_done, saves);
  EXPECT_TRUE(heard.events.empty());

  f.t += 1;
  EXPECT_EQ(g.harvest_garden(), (ItemCounts{{"carotte", 4}, {"citrouille", 2}, {"herbe", 2}}));
  // The harvest is added to the kit rather than replacing it: 2 carrots + 4 harvested = 6.
  EXPECT_EQ(g.inventory.items,
            (ItemCounts{
                {"friandise", 5}, {"carotte", 6}, {"remede", 1}, {"citrouille", 2}, {"herbe", 2}}));
  for (const auto& p : g.inventory.plots) EXPECT_DOUBLE_EQ(p.planted_utc, f.t);  // re-sown
  EXPECT_EQ(g.saves_done, saves + 1);
  EXPECT_EQ(heard.events, std::vector<std::string>{"inventory_changed"});  // no quest active
  // Re-sowing reset planted_utc to f.t, so a second harvest at the same instant finds nothing
  // ripe.
  EXPECT_TRUE(g.harvest_garden().empty());
}

TEST(GameStateItems, KitOnlyForAnEmptyBag) {
  ItemsGame f;
  // One carrot is enough to make the bag non-empty; adopt then gives neither the kit's items nor
  // its plots.
  f.game->inventory.add("carotte", 1);
  ASSERT_TRUE(f.game->adopt("lumeli"));
  EXPECT_EQ(f.game->inventory.items, (ItemCounts{{"carotte", 1}}));
  EXPECT_TRUE(f.game->inventory.plots.empty());
  // The garden still completes itself when it is used.
  EXPECT_EQ(f.game->plant(3, "herbe"), "");
  // Planting in plot 3 of an empty garden creates all four plots, not just the one asked for.
  EXPECT_EQ(f.game->inventory.plots.size(), 4u);
}

TEST(GameStateItems, CookAndConsume) {
  ItemsGame f;
  GameState& g = *f.game;
  // Accepted before Heard connects and before saves is read, so neither the acceptance's signal
  // nor its save enters the counts below.
  ASSERT_TRUE(g.accept_quest("cuisiner"));
  Heard heard(g);
  const int64_t saves = g.saves_done;

  EXPECT_FALSE(g.cook("friandises"));  // no ingredients
  EXPECT_FALSE(g.cook("inconnue"));
  EXPECT_FALSE(g.consume("remede"));
  EXPECT_TRUE(g.inventory.items.empty());
  EXPECT_TRUE(heard.events.empty());
  EXPECT_EQ(g.saves_done, saves);

  // Filling the bag directly through inventory.add emits no signal and saves nothing; the five
  // events and two saves checked below all come from the two cook calls.
  g.inventory.add("carotte", 1);
  g.inventory.add("citrouille", 1);
  g.inventory.add("herbe", 2);
  EXPECT_TRUE(g.cook("friandises"));
  EXPECT_EQ(g.quests.progress_of("cuisiner"), 0);  // another recipe
  EXPECT_TRUE(g.cook("remede"));
  // The ingredients were exactly enough for both recipes. Items used up leave the map instead of
  // staying with a count of 0, or this comparison would fail.
  EXPECT_EQ(g.inventory.items, (ItemCounts{{"friandise", 3}, {"remede", 1}}));
  EXPECT_TRUE(g.quests.is_complete("cuisiner", g._qdefs()));
  // The first pair belongs to "friandises": with a quest active, quests_changed fires even though
  // its progress stays at 0. The last three belong to "remede", whose quest signals come before
  // the bag's.
  EXPECT_EQ(heard.events,
            (std::vector<std::string>{"quests_changed", "inventory_changed", "quests_changed",
                                      "quest_completed:cuisiner", "inventory_changed"}));
  EXPECT_EQ(g.saves_done, saves + 2);

  heard.events.clear();
  EXPECT_TRUE(g.consume("remede"));
  EXPECT_EQ(g.inventory.count("remede"), 0);
  EXPECT_EQ(heard.events, std::vector<std::string>{"inventory_changed"});
  EXPECT_EQ(g.saves_done, saves + 3);
}

// plant answers with an empty string on success and with the message for the player otherwise.
TEST(GameStateItems, PlantRefusalsChangeNothing) {
  ItemsGame f;
  GameState& g = *f.game;
  ASSERT_TRUE(g.adopt("lumeli"));
  Heard heard(g);
  const int64_t saves = g.saves_done;
  // One hour after sowing the crops are still growing. Three more hours make them ripe, and the
  // refusal for plot 1 changes to asking for a harvest first.
  f.t += H;
  const struct {
    int plot;
    const char* crop;
    const char* answer;
  } refusals[] = {{7, "herbe", "Parcelle inconnue."},
                  {1, "remede", "On ne peut pas semer ça."},
                  {1, "citrouille", "C'est déjà semé."}};
  for (const auto& r : refusals) EXPECT_EQ(g.plant(r.plot, r.crop), r.answer) << r.plot;
  f.t += 3 * H;
  EXPECT_EQ(g.plant(1, "herbe"), "Récolte d'abord cette parcelle.");
  EXPECT_EQ(g.saves_done, saves);
  EXPECT_TRUE(heard.events.empty());
  EXPECT_EQ(g.inventory.plots[1].crop, "citrouille");

  // The size counts kinds of crop, not plots: four plots give three kinds.
  EXPECT_EQ(g.harvest_garden().size(), 3u);
  // Plot 1 was re-sown by the harvest at this same instant, yet it takes another crop, whose
  // growth starts at f.t.
  EXPECT_EQ(g.plant(1, "herbe"), "");
  EXPECT_EQ(g.inventory.plots[1].crop, "herbe");
  EXPECT_DOUBLE_EQ(g.inventory.plots[1].planted_utc, f.t);
  // One save for the harvest and one for the accepted planting; the four refusals added none.
  EXPECT_EQ(g.saves_done, saves + 2);
}

TEST(GameStateQuests, DiscoverGoalsCountWhatIsKnownAtAcceptance) {
  ItemsGame f;
  GameState& g = *f.game;
  // Written straight into the list, so no signal, save or quest event comes from it. Acceptance
  // has to read the list itself to find the 2 of 3 species for "voir_trois".
  g.discovered_species = {"lumeli", "bulle"};
  Heard heard(g);
  const int64_t saves = g.saves_done;

  ASSERT_TRUE(g.accept_quest("voir_bulle"));
  EXPECT_TRUE(g.quests.is_complete("voir_bulle", g._qdefs()));
  ASSERT_TRUE(g.accept_quest("voir_trois"));
  EXPECT_EQ(g.quests.progress_of("voir_trois"), 2);
  EXPECT_FALSE(g.accept_quest("voir_trois"));
  EXPECT_FALSE(g.accept_quest("inconnue"));
  // Complete at once, yet no completion is announced for it.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"quests_changed", "quests_changed"}));
  // Four calls but two saves: accepting an active quest again or an unknown one is refused without
  // saving.
  EXPECT_EQ(g.saves_done, saves + 2);

  heard.events.clear();
  g.quest_event("discover", "mochi");
  EXPECT_TRUE(g.quests.is_complete("voir_trois", g._qdefs()));
  // "mochi" takes "voir_trois" from 2 to 3. "voir_bulle", already complete and still unclaimed, is
  // not announced here either.
  EXPECT_EQ(heard.events,
            (std::vector<std::string>{"quests_changed", "quest_completed:voir_trois"}));
  EXPECT_EQ(g.saves_done, saves + 2);  // events do not save
}

TEST(GameStateQuests, ClaimGivesTheRewardOnlyOnceComplete) {
  ItemsGame f;
  GameState& g = *f.game;
  Heard heard(g);
  g.quest_event("harvest");  // nothing active: nothing heard
  EXPECT_TRUE(heard.events.empty());

  ASSERT_TRUE(g.accept_quest("recolter"));
  g.quest_event("harvest");
  heard.events.clear();
  const int64_t saves = g.saves_done;
  // One harvest out of two: the early claim returns an empty reward and leaves the quest active,
  // so progress is not lost.
  EXPECT_TRUE(g.claim_quest("recolter").empty());
  EXPECT_TRUE(g.inventory.items.empty());
  EXPECT_TRUE(g.quests.is_active("recolter"));
  EXPECT_EQ(g.saves_done, saves);
  EXPECT_TRUE(heard.events.empty());

  g.quest_event("harvest");
  heard.events.clear();
  EXPECT_EQ(g.claim_quest("recolter"), (ItemCounts{{"citrouille", 3}, {"herbe", 1}}));
  EXPECT_EQ(g.inventory.items, (ItemCounts{{"citrouille", 3}, {"herbe", 1}}));
  EXPECT_EQ(g.quests.done, std::vector<std::string>{"recolter"});
  EXPECT_EQ(heard.events, (std::vector<std::string>{"inventory_changed", "quests_changed"}));
  EXPECT_EQ(g.saves_done, saves + 1);
  // The quest has moved to done, so a second claim pays nothing.
  EXPECT_TRUE(g.claim_quest("recolter").empty());
}

TEST(GameStateQuests, TablesLoadAtStartOrOnFirstUse) {
  // The plain fixture, because ItemsGame would already have set quest_defs.
  GameFixture f;
  ASSERT_EQ(f.game->tables.quest_defs, nullptr);
  EXPECT_GE(f.game->_qdefs().quests.size(), 12u);
  EXPECT_NE(f.game->tables.quest_defs, nullptr);

  // The start-up loads both tables from the packaged files.
  const GameTables loaded = GameTables::load();
  ASSERT_NE(loaded.quest_defs, nullptr);
  // Comparing shared pointers compares addresses: load must hand out the same table object each
  // time, not an equal copy.
  EXPECT_EQ(loaded.quest_defs, QuestBalance::load());
  EXPECT_EQ(loaded.economy, EconomyBalance::load());
}
