// The one-player acts on the server: place rules, the legacy care, the wild creature check,
// taming with treats and head starts, breeding replays and battle rules.
#include <gtest/gtest.h>

#include "base/strings.h"
#include "server/support/server_fixture.h"

namespace tolvary {
namespace {

// Fixture for the acts tests. household() creates and joins a player and fills the three uuid
// lists, so it must run before a test reads `team_` or `boarders_`; step() then sends one act and
// returns its result.
class ActsTest : public ServerTest {
 protected:
  // A player whose refuge holds three mochi (two in the team, one boarding), who knows the
  // vulpyr and carries two treats.
  std::shared_ptr<WsTestClient> household(std::optional<int> tz = {}) {
    const Json save = make_save(clock_, "lumeli", [](GameState& gs) {
      for (int i = 0; i < 3; ++i) {
        const CreaturePtr c = gs.tame("mochi");
        ASSERT_TRUE(c);
        // Full needs keep outcomes from depending on the levels a new creature starts with.
        for (const Need n : {Need::TRUST, Need::HAPPINESS, Need::HEALTH, Need::ENERGY}) {
          c->set_need(n, 100);
        }
      }
      gs.companion->set_need(Need::ENERGY, 100);
      gs.companion->set_need(Need::TRUST, 100);  // a close bond soothes faster
      gs.companion->is_sleeping = false;
      // Starting to tame a species that is not yet discovered is refused, so the vulpyr has to be
      // known beforehand.
      gs.discover("vulpyr");
      gs.inventory.items["friandise"] = 2;
    });
    // A test may call household() several times, each with a new player, so uuids of the previous
    // one must go.
    resident_uuids_.clear();
    team_.clear();
    boarders_.clear();
    const Json residents = save["residents"];
    for (const auto& r : residents) resident_uuids_.push_back(r.value("creature_uuid", ""));
    auto client = connect();
    const auto welcome = join(*client, add_account("Alix", save), "0.31.0", tz);
    EXPECT_TRUE(welcome.has_value());
    // Who is in the team is read from the server's welcome rather than assumed from the order of
    // taming.
    const Json& team = (*welcome)["save"]["team"];
    for (const auto& u : resident_uuids_) {
      bool in = false;
      for (const auto& t : team) in = in || t == u;
      (in ? team_ : boarders_).push_back(u);
    }
    // Tests index `team_[1]` and `boarders_[0]` directly, so this split is a precondition for
    // them.
    EXPECT_EQ(team_.size(), 2u);
    EXPECT_EQ(boarders_.size(), 1u);
    return client;
  }

  // The act's result, with between acts the time the frame gate needs.
  Json step(WsTestClient& client, const Json& message, std::vector<Json>* before = nullptr) {
    advance(110);
    return act(client, message, before);
  }

  // A "sync" frame carries the changed save, so finding one among the frames that came ahead of a
  // result shows that the act altered it.
  static bool has_sync(const std::vector<Json>& frames) {
    for (const auto& j : frames) {
      if (j.value("t", "") == "sync") return true;
    }
    return false;
  }

