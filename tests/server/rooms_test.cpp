// The rooms of two players on the server: duo minigames on one seed, friendly duels played in
// lockstep with their time-outs and forfeits, and pet-home visits with their bounded relays.
#include <gtest/gtest.h>

#include "rules/battle/battle_engine.h"
#include "rules/minigame/minigame_sim.h"
#include "server/support/server_fixture.h"

namespace tolvary {
namespace {

// The server measures a round on the test clock, so a test must advance at least this far before
// it finishes a solo round. A duo also needs the 3000 ms countdown first, 30000 ms in all from the
// join.
constexpr int64_t ROUND_MS = 27000;  // 30 s rounds, 0.9 of them at least

// Each test builds its players with keeper(), drives them with step() and reads what the server
// pushed with next() or collect(). duo(), duel() and visit() bring two players to a running room
// and read the opening frames, so a test that follows them starts with the next frame of interest.
// Time passes through advance(), which is why the waits below can be set to within a few
// milliseconds of a limit.
class RoomsTest : public ServerTest {
 protected:
  // Copies share one connection and one queue, as both are shared pointers. That is also why the
  // helpers can take a const Keeper& and still send, read and empty the queue.
  struct Keeper {
    std::shared_ptr<WsTestClient> c;
    int64_t id = 0;
    std::string uuid;  // the companion
    // Frames that came before an act's result, read before the connection's next ones.
    std::shared_ptr<std::deque<Json>> early = std::make_shared<std::deque<Json>>();
    WsTestClient* operator->() const { return c.get(); }
    WsTestClient& operator*() const { return *c; }
  };

  // A rested player standing in the village at (x, 0).
  Keeper keeper(const std::string& name, double x = 0, const std::string& version = "0.31.0") {
    // Every listed need is set to 100 and the companion is awake, so its condition is the same at
    // the start of each test.
    const Json save = make_save(clock_, "lumeli", [](GameState& gs) {
      for (const Need n : {Need::HUNGER, Need::ENERGY, Need::HYGIENE, Need::HAPPINESS, Need::TRUST,
                           Need::HEALTH}) {
        gs.companion->set_need(n, 100);
      }
      gs.companion->is_sleeping = false;
    });
    Keeper k;
    k.c = connect();
    const auto welcome = join(*k.c, add_account(name, save), version);
    // An EXPECT, because gtest's ASSERT macros only compile in functions returning void. When the
    // join fails the test is marked as failed but runs on, with id 0.
    EXPECT_TRUE(welcome.has_value());
    k.id = welcome ? (*welcome)["id"].get<int64_t>() : 0;
    k.uuid = companion_uuid();
    // The move is a frame like any other, so it gets the same gap as step() leaves before an act.
    advance(110);
    move(*k.c, "village", x, 0);
    return k;
  }

  // The act's result, with before it the time the frame gate needs.
  Json step(const Keeper& k, const Json& message) {
    advance(110);
    // The server may push room frames before it answers the act. They are kept in arrival order
    // for next() and collect(); without this, a "start" that overtakes the result of the join
    // would be lost and the test would wait for it in vain.
    std::vector<Json> before;
    const Json result = act(*k, message, &before);
    k.early->insert(k.early->end(), before.begin(), before.end());
    return result;
  }

  // The next frame of that type; others before it are dropped.
  std::optional<Json> next(const Keeper& k, std::string_view type) {
    // The queue goes first because its frames are older than anything still on the connection.
    // Reading one type discards the other types ahead of it, so a test that needs two types must
    // ask for them in the order they arrive.
    while (!k.early->empty()) {
      const Json j = k.early->front();
      k.early->pop_front();
      if (j.value("t", "") == type) return j;
    }
    return k->next_of(type);
  }

  // Every frame of that type the client received before the server answered a ping, that
  // is once the server has handled everything sent before.
  std::vector<Json> collect(const Keeper& k, std::string_view type) {
    // The ping works as a barrier: its pong shows that the server has handled this connection's
    // earlier frames, so an empty answer means that nothing was sent, not that the test looked too
    // soon. Frames of other types are dropped. With an empty type it serves purely as that
    // barrier. The ping itself counts as a frame for the rate limit.
    std::vector<Json> out;
    for (const auto& j : *k.early) {
      if (j.value("t", "") == type) out.push_back(j);
    }
    k.early->clear();
    k->send({{"t", "ping"}});
    while (auto j = k->next(3000)) {
      const std::string t = j->value("t", "");
      if (t == "pong") return out;
      if (t == type) out.push_back(*j);
    }
    ADD_FAILURE() << "no pong";
    return out;
  }

  static void expect_refusal(const Json& result, const std::string& message) {
    // The default is true so that a result without "ok" fails here instead of passing as a
    // refusal.
    EXPECT_FALSE(result.value("ok", true)) << result.dump();
    EXPECT_EQ(result.value("message", ""), message) << result.dump();
  }

