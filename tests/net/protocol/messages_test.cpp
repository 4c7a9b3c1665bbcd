#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "net/protocol/limits.h"
#include "net/protocol/wire.h"

using namespace tolvary;

namespace {

const Json CREATURE = {{"creature_uuid", "0b5c-é"}, {"nickname", "Lumi"}, {"stage", 3}};
const Json SAVE = {{"save_version", 11}, {"residents", Json::array({CREATURE})}};

// Writes m, reads the text back as the receiving side does and expects the same message.
template <typename M>
void expect_client_round_trip(const M& m) {
  const std::string text = write_message(m);
  const ClientMessage read = read_client_message(text);
  ASSERT_TRUE(std::holds_alternative<M>(read)) << text;
  EXPECT_EQ(std::get<M>(read), m) << text;
  EXPECT_EQ(text.find(": "), std::string::npos) << "not compact: " << text;
}

template <typename M>
void expect_server_round_trip(const M& m) {
  const std::string text = write_message(m);
  const ServerMessage read = read_server_message(text);
  ASSERT_TRUE(std::holds_alternative<M>(read)) << text;
  EXPECT_EQ(std::get<M>(read), m) << text;
}

}  // namespace

TEST(Messages, ClientToServerRoundTrip) {
  expect_client_round_trip(HelloMsg{1, "tok-0123456789abcdefghij", "0.30.1", 120});
  expect_client_round_trip(HelloMsg{1, "tok", "", std::nullopt});
  expect_client_round_trip(PingMsg{});
  expect_client_round_trip(MoveMsg{"foret", -12.34, 5.5, 3.14, 4.5});
  expect_client_round_trip(CareMsg{"care-0123456789abcdef", "feed"});
  expect_client_round_trip(ActMsg{
      "trade_offer-0123456789abcdef", "trade_offer", {{"uuid", "u-1"}, {"items", {{"baie", 3}}}}});
  expect_client_round_trip(MgScoreMsg{412});
  expect_client_round_trip(VisitPawMsg{12.5, 100.25, true});
  expect_client_round_trip(
      VisitPetsMsg{{{"a", 10, 20, "happy", true, false}, {"b", 200.5, 90, "", false, true}},
                   VisitBall{100, 50, 12.5}});
  expect_client_round_trip(VisitGestureMsg{"ball", "", "", 160, 56, -220, 180});
}

TEST(Messages, ServerToClientRoundTrip) {
  expect_server_round_trip(WelcomeMsg{1, 7, "Éloïse", 1798675200.25, 42, CREATURE, SAVE, 20818});
  expect_server_round_trip(ErrorMsg{"server_full"});
  expect_server_round_trip(PongMsg{1798675200.5});
  expect_server_round_trip(StateMsg{"care-ab", true, "", CREATURE});
  expect_server_round_trip(StateMsg{"care-ab", false, "Action inconnue.", std::nullopt});
  expect_server_round_trip(
      ResultMsg{"harvest-0123456789abcdef", "harvest", true, "", {{"got", {{"carotte", 2}}}}});
  expect_server_round_trip(SyncMsg{SAVE});
  expect_server_round_trip(SavedMsg{43});
  expect_server_round_trip(PlayersMsg{"village", {{3, "Noé", 1.25, -7.5, 0.5, 4.5}}});
  expect_server_round_trip(PlayersMsg{"", {}});
  expect_server_round_trip(CorrectionMsg{3.5, -2.25});
  CreatureSummary lumi{"u-1", "Lumi", "Luméli", 4, 2, "Couleur vive · Grande taille"};
  expect_server_round_trip(TradeMsg{9,
                                    "open",
                                    "Noé propose un échange.",
                                    "Noé",
                                    lumi,
                                    std::nullopt,
                                    {{"baie", 2}},
                                    {},
                                    true,
                                    false});
  expect_server_round_trip(VisitPawMsg{-20, 130, false});
  expect_server_round_trip(VisitPetsMsg{{{"a", 1, 2, "sleepy", false, false}}, std::nullopt});
  // A host's ball of {} is relayed as zeros, which a guest still takes as a ball.
  expect_server_round_trip(VisitPetsMsg{{}, VisitBall{0, 0, 0}});
  expect_server_round_trip(VisitPetsMsg{{}, VisitBall{320, 112, 60}});
  expect_server_round_trip(VisitGestureMsg{"trick", "u-1", "roulade", 0, 0, 0, 0});
}