  std::vector<std::string> resident_uuids_, team_, boarders_;
};

TEST_F(ActsTest, PlaceRulesBeforeAndAfterTheFirstMove) {
  auto client = household();
  struct Case {
    Json act;
    std::string away_text;  // the refusal for a player away from the right place
    bool refused_before_moving;
  };
  // The list is built after household() because several acts need its uuids.
  const std::vector<Case> cases = {
      {{{"kind", "team_remove"}, {"uuid", team_[0]}}, "L'équipe se compose à l'ordinateur du refuge.", false},
      {{{"kind", "build_zone"}, {"slot", 0}, {"element", "feu"}}, "Les zones s'aménagent au refuge.", false},
      {{{"kind", "rest"}}, "On se repose au refuge.", false},
      {{{"kind", "quest_accept"}, {"id", "premiers_soins"}}, "Parle au villageois au village.", false},
      {{{"kind", "duel_start"}, {"trainer", "apprenti"}}, "Ce dresseur ne t'attend pas ici.", false},
      {{{"kind", "swap"}, {"uuid", team_[1]}}, "Va au refuge pour changer de compagnon.", true},
      {{{"kind", "harvest"}}, "Le potager est au refuge.", true},
      {{{"kind", "care"}, {"action", "feed"}, {"target", boarders_[0]}}, "Cette créature vit au refuge.", true},
  };
  // Until the first move the server has no reported place. The first five acts are then not
  // refused for their place, though they may fail for another reason, so only the text is
  // compared; the last three are refused already.
  for (const Case& c : cases) {
    const Json r = step(*client, c.act);
    if (c.refused_before_moving) {
      EXPECT_EQ(r.value("message", ""), c.away_text) << c.act.dump();
    } else {
      EXPECT_NE(r.value("message", ""), c.away_text) << c.act.dump();
    }
  }
  // The forest is the wrong place for all eight acts, so each must now fail with its own text.
  move(*client, "foret", 0, 0);
  for (const Case& c : cases) {
    const Json r = step(*client, c.act);
    EXPECT_FALSE(r.value("ok", true)) << c.act.dump();
    EXPECT_EQ(r.value("message", ""), c.away_text) << c.act.dump();
  }
  // A team member is cared for anywhere; a boarder in the refuge.
  const Json member = step(*client, {{"kind", "care"}, {"action", "play"}, {"target", team_[1]}});
  EXPECT_NE(member.value("message", ""), "Cette créature vit au refuge.");
  move(*client, "refuge", 0, 0);
  const Json boarder = step(*client, {{"kind", "care"}, {"action", "play"}, {"target", boarders_[0]}});
  EXPECT_NE(boarder.value("message", ""), "Cette créature vit au refuge.");
}

TEST_F(ActsTest, UnknownActionsAndKinds) {
  auto client = household();
  const std::string companion = companion_uuid();
  // The "care" act does not accept the companion as its target; the companion is looked after
  // through the separate "care" message sent below.
  const std::vector<Json> unknown = {
      {{"kind", "care"}, {"action", "feed"}, {"target", companion}},
      {{"kind", "care"}, {"action", "danse"}, {"target", team_[0]}},
      {{"kind", "voler"}},
      {{"kind", "trade"}, {"to", 2}},
  };
  for (const Json& a : unknown) {
    std::vector<Json> before;
    const Json r = step(*client, a, &before);
    EXPECT_FALSE(r.value("ok", true)) << a.dump();
    EXPECT_EQ(r.value("message", ""), "Action inconnue.") << a.dump();
    // The refusal echoes the kind it was sent, even an unknown one, so a client can match it to
    // its request.
    EXPECT_EQ(r.value("kind", ""), a.value("kind", "")) << a.dump();
    EXPECT_FALSE(has_sync(before));
  }
  // This message has its own frame type and is answered by "state", not by an act result. A
  // refusal carries no companion data.
  client->send({{"t", "care"}, {"op", "care-0000000000000000"}, {"action", "danse"}});
  const auto state = client->next_of("state");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->value("message", ""), "Action inconnue.");
  EXPECT_FALSE(state->contains("companion"));
  // The legacy care of the companion sends no "sync": the periodic flush writes it.
  client->send({{"t", "care"}, {"op", "care-0000000000000001"}, {"action", "clean"}});
  std::optional<Json> reply;
  bool synced = false;
  // Reads up to the "state" reply and notes any "sync" on the way. If no frame comes within the
  // wait, the loop ends and the missing reply fails the next assertion.
  while (auto j = client->next(1000)) {
    synced = synced || j->value("t", "") == "sync";
    if (j->value("t", "") == "state") {
      reply = j;
      break;
    }
  }
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->value("ok", false)) << reply->dump();
  EXPECT_EQ((*reply)["companion"].value("creature_uuid", ""), companion);
  EXPECT_FALSE(synced);
}

TEST_F(ActsTest, WildCreatureCheck) {
  // 08:00 UTC: noon at +240 minutes, 22:00 at -600.
  struct Case {
    // The zone is given at join. Without one the local hour is unknown, so the night rule does not
    // refuse and the check goes on to discovery.
    std::optional<int> tz;
    std::string place;
    std::string wild;
    // Hulobraise is both night-only and undiscovered here, so the first row also fixes the order:
    // the hour is checked before the species. In the last two rows the spot is missing from the
    // place, either because it belongs elsewhere or because it does not exist.
    std::string message;
  } cases[] = {
      {240, "foret", "Hulobraise", "Cette créature ne sort que la nuit."},
      {std::nullopt, "foret", "Hulobraise", "Observe d'abord cette espèce."},
      {-600, "foret", "Hulobraise", "Observe d'abord cette espèce."},
      {240, "village", "Vulpyr", "Cette créature n'est pas ici."},
      {240, "foret", "Personne", "Cette créature n'est pas ici."},
  };
  for (const Case& c : cases) {
    // Each case needs a new connection, since the time zone belongs to the join.
    auto client = household(c.tz);
    move(*client, c.place, 0, 0);
    const Json r = step(*client, {{"kind", "tame_start"}, {"wild", c.wild}});
    EXPECT_EQ(r.value("message", ""), c.message) << c.wild << " " << c.tz.value_or(9999);
    client->close();
    advance(10);
    settle();
  }
}