  // A invites B to the feast game and B joins; both read "start".
  void duo(const Keeper& a, const Keeper& b, Json* start_a = nullptr, Json* start_b = nullptr) {
    // A failed ASSERT leaves only this helper, not the test that called it, and the start messages
    // then stay unset. The same holds for duel().
    const Json invited = step(
        a, {{"kind", "minigame_invite"}, {"to", b.id}, {"game", "festin"}, {"target", a.uuid}});
    ASSERT_TRUE(invited.value("ok", false)) << invited.dump();
    // Takes the invitation off B's frames, so that the next "minigame" frame B reads is "start".
    ASSERT_TRUE(next(b, "minigame").has_value());
    const Json joined = step(b, {{"kind", "minigame_join"}, {"target", b.uuid}});
    ASSERT_TRUE(joined.value("ok", false)) << joined.dump();
    const auto sa = next(a, "minigame");
    const auto sb = next(b, "minigame");
    ASSERT_TRUE(sa && sb);
    if (start_a) *start_a = *sa;
    if (start_b) *start_b = *sb;
  }

  // A challenges B and B accepts; both read "start".
  void duel(const Keeper& a, const Keeper& b, Json* start_a = nullptr, Json* start_b = nullptr) {
    // On return the first turn is already running: its 60 s count from B's acceptance. A is always
    // side 0, the inviter.
    const Json invited = step(a, {{"kind", "pvp_invite"}, {"to", b.id}});
    ASSERT_TRUE(invited.value("ok", false)) << invited.dump();
    ASSERT_TRUE(next(b, "pvp").has_value());
    const Json accepted = step(b, {{"kind", "pvp_accept"}});
    ASSERT_TRUE(accepted.value("ok", false)) << accepted.dump();
    const auto sa = next(a, "pvp");
    const auto sb = next(b, "pvp");
    ASSERT_TRUE(sa && sb);
    // Also catches a "pvp" frame left unread from an earlier duel, since next() would return that
    // one first.
    ASSERT_EQ(sa->value("state", ""), "start");
    if (start_a) *start_a = *sa;
    if (start_b) *start_b = *sb;
  }

  // A asks to visit B and B accepts; answers the guest's "start".
  Json visit(const Keeper& guest, const Keeper& host) {
    EXPECT_TRUE(step(guest, {{"kind", "visit_request"}, {"to", host.id}}).value("ok", false));
    EXPECT_TRUE(next(host, "visit").has_value());
    EXPECT_TRUE(step(host, {{"kind", "visit_accept"}}).value("ok", false));
    // Besides checking the role, this takes the host's "start" away, so a later read of "visit" on
    // the host finds the end of the visit.
    EXPECT_EQ(next(host, "visit").value_or(Json::object()).value("role", ""), "host");
    return next(guest, "visit").value_or(Json::object());
  }
};

// --- duo minigames -------------------------------------------------------------------------

TEST_F(RoomsTest, DuoPlaysOneSeedRelaysScoresAndComparesTheFinals) {
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
  const Json invited =
      step(a, {{"kind", "minigame_invite"}, {"to", b.id}, {"game", "festin"}, {"target", a.uuid}});
  ASSERT_TRUE(invited.value("ok", false));
  const auto invite = next(b, "minigame");
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->value("state", ""), "invite");
  // The two defaults differ (0 and -1), so an id missing on both sides cannot pass as a match.
  EXPECT_EQ(invite->value("id", 0), invited.value("id", -1));
  EXPECT_EQ(invite->value("partner", ""), "Alix");
  EXPECT_EQ(invite->value("message", ""), "Alix t'invite à jouer à Festin.");

  const Json joined = step(b, {{"kind", "minigame_join"}, {"target", b.uuid}});
  ASSERT_TRUE(joined.value("ok", false));
  const auto sa = next(a, "minigame"), sb = next(b, "minigame");
  ASSERT_TRUE(sa && sb);
  // Each side is told the other's name, but both seeds must equal the one in the join result, as
  // the two games are played apart on the same round.
  for (const auto& [start, partner] : {std::pair{*sa, "Bastien"}, std::pair{*sb, "Alix"}}) {
    EXPECT_EQ(start.value("state", ""), "start");
    EXPECT_EQ(start.value("game", ""), "festin");
    EXPECT_EQ(start.value("partner", ""), partner);
    EXPECT_DOUBLE_EQ(start.value("countdown", 0.0), 3.0);
    EXPECT_EQ(start["seed"], joined["seed"]);
  }
  // A second solo round is refused while the duo runs.
  expect_refusal(step(a, {{"kind", "minigame_start"}, {"game", "festin"}, {"target", a.uuid}}),
                 "Une partie à deux est en cours.");

  advance(110);
  // The partner is shown 999 for a sent 5000: live scores are capped before they are relayed. A
  // raw send has no gap of its own, hence the advance before it.
  a->send({{"t", "mg_score"}, {"score", 5000}});
  const auto live = next(b, "minigame");
  ASSERT_TRUE(live);
  EXPECT_EQ(live->value("state", ""), "score");
  EXPECT_EQ(live->value("them", -1), 999);

