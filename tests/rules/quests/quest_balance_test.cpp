/*
 * Checks how quest definitions are read and that the packaged ones hang together.
 * QuestRecord::from_dict accepts or rejects one quest; QuestBalance::from_dict collects the
 * accepted ones by id and filters the order against them. The last test then checks the packaged
 * goals and rewards against the items, recipes, species and games they name.
 */
#include "rules/quests/quest_balance.h"

#include <gtest/gtest.h>

#include <set>

#include "base/file_io.h"
#include "rules/creature/species_catalog.h"
#include "rules/items/economy_balance.h"
#include "rules/log_capture.h"

using namespace tolvary;
using tolvary::testing::LogCapture;

namespace {

Json packaged(const char* rel) {
  std::string text;
  // EXPECT is used since a fatal ASSERT returns without a value and does not compile in a function
  // that returns one. A failed parse yields a null Json.
  EXPECT_TRUE(read_file(join_path(resources_dir(), rel), text)) << rel;
  return parse_json(text).value_or(Json());
}

}  // namespace

TEST(QuestBalance, DefaultsAreEmptyWithBattleGoalsRetired) {
  const QuestBalance b;
  EXPECT_TRUE(b.quests.empty());
  EXPECT_TRUE(b.order.empty());
  EXPECT_EQ(b.retired_types, (std::vector<std::string>{"win", "pacify", "duel"}));
}

TEST(QuestBalance, MalformedEntriesAreSkippedWithAWarning) {
  LogCapture w;
  const QuestBalance b = QuestBalance::from_dict(Json::parse(R"({
    "quests": {
      "bonne": {"giver": "Elio", "goal": {"type": "tame", "count": 0}, "reward": {"carotte": 1}},
      "sans_but": {"giver": "Elio", "reward": {"carotte": 1}},
      "but_vide": {"giver": "Elio", "goal": {"target": "mochi"}, "reward": {"carotte": 1}},
      "sans_recompense": {"giver": "Elio", "goal": {"type": "feed"}},
      "recompense_nulle": {"giver": "Elio", "goal": {"type": "feed"}, "reward": {"carotte": 0}},
      "pas_un_objet": 3
    },
    "order": ["bonne", "sans_but", "fantome", "bonne"],
    "retired_types": ["feed"]
  })"));
  EXPECT_EQ(b.quests.size(), 1u);
  ASSERT_NE(b.find("bonne"), nullptr);
  EXPECT_EQ(b.find("bonne")->goal.count, 1);  // at least 1
  // The order keeps known ids once each: the skipped sans_but, the undefined fantome and the
  // second bonne are gone.
  EXPECT_EQ(b.order, std::vector<std::string>{"bonne"});
  // The list given replaces the default of win, pacify and duel.
  EXPECT_EQ(b.retired_types, std::vector<std::string>{"feed"});
  EXPECT_EQ(w.lines.size(), 7u);  // five quests, two order entries
}

TEST(QuestBalance, RecordRoundTrips) {
  const auto q = QuestRecord::from_dict(Json::parse(R"({
    "giver": "Maelle", "after": "avant", "goal": {"type": "minigame", "target": "bulles",
    "count": 2}, "reward": {"friandise": 4}, "title": "T", "text": "Texte", "done_text": "Fini"})"));
  ASSERT_TRUE(q);
  const auto back = QuestRecord::from_dict(q->to_dict());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->to_dict(), q->to_dict());
  EXPECT_EQ(back->goal.target, "bulles");
  EXPECT_EQ(back->goal.count, 2);
  EXPECT_EQ(back->after, "avant");
  EXPECT_EQ(back->done_text, "Fini");
}

TEST(QuestBalance, PackagedTableIsCompleteAndLoadsWithoutWarning) {
  const Json doc = packaged("balance/quests.json");
  LogCapture w;
  const QuestBalance b = QuestBalance::from_dict(doc);
  EXPECT_TRUE(w.lines.empty()) << w.lines.front();
  // The raw document is counted next to the parsed table, so a skipped quest shows as a
  // difference.
  EXPECT_EQ(b.quests.size(), read_object(doc, "quests").size());  // nothing skipped
  EXPECT_GE(b.quests.size(), 12u);
  // Reading removes repeats and unknown ids from the order, so equal sizes mean each quest is
  // listed exactly once.
  EXPECT_EQ(b.order.size(), b.quests.size());

  const std::set<std::string> givers = {"Ancien", "Marchande", "Garcon", "Fermiere",
                                        "Elio",   "Maelle",    "Ysolde"};
  const std::set<std::string> species_targets = {"tame", "discover", "hatch", "hybrid"};
  const std::set<std::string> games = {"festin", "cachecache", "bulles", "souffle", "nenuphars"};
  const EconomyBalance economy;
  std::set<std::string> types, givers_used;
  int chained = 0;
  for (const auto& [id, q] : b.quests) {
    EXPECT_TRUE(givers.count(q.giver)) << id;
    givers_used.insert(q.giver);
    types.insert(q.goal.type);
    if (!q.after.empty()) ++chained;
    EXPECT_FALSE(q.title.empty() || q.text.empty() || q.done_text.empty()) << id;
    for (const auto& [item, n] : q.reward) EXPECT_TRUE(economy.items.count(item)) << id;
    // A goal without a target has nothing to look up. Checks that apply to each quest must stay
    // above this line.
    if (q.goal.target.empty()) continue;
    if (species_targets.count(q.goal.type)) {
      EXPECT_TRUE(std::find(SpeciesCatalog::SPECIES_IDS.begin(), SpeciesCatalog::SPECIES_IDS.end(),
                            q.goal.target) != SpeciesCatalog::SPECIES_IDS.end())
          << id;
    } else if (q.goal.type == "cook") {
      // A cook target is a recipe id, looked up in the default economy, which its own test holds
      // equal to the packaged one.
      EXPECT_NE(economy.recipe(q.goal.target), nullptr) << id;
    } else if (q.goal.type == "minigame") {
      EXPECT_TRUE(games.count(q.goal.target)) << id;
    }
  }
  // Set equality works both ways: no unknown giver, and none of the seven left without a quest.
  EXPECT_EQ(givers_used, givers);
  EXPECT_GE(chained, 7);
  for (const char* type :
       {"feed", "minigame", "harvest", "cook", "cure", "tame", "discover", "hatch", "hybrid"}) {
    EXPECT_TRUE(types.count(type)) << type;
  }
  // The reverse check: no type outside this list. It accepts the three retired ones, which the
  // loop above does not require.
  const std::set<std::string> known = {"feed",     "minigame", "harvest", "cook", "cure",   "tame",
                                       "discover", "hatch",    "hybrid",  "win",  "pacify", "duel"};
  for (const auto& t : types) EXPECT_TRUE(known.count(t)) << t;
}
