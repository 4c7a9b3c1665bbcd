#include "rules/battle/battle_engine.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>

#include "battle_fixture.h"

using namespace tolvary;
using namespace tolvary::testing;

namespace {

struct Wild : BattleWorld {
  // "Braise" (a Feu creature, trust 40) against a wild Feuillu (Nature).
  std::unique_ptr<BattleEngine> engine(int rules, uint32_t seed) const {
    return BattleEngine::against_wild(battle_creature("braisou", "Braise", "u-1"),
                                      *catalog->by_id("feuillu"), *catalog, balance, seed, rules);
  }
};

// The number of the first "<N> dégâts" in the line, -1 when none.
int damage_in(const std::string& line) {
  static const std::regex re("(\\d+) dégâts");
  std::smatch m;
  return std::regex_search(line, m, re) ? std::stoi(m[1]) : -1;
}

// How many numbers a generator seeded with `seed` drew to reach `state` (-1 past 100).
int draws_from(uint32_t seed, uint64_t state) {
  Rng r(seed);
  for (int n = 0; n <= 100; ++n) {
    if (r.state() == state) return n;
    r.next_u32();
  }
  return -1;
}

}  // namespace

TEST(BattleTables, MakeFighterByStageAndLevel) {
  const CreatureBalance balance;
  const SpeciesData sp = battle_species("braisou", "Braisou", "Feu");
  struct Case {
    Stage stage;
    int level;
    int max_hp;
    double atk;
    size_t moves;
  };
  const Case cases[] = {
      {Stage::EGG, 1, 25, 5.0, 2},                                          // 0.5
      {Stage::BABY, 1, 30, 6.0, 2},                                         // 0.6
      {Stage::JUVENILE, 6, 45, 9.0, 4},                                     // 0.75 x 1.2
      {Stage::ADOLESCENT, 3, 49, 9.72, 3},                                  // 0.9 x 1.08 = 48.6 hp
      {Stage::ADULT, 1, 50, 10.0, 2},      {Stage::ADULT, 0, 50, 10.0, 2},  // level at least 1
  };
  for (const auto& c : cases) {
    const Fighter f = BattleEngine::make_fighter(sp, c.stage, 55.0, balance, "", c.level);
    SCOPED_TRACE(stage_index(c.stage) * 100 + c.level);
    EXPECT_EQ(f.max_hp, c.max_hp);
    EXPECT_EQ(f.hp, f.max_hp);
    EXPECT_NEAR(f.atk, c.atk, 1e-9);
    EXPECT_NEAR(f.def, c.atk, 1e-9);
    EXPECT_EQ(f.moves.size(), c.moves);
    EXPECT_EQ(f.name, "Braisou");
    EXPECT_EQ(f.stamina, 100);
    EXPECT_DOUBLE_EQ(f.bond, 0.55);
  }
  EXPECT_EQ(BattleEngine::make_fighter(sp, Stage::ADULT, 250.0, balance).bond, 1.0);
  EXPECT_EQ(BattleEngine::make_fighter(sp, Stage::ADULT, -4.0, balance).bond, 0.0);
  // A short stage table clamps the stage into it.
  CreatureBalance short_table;
  short_table.battle_stage_factor = {0.5, 0.8};
  EXPECT_EQ(BattleEngine::make_fighter(sp, Stage::ADULT, 0.0, short_table).max_hp, 40);
  EXPECT_EQ(BattleEngine::moves_known(sp, 4), (std::vector<std::string>{"coup", "braise", "soin"}));
}

TEST(BattleTables, TypeMultiplierClampsAndWeaknessesFollowIt) {
  const auto b = battle_balance();
  struct Case {
    std::string type;
    std::vector<std::string> targets;
    double expected;
  };
  const Case cases[] = {
      {"Feu", {"Nature"}, 1.5},
      {"Feu", {"Nature", "Nature"}, 1.75},  // 2.25 clamped to type_max
      {"Feu", {"Eau"}, 0.67},
      {"Feu", {"Eau", "Eau"}, 0.5},  // 0.4489 clamped to type_min
      {"Feu", {"Nature", "Eau"}, 1.5 * 0.67},
      {"Feu", {"Feu"}, 1.0},
      {"Normal", {"Nature"}, 1.0},  // not in the chart
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(BattleEngine::type_multiplier(*b, c.type, c.targets), c.expected, 1e-12) << c.type;
  }
  const Weaknesses w = BattleEngine::weaknesses(*b, battle_species("f", "F", "Nature"));
  EXPECT_EQ(w.weak, std::vector<std::string>{"Feu"});
  EXPECT_EQ(w.resist, std::vector<std::string>{"Eau"});
}