  advance(3000 + ROUND_MS);
  const Json fa = step(a, {{"kind", "minigame_finish"}, {"score", 3}});
  ASSERT_TRUE(fa.value("ok", false)) << fa.dump();
  EXPECT_TRUE(collect(a, "minigame").empty());  // no result before both finals
  const Json fb = step(b, {{"kind", "minigame_finish"}, {"score", 1}});
  ASSERT_TRUE(fb.value("ok", false)) << fb.dump();
  const auto ra = next(a, "minigame"), rb = next(b, "minigame");
  ASSERT_TRUE(ra && rb);
  // The finals are compared as the server returned them, not as they were sent. If it keeps 3 and
  // 1, Alix reads "win" and Bastien "lose"; if it returned equal scores, both would have to read
  // "draw".
  const int64_t sca = fa.value("score", -1), scb = fb.value("score", -1);
  EXPECT_EQ(ra->value("mine", -1), sca);
  EXPECT_EQ(ra->value("them", -1), scb);
  EXPECT_EQ(rb->value("mine", -1), scb);
  const std::string expected_a = sca > scb ? "win" : (sca < scb ? "lose" : "draw");
  const std::string expected_b = sca > scb ? "lose" : (sca < scb ? "win" : "draw");
  EXPECT_EQ(ra->value("outcome", ""), expected_a);
  EXPECT_EQ(rb->value("outcome", ""), expected_b);
  // Both left the room: a solo round may start again.
  EXPECT_TRUE(step(a, {{"kind", "minigame_start"}, {"game", "festin"}, {"target", a.uuid}})
                  .value("ok", false));
}

TEST_F(RoomsTest, PartnerWhoLeavesLetsTheOtherPlayOnAloneWithTheDuoBonus) {
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
  Json start;
  duo(a, b, &start);
  // The connection is cut while the round runs and before any final, the case in which the partner
  // gets "alone" and keeps playing.
  a->drop();
  const auto alone = next(b, "minigame");
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->value("state", ""), "alone");
  EXPECT_EQ(alone->value("message", ""), "Alix a quitté la partie.");

  advance(3000 + ROUND_MS);
  // Calls act() directly, with the gap done by hand, so the frames that precede the result land in
  // a local list. The loop below then shows that no "minigame" frame came before the result, as
  // there is no partner left to compare with.
  std::vector<Json> before;
  advance(110);
  const Json fin = act(*b, {{"kind", "minigame_finish"}, {"score", 4}}, &before);
  ASSERT_TRUE(fin.value("ok", false)) << fin.dump();
  for (const auto& j : before) EXPECT_NE(j.value("t", ""), "minigame") << j.dump();
  // Scored as a duo.
  const auto defs = MinigameBalance::load();
  const uint32_t seed = start["seed"].get<uint32_t>();
  // The best possible score follows from the game, the seed and the 30 s length, so the test can
  // work out the server's "max" from the start message alone.
  const int max = MinigameSim::max_score("festin", seed, 30.0);
  EXPECT_EQ(fin.value("max", -1), max);
  EXPECT_DOUBLE_EQ(fin.value("mult", 0.0),
                   MinigameSim::multiplier(fin.value("score", 0), max, *defs, true));
  // Guards the check above: if solo and duo gave the same multiplier for this score, that check
  // would pass without proving that the duo bonus was applied.
  EXPECT_NE(MinigameSim::multiplier(fin.value("score", 0), max, *defs, true),
            MinigameSim::multiplier(fin.value("score", 0), max, *defs, false));
}

TEST_F(RoomsTest, TooShortRoundsAreRefusedAndLeaveTheRoom) {
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
  // Solo: 0.9 of the 30 s round is the least.
  ASSERT_TRUE(step(a, {{"kind", "minigame_start"}, {"game", "festin"}, {"target", a.uuid}})
                  .value("ok", false));
  // With the 110 ms that step() adds, the round has lasted 26610 ms, which is 390 ms short of the
  // least.
  advance(ROUND_MS - 500);
  expect_refusal(step(a, {{"kind", "minigame_finish"}, {"score", 2}}), "Partie trop courte.");
  // The refusal has already closed the round, so a second try finds none instead of being refused
  // as too short again.
  expect_refusal(step(a, {{"kind", "minigame_finish"}, {"score", 2}}), "Aucune partie en cours.");
  // Duo: the countdown does not count as play.
  duo(a, b);
  // 27110 ms have passed at the finish, enough for a solo round, but without the 3000 ms countdown
  // only 24110 ms are play.
  advance(ROUND_MS);
  expect_refusal(step(a, {{"kind", "minigame_finish"}, {"score", 2}}), "Partie trop courte.");
  const auto alone = next(b, "minigame");
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->value("state", ""), "alone");
  EXPECT_TRUE(step(a, {{"kind", "minigame_start"}, {"game", "festin"}, {"target", a.uuid}})
                  .value("ok", false));
}

