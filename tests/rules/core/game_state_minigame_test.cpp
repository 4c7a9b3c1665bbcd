/*
 * Plays whole mini-games through finish_minigame and checks what one result changes: the care
 * given to a need, the best score, the daily reward, the quest events and the save. The fixture
 * supplies two small games and starts the game state, which provides the companion that plays.
 * Expected maxima come from MinigameSim::max_score with the same game id, seed and 30 s duration
 * as the fixture's records, so these must stay in step. Time moves only when a test advances f.t,
 * which is how the daily reward becomes available again.
 */
#include <gtest/gtest.h>

#include "base/strings.h"
#include "game_state_fixture.h"
#include "rules/minigame/minigame_sim.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

// Both games share duration and reward and differ in title and care action, so differences between
// them in the tests come from "clean" against "feed".
struct MinigameFixture : GameFixture {
  MinigameFixture() {
    auto defs = std::make_shared<MinigameBalance>();
    MinigameRecord bath;
    bath.title = "Bain";
    bath.duration = 30.0;
    bath.action = "clean";
    bath.reward = {{"herbe", 2}};
    defs->games["bulles"] = bath;
    MinigameRecord meal = bath;
    meal.title = "Festin";
    meal.action = "feed";
    defs->games["festin"] = meal;
    game->tables.minigame_defs = defs;
    // Starting in test mode creates the companion; lead() dereferences it and is valid only from
    // here on.
    game->start({"--test-mode"});
  }
  std::string lead() const { return game->companion->creature_uuid; }
};

}  // namespace

TEST(Minigame, BlockReasons) {
  MinigameFixture f;
  auto boarder = f.add_resident();
  auto egg = f.add_resident(false);
  // The egg is put in the team so that the team check passes and the refusal for eggs is reached.
  // The boarder stays outside the team for the opposite reason.
  f.game->team.push_back(egg->creature_uuid);
  EXPECT_EQ(f.game->minigame_block_reason("golf", f.lead()), "Mini-jeu inconnu.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", "x"), "Créature inconnue.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", boarder->creature_uuid),
            "On ne joue qu'avec son équipe.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", egg->creature_uuid),
            "Bulle est encore dans son œuf.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", f.lead()), "");
  // finish_minigame applies the same check and then returns only "ok" and "message", with no score
  // or reward fields.
  const Json refused = f.game->finish_minigame("golf", f.lead(), 3, 1u);
  EXPECT_EQ(refused, (Json{{"ok", false}, {"message", "Mini-jeu inconnu."}}));
}

TEST(Minigame, ScoreClampedRecordAndOneRewardPerDay) {
  MinigameFixture f;
  const uint32_t seed = 777u;
  const int max = MinigameSim::max_score("bulles", seed, 30.0);
  // Needed for the half score used below: with max = 3, (max + 1) / 2 = 2 is still under the
  // maximum.
  ASSERT_GT(max, 2);
  auto& lead = *f.game->companion;
  lead.need(Need::HYGIENE) = 10.0;
  const int64_t herbs = f.game->inventory.count("herbe");

  // A score far above the possible is cut to max, and a full score gives the multiplier 1.6.
  Json r = f.game->finish_minigame("bulles", f.lead(), 100000, seed);
  EXPECT_TRUE(r["ok"].get<bool>());
  EXPECT_EQ(r["score"], max);
  EXPECT_EQ(r["max"], max);
  EXPECT_DOUBLE_EQ(r["mult"].get<double>(), 1.6);
  EXPECT_EQ(r["message"], strf("Bain : %d / %d — soin ×1.6", max, max));
  EXPECT_TRUE(r["record"].get<bool>());
  EXPECT_EQ(r["reward"], (Json{{"herbe", 2}}));
  EXPECT_EQ(f.game->inventory.count("herbe"), herbs + 2);
  // "clean" is worth 40 points of hygiene before the multiplier: 10 + 64 = 74. At 0.6 further down
  // it is 10 + 24 = 34.
  EXPECT_NEAR(lead.need(Need::HYGIENE), 10.0 + 40.0 * 1.6, 1e-9);
  EXPECT_EQ(f.game->minigame_best("bulles"), max);
  EXPECT_FALSE(f.game->minigame_reward_available("bulles"));

  // Same day: no reward, no record below the best.
  r = f.game->finish_minigame("bulles", f.lead(), max, seed);
  EXPECT_EQ(r["reward"], Json::object());
  // Equalling the best is not a record; the score has to exceed it.
  EXPECT_FALSE(r["record"].get<bool>());
  EXPECT_EQ(f.game->inventory.count("herbe"), herbs + 2);

  // A negative score counts as 0 and still cares at 0.6.
  lead.need(Need::HYGIENE) = 10.0;
  r = f.game->finish_minigame("bulles", f.lead(), -5, seed);
  EXPECT_EQ(r["score"], 0);
  EXPECT_NEAR(lead.need(Need::HYGIENE), 10.0 + 40.0 * 0.6, 1e-9);
  EXPECT_EQ(r["message"], strf("Bain : 0 / %d — soin ×0.6", max));

  // The next UTC day the reward is back.
  f.t += 86400.0;
  EXPECT_TRUE(f.game->minigame_reward_available("bulles"));
  r = f.game->finish_minigame("bulles", f.lead(), (max + 1) / 2, seed);
  EXPECT_EQ(r["reward"], (Json{{"herbe", 2}}));
}

