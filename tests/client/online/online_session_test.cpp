#include <gtest/gtest.h>

#include <regex>

#include "client/online/session_fixture.h"

namespace tolvary::testing {
namespace {

constexpr const char* OFFLINE = "Hors ligne.";
constexpr const char* NO_ANSWER = "Le serveur ne répond pas.";
constexpr const char* RECONNECTING = "Reconnexion en cours, réessaie dans un instant.";

TEST_F(SessionTest, SaysHelloAndTakesTheWelcome) {
  // The server's save carries a companion that this device does not have yet.
  GameState other(clock, GameTables::load());
  other.persist = false;
  ASSERT_TRUE(other.adopt("lumeli"));
  fake.save = parse_json(other.export_save_text()).value();
  ASSERT_FALSE(game->has_companion());

  ASSERT_TRUE(session->join(TOKEN));
  EXPECT_FALSE(session->join(TOKEN));  // a socket exists
  EXPECT_EQ(session->last_status(), "Connexion au serveur de jeu…");
  ASSERT_TRUE(until([&] { return session->connected; }));

  const auto hellos = fake.of_type("hello");
  ASSERT_EQ(hellos.size(), 1u);
  EXPECT_EQ(hellos[0], (Json{{"t", "hello"}, {"proto", 1}, {"token", TOKEN},
                             {"version", TOLVARY_VERSION}, {"tz", 60}}));
  EXPECT_EQ(session->player, "Alix");
  EXPECT_EQ(connections, std::vector<bool>{true});
  EXPECT_EQ(statuses.back(), "En ligne : connecté au serveur de jeu en tant que Alix.");
  EXPECT_TRUE(game->has_companion());
}

TEST_F(SessionTest, AMalformedTokenNeverLeaves) {
  EXPECT_FALSE(session->join("short"));
  EXPECT_FALSE(session->join(std::string(30, 'a') + " b"));
  EXPECT_FALSE(session->wants_online());
  EXPECT_EQ(session->last_status(), "Session refusée : reconnecte-toi.");
  advance(0.5);
  EXPECT_EQ(fake.server.connections_accepted(), 0u);
}

TEST_F(SessionTest, RoutesEveryServerMessage) {
  ASSERT_TRUE(game->adopt("lumeli"));
  ASSERT_TRUE(join_and_welcome());
  std::vector<std::string> seen;
  session->care_result.connect([&](const std::string& a, bool ok, const std::string& m) {
    seen.push_back("care " + a + " " + (ok ? "ok" : "no") + " " + m);
  });
  session->players_updated.connect([&](const std::string& loc, const std::vector<PlayersEntry>& l) {
    seen.push_back("players " + loc + " " + std::to_string(l.size()) + " " +
                   (l.empty() ? "" : l[0].name));
  });
  session->position_corrected.connect([&](double x, double z) {
    seen.push_back("correction " + std::to_string(int(x * 10)) + " " + std::to_string(int(z * 10)));
  });
  session->saved.connect([&](int64_t r) { seen.push_back("saved " + std::to_string(r)); });
  session->trade_updated.connect([&](const Json& m) { seen.push_back("trade " + read_text(m, "state")); });
  session->minigame_updated.connect([&](const Json& m) { seen.push_back("minigame " + read_text(m, "state")); });
  session->pvp_updated.connect([&](const Json& m) { seen.push_back("pvp " + read_text(m, "state")); });
  session->visit_updated.connect([&](const Json& m) { seen.push_back("visit " + read_text(m, "t")); });

  session->care("feed");
  ASSERT_TRUE(until([&] { return !fake.of_type("care").empty(); }));
  const Json care = fake.of_type("care")[0];
  EXPECT_TRUE(std::regex_match(read_text(care, "op"), std::regex("care-[0-9a-f]{16}")));
  EXPECT_EQ(read_text(care, "action"), "feed");

  const Json companion = game->companion->to_dict();
  const std::vector<std::string> frames = {
      compact_text(Json{{"t", "state"}, {"op", read_text(care, "op")}, {"ok", true},
                        {"message", "Miam !"}, {"companion", companion}}),
      compact_text(Json{{"t", "state"}, {"op", "care-unknown"}, {"ok", false}, {"message", "Non."}}),
      "not json at all",
      "[1,2,3]",
      "{\"t\":\"players\",\"loc\":\"village\",\"list\":[{\"id\":2,\"name\":\"Bea\",\"x\":1}]}",
      std::string(1048577, ' '),  // beyond the inbound buffer: dropped, the socket stays
      "{\"t\":\"correction\",\"x\":\"1.5\",\"z\":-2}",
      "{\"t\":\"saved\",\"revision\":9}",
      "{\"t\":\"trade\",\"state\":\"open\"}",
      "{\"t\":\"minigame\",\"state\":\"invite\"}",
      "{\"t\":\"pvp\",\"state\":\"ready\"}",
      "{\"t\":\"visit\",\"state\":\"end\"}",
      "{\"t\":\"visit_paw\",\"x\":1}",
      "{\"t\":\"visit_pets\"}",
      "{\"t\":\"visit_gesture\"}",
      "{\"t\":\"pong\",\"server_time\":1}",
      "{\"t\":\"result\",\"op\":\"nobody-waits\",\"ok\":true}",
      "{\"t\":\"sync\",\"save\":\"garbage\"}",
      "{\"t\":\"error\",\"code\":\"unknown_message\"}",
  };
  for (const auto& f : frames) fake.peer()->send(f);
  ASSERT_TRUE(until([&] { return seen.size() == 12; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"care feed ok Miam !", "care  no Non.",
                                            "players village 1 Bea", "correction 15 -20",
                                            "saved 9", "trade open", "minigame invite",
                                            "pvp ready", "visit visit", "visit visit_paw",
                                            "visit visit_pets", "visit visit_gesture"}));
  ASSERT_TRUE(until([&] { return session->last_error() == "unknown_message"; }));
  EXPECT_TRUE(session->connected);
  EXPECT_EQ(session->last_status(), "Erreur du serveur : unknown_message");
  EXPECT_TRUE(std::find(statuses.begin(), statuses.end(),
                        "Partie enregistrée en ligne (révision 9).") != statuses.end());
  EXPECT_TRUE(game->has_companion());
}

TEST_F(SessionTest, AnActOfflineAnswersAtOnceWithoutSending) {
  Task<ActResult> t = session->act("trick", Json{{"uuid", "u"}});
  ASSERT_TRUE(t.done());
  EXPECT_EQ(*t.result(), ActResult::refusal(OFFLINE));
  EXPECT_EQ(session->waiting_acts(), 0u);
  EXPECT_TRUE(fake.got.empty());
}

TEST_F(SessionTest, AnActGetsTheServersWholeResult) {
  fake.on_act = [](testing_net::WsPeer& p, const Json& m) {
    p.send(compact_text(Json{{"t", "sync"}, {"save", Json::object()}}));
    p.send(compact_text(Json{{"t", "result"}, {"op", m["op"]}, {"kind", m["kind"]}, {"ok", true},
                             {"message", ""}, {"level", 2}, {"learned", false}}));
  };
  ASSERT_TRUE(join_and_welcome());
  Task<ActResult> t =
      session->act("trick", Json{{"uuid", "u1"}, {"trick", "saut"}, {"t", "x"}, {"kind", "y"}});
  ASSERT_TRUE(until([&] { return t.done(); }));
  const ActResult r = *t.result();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.kind, "trick");
  EXPECT_EQ(r.int_at("level"), 2);
  EXPECT_FALSE(r.bool_at("learned", true));
  const auto acts = fake.of_type("act");
  ASSERT_EQ(acts.size(), 1u);
  EXPECT_EQ(read_text(acts[0], "kind"), "trick");  // the envelope's keys win over arguments
  EXPECT_EQ(read_text(acts[0], "uuid"), "u1");
  EXPECT_TRUE(std::regex_match(read_text(acts[0], "op"), std::regex("trick-[0-9a-f]{16}")));
  EXPECT_EQ(session->waiting_acts(), 0u);