TEST_F(RoomsTest, InvitationsEndByDeclineOrByMovingAway) {
  // Alix stands 2 from Bastien and 7 from Chloé, so only the invitation to Chloé fails on
  // distance.
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2), far = keeper("Chloé", -7);
  const Keeper near = keeper("Dana", 3);
  const Json args = {{"kind", "minigame_invite"}, {"game", "festin"}, {"target", a.uuid}};
  Json to_far = args;
  to_far["to"] = far.id;
  expect_refusal(step(a, to_far), "Approche-toi de Chloé pour jouer ensemble.");
  Json to_self = args;
  to_self["to"] = a.id;
  expect_refusal(step(a, to_self), "Ce gardien n'est plus là.");
  Json to_b = args;
  to_b["to"] = b.id;
  // Copied from the valid invitation, so the unknown game is the only thing that can be refused.
  Json bad_game = to_b;
  bad_game["game"] = "inconnu";
  expect_refusal(step(a, bad_game), "Mini-jeu inconnu.");

  // The invited declines.
  ASSERT_TRUE(step(a, to_b).value("ok", false));
  ASSERT_TRUE(next(b, "minigame").has_value());
  // Dana stands 1 away from Bastien, so distance is not the reason: an invitation still waiting
  // for an answer already makes him busy.
  expect_refusal(
      step(near,
           {{"kind", "minigame_invite"}, {"to", b.id}, {"game", "festin"}, {"target", near.uuid}}),
      "Bastien est déjà en train de jouer.");
  ASSERT_TRUE(step(b, {{"kind", "minigame_decline"}}).value("ok", false));
  auto cancelled = next(a, "minigame");
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->value("state", ""), "cancelled");
  EXPECT_EQ(cancelled->value("message", ""), "Bastien ne joue pas.");
  expect_refusal(step(b, {{"kind", "minigame_join"}, {"target", b.uuid}}),
                 "L'invitation n'est plus valable.");

  // The inviter goes to another place.
  ASSERT_TRUE(step(a, to_b).value("ok", false));
  ASSERT_TRUE(next(b, "minigame").has_value());
  advance(110);
  // Changing place is enough to withdraw the invitation. The inviter sends no decline, and the
  // invited can no longer join.
  move(*a, "foret", 0, 0);
  cancelled = next(b, "minigame");
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->value("state", ""), "cancelled");
  EXPECT_EQ(cancelled->value("message", ""), "Alix ne joue pas.");
  expect_refusal(step(b, {{"kind", "minigame_join"}, {"target", b.uuid}}),
                 "L'invitation n'est plus valable.");
}

TEST_F(RoomsTest, FinishedPartnerKeepsTheRoomUntilItDeclines) {
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
  duo(a, b);
  advance(3000 + ROUND_MS);
  ASSERT_TRUE(step(a, {{"kind", "minigame_finish"}, {"score", 1}}).value("ok", false));
  // The same act that turns down an invitation also leaves a running duo. Alix has already sent
  // her final, so unlike in the test of the dropped partner she gets no "alone", and she stays in
  // the room until she declines too.
  ASSERT_TRUE(step(b, {{"kind", "minigame_decline"}}).value("ok", false));
  EXPECT_TRUE(collect(a, "minigame").empty());  // neither "alone" nor a result
  const Json solo = {{"kind", "minigame_start"}, {"game", "festin"}, {"target", a.uuid}};
  expect_refusal(step(a, solo), "Une partie à deux est en cours.");
  ASSERT_TRUE(step(a, {{"kind", "minigame_decline"}}).value("ok", false));
  EXPECT_TRUE(step(a, solo).value("ok", false));
}

// --- duels -------------------------------------------------------------------------------

TEST_F(RoomsTest, DuelInvitationRefusals) {
  // Olga stands 1 away, well within reach, so her version is the only ground for refusal. The
  // limit is tested from both sides: 0.28.9 is refused here and Bastien's 0.29.0 is accepted at
  // the end.
  const Keeper a = keeper("Alix", 0), old = keeper("Olga", 1, "0.28.9");
  const Keeper b = keeper("Bastien", 2, "0.29.0"), far = keeper("Chloé", 9);
  expect_refusal(step(a, {{"kind", "pvp_invite"}, {"to", old.id}}),
                 "Olga doit d'abord mettre son jeu à jour.");
  expect_refusal(step(a, {{"kind", "pvp_invite"}, {"to", far.id}}),
                 "Approche-toi de Chloé pour le défier.");
  expect_refusal(step(a, {{"kind", "pvp_invite"}, {"to", 999}}), "Ce gardien n'est plus là.");
  // Busy sides: a running minigame on either.
  ASSERT_TRUE(step(b, {{"kind", "minigame_start"}, {"game", "festin"}, {"target", b.uuid}})
                  .value("ok", false));
  // One running minigame blocks both directions, with a text that depends on who is busy: the
  // other player here, the one asking in the next check.
  expect_refusal(step(a, {{"kind", "pvp_invite"}, {"to", b.id}}), "Bastien est occupé.");
  expect_refusal(step(b, {{"kind", "pvp_invite"}, {"to", a.id}}),
                 "Termine d'abord ce que tu fais.");
  // Lets the round reach its least length so that the finish is accepted and Bastien is free to be
  // challenged.
  advance(ROUND_MS);
  ASSERT_TRUE(step(b, {{"kind", "minigame_finish"}, {"score", 1}}).value("ok", false));
  // 0.29.0 is recent enough.
  EXPECT_TRUE(step(a, {{"kind", "pvp_invite"}, {"to", b.id}}).value("ok", false));
  // Only the invited can accept: neither a bystander nor the inviter herself gets through, though
  // an invitation is open.
  expect_refusal(step(old, {{"kind", "pvp_accept"}}), "L'invitation n'est plus valable.");
  expect_refusal(step(a, {{"kind", "pvp_accept"}}), "L'invitation n'est plus valable.");
}

