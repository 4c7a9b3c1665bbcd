#include <gtest/gtest.h>

#include "base/strings.h"
#include "game_state_fixture.h"
#include "rules/minigame/minigame_sim.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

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
    game->start({"--test-mode"});
  }
  std::string lead() const { return game->companion->creature_uuid; }
};

}  // namespace

TEST(Minigame, BlockReasons) {
  MinigameFixture f;
  auto boarder = f.add_resident();
  auto egg = f.add_resident(false);
  f.game->team.push_back(egg->creature_uuid);
  EXPECT_EQ(f.game->minigame_block_reason("golf", f.lead()), "Mini-jeu inconnu.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", "x"), "Créature inconnue.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", boarder->creature_uuid),
            "On ne joue qu'avec son équipe.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", egg->creature_uuid),
            "Bulle est encore dans son œuf.");
  EXPECT_EQ(f.game->minigame_block_reason("bulles", f.lead()), "");
  const Json refused = f.game->finish_minigame("golf", f.lead(), 3, 1u);
  EXPECT_EQ(refused, (Json{{"ok", false}, {"message", "Mini-jeu inconnu."}}));
}

TEST(Minigame, ScoreClampedRecordAndOneRewardPerDay) {
  MinigameFixture f;
  const uint32_t seed = 777u;
  const int max = MinigameSim::max_score("bulles", seed, 30.0);
  ASSERT_GT(max, 2);
  auto& lead = *f.game->companion;
  lead.hygiene = 10.0;
  const int64_t herbs = f.game->inventory.count("herbe");

  Json r = f.game->finish_minigame("bulles", f.lead(), 100000, seed);
  EXPECT_TRUE(r["ok"].get<bool>());
  EXPECT_EQ(r["score"], max);
  EXPECT_EQ(r["max"], max);
  EXPECT_DOUBLE_EQ(r["mult"].get<double>(), 1.6);
  EXPECT_EQ(r["message"], strf("Bain : %d / %d — soin ×1.6", max, max));
  EXPECT_TRUE(r["record"].get<bool>());
  EXPECT_EQ(r["reward"], (Json{{"herbe", 2}}));
  EXPECT_EQ(f.game->inventory.count("herbe"), herbs + 2);
  EXPECT_NEAR(lead.hygiene, 10.0 + 40.0 * 1.6, 1e-9);
  EXPECT_EQ(f.game->minigame_best("bulles"), max);
  EXPECT_FALSE(f.game->minigame_reward_available("bulles"));

  // Same day: no reward, no record below the best.
  r = f.game->finish_minigame("bulles", f.lead(), max, seed);
  EXPECT_EQ(r["reward"], Json::object());
  EXPECT_FALSE(r["record"].get<bool>());
  EXPECT_EQ(f.game->inventory.count("herbe"), herbs + 2);

  // A negative score counts as 0 and still cares at 0.6.
  lead.hygiene = 10.0;
  r = f.game->finish_minigame("bulles", f.lead(), -5, seed);
  EXPECT_EQ(r["score"], 0);
  EXPECT_NEAR(lead.hygiene, 10.0 + 40.0 * 0.6, 1e-9);
  EXPECT_EQ(r["message"], strf("Bain : 0 / %d — soin ×0.6", max));

  // The next UTC day the reward is back.
  f.t += 86400.0;
  EXPECT_TRUE(f.game->minigame_reward_available("bulles"));
  r = f.game->finish_minigame("bulles", f.lead(), (max + 1) / 2, seed);
  EXPECT_EQ(r["reward"], (Json{{"herbe", 2}}));
}

TEST(Minigame, DuoBonusAndBelowTheRewardLine) {
  MinigameFixture f;
  const uint32_t seed = 4000000001u;
  const int max = MinigameSim::max_score("festin", seed, 30.0);
  const Json r = f.game->finish_minigame("festin", f.lead(), 0, seed, true);
  EXPECT_DOUBLE_EQ(r["mult"].get<double>(), 0.75);
  EXPECT_EQ(r["reward"], Json::object());
  EXPECT_EQ(r["max"], max);
  EXPECT_TRUE(f.game->minigame_reward_available("festin"));
}
