/*
 * Checks battles between teams: how the factories build or refuse them, switching and replacement
 * after a knock-out, trainers, and duels between two players. The Teams fixture makes engines with
 * fixed seeds, so a run can be repeated, and doom() and make_tough() force who falls without
 * depending on damage rolls. Single-player battles go through play_turn, duels through play_pvp
 * with one action per side, side 0 being the engine's player. Several tests also compare the
 * generator's state, because a draw too many or too few would shift the results that follow it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle_fixture.h"
#include "rules/battle/battle_engine.h"

using namespace tolvary;
using namespace tolvary::testing;

namespace {

// Builds teams whose uuids come from the nicknames ("Tison" gives "Tison-uuid"), so uuid lists can
// be written out by hand. Nicknames within a team should differ, or members would share a uuid.
struct Teams : BattleWorld {
  std::vector<CreatureState> team(const std::vector<std::string>& nicknames,
                                  const std::string& species = "braisou") const {
    std::vector<CreatureState> out;
    for (size_t i = 0; i < nicknames.size(); ++i) {
      out.push_back(battle_creature(species, nicknames[i], nicknames[i] + "-uuid"));
    }
    return out;
  }
  std::unique_ptr<BattleEngine> wild(const std::vector<std::string>& nicknames,
                                     uint32_t seed = 21) const {
    return BattleEngine::against_wild_team(team(nicknames), *catalog->by_id("feuillu"), *catalog,
                                           balance, seed);
  }
  // Side a is made of Feu creatures and side b of Eau ones, with the same base stats, so the first
  // fighters tie on speed unless a test changes it.
  std::unique_ptr<BattleEngine> duel(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b, uint32_t seed = 33) const {
    return BattleEngine::against_player(team(a), team(b, "goutte"), "Alice", "Bob", *catalog,
                                        balance, seed);
  }
};

// Falls to its burn at the end of the coming turn.
void doom(Fighter& f) {
  // The burn takes a share of max hp, 3 of 50, so 1 hp is not enough to outlast it, and protecting
  // does not prevent it. If a blow fells the fighter earlier in the turn, it is down all the same.
  f.hp = 1;
  f.status = "burn";
}

}  // namespace

TEST(BattleFactories, RulesAndRefusals) {
  const Teams t;
  const auto feuillu = *t.catalog->by_id("feuillu");
  const CreatureState lone = battle_creature("braisou", "Braise", "u");
  struct Case {
    int asked;
    int built;
  };
  // For a single creature the requested rules are clamped to 1 or 2: 0 gives 1, and 3 or 9 give 2.
  // The team bookkeeping stays unused, with an empty party and no uuid.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{9, 2}}) {
    auto e = BattleEngine::against_wild(lone, feuillu, *t.catalog, t.balance, 1, c.asked);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->rules, c.built) << c.asked;
    EXPECT_TRUE(e->party.empty());
    EXPECT_EQ(e->player().uuid, "");
  }
  CreatureState stranger = lone;
  stranger.species_id = "inconnu";
  // A factory that cannot put a fighter on each side answers null, whether a team is empty or its
  // species are unknown.
  EXPECT_FALSE(BattleEngine::against_wild(stranger, feuillu, *t.catalog, t.balance, 1, 2));
  EXPECT_FALSE(BattleEngine::against_wild_team({}, feuillu, *t.catalog, t.balance, 1));
  EXPECT_FALSE(BattleEngine::against_wild_team({stranger}, feuillu, *t.catalog, t.balance, 1));
  EXPECT_FALSE(BattleEngine::against_trainer(t.team({"A"}), {{"inconnu", 3}}, "Tim", *t.catalog,
                                             t.balance, 1));
  EXPECT_FALSE(BattleEngine::against_trainer({}, {{"goutte", 3}}, "Tim", *t.catalog, t.balance, 1));
  EXPECT_FALSE(BattleEngine::against_player(t.team({"A"}), {}, "a", "b", *t.catalog, t.balance, 1));
}

TEST(BattleFactories, WildTeamMatchesTheFirstMemberAndTrainerTeamsAreAdults) {
  const Teams t;
  auto team = t.team({"Braise", "Tison"});
  team[0].life_stage = Stage::JUVENILE;
  team[0].experience = 60;  // level 3
  auto e =
      BattleEngine::against_wild_team(team, *t.catalog->by_id("feuillu"), *t.catalog, t.balance, 8);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->rules, BattleEngine::RULES_LATEST);
  EXPECT_EQ(e->party.size(), 2u);
  EXPECT_EQ(e->player().name, "Braise");
  EXPECT_EQ(e->player().uuid, "Braise-uuid");
  EXPECT_EQ(e->enemy().name, "Feuillu");
  // The wild opponent takes its level and stage from the first member, here level 3 and the
  // juvenile factor of 0.75; Tison has no say in it.
  EXPECT_EQ(e->enemy().level, 3);
  EXPECT_EQ(e->enemy().max_hp, 41);  // 50 x 0.75 x 1.08 = 40.5, half away from zero
  EXPECT_EQ(e->participated, std::vector<int>{0});
  EXPECT_FALSE(e->is_duel());

  // The unknown species is skipped rather than sinking the whole team, so Feuillu moves up to
  // index 1. Trainer creatures are adults whatever the stage of the player's team.
  auto d = BattleEngine::against_trainer(team, {{"goutte", 4}, {"inconnu", 2}, {"feuillu", 6}},
                                         "Tim", *t.catalog, t.balance, 8);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->is_duel());
  ASSERT_EQ(d->enemy_party.size(), 2u);
  EXPECT_EQ(d->enemy().name, "Goutte");
  EXPECT_EQ(d->enemy().level, 4);
  EXPECT_EQ(d->enemy_party[1].max_hp, 60);  // adult, level 6: 50 x 1.2
  EXPECT_EQ(d->enemy().bond, 0.0);
  // Retreating and soothing belong to wild encounters; a duel refuses both.
  EXPECT_FALSE(d->is_valid_action("retreat"));
  EXPECT_FALSE(d->is_valid_action("soothe"));
  EXPECT_TRUE(d->is_valid_action("protect"));
}

TEST(BattleFactories, TeamFightersEnterByHealth) {
  const Teams t;
  struct Case {
    double health;
    int hp;
  };
  // Level 2: max hp 52; health below 35 still enters with 35 %, rounded half away from zero.
  const Case cases[] = {{100.0, 52}, {99.0, 51}, {50.0, 26}, {35.0, 18}, {10.0, 18}, {0.0, 18}};
  for (const auto& c : cases) {
    auto creature = battle_creature("braisou", "Braise", "u");
    creature.need(Need::HEALTH) = c.health;
    // 15 experience makes level 2, so max hp is 50 x 1.04 = 52. Health 99 then gives 51.48, hence
    // 51, while health 10 is raised to 35 %: 18.2, hence 18.
    creature.experience = 15;
    const auto f = BattleEngine::team_fighters({creature}, *t.catalog, *t.balance);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].level, 2);
    EXPECT_EQ(f[0].max_hp, 52);
    EXPECT_EQ(f[0].hp, c.hp) << c.health;
  }
  // A tiny species enters with at least 1 hp.
  SpeciesData tiny = battle_species("miette", "Miette", "Eau");
  // 35 % of 1 hp would round to 0, and the creature would enter already fallen.
  tiny.base_hp = 1;
  SpeciesCatalog cat({tiny});
  auto crumb = battle_creature("miette", "Miette", "m");
  crumb.need(Need::HEALTH) = 0.0;
  EXPECT_EQ(BattleEngine::team_fighters({crumb}, cat, *t.balance)[0].hp, 1);
}

TEST(BattleTeams, KnockOutWithMembersLeftAwaitsAReplacement) {
  const Teams t;
  auto e = t.wild({"Braise", "Tison", "Cendre"});
  // The enemy has to outlast the turn, so that the knock-out leads to a replacement and not to a
  // finished battle.
  make_tough(e->enemy());
  doom(e->player());
  const auto lines = e->play_turn("protect");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Braise est K.O. ! Choisis qui prend la relève.");
  EXPECT_EQ(e->history.back(), lines.back());
  EXPECT_TRUE(e->pending_switch);
  EXPECT_FALSE(e->is_over());
  EXPECT_EQ(e->knocked_out, std::vector<int>{0});
  EXPECT_EQ(e->alive_indices(), (std::vector<int>{1, 2}));
  // While a replacement is awaited, only a switch to a standing member is valid. Index 0 has
  // fallen and 3 is past the end; a space or a plus sign, which common number parsers accept, is
  // refused too.
  for (const char* a : {"attack", "protect", "move:coup", "switch:0", "switch:3", "switch:x",
                        "switch: 2", "switch:+2"}) {
    EXPECT_FALSE(e->is_valid_action(a)) << a;
  }
  EXPECT_TRUE(e->is_valid_action("switch:2"));

  // Taken before the replacement to show that it is free: no turn passes, nothing is drawn and the
  // enemy does not act.
  const int turn = e->turn;
  const uint64_t state = e->rng.state();
  const int enemy_hp = e->enemy().hp;
  EXPECT_EQ(e->play_turn("switch:2"), std::vector<std::string>{"Va, Cendre !"});
  EXPECT_EQ(e->turn, turn);
  EXPECT_EQ(e->rng.state(), state);
  EXPECT_EQ(e->enemy().hp, enemy_hp);
  EXPECT_FALSE(e->pending_switch);
  EXPECT_EQ(e->player().name, "Cendre");
  // Members are listed once they have entered the battle; Tison stayed on the bench and is absent.
  EXPECT_EQ(e->participant_uuids(), (std::vector<std::string>{"Braise-uuid", "Cendre-uuid"}));
  EXPECT_EQ(e->fainted_uuids(), std::vector<std::string>{"Braise-uuid"});

  // The last standing member falls: the defeat stands.
  doom(e->player());
  // Tison is emptied by hand so that nobody can replace Cendre. It is missing from fainted_uuids()
  // below, which therefore does not follow from hp alone: a member counts when it is knocked out
  // in play.
  e->party[1].hp = 0;
  e->play_turn("protect");
  EXPECT_EQ(e->result, "defeat");
  EXPECT_EQ(e->fainted_uuids(), (std::vector<std::string>{"Braise-uuid", "Cendre-uuid"}));
}

TEST(BattleTeams, VoluntarySwitchLetsTheEnemyActAndLeavesTheLimitToTheNextTurn) {
  const Teams t;
  auto e = t.wild({"Braise", "Tison"});
  make_tough(e->enemy());
  // Without "braise" the enemy cannot burn the newcomer, so nobody loses a share of the huge hp.
  e->enemy().moves = {"coup"};
  for (auto& f : e->party) make_tough(f);
  // Starts on the last allowed turn, 30. An ordinary action here would end in a draw; a voluntary
  // switch moves the counter to 31 without that check, and the next turn applies it.
  e->turn = t.balance->battle_turn_limit;
  const auto lines = e->play_turn("switch:1");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Braise revient. Va, Tison !");
  // Only the name is compared, since the computer may attack or protect depending on its draw.
  EXPECT_EQ(lines[1].rfind("Feuillu ", 0), 0u) << lines[1];  // the enemy acts on the newcomer
  EXPECT_EQ(e->turn, 31);
  EXPECT_FALSE(e->is_over());
  e->play_turn("protect");
  EXPECT_EQ(e->result, "draw");
  EXPECT_EQ(e->history.back(), "Feuillu se lasse et s'éloigne.");
}

TEST(BattleTeams, TrainerSendsItsNextCreatureThenLoses) {
  const Teams t;
  auto e = BattleEngine::against_trainer(t.team({"Braise"}), {{"goutte", 2}, {"feuillu", 2}}, "Tim",
                                         *t.catalog, t.balance, 4);
  ASSERT_TRUE(e);
  make_tough(e->player());
  doom(e->enemy());
  auto lines = e->play_turn("protect");
  // A trainer replaces its fallen creature within the same turn, without waiting for a choice. An
  // empty result means the battle goes on.
  EXPECT_EQ(lines.back(), "Tim envoie Feuillu !");
  EXPECT_EQ(e->result, "");
  EXPECT_EQ(e->enemy_active, 1);
  // enemy() follows enemy_active, so this is now Feuillu, the last of the trainer's team.
  doom(e->enemy());
  e->play_turn("protect");
  EXPECT_EQ(e->result, "victory");
}

TEST(BattleDuels, DuplicateNamesTakeTheirPlayersName) {
  const Teams t;
  // A name found on both sides gets its player's name on both, so the history lines stay
  // unambiguous; unique names are left as they are.
  auto e = t.duel({"Mochi", "Nuage"}, {"Mochi", "Pluie"});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->party[0].name, "Mochi (Alice)");
  EXPECT_EQ(e->party[1].name, "Nuage");
  EXPECT_EQ(e->enemy_party[0].name, "Mochi (Bob)");
  EXPECT_EQ(e->enemy_party[1].name, "Pluie");
  EXPECT_TRUE(e->pvp);
  EXPECT_TRUE(e->is_duel());
  // Empty player names become "?", so that lines naming a player are not left with a gap.
  auto unnamed =
      BattleEngine::against_player(t.team({"A"}), t.team({"B"}), "", "", *t.catalog, t.balance, 1);
  EXPECT_EQ(unnamed->player_name, "?");
  EXPECT_EQ(unnamed->trainer_name, "?");
}

TEST(BattleDuels, TimeRunsOutInADraw) {
  const Teams t;
  auto e = t.duel({"A"}, {"B"});
  make_tough(e->player());
  make_tough(e->enemy());
  // The limit is 30 turns: after 29 the duel is still open, the next one ends it, and later calls
  // return no lines and change nothing.
  for (int i = 0; i < 29; ++i) e->play_pvp("protect", "protect");
  EXPECT_FALSE(e->is_over());
  const auto lines = e->play_pvp("protect", "protect");
  EXPECT_EQ(lines.back(), "Le temps est écoulé : égalité !");
  EXPECT_EQ(e->result, "draw");
  EXPECT_TRUE(e->play_pvp("protect", "protect").empty());
}

TEST(BattleDuels, BothFallThenBothReplaceInOneStep) {
  const Teams t;
  auto e = t.duel({"A1", "A2"}, {"B1", "B2"});
  doom(e->player());
  doom(e->enemy());
  // Both burns finish their fighter at the end of the same turn. The announcements come in side
  // order, and both players then owe a replacement.
  const auto lines = e->play_pvp("protect", "protect");
  EXPECT_EQ(lines[lines.size() - 2], "A1 est K.O. ! Alice choisit qui prend la relève.");
  EXPECT_EQ(lines.back(), "B1 est K.O. ! Bob choisit qui prend la relève.");
  EXPECT_TRUE(e->needs_action(0));
  EXPECT_TRUE(e->needs_action(1));
  EXPECT_TRUE(e->valid_for(0, "switch:1"));
  EXPECT_FALSE(e->valid_for(0, "attack"));
  EXPECT_TRUE(e->valid_for(1, "switch:1"));
  EXPECT_FALSE(e->flipped);
  const int turn = e->turn;
  // Both replacements are given in one call, which passes no turn. Afterwards both sides choose
  // ordinary actions again.
  EXPECT_EQ(e->play_pvp("switch:1", "switch:1"),
            (std::vector<std::string>{"Alice envoie A2 !", "Bob envoie B2 !"}));
  EXPECT_EQ(e->turn, turn);
  EXPECT_TRUE(e->needs_action(0) && e->needs_action(1));
  EXPECT_FALSE(e->valid_for(1, "switch:0"));  // fallen
}

TEST(BattleDuels, OneSideReplacingMakesTheOtherWait) {
  const Teams t;
  auto e = t.duel({"A1"}, {"B1", "B2"});
  make_tough(e->player());
  doom(e->enemy());
  e->play_pvp("protect", "protect");
  EXPECT_FALSE(e->needs_action(0));
  EXPECT_TRUE(e->needs_action(1));
  // The side with nothing to choose answers with an empty string, and only that is valid for it.
  // The side that must replace may not stay silent.
  EXPECT_TRUE(e->valid_for(0, ""));
  EXPECT_FALSE(e->valid_for(0, "protect"));
  EXPECT_TRUE(e->valid_for(1, "switch:1"));
  EXPECT_FALSE(e->valid_for(1, ""));
  for (int stranger : {-1, 2}) {  // no third side: it neither plays nor waits
    EXPECT_FALSE(e->needs_action(stranger));
    EXPECT_FALSE(e->valid_for(stranger, "protect"));
    EXPECT_FALSE(e->valid_for(stranger, ""));
  }
  e->play_pvp("", "switch:1");
  // B2 is now active and nobody is behind it, so this fall ends the duel.
  doom(e->enemy());
  const auto lines = e->play_pvp("protect", "protect");
  EXPECT_EQ(lines.back(), "Alice remporte le duel !");
  EXPECT_EQ(e->result, "victory");
}

TEST(BattleDuels, FlippedViewPlaysTheSameLines) {
  const Teams t;
  auto a = t.duel({"Braise", "Tison", "Cendre"}, {"Goutte", "Perle"}, 77);
  // Copied before the first turn, so both engines start from the same generator state. Swapping
  // the sides then shows the same duel as Bob sees it.
  BattleEngine b = *a;
  b.swap_sides();
  EXPECT_EQ(b.player().name, "Goutte");
  EXPECT_EQ(b.player_name, "Bob");
  const char* moves[] = {"attack", "move:braise", "talent", "protect"};
  int step = 0;
  // The step bound stops the loop if the duel did not finish; the assertion after it would then
  // fail.
  while (!a->is_over() && step < 200) {
    std::string acts[2];
    for (int side = 0; side < 2; ++side) {
      ASSERT_EQ(a->needs_action(side), b.needs_action(side));
      // The action stays empty for a side that is waiting, which is its valid answer.
      if (!a->needs_action(side)) continue;
      const bool pending = side == 0 ? a->pending_switch : a->enemy_pending_switch;
      if (pending) {
        // alive_indices() lists the engine's own player side, so side 1's members are read from
        // the swapped engine.
        const BattleEngine& view = side == 0 ? *a : b;
        acts[side] = "switch:" + std::to_string(view.alive_indices().front());
      } else {
        // The two sides are one step apart in the list: at step 0 side 0 attacks while side 1 uses
        // "move:braise", at step 3 they use "protect" and "attack".
        acts[side] = moves[(step + side) % 4];
      }
      ASSERT_TRUE(a->valid_for(side, acts[side])) << acts[side];
      ASSERT_TRUE(b.valid_for(side, acts[side])) << acts[side];
    }
    const auto lines = a->play_pvp(acts[0], acts[1]);
    // The view takes the actions in the same side order as play_pvp, Alice's first, although its
    // player is Bob. The lines must match word for word.
    EXPECT_EQ(b.play_pvp_view(acts[0], acts[1]), lines);
    ++step;
  }
  ASSERT_TRUE(a->is_over());
  EXPECT_EQ(b.history, a->history);
  // The run went through knock-outs and replacements on the way.
  const auto has = [&](const std::string& part) {
    return std::any_of(a->history.begin(), a->history.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  // Without a knock-out and a replacement on the way, the comparison above would have left those
  // paths untried.
  EXPECT_TRUE(has("choisit qui prend la relève.")) << a->history.size();
  EXPECT_TRUE(has(" envoie "));
  EXPECT_TRUE(b.flipped);
  EXPECT_EQ(b.player().name, a->enemy().name);
  // The result is told from the engine's player side, so victory and defeat trade places in the
  // view while a draw stays a draw.
  const std::string mirrored = a->result == "victory"  ? "defeat"
                               : a->result == "defeat" ? "victory"
                                                       : a->result;
  EXPECT_EQ(b.result, mirrored);
}

// Draw order of rules 3: a voluntary switch draws the computer's choice and then what its
// action draws, never an order draw; a player duel draws the order only when both sides act
// and tie on priority and speed.
TEST(BattleTeams, SwitchesAndDuelTurnsDrawOnlyWhatTheyResolve) {
  const Teams t;
  // Replays a generator from the seed and counts the steps until its state matches: 0 means
  // nothing was drawn, -1 that 100 draws were not enough.
  const auto draws_from = [](uint32_t seed, uint64_t state) {
    Rng r(seed);
    for (int n = 0; n <= 100; ++n) {
      if (r.state() == state) return n;
      r.next_u32();
    }
    return -1;
  };
  auto e = t.wild({"Braise", "Tison"}, 9);
  e->enemy().moves.clear();  // it can only protect: the choice is its one draw
  e->play_turn("switch:1");
  EXPECT_EQ(draws_from(9, e->rng.state()), 1);

  struct Case {
    const char* a;
    const char* b;
    double b_speed_bonus;
    int draws;
  };
  const Case cases[] = {
      {"protect", "protect", 0.0, 1},   // full tie: the order draw
      {"protect", "protect", 1.0, 0},   // side b is faster
      {"switch:1", "protect", 0.0, 0},  // one acting side
      {"switch:1", "switch:1", 0.0, 0},
      {"move:coup", "protect", 0.0, 2},  // priority decides; accuracy and spread
  };
  for (const auto& c : cases) {
    auto d = t.duel({"A1", "A2"}, {"B1", "B2"}, 9);
    // Both fighters start with equal speed, so a bonus of 1.0 breaks the tie and the order draw
    // disappears.
    d->enemy().spd += c.b_speed_bonus;
    d->play_pvp(c.a, c.b);
    EXPECT_EQ(draws_from(9, d->rng.state()), c.draws) << c.a << " / " << c.b;
  }
}

// Two engines of the same seed fed the same actions, hostile ones among them, keep the same
// history; an action the engine refuses changes nothing, not even the generator.
TEST(BattleTeams, SameSeedSameHistoryAndRefusedActionsChangeNothing) {
  const Teams t;
  // The refused entries probe parsing: negative or too large indexes, capitals, a trailing space,
  // a move learnt at level 5. 4294967297 is 2^32 + 1, which cut to 32 bits would become the valid
  // index 1.
  const std::vector<std::string> actions = {"attack",
                                            "switch:1",
                                            "switch:-1",
                                            "switch:99999999999",
                                            "switch:4294967297",
                                            "move:",
                                            "move:nope",
                                            "move:gonfle",
                                            "fuir",
                                            "",
                                            "ATTACK",
                                            "attack ",
                                            "switch:1",
                                            "talent",
                                            "switch:2",
                                            "move:braise",
                                            "protect",
                                            "switch:0",
                                            "soothe",
                                            "retreat"};
  // The seed is fixed, so two calls with the same argument give engines that start out identical.
  const auto make = [&](bool trainer) {
    auto team = t.team({"Braise", "Tison", "Cendre"});
    return trainer ? BattleEngine::against_trainer(team, {{"goutte", 3}, {"feuillu", 4}}, "Tim",
                                                   *t.catalog, t.balance, 55)
                   : BattleEngine::against_wild_team(team, *t.catalog->by_id("feuillu"), *t.catalog,
                                                     t.balance, 55);
  };
  for (bool trainer : {false, true}) {
    auto a = make(trainer);
    auto b = make(trainer);
    int played = 0;
    for (int round = 0; round < 6 && !a->is_over(); ++round) {
      for (const auto& act : actions) {
        // Validity, generator state, turn and history length are noted before the call, to compare
        // with what a refused action leaves behind.
        const bool valid = a->is_valid_action(act);
        const uint64_t state = a->rng.state();
        const int turn = a->turn;
        const size_t lines = a->history.size();
        const auto answer = a->play_turn(act);
        // The second engine receives the refused actions as well; if one of them changed anything
        // in just one engine, the two would drift apart here.
        EXPECT_EQ(answer, b->play_turn(act)) << act;
        if (!valid) {
          EXPECT_TRUE(answer.empty()) << act;
          EXPECT_EQ(a->rng.state(), state) << act;
          EXPECT_EQ(a->turn, turn) << act;
          EXPECT_EQ(a->history.size(), lines) << act;
        } else {
          ++played;
        }
        // A pending replacement takes the first standing member.
        if (a->pending_switch) {
          // Left pending, the replacement would make the engine refuse everything but a suitable
          // switch for the rest of the list, and little would be tested.
          const std::string pick = "switch:" + std::to_string(a->alive_indices().front());
          EXPECT_EQ(a->play_turn(pick), b->play_turn(pick));
        }
      }
    }
    // Guards against a run where nearly everything was refused, which would satisfy the
    // comparisons below without testing much.
    EXPECT_GT(played, 5) << trainer;
    EXPECT_EQ(a->history, b->history);
    EXPECT_EQ(a->rng.state(), b->rng.state());
    EXPECT_EQ(a->participant_uuids(), b->participant_uuids());
    EXPECT_EQ(a->fainted_uuids(), b->fainted_uuids());
  }
}

// How a player duel ends when fighters fall: the side left standing wins, nobody left draws.
TEST(BattleDuels, EndingsByWhoIsLeftStanding) {
  const Teams t;
  struct Case {
    bool a_falls;
    bool b_falls;
    std::string result;
    std::string line;
  };
  // The result is told from Alice's side: when her fighter alone falls it is "defeat", while the
  // line names Bob as the winner.
  const Case cases[] = {
      {true, true, "draw", "Les deux équipes sont épuisées : égalité !"},
      {false, true, "victory", "Alice remporte le duel !"},
      {true, false, "defeat", "Bob remporte le duel !"},
  };
  for (const auto& c : cases) {
    auto e = t.duel({"A"}, {"B"});
    // With one creature per team a fall leaves no replacement, so the first turn decides. The
    // tough fighter cannot be felled by chance in the same turn.
    c.a_falls ? doom(e->player()) : make_tough(e->player());
    c.b_falls ? doom(e->enemy()) : make_tough(e->enemy());
    const auto lines = e->play_pvp("protect", "protect");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.line);
    EXPECT_EQ(e->result, c.result);
    EXPECT_FALSE(e->needs_action(0) || e->needs_action(1));
  }
}

// Lockstep turns with a switch, an order draw, a burn and protection, side b's bond included.
TEST(BattleDuels, GoldenHistoryForOneSeed) {
  const Teams t;
  auto e = t.duel({"Braise", "Tison"}, {"Goutte"}, 7);
  // The third pair shows that a switch resolves before the other side's attack: Goutte's blow
  // lands on Tison, not on Braise. In the second, "talent" prints a Coup line, which protection
  // brings down to 2 damage.
  for (const auto& [a, b] :
       std::vector<std::pair<const char*, const char*>>{{"move:braise", "attack"},
                                                        {"protect", "talent"},
                                                        {"switch:1", "attack"},
                                                        {"attack", "protect"}}) {
    e->play_pvp(a, b);
  }
  // Pinned: a change here means the two players' clients and the server would disagree.
  const std::vector<std::string> golden = {
      "Goutte utilise Coup : 7 dégâts.",
      "Braise utilise Braise : 5 dégâts. Ce n'est pas très efficace…",
      "Goutte est brûlé !",
      "Goutte souffre (brûlé) : 3 dégâts.",
      "Braise se protège.",
      "Goutte utilise Coup : 2 dégâts. (protégé)",
      "Goutte souffre (brûlé) : 3 dégâts.",
      "Alice rappelle Braise et envoie Tison !",
      "Goutte utilise Coup : 6 dégâts.",
      "Goutte souffre (brûlé) : 3 dégâts.",
      "Goutte se protège.",
      "Tison utilise Coup : 2 dégâts. (protégé)",
      "Goutte souffre (brûlé) : 3 dégâts.",
  };
  EXPECT_EQ(e->history, golden);
  // The counter starts at 1 and the four pairs each pass a turn, the one with the switch included.
  EXPECT_EQ(e->turn, 5);
}