  const std::string op = session->send_act("visit_end");
  ASSERT_TRUE(until([&] { return fake.of_type("act").size() == 2; }));
  EXPECT_EQ(read_text(fake.of_type("act")[1], "op"), op);
}

TEST_F(SessionTest, AWelcomedServerThatNeverAnswersGivesUpAfterEightSeconds) {
  ASSERT_TRUE(join_and_welcome());
  Task<ActResult> t = session->act("rest");
  advance(7.9);
  EXPECT_FALSE(t.done());
  advance(0.2);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result()->message, NO_ANSWER);
  EXPECT_FALSE(t.result()->ok);
  EXPECT_EQ(fake.of_type("act").size(), 1u);
}

TEST_F(SessionTest, AnActWaitsThroughAReconnectionAndIsSentAgainWithItsId) {
  int acts_seen = 0;
  fake.on_act = [&](testing_net::WsPeer& p, const Json& m) {
    // The first connection dies before answering; the second one answers.
    if (++acts_seen == 1) {
      p.drop();
      return;
    }
    p.send(compact_text(Json{{"t", "result"}, {"op", m["op"]}, {"kind", m["kind"]}, {"ok", true}}));
  };
  ASSERT_TRUE(join_and_welcome());
  Task<ActResult> t = session->act("harvest");
  // The network moves in real time: game time passes only for the 1 s retry.
  ASSERT_TRUE(until([&] { return !session->connected; }));
  ASSERT_GE(advance_until([&] { return session->has_socket(); }, 1.1), 0);
  ASSERT_TRUE(until([&] { return t.done(); }));
  EXPECT_TRUE(t.result()->ok);
  const auto acts = fake.of_type("act");
  ASSERT_EQ(acts.size(), 2u);
  EXPECT_EQ(acts[0]["op"], acts[1]["op"]);
  EXPECT_EQ(connections, (std::vector<bool>{true, false, true}));
}