TEST_F(RoomsTest, DuelTurnsInLockstepAsEveryClientReplaysThem) {
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
  Json sa, sb;
  duel(a, b, &sa, &sb);
  EXPECT_EQ(sa.value("side", -1), 0);
  EXPECT_EQ(sb.value("side", -1), 1);
  EXPECT_EQ(sa["seed"], sb["seed"]);
  EXPECT_EQ(sa["names"], Json::array({"Alix", "Bastien"}));
  EXPECT_EQ(sa["ids"], Json::array({a.id, b.id}));
  EXPECT_EQ(sa.value("turn_s", 0), 60);
  ASSERT_EQ(sa["teams"].size(), 2u);
  EXPECT_EQ(sa["teams"][0][0].value("creature_uuid", ""), a.uuid);
  EXPECT_EQ(sa["teams"][1][0].value("creature_uuid", ""), b.uuid);

  // A client's engine, built from the start message.
  std::vector<CreatureState> teams[2];
  // The teams come from the message, not from the saves, which shows that "start" holds all that a
  // client needs to replay the duel.
  for (int side = 0; side < 2; ++side) {
    for (const auto& r : sa["teams"][side]) teams[side].push_back(CreatureState::from_dict(r));
  }
  auto mirror =
      BattleEngine::against_player(teams[0], teams[1], "Alix", "Bastien", *test_tables().species,
                                   test_tables().balance, sa["seed"].get<uint32_t>());
  ASSERT_TRUE(mirror);

  // Turns count from 1, so turn 0 is over before the first choice is made.
  expect_refusal(step(a, {{"kind", "pvp_action"}, {"action", "attack"}, {"turn", 0}}),
                 "Ce tour est déjà joué.");
  expect_refusal(step(a, {{"kind", "pvp_action"}, {"action", "retreat"}}), "Action impossible.");
  // Turns until the battle is over: A names the turn, B leaves it to the engine.
  for (int turn = 1; turn < 40; ++turn) {
    ASSERT_TRUE(
        step(a, {{"kind", "pvp_action"}, {"action", "attack"}, {"turn", turn}}).value("ok", false));
    if (turn == 1) {
      expect_refusal(step(a, {{"kind", "pvp_action"}, {"action", "attack"}}),
                     "Action déjà choisie.");
    }
    // "ready" goes only to the side that has not caused it. Bastien reads one after Alix's choice,
    // Alix one after his, and the next frame for both must be "turn". An extra "ready" sent to its
    // own author would break the reads that follow.
    const auto ready = next(b, "pvp");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->value("state", ""), "ready");
    ASSERT_TRUE(step(b, {{"kind", "pvp_action"}, {"action", "attack"}}).value("ok", false));
    EXPECT_EQ(next(a, "pvp").value_or(Json::object()).value("state", ""), "ready");
    const auto ta = next(a, "pvp"), tb = next(b, "pvp");
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(*ta, *tb);
    EXPECT_EQ(ta->value("state", ""), "turn");
    EXPECT_EQ((*ta)["actions"], Json::array({"attack", "attack"}));
    // Same teams, same seed and same actions must give the same turn number, end and result as the
    // server's engine. A random draw made on one side only could make the two drift apart.
    mirror->play_pvp("attack", "attack");
    EXPECT_EQ(ta->value("turn", 0), mirror->turn);
    EXPECT_EQ(ta->value("over", false), mirror->is_over());
    EXPECT_EQ(ta->value("result", "?"), mirror->result);
    if (mirror->is_over()) break;
  }
  ASSERT_TRUE(mirror->is_over());
  expect_refusal(step(a, {{"kind", "pvp_action"}, {"action", "attack"}}), "Aucun duel en cours.");
  // The room is closed: a new duel may start.
  EXPECT_TRUE(step(b, {{"kind", "pvp_invite"}, {"to", a.id}}).value("ok", false));
}

