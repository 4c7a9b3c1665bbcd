/*
 * Drives a QuestLog against a nine-quest table parsed from inline JSON: which quest a giver
 * offers, when it may be accepted, how game events advance goals and what a claim pays. The table
 * holds the definitions and is passed in by the caller, while the log holds the player's state,
 * with `active` mapping quest ids to progress and `done` listing claimed ids. A quest moves
 * through accept, progress and claim in that order, and claim hands back the reward as its return
 * value. The last test writes a log to JSON, reads it back, then reads malformed forms.
 */
#include "rules/quests/quest_log.h"

#include <gtest/gtest.h>

#include "base/log.h"

using namespace tolvary;

namespace {

// Ancien: soins -> combat (retired) -> apres_combat; cuisine is independent.
// Garcon: cycle_a <-> cycle_b, both retired; orphelin follows the cycle.
// Fermiere: tame a named species, and tame anything twice.
QuestBalance small_table() {
  // No field here marks a quest as retired. A goal without "count" is finished by one event, and
  // one without "target" accepts events about anything of its type; the tests below rely on both
  // defaults.
  const Json doc = Json::parse(R"({
    "order": ["soins", "combat", "apres_combat", "cuisine", "cycle_a", "cycle_b", "orphelin",
              "apprivoiser_mochi", "apprivoiser_deux"],
    "quests": {
      "soins": {"giver": "Ancien", "goal": {"type": "feed", "count": 3},
                "reward": {"friandise": 2}, "title": "Soins"},
      "combat": {"giver": "Ancien", "after": "soins", "goal": {"type": "win"},
                 "reward": {"remede": 1}},
      "apres_combat": {"giver": "Ancien", "after": "combat", "goal": {"type": "harvest"},
                       "reward": {"carotte": 1}},
      "cuisine": {"giver": "Marchande", "goal": {"type": "cook", "target": "remede"},
                  "reward": {"herbe": 2}},
      "cycle_a": {"giver": "Garcon", "after": "cycle_b", "goal": {"type": "duel"},
                  "reward": {"carotte": 1}},
      "cycle_b": {"giver": "Garcon", "after": "cycle_a", "goal": {"type": "pacify"},
                  "reward": {"carotte": 1}},
      "orphelin": {"giver": "Garcon", "after": "cycle_a", "goal": {"type": "feed"},
                   "reward": {"carotte": 1}},
      "apprivoiser_mochi": {"giver": "Fermiere", "goal": {"type": "tame", "target": "mochi"},
                            "reward": {"friandise": 1}},
      "apprivoiser_deux": {"giver": "Fermiere", "goal": {"type": "tame", "count": 2},
                           "reward": {"friandise": 1}}
    }
  })");
  return QuestBalance::from_dict(doc);
}

}  // namespace

TEST(QuestLog, OfferedThroughARetiredPrerequisite) {
  const QuestBalance t = small_table();
  EXPECT_TRUE(t.is_retired("combat"));
  EXPECT_FALSE(t.is_retired("soins"));
  // An unknown id also answers false, so false alone does not prove that the quest exists.
  EXPECT_FALSE(t.is_retired("inconnue"));

  QuestLog log;
  EXPECT_EQ(log.available_for("Ancien", t), "soins");
  EXPECT_FALSE(log.accept("apres_combat", t));  // combat's own prerequisite is not done
  ASSERT_TRUE(log.accept("soins", t));
  // The last argument is the amount, so one call of 3 fills the goal of three feedings.
  log.progress("feed", "", t, 3);
  EXPECT_EQ(log.claim("soins", t), (ItemCounts{{"friandise", 2}}));
  // The retired quest is never offered; the one after it is, and can be accepted.
  EXPECT_EQ(log.available_for("Ancien", t), "apres_combat");
  EXPECT_TRUE(log.accept("apres_combat", t));

  // A cycle of retired quests meets nothing, and ends.
  EXPECT_FALSE(log.prerequisite_met("orphelin", t));
  // An empty string means no offer. Following orphelin's prerequisites gives cycle_a, cycle_b,
  // then cycle_a again without meeting a done quest, so the walk has to notice the repeat or it
  // would never return.
  EXPECT_EQ(log.available_for("Garcon", t), "");
  EXPECT_FALSE(log.accept("orphelin", t));
}

