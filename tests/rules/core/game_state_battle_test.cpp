// Who may fight, what a battle's end does to the creatures, and the trainer duels.
#include <gtest/gtest.h>

#include "game_state_fixture.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

// A ladder of two trainers: "second" needs "first" beaten.
std::shared_ptr<const TrainerBalance> two_trainers() {
  // "second" leaves out reward and experience, so the duel tests take their payouts from "first".
  return std::make_shared<const TrainerBalance>(TrainerBalance::from_dict(Json::parse(R"({
    "trainers": {
      "first": {"name": "Tim", "team": [["bulle", 2]], "reward": {"friandise": 2},
                "experience": 40},
      "second": {"name": "Rosa", "team": [["bulle", 3]], "after": "first"}
    }})")));
}

// A game with an adopted companion named Lumi, the small ladder in place of the fixture's trainer
// table, and a log of level announcements that tests compare as plain strings.
struct BattleGame : GameFixture {
  std::vector<std::string> leveled;  // "nickname:level:learned,..."
  BattleGame() {
    game->tables.trainer_defs = two_trainers();
    game->adopt("lumeli");
    game->companion->nickname = "Lumi";
    // The slot captures this and writes to leveled, so the fixture must stay at its address while
    // the game can emit.
    game->creature_leveled.connect(
        [this](const CreaturePtr& c, int level, const std::vector<std::string>& learned) {
          std::string text = c->nickname + ":" + std::to_string(level) + ":";
          // Each move is followed by a comma, the last one too; a level without new moves ends at
          // the colon, as in "Lumi:2:".
          for (const auto& m : learned) text += m + ",";
          leveled.push_back(text);
        });
  }
  // A hatched team member.
  CreaturePtr member(const std::string& nickname) {
    auto c = add_resident(true);
    c->nickname = nickname;
    c->life_stage = Stage::ADULT;
    // The team holds uuids, not pointers, so the creature must also exist as a resident for the
    // game to find it.
    game->team.push_back(c->creature_uuid);
    return c;
  }
};

}  // namespace

TEST(GameStateBattle, FightBlockReasons) {
  BattleGame f;
  struct Case {
    // A plain function pointer is enough because none of the case lambdas captures anything.
    void (*set)(CreatureState&);
    std::string expected;
  };
  const Case cases[] = {
      {[](CreatureState&) {}, ""},
      {[](CreatureState& c) { c.life_stage = Stage::EGG; }, "Lumi est encore dans son œuf."},
      {[](CreatureState& c) { c.is_sleeping = true; }, "Lumi dort."},
      {[](CreatureState& c) { c.need(Need::ENERGY) = 19.9; }, "Lumi est trop fatigué pour combattre."},
      {[](CreatureState& c) { c.sick = true; }, "Lumi est malade : soigne-le d'abord (remède)."},
      // the first that applies wins
      {[](CreatureState& c) {
         c.is_sleeping = true;
         c.sick = true;
       },
       "Lumi dort."},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh copy of the companion, so no state carries over to the next one.
    CreatureState creature = *f.game->companion;
    c.set(creature);
    EXPECT_EQ(f.game->fight_block_reason(creature), c.expected);
  }
}

// battle_block_reason looks at the companion alone, while team_battle_block_reason is empty as
// soon as one creature of the group can fight.
TEST(GameStateBattle, TeamBattlesNeedOneMemberAbleToFight) {
  GameFixture empty;
  EXPECT_EQ(empty.game->battle_block_reason(), "Aucun compagnon.");
  EXPECT_EQ(empty.game->team_battle_block_reason(), "Aucun compagnon.");
  EXPECT_TRUE(empty.game->fighters().empty());

  BattleGame f;
  auto a = f.member("Aqua");
  auto b = f.member("Brume");
  f.game->companion->is_sleeping = true;
  b->sick = true;
  EXPECT_EQ(f.game->battle_block_reason(), "Lumi dort.");
  EXPECT_EQ(f.game->team_battle_block_reason(), "");
  EXPECT_EQ(f.game->fighters(), std::vector<CreaturePtr>{a});
  // With Aqua too tired as well, nobody is left, and the reason reported is the companion's, not
  // Aqua's.
  a->need(Need::ENERGY) = 5.0;
  EXPECT_EQ(f.game->team_battle_block_reason(), "Lumi dort.");
  f.game->companion->is_sleeping = false;
  EXPECT_EQ(f.game->fighters(), std::vector<CreaturePtr>{f.game->companion});
}