TEST_F(RoomsTest, TurnTimeOutForfeitsTheSideThatDidNotChoose) {
  for (const int late : {0, 1}) {
    SCOPED_TRACE(late);
    const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
    duel(a, b);
    const Keeper& prompt = late == 0 ? b : a;
    const Keeper& slow = late == 0 ? a : b;
    ASSERT_TRUE(step(prompt, {{"kind", "pvp_action"}, {"action", "attack"}}).value("ok", false));
    EXPECT_EQ(next(slow, "pvp").value_or(Json::object()).value("state", ""), "ready");
    // The choice above took 110 ms, so this brings the turn to exactly 60000 ms, at which nothing
    // may have happened yet. The 200 ms after it carry the turn past the limit.
    advance(60000 - 110);  // the turn began at the acceptance
    EXPECT_TRUE(collect(slow, "pvp").empty());
    advance(200);
    const auto fa = next(a, "pvp"), fb = next(b, "pvp");
    ASSERT_TRUE(fa && fb);
    const std::string late_name = late == 0 ? "Alix" : "Bastien";
    for (const auto& f : {*fa, *fb}) {
      EXPECT_EQ(f.value("state", ""), "forfeit");
      // Sides are 0 and 1, so the winner is the other one: with Alix late (0) it is 1, Bastien.
      EXPECT_EQ(f.value("winner", -1), 1 - late);
    }
    const Json& late_msg = late == 0 ? *fa : *fb;
    const Json& prompt_msg = late == 0 ? *fb : *fa;
    EXPECT_EQ(prompt_msg.value("message", ""), late_name + " n'a pas joué à temps.");
    // The late side gets an empty text. The "?" default makes a missing field fail instead of
    // looking like an empty one.
    EXPECT_EQ(late_msg.value("message", "?"), "");
    expect_refusal(step(a, {{"kind", "pvp_action"}, {"action", "attack"}}), "Aucun duel en cours.");
  }
}

TEST_F(RoomsTest, DuelsEndByDeclineForfeitDepartureAndSilence) {
  const Keeper a = keeper("Alix", 0), b = keeper("Bastien", 2);
  const auto expect_pvp = [this](const Keeper& k, const std::string& state,
                                 const std::string& msg) {
    const auto m = next(k, "pvp");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value("state", ""), state);
    EXPECT_EQ(m->value("message", "?"), msg);
  };
  // Declined.
  ASSERT_TRUE(step(a, {{"kind", "pvp_invite"}, {"to", b.id}}).value("ok", false));
  expect_pvp(b, "invite", "Alix te propose un duel amical (sans gain ni perte).");
  ASSERT_TRUE(step(b, {{"kind", "pvp_decline"}}).value("ok", false));
  expect_pvp(a, "cancelled", "Bastien ne veut pas se battre.");
  // Unanswered for 30 s.
  ASSERT_TRUE(step(a, {{"kind", "pvp_invite"}, {"to", b.id}}).value("ok", false));
  ASSERT_TRUE(next(b, "pvp").has_value());
  // At exactly 30000 ms the invitation still stands; the 10 ms further on end it.
  advance(30000);
  EXPECT_TRUE(collect(a, "pvp").empty());
  advance(10);
  expect_pvp(a, "cancelled", "Bastien n'a pas répondu.");
  expect_pvp(b, "cancelled", "");
  // Forfeited while played: the other side wins.
  duel(a, b);
  ASSERT_TRUE(step(a, {{"kind", "pvp_forfeit"}}).value("ok", false));
  expect_pvp(b, "forfeit", "Alix abandonne.");
  expect_pvp(a, "forfeit", "");
  // The inviter walks to another place.
  duel(a, b);
  advance(110);
  // Only Bastien's frame is read here. The next duel() expects "start" as Alix's next "pvp" frame,
  // so it would fail if her own departure had sent her a forfeit.
  move(*a, "foret", 0, 0);
  expect_pvp(b, "forfeit", "Alix s'est éloigné.");
  advance(110);
  // Both must be in the same place again for the next challenge.
  move(*a, "village", 0, 0);
  // The invited closes the game: the inviter wins.
  duel(a, b);
  b->drop();
  const auto gone = next(a, "pvp");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->value("state", ""), "forfeit");
  EXPECT_EQ(gone->value("winner", -1), 0);
  EXPECT_EQ(gone->value("message", ""), "Bastien est parti.");
}

// --- visits ------------------------------------------------------------------------------