TEST_F(SessionTest, AnActStartedWhileReconnectingGivesUpWhenNoWelcomeComes) {
  ASSERT_TRUE(join_and_welcome());
  fake.plans = {"silent", "silent", "silent"};
  fake.peer()->drop();
  ASSERT_TRUE(until([&] { return !session->connected; }));
  Task<ActResult> t = session->act("rest");
  EXPECT_FALSE(t.done());
  advance(8.1);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result()->message, RECONNECTING);
  EXPECT_TRUE(fake.of_type("act").empty());
}

TEST_F(SessionTest, BackOffSequenceWithServerFullAndAWelcomeStartingOver) {
  fake.plans = {"drop", "drop", "server_full", "drop", "drop", "drop", "drop", "drop", "welcome"};
  ASSERT_TRUE(session->join(TOKEN));
  const std::vector<int> expected = {1, 2, 30, 8, 15, 30, 30, 30};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(until([&] { return !session->has_socket(); }));
    EXPECT_EQ(session->retry_countdown(), expected[i]);
    EXPECT_EQ(session->last_status(),
              "Connexion perdue. Nouvelle tentative dans " + std::to_string(expected[i]) + " s…");
    const double waited = advance_until([&] { return session->has_socket(); });
    EXPECT_NEAR(waited, expected[i], 0.05);
    EXPECT_EQ(session->last_status(), "Reconnexion au serveur de jeu…");
  }
  EXPECT_TRUE(std::find(statuses.begin(), statuses.end(),
                        "Le serveur est plein, nouvelle tentative bientôt.") != statuses.end());
  ASSERT_TRUE(until([&] { return session->connected; }));
  EXPECT_EQ(session->attempt_count(), 0);
  fake.peer()->drop();
  ASSERT_TRUE(until([&] { return !session->has_socket(); }));
  EXPECT_EQ(session->retry_countdown(), 1);
  EXPECT_EQ(connections, (std::vector<bool>{true, false}));
}

struct FatalCase {
  const char* code;
  const char* text;
};

class SessionFatalTest : public SessionTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(SessionFatalTest, AFatalErrorStopsReconnectingAndStaysTheLastStatus) {
  fake.plans = {GetParam().code};
  ASSERT_TRUE(session->join(TOKEN));
  ASSERT_TRUE(until([&] { return !session->has_socket(); }));
  EXPECT_FALSE(session->wants_online());
  EXPECT_EQ(session->last_status(), GetParam().text);
  advance(40);
  EXPECT_EQ(fake.hellos, 1);
  EXPECT_FALSE(session->has_socket());
  EXPECT_EQ(session->last_status(), GetParam().text);
  Task<ActResult> t = session->act("rest");
  EXPECT_EQ(t.result()->message, OFFLINE);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SessionFatalTest,
    ::testing::Values(FatalCase{"auth_failed", "Session refusée : reconnecte-toi."},
                      FatalCase{"protocol_mismatch", "Mets le jeu à jour pour jouer en ligne."},
                      FatalCase{"no_online_save",
                                "Envoie d'abord ta partie en ligne (Compte > Envoyer ma partie)."},
                      FatalCase{"no_companion", "Erreur du serveur : no_companion"},
                      FatalCase{"replaced", "Ta session a été ouverte ailleurs : déconnecté ici."}));