// Room messages write only the keys of their state; each state round-trips with its keys.
TEST(Messages, RoomStatesRoundTrip) {
  const MinigameMsg minigames[] = {
      {.id = 4,
       .state = "invite",
       .game = "saut",
       .partner = "Noé",
       .message = "Noé t'invite à jouer à Saut."},
      {.id = 4,
       .state = "start",
       .game = "saut",
       .partner = "Noé",
       .seed = 4000000000u,
       .countdown = 3.0},
      {.id = 4, .state = "score", .them = 999},
      {.id = 4, .state = "result", .mine = 12, .them = 30, .outcome = "lose"},
      {.id = 4, .state = "alone", .message = "Noé a quitté la partie."},
      {.id = 4, .state = "cancelled", .message = "Noé ne joue pas."},
  };
  for (const auto& m : minigames) expect_server_round_trip(m);

  const PvpMsg duels[] = {
      {.id = 5,
       .state = "invite",
       .partner = "Noé",
       .message = "Noé te propose un duel amical (sans gain ni perte)."},
      {.id = 5,
       .state = "start",
       .side = 1,
       .seed = 2147483647u,
       .names = {"Noé", "Éva"},
       .ids = {3, 8},
       .teams = {{{CREATURE}, {CREATURE, CREATURE}}},
       .turn_s = 60},
      {.id = 5, .state = "ready"},
      {.id = 5,
       .state = "turn",
       .actions = {"move:0", ""},
       .turn = 4,
       .over = true,
       .result = "victory"},
      {.id = 5, .state = "forfeit", .message = "Noé abandonne.", .winner = 1},
      {.id = 5, .state = "cancelled", .message = "Noé n'a pas répondu."},
  };
  for (const auto& m : duels) expect_server_round_trip(m);

  VisitPayload home{{{"lampe", 40.5, 200}, {"tapis", 10, 300}}, {CREATURE}};
  const VisitMsg visits[] = {
      {.state = "invite", .partner = "Éva"},
      {.state = "start", .partner = "Noé", .role = "guest", .home = home},
      {.state = "start", .partner = "Éva", .role = "host"},
      {.state = "end", .message = "Noé a terminé la visite."},
  };
  for (const auto& m : visits) expect_server_round_trip(m);

  // Keys of another state stay off the wire.
  const Json score = PvpMsg{.id = 5, .state = "ready", .partner = "x", .turn = 3}.to_json();
  EXPECT_EQ(score, Json({{"t", "pvp"}, {"id", 5}, {"state", "ready"}}));
}

// What the server reads from a move, written and read again, is the same move: positions
// are bounded on read and no field drifts by a hundredth per round trip, however large.
TEST(Messages, MoveRoundTripIsStable) {
  const char* frames[] = {
      R"({"t":"move","loc":"mare","x":40000000000000.01,"z":-5e13,"ry":1.5,"s":2})",
      R"({"t":"move","x":1e300,"z":-1e300,"ry":0,"s":0})",
      R"({"t":"move","x":0,"z":0,"ry":70368744177664.37,"s":-45035996273704.9})",
      R"({"t":"move","x":999999.995,"z":-0.005,"ry":1e200,"s":1e308})",
  };
  for (const char* frame : frames) {
    const ClientMessage first = read_client_message(frame);
    ASSERT_TRUE(std::holds_alternative<MoveMsg>(first)) << frame;
    const MoveMsg& m = std::get<MoveMsg>(first);
    EXPECT_LE(std::fabs(m.x), MOVE_READ_LIMIT) << frame;
    EXPECT_LE(std::fabs(m.z), MOVE_READ_LIMIT) << frame;
    const std::string once = write_message(m);
    const ClientMessage second = read_client_message(once);
    ASSERT_TRUE(std::holds_alternative<MoveMsg>(second)) << once;
    EXPECT_EQ(write_message(std::get<MoveMsg>(second)), once) << frame;
  }
}

TEST(Messages, WireFormsOfKeyFields) {
  // Moves and snapshots carry hundredths (tenths for speed), rounded half away from zero.
  EXPECT_EQ(write_message(MoveMsg{"mare", 1.005, -2.345, 0.125, 3.25}),
            R"({"loc":"mare","ry":0.13,"s":3.3,"t":"move","x":1.0,"z":-2.35})");
  EXPECT_EQ(PlayersEntry({1, "a", 0.004, 0, -0.005, 0.04}).to_json(),
            Json({{"id", 1}, {"name", "a"}, {"x", 0.0}, {"z", 0.0}, {"ry", -0.01}, {"s", 0.0}}));
  EXPECT_EQ(round_wire(1e308, 100), 1e308);
  // A move is the same move when the wire shows it the same: standing still with a drift
  // below a hundredth, or turning by less than 0.01, sends nothing new.
  const MoveMsg still{"mare", 1.001, 2.0, 0.5, 3.0};
  EXPECT_EQ(still, (MoveMsg{"mare", 1.004, 2.0, 0.504, 3.04}));
  EXPECT_NE(still, (MoveMsg{"mare", 1.006, 2.0, 0.5, 3.0}));
  EXPECT_NE(still, (MoveMsg{"mare", 1.001, 2.0, 0.51, 3.0}));
  EXPECT_NE(still, (MoveMsg{"mare", 1.001, 2.0, 0.5, 3.06}));
  EXPECT_NE(still, (MoveMsg{"foret", 1.001, 2.0, 0.5, 3.0}));
  // The client's envelope sets "t", "op" and "kind" over arguments of those names.
  const Json act =
      ActMsg{
          "rest-0123456789abcdef", "rest", {{"t", "move"}, {"op", "x"}, {"kind", "swap"}, {"n", 1}}}
          .to_json();
  EXPECT_EQ(act, Json({{"t", "act"}, {"op", "rest-0123456789abcdef"}, {"kind", "rest"}, {"n", 1}}));
  // A hello without declared zone sends no "tz"; a summary of nothing is {}.
  EXPECT_FALSE((HelloMsg{1, "t", "v", std::nullopt}.to_json().contains("tz")));
  EXPECT_EQ(TradeMsg{}.to_json()["mine"], Json::object());
  EXPECT_EQ(VisitPetsMsg{}.to_json()["ball"], Json::object());
  // A result keeps the handler's reply keys beside its own.
  const auto result = std::get<ResultMsg>(read_server_message(
      R"({"t":"result","op":"breed-1","kind":"breed","ok":true,"message":"","egg":"e","nickname":"Œuf"})"));
  EXPECT_EQ(result.extra, Json({{"egg", "e"}, {"nickname", "Œuf"}}));
}