// The second argument lists the participants and the third those who fainted. Effects are chosen
// per creature: a fainted one gets the "defeat" set whatever the side's outcome.
TEST(GameStateBattle, OutcomeChangesNeedsAndExperienceOfEachParticipant) {
  BattleGame f;
  auto a = f.member("Aqua");
  auto idle = f.member("Repos");
  f.game->companion->need(Need::ENERGY) = 8.0;  // -10 stops at the energy floor of 5
  a->need(Need::ENERGY) = 3.0;                  // already below the floor: the loss leaves it there
  a->need(Need::HAPPINESS) = 50.0;
  f.game->companion->need(Need::TRUST) = 99.0;  // +3 stops at 100
  const int64_t saves = f.game->saves_done;
  int changed = 0;
  f.game->companion_changed.connect([&] { ++changed; });
  // "inconnu" matches no creature and is skipped without stopping the ones after it.
  f.game->apply_battle_outcome("victory",
                               {f.game->companion->creature_uuid, "inconnu", a->creature_uuid},
                               {a->creature_uuid});
  EXPECT_EQ(f.game->companion->need(Need::ENERGY), 5.0);
  EXPECT_EQ(f.game->companion->need(Need::TRUST), 100.0);
  EXPECT_EQ(f.game->companion->experience, 20);
  // Fainted: the "defeat" effects although the side won.
  EXPECT_EQ(a->need(Need::ENERGY), 3.0);
  // The defeat effect takes 5 happiness: 50 becomes 45.
  EXPECT_EQ(a->need(Need::HAPPINESS), 45.0);
  EXPECT_EQ(a->experience, 5);
  EXPECT_EQ(idle->experience, 0);  // not a participant
  // One signal and one save cover the whole group, not one per participant.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(f.game->saves_done, saves + 1);
  // 20 experience: level 2.
  EXPECT_EQ(f.leveled, std::vector<std::string>{"Lumi:2:"});

  // No participants given: the companion alone; an outcome without effects still announces.
  f.game->apply_battle_outcome("fled");
  // Energy already sits at the floor, so this shows that fleeing cannot push it lower.
  EXPECT_EQ(f.game->companion->need(Need::ENERGY), 5.0);
  f.game->apply_battle_outcome("abandon");
  // One call with participants and two without make three signals, and the saves keep the same
  // pace.
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(f.game->saves_done, saves + 3);

  GameFixture none;
  const int64_t before = none.game->saves_done;
  none.game->apply_battle_outcome("victory");
  // Without a companion the call returns with nothing to save.
  EXPECT_EQ(none.game->saves_done, before);
}

TEST(GameStateBattle, LevelAnnouncementsNameTheMovesLearned) {
  // Moves are announced when their level lies above the old level and not above the new one. Going
  // from 1 to 3 gives "lueur" (2) and "halo" (3), while "charge" and "prisme" count as level 1 and
  // stay out.
  BattleGame f;
  SpeciesData sp = f.lumeli();
  sp.moves = {"charge", "lueur", "halo", "prisme"};
  sp.move_levels = {1, 2, 3};  // the fourth counts as level 1
  f.game->tables.species = std::make_shared<SpeciesCatalog>(std::vector<SpeciesData>{sp});
  // The balance is copied before the move is added, so the fixture's own table stays unchanged.
  auto table = std::make_shared<CreatureBalance>(*f.balance);
  // Only "lueur" gets a record, hence its display name "Lueur" in the result; "halo" has none and
  // falls back to its id.
  table->moves["lueur"] = MoveRecord::from_dict("lueur", Json{{"name", "Lueur"}});
  f.game->tables.balance = table;
  f.game->companion->experience = 60;  // level 3 from level 1
  f.game->_announce_levels(f.game->companion, 1);
  EXPECT_EQ(f.leveled, std::vector<std::string>{"Lumi:3:Lueur,halo,"});
  f.game->_announce_levels(f.game->companion, 3);  // no new level: silent
  EXPECT_EQ(f.leveled.size(), 1u);
}

// The checks run in order: unknown trainer, then the ladder, then whether anyone can fight. The
// ladder message uses the trainer's name, not the id.
TEST(GameStateBattle, DuelBlockReasons) {
  BattleGame f;
  EXPECT_EQ(f.game->duel_block_reason("personne"), "Dresseur inconnu.");
  EXPECT_EQ(f.game->duel_block_reason("second"), "Bats d'abord Tim.");
  EXPECT_EQ(f.game->duel_block_reason("first"), "");
  f.game->companion->is_sleeping = true;
  EXPECT_EQ(f.game->duel_block_reason("first"), "Lumi dort.");
  f.game->companion->is_sleeping = false;
  // duels maps a trainer id to the day number of the last win. Any entry opens the next trainer,
  // but only an entry for today holds back the reward.
  f.game->duels["first"] = f.game->today() - 30;  // beaten on any earlier day
  EXPECT_EQ(f.game->duel_block_reason("second"), "");
  EXPECT_TRUE(f.game->duel_reward_available("first"));
  f.game->duels["first"] = f.game->today();
  EXPECT_FALSE(f.game->duel_reward_available("first"));
  // A trainer with no entry has a reward waiting, whether or not the duel is unlocked.
  EXPECT_TRUE(f.game->duel_reward_available("second"));
}