TEST_F(ActsTest, TreatsAreSpentAndSynced) {
  auto client = household();
  move(*client, "foret", 0, 0);
  const Json start = step(*client, {{"kind", "tame_start"}, {"wild", "Vulpyr"}});
  ASSERT_TRUE(start.value("ok", false)) << start.dump();
  EXPECT_DOUBLE_EQ(start.value("progress", -1.0), 0.0);
  EXPECT_TRUE(start["genome"].is_object());
  std::vector<Json> before;
  // Observing uses up no item, so the save is unchanged and no "sync" is sent.
  const Json observe = step(*client, {{"kind", "tame_step"}, {"action", "observe"}}, &before);
  EXPECT_TRUE(observe.contains("progress"));
  EXPECT_FALSE(has_sync(before));
  // The two treats go down to 1 and then 0. If a treat ends the encounter, the loop stops early.
  for (int left = 1; left >= 0; --left) {
    before.clear();
    const Json treat = step(*client, {{"kind", "tame_step"}, {"action", "treat"}}, &before);
    ASSERT_TRUE(has_sync(before)) << treat.dump();
    // Reading the last frame relies on the "sync" arriving directly before the act's result.
    EXPECT_EQ(before.back()["save"]["inventory"]["items"].value("friandise", 0), left);
    if (treat.value("over", false)) break;
  }
  before.clear();
  const Json none = step(*client, {{"kind", "tame_step"}, {"action", "treat"}}, &before);
  // The encounter may already be over, in which case the refusal names that instead of the empty
  // bag. Neither refusal may touch the save.
  if (none.value("message", "") != "Aucune rencontre en cours.") {
    EXPECT_EQ(none.value("message", ""), "Plus de friandises : cuisine-en au refuge.");
  }
  EXPECT_FALSE(has_sync(before));
  const Json leave = step(*client, {{"kind", "tame_leave"}});
  // Leaving succeeds whether or not the encounter had already ended, and afterwards there is
  // nothing to act on.
  EXPECT_TRUE(leave.value("ok", false));
  EXPECT_EQ(step(*client, {{"kind", "tame_step"}, {"action", "play"}}).value("message", ""),
            "Aucune rencontre en cours.");
}

TEST_F(ActsTest, BreedingReplayMakesOneEgg) {
  auto client = household();
  // The `op` identifies this one request; sending the same value again is what makes it a replay.
  // One parent is in the team and the other is boarding.
  const Json breed = {{"kind", "breed"}, {"op", "breed-00112233aabbccdd"},
                      {"a", team_[0]}, {"b", boarders_[0]}};
  std::vector<Json> before;
  const Json first = step(*client, breed, &before);
  ASSERT_TRUE(first.value("ok", false)) << first.dump();
  ASSERT_TRUE(has_sync(before));
  // The egg is stored as a resident: three creatures plus one egg make four.
  const size_t residents = before.back()["save"]["residents"].size();
  EXPECT_EQ(residents, 4u);
  settle();
  // Sent again after a reconnection: answered, not run again.
  client->close();
  advance(10);
  settle();
  // Only one account exists in this test, so the first token is this player's.
  auto back = player(accounts_->by_token.begin()->first);
  before.clear();
  const Json again = step(*back, breed, &before);
  // The replay must return the first egg's uuid, and the absence of a "sync" shows that the act
  // did not run a second time.
  EXPECT_EQ(again.value("egg", ""), first.value("egg", ""));
  EXPECT_FALSE(has_sync(before));
  settle();
  // Looks at the stored account rather than at a reply, after settle() has let the server finish
  // its work.
  const Json& save = accounts_->by_token.begin()->second.save;
  int eggs = 0;
  for (const auto& r : save["residents"]) eggs += r.value("creature_uuid", "") == first.value("egg", "") ? 1 : 0;
  EXPECT_EQ(eggs, 1);
}