TEST_F(RoomsTest, VisitListAndRequestsFollowTheVersions) {
  // Visits ask for a newer game than duels: 0.29.0 could fight but is left out of the list, while
  // 0.30.0 is in. The 30 between Alix and Bastien shows that distance does not matter here.
  const Keeper a = keeper("Alix", 0), old = keeper("Olga", 30, "0.29.0");
  const Keeper b = keeper("Bastien", -30, "0.30.0"), c = keeper("Chloé", 3);
  const Json list = step(a, {{"kind", "visit_list"}});
  ASSERT_TRUE(list.value("ok", false));
  EXPECT_EQ(list["players"],
            Json::array({{{"id", b.id}, {"name", "Bastien"}}, {{"id", c.id}, {"name", "Chloé"}}}));
  expect_refusal(step(a, {{"kind", "visit_request"}, {"to", old.id}}),
                 "Olga doit mettre son jeu à jour pour recevoir des visites.");
  expect_refusal(step(a, {{"kind", "visit_request"}, {"to", a.id}}),
                 "Ce gardien n'est plus en ligne.");
  // No place or distance condition.
  ASSERT_TRUE(step(a, {{"kind", "visit_request"}, {"to", b.id}}).value("ok", false));
  const auto invite = next(b, "visit");
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->value("state", ""), "invite");
  EXPECT_EQ(invite->value("partner", ""), "Alix");
  expect_refusal(step(c, {{"kind", "visit_request"}, {"to", b.id}}), "Bastien est déjà en visite.");
  // A request still unanswered binds the asker as well: Chloé has no visit, but Alix already has
  // one pending.
  expect_refusal(step(a, {{"kind", "visit_request"}, {"to", c.id}}), "Chloé est déjà en visite.");
  // Alix and Bastien are bound by the request and Olga's version is too old, so nobody is left to
  // visit.
  EXPECT_EQ(step(c, {{"kind", "visit_list"}})["players"], Json::array());
  expect_refusal(step(a, {{"kind", "visit_accept"}}), "Plus de visite à accepter.");
}

TEST_F(RoomsTest, GuestReceivesTheHomeAndRelaysAreBounded) {
  const Keeper guest = keeper("Alix", 0), host = keeper("Bastien", 2);
  // Nothing passes before the visit is on.
  advance(110);
  host->send({{"t", "visit_pets"}, {"pets", Json::array()}});
  // The barrier has to run on the sender's connection first. The guest's own pong says nothing
  // about whether the host's frame has been handled.
  collect(host, "");
  EXPECT_TRUE(collect(guest, "visit_pets").empty());

  const Json start = visit(guest, host);
  EXPECT_EQ(start.value("state", ""), "start");
  EXPECT_EQ(start.value("role", ""), "guest");
  EXPECT_EQ(start.value("partner", ""), "Bastien");
  ASSERT_EQ(start["home"]["pets"].size(), 1u);
  EXPECT_EQ(start["home"]["pets"][0].value("creature_uuid", ""), host.uuid);
  EXPECT_TRUE(start["home"]["placed"].is_array());

  // Each field breaks one rule: x 999 is cut to 340, y -99 raised to -20, the mood cut to 12
  // characters, 1 and "true" read as booleans, and the unknown field dropped.
  const Json pet = {{"uuid", "p"}, {"x", 999},       {"y", -99},  {"mood", "heureux-et-content"},
                    {"moving", 1}, {"love", "true"}, {"extra", 1}};
  // Six pets and a stray number go in; four pets come out.
  const Json six = Json::array({pet, 7, pet, pet, pet, pet, pet});
  const Json kept = {{"uuid", "p"},    {"x", 340.0},  {"y", -20.0}, {"mood", "heureux-et-c"},
                     {"moving", true}, {"love", true}};
  struct Case {
    const Keeper* from;
    const Keeper* to;
    Json sent;
    Json relayed;  // null: reaches nobody
  };
  // Numbers are clamped, so a ball at x 500 lands on 320 and a speed of -900 becomes -250. Missing
  // fields are filled in: an empty ball becomes zeros, while a ball that is no object becomes an
  // empty one. Trick names stop at 16 characters. Direction matters too: pets sent by the guest
  // and the "soothe" gesture sent by the host reach nobody.
  const std::vector<Case> cases = {
      {&host,
       &guest,
       {{"t", "visit_pets"}, {"pets", six}, {"ball", 3}},
       {{"t", "visit_pets"},
        {"pets", Json::array({kept, kept, kept, kept})},
        {"ball", Json::object()}}},
      {&host,
       &guest,
       {{"t", "visit_pets"}, {"ball", Json::object()}},
       {{"t", "visit_pets"},
        {"pets", Json::array()},
        {"ball", {{"x", 0.0}, {"y", 0.0}, {"h", 0.0}}}}},
      {&host,
       &guest,
       {{"t", "visit_pets"}, {"ball", {{"x", 500}, {"y", -3}, {"h", 99}}}},
       {{"t", "visit_pets"},
        {"pets", Json::array()},
        {"ball", {{"x", 320.0}, {"y", 0.0}, {"h", 60.0}}}}},
      {&guest, &host, {{"t", "visit_pets"}, {"pets", Json::array({pet})}}, nullptr},
      {&guest,
       &host,
       {{"t", "visit_paw"}, {"x", -50}, {"y", 1e9}, {"down", 1}, {"z", 2}},
       {{"t", "visit_paw"}, {"x", -20.0}, {"y", 130.0}, {"down", true}}},
      {&host,
       &guest,
       {{"t", "visit_paw"}, {"x", "100"}, {"y", 50.5}},
       {{"t", "visit_paw"}, {"x", 100.0}, {"y", 50.5}, {"down", false}}},
      {&guest,
       &host,
       {{"t", "visit_gesture"}, {"kind", "ball"}, {"x", 400}, {"y", 50}, {"vx", -900}, {"vy", 12}},
       {{"t", "visit_gesture"},
        {"kind", "ball"},
        {"uuid", ""},
        {"trick", ""},
        {"x", 320.0},
        {"y", 50.0},
        {"vx", -250.0},
        {"vy", 12.0}}},
      {&guest,
       &host,
       {{"t", "visit_gesture"},
        {"kind", "trick"},
        {"uuid", host.uuid},
        {"trick", "roulade-arriere-double"}},
       {{"t", "visit_gesture"},
        {"kind", "trick"},
        {"uuid", host.uuid},
        {"trick", "roulade-arriere-"},
        {"x", 0.0},
        {"y", 0.0},
        {"vx", 0.0},
        {"vy", 0.0}}},
      {&guest, &host, {{"t", "visit_gesture"}, {"kind", "feed"}, {"uuid", host.uuid}}, nullptr},
      {&host, &guest, {{"t", "visit_gesture"}, {"kind", "soothe"}, {"uuid", host.uuid}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent.dump());
    advance(110);
    (*c.from)->send(c.sent);
    collect(*c.from, "");  // the server has handled it
    const auto got = collect(*c.to, c.sent.value("t", ""));
    if (c.relayed.is_null()) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      // Compares the whole frame, so a field that should have been dropped, such as "z", fails the
      // case too.
      EXPECT_EQ(got[0], c.relayed);
    }
  }
}