TEST(Minigame, DuoBonusAndBelowTheRewardLine) {
  MinigameFixture f;
  // Above the largest signed 32-bit value, 2147483647, so the "max" check below also shows that
  // the seed arrives unsigned and whole.
  const uint32_t seed = 4000000001u;
  const int max = MinigameSim::max_score("festin", seed, 30.0);
  const Json r = f.game->finish_minigame("festin", f.lead(), 0, seed, true);
  // The last argument is the duo flag; it lifts the multiplier of a zero score from 0.6 to 0.75.
  EXPECT_DOUBLE_EQ(r["mult"].get<double>(), 0.75);
  EXPECT_EQ(r["reward"], Json::object());
  EXPECT_EQ(r["max"], max);
  // A game that earned nothing does not use up the day's reward.
  EXPECT_TRUE(f.game->minigame_reward_available("festin"));
}

TEST(Minigame, FinishSendsItsQuestEventsThenSignalsAndSaves) {
  MinigameFixture f;
  f.game->tables.quest_defs = std::make_shared<QuestBalance>(QuestBalance::from_dict(Json::parse(R"({
    "quests": {
      "jouer": {"giver": "Elio", "goal": {"type": "minigame", "target": "festin"},
                "reward": {"carotte": 1}},
      "bain": {"giver": "Elio", "goal": {"type": "minigame", "target": "bulles"},
               "reward": {"carotte": 1}},
      "nourrir": {"giver": "Ancien", "goal": {"type": "feed", "count": 5}, "reward": {"carotte": 1}}
    }
  })")));
  // Accepted before the listeners connect, so heard holds only what finish_minigame emits.
  for (const char* id : {"jouer", "bain", "nourrir"}) ASSERT_TRUE(f.game->accept_quest(id));
  std::vector<std::string> heard;
  f.game->inventory_changed.connect([&] { heard.push_back("inventory"); });
  f.game->quest_completed.connect([&](const std::string& id) { heard.push_back("done:" + id); });
  // The save count inside the entry shows the order: companion_changed still sees the old count,
  // so the save comes after it.
  f.game->companion_changed.connect(
      [&] { heard.push_back("changed@" + std::to_string(f.game->saves_done)); });
  const int64_t saves = f.game->saves_done;
  const uint32_t seed = 31u;
  const int max = MinigameSim::max_score("festin", seed, 30.0);
  f.game->companion->need(Need::HUNGER) = 10.0;
  ASSERT_TRUE(f.game->finish_minigame("festin", f.lead(), max, seed)["ok"].get<bool>());
  // The "feed" game counts both events; the bath quest waits for its own game.
  EXPECT_EQ(f.game->quests.progress_of("jouer"), 1);
  EXPECT_EQ(f.game->quests.progress_of("bain"), 0);
  EXPECT_EQ(f.game->quests.progress_of("nourrir"), 1);
  // "nourrir" stands at 1 of 5, so it advances without a "done" entry.
  EXPECT_EQ(heard, (std::vector<std::string>{"inventory", "done:jouer",
                                             "changed@" + std::to_string(saves)}));
  EXPECT_EQ(f.game->saves_done, saves + 1);

  // A game of another care action sends no "feed".
  f.game->companion->need(Need::HYGIENE) = 10.0;
  // Score 0 still completes "bain": the quest event is sent for playing, not for scoring.
  ASSERT_TRUE(f.game->finish_minigame("bulles", f.lead(), 0, seed)["ok"].get<bool>());
  EXPECT_EQ(f.game->quests.progress_of("bain"), 1);
  EXPECT_EQ(f.game->quests.progress_of("nourrir"), 1);
}

TEST(Minigame, AHigherScoreTheSameDayIsARecordWithoutAReward) {
  MinigameFixture f;
  const uint32_t seed = 777u;
  const int max = MinigameSim::max_score("bulles", seed, 30.0);
  // Rounded up so that it never falls below half: max = 7 gives 4, and half - 1 = 3 is then under
  // the reward line.
  const int half = (max + 1) / 2;  // at least half the maximum: earns the reward
  f.game->companion->need(Need::HYGIENE) = 10.0;
  Json r = f.game->finish_minigame("bulles", f.lead(), half, seed);
  EXPECT_EQ(r["reward"], (Json{{"herbe", 2}}));
  EXPECT_TRUE(r["record"].get<bool>());
  f.game->companion->need(Need::HYGIENE) = 10.0;
  r = f.game->finish_minigame("bulles", f.lead(), max, seed);
  EXPECT_TRUE(r["record"].get<bool>());
  EXPECT_EQ(r["reward"], Json::object());
  EXPECT_EQ(f.game->minigame_best("bulles"), max);
  // Below half the maximum earns nothing, even on a fresh day.
  f.t += 86400.0;
  f.game->companion->need(Need::HYGIENE) = 10.0;
  r = f.game->finish_minigame("bulles", f.lead(), half - 1, seed);
  ASSERT_TRUE(r["ok"].get<bool>());
  EXPECT_EQ(r["reward"], Json::object());
  // The unpaid game leaves the reward open for a better score on the same day.
  EXPECT_TRUE(f.game->minigame_reward_available("bulles"));
}