TEST_F(ActsTest, BattleRulesAreClamped) {
  auto client = household();
  move(*client, "foret", 0, 0);
  EXPECT_EQ(step(*client, {{"kind", "battle_step"}, {"action", "attack"}}).value("message", ""),
            "Aucun combat en cours.");
  struct Case {
    Json rules;
    int expected;
  } cases[] = {{7, 3}, {0, 1}, {nullptr, 1}, {2, 2}};
  // 7 is lowered to 3, 0 is raised to 1, and 2 passes unchanged. The null row leaves the field out
  // of the message altogether, which gives 1. Each round starts a new battle without finishing the
  // last one.
  for (const Case& c : cases) {
    Json a = {{"kind", "battle_start"}, {"wild", "Vulpyr"}};
    if (!c.rules.is_null()) a["rules"] = c.rules;
    const Json r = step(*client, a);
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    EXPECT_EQ(r.value("rules", 0), c.expected) << c.rules.dump();
    // The team is sent only under rules 3, where its other members can step in.
    EXPECT_EQ(r.contains("team"), c.expected == 3) << c.rules.dump();
    EXPECT_TRUE(r["companion"].contains("creature_uuid"));
    EXPECT_GE(r.value("seed", 0), 1);
  }
  EXPECT_EQ(step(*client, {{"kind", "battle_step"}, {"action", "voler"}}).value("message", ""),
            "Action inconnue.");
}

TEST_F(ActsTest, PacifiedBattleGivesOneHeadStart) {
  auto client = household();
  move(*client, "foret", 0, 0);
  // Soothe with the whole team (the next member steps in when one falls) until the wild
  // creature gives up; another outcome starts a new battle.
  const auto pacify = [&] {
    // Battles can end in other ways than pacifying, so up to twenty are tried, each limited to
    // sixty turns to keep the test finite.
    for (int battle = 0; battle < 20; ++battle) {
      Json r = step(*client, {{"kind", "battle_start"}, {"wild", "Vulpyr"}, {"rules", 3}});
      if (!r.value("ok", false)) {
        // ASSERT macros return without a value and cannot be used in a lambda that returns bool,
        // so the failure is recorded by hand.
        ADD_FAILURE() << r.dump();
        return false;
      }
      for (int turn = 0; turn < 60; ++turn) {
        std::vector<Json> before;
        r = step(*client, {{"kind", "battle_step"}, {"action", "soothe"}}, &before);
        // When the active creature has fallen, "soothe" is refused as unknown. The loop then tries
        // the two other team members in turn until one switch is accepted.
        for (int i = 1; i <= 2 && r.value("message", "") == "Action inconnue."; ++i) {
          r = step(*client, {{"kind", "battle_step"}, {"action", strf("switch:%d", i)}}, &before);
        }
        if (!r.value("over", false)) continue;
        // The end of a battle changes the save whatever its result, so a "sync" must come before
        // the final reply.
        EXPECT_TRUE(has_sync(before));
        if (r.value("result", "") == "pacified") return true;
        break;
      }
    }
    return false;
  };
  ASSERT_TRUE(pacify());
  // The `pacified` flag is a claim that the server checks against the battle it remembers. The
  // first start uses that battle up and begins at 40; the second sends the same flag and begins at
  // 0.
  const Json first = step(*client, {{"kind", "tame_start"}, {"wild", "Vulpyr"}, {"pacified", true}});
  ASSERT_TRUE(first.value("ok", false)) << first.dump();
  EXPECT_DOUBLE_EQ(first.value("progress", 0.0), 40.0);
  const Json second = step(*client, {{"kind", "tame_start"}, {"wild", "Vulpyr"}, {"pacified", true}});
  EXPECT_DOUBLE_EQ(second.value("progress", -1.0), 0.0);
  // Past two minutes the battle gives nothing.
  client->close();
  advance(10);
  settle();
  // A new household is a new player without any earlier battle, so the late case cannot lean on
  // the first part.
  client = household();
  move(*client, "foret", 0, 0);
  ASSERT_TRUE(pacify());
  // One millisecond past the two minutes, and step() adds another 110 before the act is sent.
  advance(120001);
  const Json late = step(*client, {{"kind", "tame_start"}, {"wild", "Vulpyr"}, {"pacified", true}});
  EXPECT_DOUBLE_EQ(late.value("progress", -1.0), 0.0);
}

}  // namespace
}  // namespace tolvary
