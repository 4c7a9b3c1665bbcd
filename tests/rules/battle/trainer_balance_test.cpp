/*
 * Checks trainer tables from two sides: a small inline JSON full of bad entries shows what the
 * reader repairs and what it drops, then the packaged data is held against the real species and
 * creature tables. The second test walks the trainers twice. The first pass validates each record
 * alone and collects those with no predecessor, and the second follows the "after" links from that
 * single start until the whole table has been reached.
 */
#include "rules/battle/trainer_balance.h"

#include <gtest/gtest.h>

#include <set>

#include "rules/battle/battle_engine.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_catalog.h"

using namespace tolvary;

// A bad part costs only itself: team entries that are not a [string, number] pair are dropped,
// while "7" is read as 7, 1e12 is clamped to 100 and -5 to 1. Reward counts that are zero,
// negative or not numeric vanish.
TEST(TrainerBalance, TolerantReading) {
  const auto parsed = parse_json(R"({"trainers": {
    "a": {"name": "Tim", "team": [["mochi", 3], ["bourgeon", "7"], ["x"], [4, 2], "mochi",
                                  ["shibou", 1e12], ["roussin", -5]],
          "reward": {"friandise": 2, "carotte": 0, "remede": -1, "herbe": "trois"},
          "experience": -3, "location": ""},
    "b": {"name": "Sans équipe", "team": []},
    "c": "pas un objet",
    "d": {"team": [["mochi", 1]], "after": "a", "npc": "Garcon", "experience": 12.9,
          "location": "foret"}
  }})");
  ASSERT_TRUE(parsed);
  const TrainerBalance b = TrainerBalance::from_dict(*parsed);
  // "b" goes because its team is empty and "c" because it is not an object; "d" stays although it
  // has no name.
  ASSERT_EQ(b.trainers.size(), 2u);
  const TrainerRecord* a = b.by_id("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->team, (std::vector<std::pair<std::string, int>>{
                         {"mochi", 3}, {"bourgeon", 7}, {"shibou", 100}, {"roussin", 1}}));
  EXPECT_EQ(a->reward, (ItemCounts{{"friandise", 2}}));
  EXPECT_EQ(a->experience, 0);
  EXPECT_EQ(a->location, "village");
  EXPECT_EQ(a->after, "");
  const TrainerRecord* d = b.by_id("d");
  ASSERT_TRUE(d);
  // Fractions are cut, not rounded: 12.9 gives 12.
  EXPECT_EQ(d->experience, 12);
  EXPECT_EQ(d->location, "foret");
  EXPECT_EQ(b.trainer_of_npc("Garcon"), "d");
  // "a" names no npc, so an empty query must not match it.
  EXPECT_EQ(b.trainer_of_npc(""), "");
  EXPECT_EQ(b.by_id("b"), nullptr);
  EXPECT_TRUE(TrainerBalance::from_dict(Json::array()).trainers.empty());
}

// The packaged ladder: every reference resolves, each trainer unlocks the next, and every
// team can be built into a duel.
TEST(TrainerBalance, PackagedLadder) {
  const auto table = TrainerBalance::load();
  const auto catalog = SpeciesCatalog::load();
  const auto balance = CreatureBalance::load();
  const std::set<std::string> villagers = {"Ancien", "Marchande", "Garcon", "Fermiere",
                                           "Elio",   "Maelle",    "Ysolde"};
  const std::set<std::string> places = {"village", "refuge", "foret", "mare", "maison", "plaine"};
  const std::set<std::string> items = {"carotte", "citrouille", "friandise", "herbe", "remede"};
  ASSERT_EQ(table->trainers.size(), 7u);
  std::set<std::string> firsts;
  std::set<std::string> npcs;
  for (const auto& [id, t] : table->trainers) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(t.name.empty());
    EXPECT_FALSE(t.intro.empty() || t.win.empty() || t.lose.empty());
    EXPECT_TRUE(villagers.count(t.npc));
    // A villager may stand for one trainer only, since trainer_of_npc returns a single id.
    EXPECT_TRUE(npcs.insert(t.npc).second);
    EXPECT_TRUE(places.count(t.location));
    EXPECT_GT(t.experience, 0);
    EXPECT_FALSE(t.reward.empty());
    for (const auto& [item, n] : t.reward) EXPECT_TRUE(items.count(item)) << item;
    for (const auto& [species, level] : t.team) EXPECT_TRUE(catalog->by_id(species)) << species;
    EXPECT_TRUE(t.after.empty() || table->by_id(t.after)) << t.after;
    if (t.after.empty()) firsts.insert(id);
    CreatureState c;
    c.species_id = "lumeli";
    c.nickname = "Lumi";
    c.life_stage = Stage::ADULT;
    auto e = BattleEngine::against_trainer({c}, t.team, t.name, *catalog, balance, 1);
    // Stops the test here, because the next line dereferences the engine.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->enemy_party.size(), t.team.size());
  }
  // One chain from a single first trainer through all seven, without loops.
  ASSERT_EQ(firsts.size(), 1u);
  std::set<std::string> reached = firsts;
  std::string last = *firsts.begin();
  // Starts at 1 because the first trainer is already in reached: seven trainers need six links.
  for (size_t step = 1; step < table->trainers.size(); ++step) {
    std::string next;
    for (const auto& [id, t] : table->trainers) {
      // If two trainers shared a predecessor, only the last one found would be followed, and the
      // chain would run out before covering the table.
      if (t.after == last) next = id;
    }
    ASSERT_FALSE(next.empty()) << "after " << last;
    EXPECT_TRUE(reached.insert(next).second);
    last = next;
  }
  EXPECT_EQ(reached.size(), table->trainers.size());
}
