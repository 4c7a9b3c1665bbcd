/*
 * Drives care, team, refuge and remedy operations through the game state and compares the answers
 * the player reads. perform_action returns only a bool and sends its text through the
 * action_result signal, which the fixture collects, while the team, zone, release, remedy and
 * rename calls return the text themselves, empty on success. Waiting times are tested by adding
 * seconds to the fixture's t. Needs, residents and balance values are set directly on the live
 * game before the call under test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game_state_fixture.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

// One firing of action_result, copied so that a test can read it after the call has returned.
struct Result {
  std::string action;
  bool ok;
  std::string message;
};

struct CareFixture : GameFixture {
  std::vector<Result> results;
  CareFixture() {
    game->start({"--test-mode"});
    // Connected after start, so nothing sent while the game starts ends up in the results.
    game->action_result.connect([this](const std::string& a, bool ok, const std::string& m) {
      results.push_back({a, ok, m});
    });
  }
};

}  // namespace

TEST(Care, CooldownPerCreatureAndActionOnlyAfterSuccess) {
  CareFixture f;
  auto& lead = *f.game->companion;
  lead.need(Need::HUNGER) = 50.0;
  lead.need(Need::HYGIENE) = 50.0;
  ASSERT_TRUE(f.game->perform_action("feed"));
  EXPECT_EQ(f.results.back().message, "Lumeli se régale !");
  f.t += 3.0;
  // Only 3 s have passed, so the wait still holds. The clean that follows works at the same
  // instant, as each action has its own wait.
  EXPECT_FALSE(f.game->perform_action("feed"));
  EXPECT_EQ(f.results.back().message, "Un instant…");
  EXPECT_TRUE(f.game->perform_action("clean"));  // another action is free
  EXPECT_EQ(f.results.back().message, "Lumeli est tout propre.");
  f.t += 1.0;
  // The refused attempt at 3 s did not restart the wait, otherwise only 1 s of it would have
  // passed here.
  EXPECT_TRUE(f.game->perform_action("feed"));  // 4 s after the first feeding

  // A refused "play" on a sleeper starts no wait: a "feed" right after wakes it.
  lead.is_sleeping = true;
  // Long enough for the earlier waits to be over, so only the sleep can refuse the play.
  f.t += 10.0;
  EXPECT_FALSE(f.game->perform_action("play"));
  EXPECT_EQ(f.results.back().message, "Lumeli dort. Laisse-le se reposer.");
  EXPECT_TRUE(f.game->perform_action("feed"));
  EXPECT_FALSE(lead.is_sleeping);
  EXPECT_FALSE(f.game->perform_action("dance", "inconnu"));
}

TEST(Care, CoinsOnlyBelowTheThresholdWithinTheDailyCap) {
  CareFixture f;
  auto& lead = *f.game->companion;
  const int64_t start = f.game->coins();
  lead.need(Need::HUNGER) = 95.0;  // not below 90: no coins
  ASSERT_TRUE(f.game->perform_action("feed"));
  EXPECT_EQ(f.game->coins(), start);
  lead.need(Need::HUNGER) = 50.0;
  f.t += 5.0;
  ASSERT_TRUE(f.game->perform_action("feed"));
  // A feeding that starts below the threshold pays 2 coins.
  EXPECT_EQ(f.game->coins(), start + 2);
  // Bounds the loop, so a cap that never took effect ends in a failed check instead of a hang. At
  // most 100 rounds of 5 s take about eight minutes, which from 09:00 stays within one day.
  int guard = 0;
  while (guard++ < 100) {  // feed until the cap stops paying
    // Feeding raises hunger, so it is lowered each time to stay under the threshold for coins.
    lead.need(Need::HUNGER) = 10.0;
    f.t += 5.0;
    const int64_t before = f.game->coins();
    ASSERT_TRUE(f.game->perform_action("feed"));
    if (f.game->coins() == before) break;
  }
  // The 2 coins paid before the loop count towards the cap too.
  EXPECT_EQ(f.game->coins(), start + f.game->_hdefs().daily_coin_cap);
}

TEST(Care, FeedCountsAQuestEventAndSaves) {
  CareFixture f;
  // A goal of 3 feedings keeps the quest open after the first one, so its progress can still be
  // read as 1. The clean further down must not count.
  f.game->tables.quest_defs = std::make_shared<QuestBalance>(QuestBalance::from_dict(
      {{"quests",
        {{"repas", {{"giver", "Ancien"}, {"goal", {{"type", "feed"}, {"count", 3}}}, {"reward", {{"friandise", 1}}}}}}}}));
  ASSERT_TRUE(f.game->accept_quest("repas"));
  ASSERT_TRUE(f.game->perform_action("feed"));
  EXPECT_EQ(f.game->quests.progress_of("repas"), 1);
  ASSERT_TRUE(f.game->perform_action("clean"));
  EXPECT_EQ(f.game->quests.progress_of("repas"), 1);
  std::vector<std::string> order;
  // Connected only now, so the list holds just the signals of the soothe.
  f.game->companion_changed.connect([&] { order.push_back("changed"); });
  f.game->action_result.connect([&](const std::string&, bool, const std::string&) { order.push_back("result"); });
  const int64_t saves = f.game->saves_done;
  ASSERT_TRUE(f.game->perform_action("soothe"));
  EXPECT_EQ(f.results.back().message, "Lumeli respire calmement.");
  EXPECT_EQ(order, (std::vector<std::string>{"result", "changed"}));
  // One action makes one save, however many signals it sends.
  EXPECT_EQ(f.game->saves_done, saves + 1);
}

TEST(Team, RefusalsAndOrder) {
  CareFixture f;
  auto a = f.add_resident();
  auto b = f.add_resident();
  auto c = f.add_resident();
  auto egg = f.add_resident(false);
  a->nickname = "Alma";
  EXPECT_EQ(f.game->add_to_team("x"), "Créature introuvable.");
  EXPECT_EQ(f.game->add_to_team(egg->creature_uuid), "Un œuf reste au refuge.");
  EXPECT_EQ(f.game->add_to_team(a->creature_uuid), "");
  // Joining the team moves the creature from the refuge to where the player is.
  EXPECT_EQ(a->location, f.game->player_location);
  EXPECT_EQ(f.game->add_to_team(a->creature_uuid), "Alma est déjà dans ton équipe.");
  EXPECT_EQ(f.game->add_to_team(b->creature_uuid), "");
  // The limit of 3 includes the lead, who is not in the team list: the lead, Alma and b fill it.
  EXPECT_EQ(f.game->add_to_team(c->creature_uuid),
            "Ton équipe est complète (3) : retires-en une d'abord.");
  EXPECT_EQ(f.game->remove_from_team(f.game->companion->creature_uuid),
            "Le chef d'équipe reste avec toi : choisis d'abord un autre chef.");
  EXPECT_EQ(f.game->remove_from_team(c->creature_uuid), "Cette créature n'est pas dans ton équipe.");
  EXPECT_EQ(f.game->set_lead(c->creature_uuid), "Choisis un membre de ton équipe.");

  // The second member becomes lead; the old lead takes its place in the list.
  const auto old_lead = f.game->companion;
  EXPECT_EQ(f.game->set_lead(b->creature_uuid), "");
  EXPECT_EQ(f.game->companion, b);
  EXPECT_EQ(f.game->team, (std::vector<std::string>{a->creature_uuid, old_lead->creature_uuid}));
  EXPECT_EQ(old_lead->location, f.game->player_location);
  EXPECT_FALSE(old_lead->is_active_companion);

  // A swap to a team member drops it from the list; the old lead boards.
  EXPECT_TRUE(f.game->swap_companion(a->creature_uuid));
  EXPECT_EQ(f.game->team, std::vector<std::string>{old_lead->creature_uuid});
  // Unlike set_lead, which keeps the old lead in the team, a swap sends it to the refuge, at the
  // end of the residents.
  EXPECT_EQ(b->location, "refuge");
  EXPECT_EQ(f.game->residents.back(), b);
  EXPECT_FALSE(f.game->swap_companion(egg->creature_uuid));

  EXPECT_EQ(f.game->remove_from_team(old_lead->creature_uuid), "");
  EXPECT_EQ(old_lead->location, "refuge");
}

TEST(Refuge, ZonesCostAndReplace) {
  CareFixture f;
  f.game->inventory.items.clear();
  EXPECT_EQ(f.game->build_zone(6, "Feu"), "Terrain inconnu.");
  EXPECT_EQ(f.game->build_zone(-1, "Feu"), "Terrain inconnu.");
  EXPECT_EQ(f.game->build_zone(0, "Glace"), "Élément inconnu.");
  // The bag was empty from the start, yet the calls above complained about the plot or the
  // element: both are checked before the price.
  EXPECT_EQ(f.game->build_zone(0, "Feu"), "Il faut 2 carotte + 2 citrouille pour aménager une zone.");
  // Pays for exactly two zones at 2 + 2. The refused second Eau in between must cost nothing, or
  // the Feu could not be paid.
  f.game->inventory.add("carotte", 4);
  f.game->inventory.add("citrouille", 4);
  EXPECT_EQ(f.game->build_zone(0, "Eau"), "");
  EXPECT_EQ(f.game->build_zone(0, "Eau"), "C'est déjà une zone Eau.");
  EXPECT_EQ(f.game->build_zone(0, "Feu"), "");  // replaces, at full price again
  EXPECT_EQ(f.game->inventory.count("carotte"), 0);
  // Zones are keyed by the slot number written as text.
  EXPECT_EQ(f.game->zones.at("0"), "Feu");
  EXPECT_EQ(f.game->zone_slot_of("Feu"), 0);
  EXPECT_EQ(f.game->zone_slot_of("Eau"), -1);

  // Names come from the economy's items, its defaults included; an unknown item keeps its id.
  EXPECT_EQ(f.game->_cost_text({{"herbe", 1}, {"plume", 3}, {"remede", 2}}),
            "1 herbe médicinale + 3 plume + 2 remède");
}

TEST(Refuge, RestReleaseRemedyRename) {
  CareFixture f;
  auto member = f.add_resident();
  auto boarder = f.add_resident();
  auto egg = f.add_resident(false);
  ASSERT_EQ(f.game->add_to_team(member->creature_uuid), "");
  member->is_sleeping = true;
  member->need(Need::ENERGY) = 10.0;
  member->need(Need::HEALTH) = 50.0;
  boarder->need(Need::ENERGY) = 10.0;
  EXPECT_EQ(f.game->rest_team(), "");
  EXPECT_EQ(member->need(Need::ENERGY), 100.0);
  // Rest gives back 30 points of health, 50 + 30 = 80, while energy is filled up completely.
  EXPECT_EQ(member->need(Need::HEALTH), 80.0);
  EXPECT_FALSE(member->is_sleeping);
  // Only the team rests; the boarder in the refuge is not filled up.
  EXPECT_LT(boarder->need(Need::ENERGY), 100.0);

  std::vector<std::string> order;
  f.game->team_changed.connect([&] { order.push_back("team"); });
  f.game->creature_released.connect([&](const CreaturePtr&) { order.push_back("released"); });
  f.game->residents_changed.connect([&] { order.push_back("residents"); });
  EXPECT_EQ(f.game->release(f.game->companion->creature_uuid),
            "Ton compagnon ne peut pas être relâché : prends-en un autre d'abord.");
  EXPECT_EQ(f.game->release("x"), "Créature introuvable.");
  EXPECT_EQ(f.game->release(egg->creature_uuid), "Un œuf ne peut pas être relâché.");
  EXPECT_EQ(f.game->release(member->creature_uuid), "");
  // The three refused releases sent no signal, or they would stand here too. A team member leaves
  // the team first, so team_changed comes before the release itself.
  EXPECT_EQ(order, (std::vector<std::string>{"team", "released", "residents"}));
  EXPECT_TRUE(f.game->team.empty());

  // Remedy: the hint without one, even for a healthy creature; the rule refuses a healthy one.
  f.game->inventory.items.erase("remede");
  EXPECT_EQ(f.game->use_remedy(), "Il te faut un remède (cuisine : 2 herbes médicinales).");
  f.game->inventory.add("remede", 1);
  f.game->companion->need(Need::HEALTH) = 100.0;
  f.game->companion->sick = false;
  EXPECT_EQ(f.game->use_remedy(), "Lumeli est en pleine forme.");
  // A refused use does not spend the remedy.
  EXPECT_EQ(f.game->inventory.count("remede"), 1);
  boarder->sick = true;
  boarder->need(Need::HEALTH) = 45.0;
  EXPECT_EQ(f.game->use_remedy(boarder->creature_uuid), "");
  EXPECT_FALSE(boarder->sick);
  EXPECT_EQ(f.game->inventory.count("remede"), 0);

  struct Name {
    std::string in;
    std::string error;
    std::string nickname;
  };
  // Blanks at both ends are trimmed and control characters dropped before the length is checked,
  // so three spaces count as no name. The limit counts letters and not bytes: 17 plain letters are
  // refused, while 16 letters with an é, 17 bytes in UTF-8, pass.
  const Name names[] = {
      {"  Plume\n", "", "Plume"},
      {"Mé\x01lo\x1f", "", "Mélo"},
      {"   ", "Choisis un nom de 1 à 16 lettres.", ""},
      {"Abcdefghijklmnopq", "Choisis un nom de 1 à 16 lettres.", ""},
      {"Abcdéfghijklmnop", "", "Abcdéfghijklmnop"},
  };
  for (const auto& n : names) {
    // Reset before each row, so a refused rename shows that the old name was kept.
    boarder->nickname = "Avant";
    EXPECT_EQ(f.game->rename(boarder->creature_uuid, n.in), n.error) << n.in;
    EXPECT_EQ(boarder->nickname, n.error.empty() ? n.nickname : "Avant") << n.in;
  }
  EXPECT_EQ(f.game->rename("x", "Nom"), "Créature introuvable.");
}

TEST(Care, ACreatureThatFledDuringThePassIsNotFound) {
  // Each operation finds the boarder, runs its pass, and the boarder flees in it.
  struct Case {
    const char* name;
    std::function<bool(GameState&, const std::string&)> refused;
  };
  const Case cases[] = {
      {"add_to_team",
       [](GameState& g, const std::string& u) { return g.add_to_team(u) == "Créature introuvable."; }},
      {"use_remedy",
       [](GameState& g, const std::string& u) { return g.use_remedy(u) == "Créature introuvable."; }},
      {"perform_action", [](GameState& g, const std::string& u) { return !g.perform_action("feed", u); }},
      {"swap_companion", [](GameState& g, const std::string& u) { return !g.swap_companion(u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own game, because the creature is gone afterwards.
    CareFixture f;
    f.balance->boarding_level = 0.0;
    auto runaway = f.add_resident();
    // Enough neglect for the creature to flee as soon as the operation brings the simulation up to
    // date.
    runaway->neglect_hours = 30.0;
    // Sick and hungry, so a remedy or a feeding would have had something to do, and coins to pay,
    // had the creature stayed.
    runaway->sick = true;
    runaway->need(Need::HUNGER) = 10.0;
    const auto lead = f.game->companion;
    const ItemCounts bag = f.game->inventory.items;
    const int64_t coins = f.game->coins();
    EXPECT_TRUE(c.refused(*f.game, runaway->creature_uuid));
    EXPECT_EQ(f.game->find_resident(runaway->creature_uuid), nullptr);
    EXPECT_TRUE(f.game->team.empty());
    EXPECT_EQ(f.game->companion, lead);
    EXPECT_EQ(f.game->inventory.items, bag);  // the remedy stays in the bag
    EXPECT_EQ(f.game->coins(), coins);
    // The waits are keyed by creature and action joined with a bar. A care that failed must not
    // leave one behind.
    EXPECT_FALSE(f.game->last_action_utc.count(runaway->creature_uuid + "|feed"));
  }
  // A refused care tells why.
  CareFixture f;
  f.balance->boarding_level = 0.0;
  auto runaway = f.add_resident();
  runaway->neglect_hours = 30.0;
  ASSERT_FALSE(f.game->perform_action("feed", runaway->creature_uuid));
  ASSERT_FALSE(f.results.empty());
  EXPECT_EQ(f.results.back().message, "Créature introuvable.");
  EXPECT_FALSE(f.results.back().ok);
}

TEST(Team, ALeadThatCannotTakeOverIsRefused) {
  // A team entry naming no creature (an old save's leftover) cannot become the lead.
  CareFixture f;
  f.game->team = {"fantome"};
  const auto lead = f.game->companion;
  // The id is in the list, so the answer differs from the one for a non-member: the call fails
  // later, when no creature is found for it.
  EXPECT_EQ(f.game->set_lead("fantome"), "Impossible pour le moment.");
  EXPECT_EQ(f.game->companion, lead);
  // The failed take-over leaves the list as it was, the dangling entry included.
  EXPECT_EQ(f.game->team, std::vector<std::string>{"fantome"});
}