TEST_F(RoomsTest, RelaysPassTheFrameGateUpToItsRate) {
  const Keeper guest = keeper("Alix", 0), host = keeper("Bastien", 2);
  visit(guest, host);
  advance(1100);  // an empty window
  // The clock stands still during the loop, so these 19 and the ping of the collect() below fill
  // one window with 20 frames. The paw sent after them is the 21st; it brings the "flood" error
  // and is not relayed.
  for (int i = 0; i < 19; ++i) guest->send({{"t", "visit_paw"}, {"x", i}, {"y", 1}});
  collect(guest, "");  // the 20th frame of the second
  EXPECT_EQ(collect(host, "visit_paw").size(), 19u);
  guest->send({{"t", "visit_paw"}, {"x", 1}, {"y", 1}});
  const auto error = next(guest, "error");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->value("code", ""), "flood");
  EXPECT_TRUE(collect(host, "visit_paw").empty());
  // The flooder's close ends the visit.
  advance(400);
  const auto end = next(host, "visit");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->value("state", ""), "end");
  EXPECT_EQ(end->value("message", ""), "Alix est parti.");
}

TEST_F(RoomsTest, VisitsEndByEitherSideOrByTimeOut) {
  const Keeper g = keeper("Alix", 0), h = keeper("Bastien", 2);
  const auto expect_end = [this](const Keeper& k, const std::string& message) {
    const auto m = next(k, "visit");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value("state", ""), "end");
    EXPECT_EQ(m->value("message", "?"), message);
  };
  const Json ask = {{"kind", "visit_request"}, {"to", h.id}};
  struct Case {
    const Keeper* ender;
    bool accepted;
    std::string message;
  };
  // One act, "visit_end", has four meanings, depending on who sends it and whether the visit was
  // accepted: refusing, cancelling, or ending it from either side. Each case must leave both
  // players free, or the request of the next one would be refused.
  const std::vector<Case> cases = {
      {&h, false, "Bastien ne peut pas te recevoir pour l'instant."},
      {&g, false, "Alix a annulé sa visite."},
      {&g, true, "Alix a terminé la visite."},
      {&h, true, "Bastien a terminé la visite."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.accepted) {
      visit(g, h);
    } else {
      ASSERT_TRUE(step(g, ask).value("ok", false));
      // Takes the invitation away first, or expect_end() would read it in place of the end when
      // the guest cancels.
      ASSERT_TRUE(next(h, "visit").has_value());
    }
    ASSERT_TRUE(step(*c.ender, {{"kind", "visit_end"}}).value("ok", false));
    // Only the other side is told; the one who ended it has its result and gets no "visit" frame,
    // as the next check shows.
    expect_end(c.ender == &g ? h : g, c.message);
    EXPECT_TRUE(collect(*c.ender, "visit").empty());
  }
  // Unanswered: gone after 30 s, and only then.
  ASSERT_TRUE(step(g, ask).value("ok", false));
  ASSERT_TRUE(next(h, "visit").has_value());
  advance(29000);
  EXPECT_TRUE(collect(g, "visit").empty());
  // Brings the wait to 30500 ms, past the 30 s. Nobody ended this request, so both sides are told,
  // the host with an empty text.
  advance(1500);
  expect_end(g, "Bastien n'a pas répondu.");
  expect_end(h, "");
  expect_refusal(step(h, {{"kind", "visit_accept"}}), "Plus de visite à accepter.");
  // A visit on ends when a side closes the game.
  visit(g, h);
  h->drop();
  expect_end(g, "Bastien est parti.");
}

}  // namespace
}  // namespace tolvary