TEST(QuestLog, NeverOfferedWhileActiveOrDone) {
  const QuestBalance t = small_table();
  QuestLog log;
  EXPECT_FALSE(log.accept("inconnue", t));
  ASSERT_TRUE(log.accept("cuisine", t));
  EXPECT_FALSE(log.accept("cuisine", t));
  EXPECT_EQ(log.available_for("Marchande", t), "");
  EXPECT_EQ(log.active_for("Marchande", t), "cuisine");
  EXPECT_EQ(log.active_for("Ancien", t), "");

  // progress returns the ids of the quests that this very call finished, here after a single event
  // because cuisine has no count.
  EXPECT_EQ(log.progress("cook", "remede", t), std::vector<std::string>{"cuisine"});
  EXPECT_EQ(log.claim("cuisine", t), (ItemCounts{{"herbe", 2}}));
  // Claiming moves the id from `active` to `done`, and both lists block a new offer and a new
  // accept.
  EXPECT_EQ(log.done, std::vector<std::string>{"cuisine"});
  EXPECT_TRUE(log.active.empty());
  EXPECT_EQ(log.available_for("Marchande", t), "");
  EXPECT_EQ(log.active_for("Marchande", t), "");
  EXPECT_FALSE(log.accept("cuisine", t));
  EXPECT_TRUE(log.claim("cuisine", t).empty());  // not claimed twice
}

TEST(QuestLog, TargetsCountsAndCompletion) {
  const QuestBalance t = small_table();
  QuestLog log;
  ASSERT_TRUE(log.accept("apprivoiser_mochi", t));
  ASSERT_TRUE(log.accept("apprivoiser_deux", t));
  ASSERT_TRUE(log.accept("cuisine", t));

  // Another target advances only the goal without a target.
  EXPECT_TRUE(log.progress("tame", "shibou", t).empty());
  // The named goal stays at 0 while the goal without a target goes to 1 of 2.
  EXPECT_EQ(log.progress_of("apprivoiser_mochi"), 0);
  EXPECT_EQ(log.progress_of("apprivoiser_deux"), 1);
  EXPECT_TRUE(log.progress("cook", "friandises", t).empty());
  EXPECT_TRUE(log.progress("cook", "", t).empty());  // a named goal needs its target
  EXPECT_EQ(log.progress_of("cuisine"), 0);

  // An amount of 5 finishes both at once: mochi needs 1 and the other goal needs 1 more, and both
  // ids come back from the same call.
  EXPECT_EQ(log.progress("tame", "mochi", t, 5),
            (std::vector<std::string>{"apprivoiser_mochi", "apprivoiser_deux"}));
  EXPECT_EQ(log.progress_of("apprivoiser_deux"), 2);      // capped at the count
  EXPECT_TRUE(log.progress("tame", "mochi", t).empty());  // not reported finished again
  EXPECT_TRUE(log.is_complete("apprivoiser_deux", t));

  // Claiming an incomplete quest gives nothing and leaves it active.
  EXPECT_FALSE(log.is_complete("cuisine", t));
  // The empty map doubles as the refusal, so a caller learns from it that nothing was paid.
  EXPECT_TRUE(log.claim("cuisine", t).empty());
  EXPECT_EQ(log.progress_of("cuisine"), 0);
  EXPECT_TRUE(log.done.empty());
}

TEST(QuestLog, SavedFormRoundTripsAndReadsTolerantly) {
  const QuestBalance t = small_table();
  QuestLog log;
  log.accept("cuisine", t);
  log.accept("apprivoiser_deux", t);
  // An empty target still counts for a goal that names none, which gives the 1 in the saved form.
  log.progress("tame", "", t);
  log.done = {"soins"};
  const Json saved = log.to_dict();
  // Only ids and counts are saved. Goals and rewards stay in the table, so a loaded log needs a
  // table again before it can progress or pay.
  EXPECT_EQ(saved, Json::parse(R"({"active": {"cuisine": 0, "apprivoiser_deux": 1},
                                   "done": ["soins"]})"));
  const QuestLog back = QuestLog::from_dict(saved);
  EXPECT_EQ(back.progress_of("apprivoiser_deux"), 1);
  EXPECT_EQ(back.progress_of("cuisine"), 0);
  EXPECT_EQ(back.done, std::vector<std::string>{"soins"});

  // Each bad value is repaired by itself instead of failing the load: -3 becomes 0, the text "2"
  // becomes 2, an array reads as 0, and 1e30, far beyond an int, must not wrap to a negative
  // count. In `done`, 4 turns into "4", null is dropped and the second "x" is removed.
  const QuestLog hostile = QuestLog::from_dict(Json::parse(
      R"({"active": {"a": -3, "b": "2", "c": [1], "d": 1e30}, "done": ["x", 4, null, "x"]})"));
  EXPECT_EQ(hostile.progress_of("a"), 0);
  EXPECT_EQ(hostile.progress_of("b"), 2);
  EXPECT_EQ(hostile.progress_of("c"), 0);
  EXPECT_GT(hostile.progress_of("d"), 0);
  EXPECT_EQ(hostile.done, (std::vector<std::string>{"x", "4"}));
  // A wrong type for the whole document or for either field gives an empty log, not an exception.
  for (const char* text : {"null", "[]", "7", R"({"active": [], "done": {}})"}) {
    const QuestLog empty = QuestLog::from_dict(Json::parse(text));
    EXPECT_TRUE(empty.active.empty() && empty.done.empty()) << text;
  }
}