TEST(BattleEngine, SameSeedAndActionsGiveTheSameHistory) {
  const Wild w;
  const std::vector<std::string> actions = {"attack", "move:braise", "protect", "talent",
                                            "soothe", "move:coup",   "attack",  "retreat"};
  for (int rules : {1, 2}) {
    auto a = w.engine(rules, 424242);
    auto b = w.engine(rules, 424242);
    for (const auto& act : actions) {
      EXPECT_EQ(a->play_turn(act), b->play_turn(act));
    }
    EXPECT_EQ(a->history, b->history);
    EXPECT_EQ(a->rng.state(), b->rng.state());
    EXPECT_FALSE(a->history.empty());
  }
}

TEST(BattleEngine, GoldenHistoryForOneSeed) {
  const Wild w;
  auto e = w.engine(2, 7);
  for (const char* act : {"attack", "move:braise", "protect", "talent", "attack", "attack"}) {
    e->play_turn(act);
  }
  // Pinned: a change here means client and server of different builds would disagree.
  const std::vector<std::string> golden = {
      "Braise utilise Coup : 7 dégâts.",
      "Feuillu utilise Coup : 6 dégâts.",
      "Feuillu utilise Coup : 7 dégâts.",
      "Braise utilise Braise : 11 dégâts. C'est très efficace !",
      "Feuillu est brûlé !",
      "Feuillu souffre (brûlé) : 3 dégâts.",
      "Braise se protège.",
      "Feuillu utilise Coup : 2 dégâts. (protégé)",
      "Feuillu souffre (brûlé) : 3 dégâts.",
      "Feuillu utilise Braise : 5 dégâts.",
      "Braise est brûlé !",
      "Braise utilise Coup : 5 dégâts.",
      "Braise souffre (brûlé) : 3 dégâts.",
      "Feuillu souffre (brûlé) : 3 dégâts.",
      "Feuillu utilise Braise : 5 dégâts.",
      "Braise utilise Coup : 5 dégâts.",
      "Braise souffre (brûlé) : 3 dégâts.",
      "Feuillu souffre (brûlé) : 3 dégâts.",
      "Braise utilise Coup : 6 dégâts.",
      "Feuillu utilise Braise : 5 dégâts.",
      "Braise souffre (brûlé) : 3 dégâts.",
      "Feuillu souffre (brûlé) : 3 dégâts.",
  };
  EXPECT_EQ(e->history, golden);
}

TEST(BattleEngine, RulesOneAttackDamageStaysInItsRange) {
  // 10 x 12 / 22 x 1.4 = 7.64, x 1.1 for the player's bond (trust 40), x 0.9..1.1: 7.56..9.24.
  const Wild w;
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    auto e = w.engine(1, seed);
    for (const auto& line : e->play_turn("attack")) {
      if (line.rfind("Braise utilise attaque : ", 0) != 0) continue;
      if (line.find("(protégé)") != std::string::npos) continue;
      seen.insert(damage_in(line));
    }
  }
  EXPECT_EQ(seen, (std::set<int>{8, 9}));
}

TEST(BattleEngine, ProtectionCutsDamageButNeverBelowOne) {
  const Wild w;
  struct Case {
    double enemy_atk;
    std::set<int> expected;
  };
  // 7.64 x 0.35 x 0.9..1.1 = 2.41..2.94; a feeble attacker still does 1.
  for (const Case& c : {Case{10.0, {2, 3}}, Case{0.001, {1}}}) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      auto e = w.engine(1, seed);
      e->enemy().atk = c.enemy_atk;
      e->enemy().stamina = 0;  // no talent: the enemy attacks or protects
      for (const auto& line : e->play_turn("protect")) {
        if (line.rfind("Feuillu utilise attaque : ", 0) != 0) continue;
        EXPECT_NE(line.find(" (protégé)"), std::string::npos) << line;
        seen.insert(damage_in(line));
      }
    }
    EXPECT_EQ(seen, c.expected) << c.enemy_atk;
  }
}