TEST(GameStateBattle, FinishDuelRewardsOncePerDayOutsideTheCoinCap) {
  BattleGame f;
  auto a = f.member("Aqua");
  auto fallen = f.member("Brume");
  const std::string lead = f.game->companion->creature_uuid;
  // Care coins of the day already at the cap: the duel's coins still come.
  f.game->earn_coins(f.game->_hdefs().daily_coin_cap, true);
  // Read after the cap is filled, so the difference checked below comes from the duel alone.
  const int64_t coins = f.game->coins();
  const int64_t treats = f.game->inventory.count("friandise");
  std::vector<std::string> heard;
  f.game->inventory_changed.connect([&] { heard.push_back("inventory"); });
  f.game->companion_changed.connect([&] { heard.push_back("companion"); });
  const int64_t saves = f.game->saves_done;

  const ItemCounts reward = f.game->finish_duel(
      "first", "victory", {lead, a->creature_uuid, fallen->creature_uuid}, {fallen->creature_uuid});
  // The returned map joins the trainer's items with the coins, which appear under "pieces"
  // although the trainer's own reward does not list them.
  EXPECT_EQ(reward, (ItemCounts{{"friandise", 2}, {"pieces", 10}}));
  EXPECT_EQ(f.game->inventory.count("friandise"), treats + 2);
  EXPECT_EQ(f.game->coins(), coins + 10);
  EXPECT_EQ(f.game->duels.at("first"), f.game->today());
  // Trainer experience (40) for those who stood, then the outcome's: victory 20, defeat 5.
  EXPECT_EQ(f.game->companion->experience, 60);
  EXPECT_EQ(a->experience, 60);
  // The fallen one gets no share of the trainer's 40, only the 5 of a defeat.
  EXPECT_EQ(fallen->experience, 5);
  // The order matters here: the inventory is announced before the companion, and each of them
  // once.
  EXPECT_EQ(heard, (std::vector<std::string>{"inventory", "companion"}));
  // Reward and outcome go into a single save.
  EXPECT_EQ(f.game->saves_done, saves + 1);
  EXPECT_EQ(f.game->duel_block_reason("second"), "");

  // Again the same day: nothing given, the outcome still applies.
  EXPECT_TRUE(f.game->finish_duel("first", "victory", {lead}, {}).empty());
  EXPECT_EQ(f.game->coins(), coins + 10);
  EXPECT_EQ(f.game->inventory.count("friandise"), treats + 2);
  // Only the victory's 20 is added this time: 60 + 20 = 80.
  EXPECT_EQ(f.game->companion->experience, 80);
  // The next day the reward is back.
  f.t += 86400.0;
  EXPECT_EQ(f.game->finish_duel("first", "victory", {lead}, {}).at("pieces"), 10);
}

TEST(GameStateBattle, FinishDuelWithoutAWinOrATrainerOnlyAppliesTheOutcome) {
  BattleGame f;
  const std::string lead = f.game->companion->creature_uuid;
  // A lost duel gives the defeat's 5 experience but leaves no entry in duels, so the next trainer
  // stays locked.
  EXPECT_TRUE(f.game->finish_duel("first", "defeat", {lead}, {}).empty());
  EXPECT_EQ(f.game->companion->experience, 5);
  EXPECT_TRUE(f.game->duels.empty());
  EXPECT_TRUE(f.game->finish_duel("personne", "victory", {lead}, {}).empty());
  // An unknown trainer does not cancel the outcome: 5 + 20 = 25.
  EXPECT_EQ(f.game->companion->experience, 25);
  EXPECT_TRUE(f.game->duels.empty());
}

TEST(GameStateBattle, ADuelWithoutACompanionPaysNothing) {
  // Uses the bare fixture because BattleGame adopts a companion; the ladder therefore has to be
  // set by hand.
  GameFixture f;
  f.game->tables.trainer_defs = two_trainers();
  const int64_t coins = f.game->coins();
  EXPECT_TRUE(f.game->finish_duel("first", "victory", {}, {}).empty());
  EXPECT_EQ(f.game->coins(), coins);
  // The win is not recorded either, so it cannot unlock "second".
  EXPECT_TRUE(f.game->duels.empty());
  EXPECT_EQ(f.game->inventory.count("friandise"), 0);
}