TEST_F(SessionTest, MovesAreRateLimitedAndNeverRepeated) {
  session->send_move("village", {1, 2}, 0, 0, 1);  // not connected: nothing
  ASSERT_TRUE(join_and_welcome());
  const double dt = 1.0 / 60;
  auto moves = [&] { return fake.of_type("move"); };
  // Standing still for a second: one move.
  for (int i = 0; i < 60; ++i) {
    session->send_move("village", {1.0, 2.0}, 0.5, 0, dt);
    frame(0);
  }
  ASSERT_TRUE(until([&] { return !moves().empty(); }));
  advance(0.2);
  ASSERT_EQ(moves().size(), 1u);
  EXPECT_EQ(moves()[0], (Json{{"t", "move"}, {"loc", "village"}, {"x", 1.0}, {"z", 2.0},
                              {"ry", 0.5}, {"s", 0.0}}));
  // Turning by less than the wire shows sends nothing; by 0.01 one move.
  for (int i = 0; i < 12; ++i) {
    session->send_move("village", {1.0, 2.0}, 0.503, 0, dt);
    frame(0);
  }
  advance(0.1);
  EXPECT_EQ(moves().size(), 1u);
  for (int i = 0; i < 12; ++i) {
    session->send_move("village", {1.0, 2.0}, 0.51, 0, dt);
    frame(0);
  }
  ASSERT_TRUE(until([&] { return moves().size() == 2; }));
  EXPECT_EQ(read_real(moves()[1], "ry", 0), 0.51);
  // Walking for a second: at most one move every 0.1 s.
  for (int i = 0; i < 60; ++i) {
    session->send_move("village", {1.0 + i * 0.05, 2.0}, 0.51, 3, dt);
    frame(0);
  }
  advance(0.2);
  // (Frames of 1/60 s add up to just under 0.1 s in six steps, so a move goes every seventh.)
  EXPECT_GE(moves().size(), 2u + 8u);
  EXPECT_LE(moves().size(), 2u + 10u);
  // A new welcome forgets the last move: the same position goes out again.
  const size_t before = moves().size();
  fake.peer()->drop();
  ASSERT_TRUE(until([&] { return !session->connected; }));
  ASSERT_GE(advance_until([&] { return session->has_socket(); }, 1.1), 0);
  ASSERT_TRUE(until([&] { return session->connected; }));
  for (int i = 0; i < 7; ++i) {
    session->send_move("village", {3.95, 2.0}, 0.51, 3, dt);
    frame(0);
  }
  ASSERT_TRUE(until([&] { return moves().size() == before + 1; }));
}

TEST_F(SessionTest, RelaysAndScoresGoOutOnlyWhileOpen) {
  session->send_minigame_score(5);
  session->send_visit("visit_paw", Json{{"x", 1}});
  ASSERT_TRUE(join_and_welcome());
  session->send_minigame_score(12);
  session->send_visit("visit_paw", Json{{"x", 3.5}, {"y", 4}, {"down", true}, {"t", "hack"}});
  ASSERT_TRUE(until([&] { return fake.got.size() == 3; }));
  EXPECT_EQ(fake.got[1], (Json{{"t", "mg_score"}, {"score", 12}}));
  EXPECT_EQ(fake.got[2], (Json{{"t", "visit_paw"}, {"x", 3.5}, {"y", 4}, {"down", true}}));
}

TEST_F(SessionTest, LeaveWhileWelcomedClosesCleanly) {
  ASSERT_TRUE(join_and_welcome());
  int closed = 0;
  uint16_t code = 0;
  std::string reason;
  fake.server.ws.on_closed = [&](testing_net::WsPeer& p) {
    ++closed;
    code = p.client_close_code();
    reason = p.client_close_reason();
  };
  session->leave();
  EXPECT_FALSE(session->wants_online());
  ASSERT_TRUE(until([&] { return !session->has_socket() && closed == 1; }));
  EXPECT_EQ(connections, (std::vector<bool>{true, false}));
  EXPECT_EQ(session->last_status(), "Déconnecté du serveur de jeu.");
  EXPECT_EQ(code, 1000);
  EXPECT_EQ(reason, "bye");
  advance(3);
  EXPECT_EQ(fake.hellos, 1);
}

TEST_F(SessionTest, AFailedStartWaitsForAResumeOrFocus) {
  session->url = "http://not-a-socket";
  EXPECT_FALSE(session->join(TOKEN));
  EXPECT_EQ(session->last_status(), "Serveur de jeu injoignable.");
  EXPECT_TRUE(session->wants_online());
  advance(40);
  EXPECT_FALSE(session->has_socket());
  session->url = fake.server.ws_url("/tolvary-ws");
  tree.focus_gained.emit();
  frame(0);
  EXPECT_TRUE(session->has_socket());
  ASSERT_TRUE(until([&] { return session->connected; }));
  // Resume does nothing while a socket exists.
  tree.app_resumed.emit();
  frame(0);
  EXPECT_EQ(fake.hellos, 1);
}

TEST_F(SessionTest, ActsWaitingWhenTheSessionGoesAreRefused) {
  ASSERT_TRUE(join_and_welcome());
  Task<ActResult> t = session->act("rest");
  session->queue_free();
  frame(0);
  frame(0);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result()->message, OFFLINE);
}

}  // namespace
}  // namespace tolvary::testing