TEST(BattleEngine, TurnLimitEndsInADrawWithTheEnemyTiring) {
  const Wild w;
  for (int rules : {1, 2}) {
    auto e = w.engine(rules, 99);
    make_tough(e->player());
    make_tough(e->enemy());
    e->enemy().moves = {"coup"};  // a burn would take a share of the huge hp
    for (int i = 0; i < 29; ++i) e->play_turn("protect");
    EXPECT_FALSE(e->is_over());
    e->play_turn("protect");
    EXPECT_EQ(e->result, "draw");
    EXPECT_EQ(e->turn, 31);
    EXPECT_EQ(e->history.back(), "Feuillu se lasse et s'éloigne.");
    EXPECT_TRUE(e->play_turn("attack").empty());
  }
}

TEST(BattleEngine, OrderDrawOnlyOnAFullTie) {
  const Wild w;
  for (bool tie : {true, false}) {
    auto e = w.engine(2, 5);
    e->enemy().moves.clear();  // its only choice is "protect", which draws nothing itself
    if (!tie) e->enemy().spd += 1.0;
    e->play_turn("protect");
    // The computer's choice, plus the order draw on equal priority and speed.
    EXPECT_EQ(draws_from(5, e->rng.state()), tie ? 2 : 1) << tie;
  }
}

TEST(BattleEngine, SoothingToFullCalmPacifies) {
  const Wild w;
  auto e = w.engine(1, 3);
  e->enemy().calm = 95.0;
  e->enemy().stamina = 0;
  e->play_turn("soothe");
  EXPECT_EQ(e->result, "pacified");
  EXPECT_EQ(e->history.back(), "Feuillu se calme et ne veut plus se battre.");
  // A hit takes 8 calm, never below 0.
  for (const auto& [before, after] : {std::pair{50.0, 42.0}, std::pair{5.0, 0.0}}) {
    auto hit = w.engine(1, 3);
    hit->enemy().calm = before;
    hit->enemy().stamina = 0;
    hit->play_turn("attack");
    EXPECT_DOUBLE_EQ(hit->enemy().calm, after) << before;
  }
}

TEST(BattleEngine, StunSkipsOneActionAndGuardsUntilTheNextOne) {
  const Wild w;
  auto e = w.engine(2, 11);
  e->enemy().moves.clear();  // the enemy only protects
  e->player().moves.push_back("engourdir");
  EXPECT_EQ(e->play_turn("move:engourdir"),
            (std::vector<std::string>{"Feuillu se protège.", "Braise utilise Engourdir.",
                                      "Feuillu est engourdi !"}));
  EXPECT_EQ(e->play_turn("move:engourdir"),
            (std::vector<std::string>{"Feuillu est engourdi et ne peut pas agir.",
                                      "Braise utilise Engourdir.", "Ça n'a aucun effet."}));
  EXPECT_EQ(e->play_turn("move:engourdir"),
            (std::vector<std::string>{"Feuillu se protège.", "Braise utilise Engourdir.",
                                      "Feuillu est engourdi !"}));
}

TEST(BattleEngine, BurnPoisonCureAndStamina) {
  const Wild w;
  {  // a burning hit, then the burn's end-of-turn damage: 6 % of 50 hp
    auto e = w.engine(2, 12);
    e->enemy().moves.clear();
    const auto lines = e->play_turn("move:braise");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Feuillu se protège.");
    EXPECT_NE(lines[1].find(" C'est très efficace ! (protégé)"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "Feuillu est brûlé !");
    EXPECT_EQ(lines[3], "Feuillu souffre (brûlé) : 3 dégâts.");
  }
  {  // a cure heals a quarter of max hp and ends the poison
    auto e = w.engine(2, 13);
    e->enemy().moves.clear();
    e->player().moves.push_back("soin");
    e->player().status = "poison";
    e->player().hp = 10;
    const auto lines = e->play_turn("move:soin");
    EXPECT_EQ(lines.back(), "Braise utilise Soin : +13 PV. Braise n'est plus empoisonné.");
    EXPECT_EQ(e->player().hp, 23);
    EXPECT_EQ(e->player().status, "");
  }
  {  // a move it cannot pay: the tired line, nothing paid, the turn's regeneration only
    auto e = w.engine(2, 14);
    e->enemy().moves.clear();
    e->player().moves.push_back("lourd");
    e->player().stamina = 50;
    EXPECT_EQ(e->play_turn("move:lourd").back(), "Braise est trop fatigué pour Lourd.");
    EXPECT_EQ(e->player().stamina, 60);
  }
  {  // a known move without a record does nothing
    auto e = w.engine(2, 15);
    e->enemy().moves.clear();
    e->player().moves.push_back("fantome");
    EXPECT_EQ(e->play_turn("move:fantome"), std::vector<std::string>{"Feuillu se protège."});
  }
}

TEST(BattleEngine, ValidActionsByRules) {
  const Wild w;
  auto r1 = w.engine(1, 1);
  auto r2 = w.engine(2, 1);
  for (const char* a : {"attack", "protect", "talent", "soothe", "retreat"}) {
    EXPECT_TRUE(r1->is_valid_action(a));
    EXPECT_TRUE(r2->is_valid_action(a));
  }
  EXPECT_FALSE(r1->is_valid_action("move:coup"));
  EXPECT_TRUE(r2->is_valid_action("move:coup"));
  EXPECT_FALSE(r2->is_valid_action("move:gonfle"));  // level 5
  for (const char* a : {"", "switch:0", "move:", "fuir"}) EXPECT_FALSE(r2->is_valid_action(a)) << a;
  const uint64_t state = r2->rng.state();
  EXPECT_TRUE(r2->play_turn("move:gonfle").empty());
  EXPECT_EQ(r2->rng.state(), state);
  EXPECT_EQ(r2->turn, 1);
}

TEST(BattleEngine, ComputerDebuffWeightLooksAtTheAttackModifier) {
  const Wild w;
  for (double atk_mod : {0.5, 1.0}) {
    std::set<std::string> chosen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      auto e = w.engine(2, seed);
      e->enemy().moves = {"grogne"};  // lowers defence, weighed by the attack modifier
      e->player().atk_mod = atk_mod;
      chosen.insert(e->choose_ai_action_v2());
    }
    if (atk_mod <= 0.5) {
      EXPECT_EQ(chosen, std::set<std::string>{"protect"});
    } else {
      EXPECT_EQ(chosen, (std::set<std::string>{"move:grogne", "protect"}));
    }
  }
}

// Draws per rules 2 turn against an enemy that only protects (priority 1, so no order draw):
// the computer's choice, then what the player's action draws, in its order.
TEST(BattleEngine, EachActionDrawsItsShareInTurn) {
  const Wild w;
  struct Case {
    const char* action;
    int draws;
    void (*tweak)(BattleEngine&);
  };
  const Case cases[] = {
      {"move:coup", 3, nullptr},       // choice, accuracy, damage spread
      {"move:braise", 4, nullptr},     // ... and the burn draw
      {"move:soin", 2, nullptr},       // choice, accuracy
      {"move:engourdir", 3, nullptr},  // a status move draws its chance always
      {"soothe", 2, nullptr},          // choice, soothe spread
      {"retreat", 2, nullptr},         // choice, retreat draw
      {"attack", 2, [](BattleEngine& e) { e.player().moves.clear(); }},    // basic hit: spread
      {"move:lourd", 1, [](BattleEngine& e) { e.player().stamina = 0; }},  // tired: no accuracy
      {"move:coup", 2,
       [](BattleEngine& e) {  // a miss stops after the accuracy draw
         auto table = std::make_shared<CreatureBalance>(*e.balance);
         table->moves["coup"].accuracy = -1.0;
         e.balance = table;
       }},
      {"move:braise", 3,
       [](BattleEngine& e) { e.player().atk = 1000.0; }},  // a knock-out: no burn draw
  };
  for (const auto& c : cases) {
    auto e = w.engine(2, 5);
    e->enemy().moves.clear();
    e->player().moves.insert(e->player().moves.end(), {"engourdir", "soin", "lourd"});
    if (c.tweak) c.tweak(*e);
    ASSERT_FALSE(e->play_turn(c.action).empty()) << c.action;
    EXPECT_EQ(draws_from(5, e->rng.state()), c.draws) << c.action;
  }
}

// Stamina sums stay whole numbers whatever 32-bit costs and regains the table holds.
TEST(BattleEngine, StaminaStaysInRangeWithExtremeTables) {
  Wild w;
  constexpr int top = std::numeric_limits<int>::max();
  w.balance->battle_stamina_max = top;
  w.balance->battle_stamina_regen = top;
  w.balance->moves["don"] =
      make_move("Don", "buff", 0, "Normal", "atk", 0.0, std::numeric_limits<int>::min());
  auto e = w.engine(2, 6);
  e->enemy().moves.clear();
  EXPECT_EQ(e->player().stamina, top);
  e->play_turn("protect");
  EXPECT_EQ(e->player().stamina, top);
  EXPECT_EQ(e->enemy().stamina, top);
  e->player().moves.push_back("don");
  e->play_turn("move:don");
  EXPECT_EQ(e->player().stamina, top);
}
