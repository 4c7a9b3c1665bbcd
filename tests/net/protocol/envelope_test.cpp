/*
 * Covers the rules around a message's content: how an act's answer becomes a reply, how operation
 * ids are made, cut and remembered, which frames and messages the gate lets through, and what each
 * error code means to the client. OpCache and FrameGate keep state between calls, so their tests
 * depend on the order of the calls and on the times passed in. The remaining checks are tables of
 * inputs and expected values. The error table ties each ServerError to its id, its text and the
 * client's next step.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "base/strings.h"
#include "net/protocol/act_envelope.h"
#include "net/protocol/errors.h"
#include "net/protocol/frame_gate.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"

using namespace tolvary;

TEST(ActEnvelope, ReplyTakesOutChangedAndFillsMissingKeys) {
  // "changed" leaves the reply and becomes r.changed, a note for the caller. "t", "op", "kind" and
  // an empty "message" are filled in around the handler's own keys.
  auto r = finish_act_reply({{"ok", true}, {"changed", true}, {"got", {{"baie", 2}}}},
                            "harvest-0123456789abcdef", "harvest");
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.reply, Json({{"t", "result"},
                           {"op", "harvest-0123456789abcdef"},
                           {"kind", "harvest"},
                           {"ok", true},
                           {"message", ""},
                           {"got", {{"baie", 2}}}}));
  // Keys the answer holds already are kept; "changed" of another type is still taken out.
  r = finish_act_reply({{"ok", false}, {"message", "Quête inconnue."}, {"changed", "non"}},
                       "quest_claim-1", "quest_claim");
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.reply["message"], "Quête inconnue.");
  EXPECT_FALSE(r.reply.contains("changed"));
  // A handler that answers no object is a refusal, never a crash.
  r = finish_act_reply(Json(3), "x-12345678", "rest");
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.reply["ok"], false);
  EXPECT_EQ(r.reply["message"], TEXT_UNKNOWN_ACT);
  EXPECT_EQ(act_refusal(TEXT_BAD_OP), Json({{"ok", false}, {"message", "Opération invalide."}}));
}

TEST(ActEnvelope, OperationIdsAreCutAndCheckedByCharacters) {
  EXPECT_EQ(cut_op(std::string(200, 'a')), std::string(80, 'a'));
  // An id needs at least 8 characters: "abc" has 3, and the accented rows below show that
  // characters are counted, not bytes.
  EXPECT_FALSE(op_acceptable("abc"));
  EXPECT_FALSE(op_acceptable("ééééééé"));  // 7 characters, 14 bytes
  EXPECT_TRUE(op_acceptable("éééééééé"));
  EXPECT_TRUE(op_acceptable(make_act_op_id("rest")));
}

TEST(ActEnvelope, OpCacheForgetsTheOldestBeyond64) {
  OpCache cache;
  for (int i = 0; i < 64; ++i) cache.remember(strf("op-%08d", i), {{"n", i}});
  // Replacing a remembered reply does not count as a new one.
  cache.remember("op-00000000", {{"n", "again"}});
  EXPECT_EQ(cache.size(), 64u);
  // ASSERT stops the test here, as the next line reads through the pointer.
  ASSERT_NE(cache.find("op-00000000"), nullptr);
  EXPECT_EQ(*cache.find("op-00000000"), Json({{"n", "again"}}));
  // The 65th id pushes out "op-00000000", although its reply was replaced a moment ago: replacing
  // keeps the entry's old place in the queue and does not make it young again.
  cache.remember("op-00000064", {{"n", 64}});
  EXPECT_EQ(cache.size(), OP_CACHE);
  EXPECT_EQ(cache.find("op-00000000"), nullptr);
  ASSERT_NE(cache.find("op-00000001"), nullptr);
  EXPECT_EQ(*cache.find("op-00000064"), Json({{"n", 64}}));
  EXPECT_EQ(cache.find("op-unknown"), nullptr);
}

TEST(FrameGate, SizeAndRateCloseWithFlood) {
  FrameGate gate;
  // Twenty frames at 1000 to 1190 ms pass. The next one at 1500 still has all twenty within the
  // last second, so it is one too many.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(gate.admit(10, 1000 + i * 10), std::nullopt) << i;
  EXPECT_EQ(gate.admit(10, 1500), ServerError::FLOOD);

  // Frames older than the window no longer count: 20 a second forever is fine.
  FrameGate steady;
  for (int i = 0; i < 200; ++i) EXPECT_EQ(steady.admit(10, i * 50), std::nullopt) << i;
  // Frames come 50 ms apart, so those aged 0 to 950 ms make twenty. The one aged exactly 1000 ms
  // must no longer count, or the steady sender would be closed.
  EXPECT_EQ(steady.recent(), 20u);

  FrameGate sizes;
  EXPECT_EQ(sizes.admit(MAX_MESSAGE, 0), std::nullopt);
  // The limit itself is allowed; only a frame one byte above it is refused.
  EXPECT_EQ(sizes.admit(MAX_MESSAGE + 1, 1), ServerError::FLOOD);
}

TEST(FrameGate, MessagesAgainstAuthentication) {
  struct Case {
    ClientMessage message;
    std::optional<ServerError> before, after;
  };
  // Hello is the one message accepted before authentication, and it is refused as unknown after
  // it. A frame that is no message is bad in both states, while an unknown type is told to
  // authenticate first.
  const Case cases[] = {
      {NoMessage{}, ServerError::BAD_MESSAGE, ServerError::BAD_MESSAGE},
      {HelloMsg{}, std::nullopt, ServerError::UNKNOWN_MESSAGE},
      {UnknownMessage{"dance"}, ServerError::AUTH_REQUIRED, ServerError::UNKNOWN_MESSAGE},
      {PingMsg{}, ServerError::AUTH_REQUIRED, std::nullopt},
      {ActMsg{}, ServerError::AUTH_REQUIRED, std::nullopt},
      {VisitGestureMsg{}, ServerError::AUTH_REQUIRED, std::nullopt},
  };
  for (const auto& c : cases) {
    // The variant's index names the failing row, counting from 0 in the order of its types.
    SCOPED_TRACE(c.message.index());
    EXPECT_EQ(gate_error(c.message, false), c.before);
    EXPECT_EQ(gate_error(c.message, true), c.after);
  }
}

TEST(Ids, OperationIdsHaveTheirForms) {
  struct Case {
    std::string id;
    const char* form;
  };
  const Case cases[] = {
      {make_act_op_id("breed"), "breed-[0-9a-f]{16}"},
      {make_act_op_id("minigame_finish"), "minigame_finish-[0-9a-f]{16}"},
      {make_care_op_id(), "care-[0-9a-f]{16}"},
      {make_save_op_id(), "save-[0-9a-f]{24}"},
      {make_server_save_op_id(), "srv-[0-9a-f]{20}"},
      {make_trade_op_id(), "trade-[0-9a-f]{20}"},
  };
  // regex_match must cover the whole id, so extra digits or a longer prefix fail as well.
  for (const auto& c : cases) EXPECT_TRUE(std::regex_match(c.id, std::regex(c.form))) << c.id;
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(make_care_op_id());
  // Sixteen hex digits hold 64 bits: a repeat among 1000 random ids points to a broken generator,
  // not to bad luck.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Ids, SeedsHaveTheirRanges) {
  bool minigame_high = false;
  std::set<uint32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t s = make_server_seed();
    // Server seeds are never 0 and fit a signed 32-bit integer.
    EXPECT_GE(s, 1u);
    EXPECT_LE(s, 0x7FFFFFFFu);
    seen.insert(s);
    minigame_high = minigame_high || make_minigame_seed() > 0x7FFFFFFFu;
  }
  // Leaves room for a few chance repeats among 2000 draws, yet catches a generator that is stuck
  // or has a short cycle.
  EXPECT_GT(seen.size(), 1990u);
  // Half of all minigame seeds use the top bit; 2000 draws without one do not happen.
  EXPECT_TRUE(minigame_high);
}

TEST(Errors, CodesCarryTheirFatesAndTexts) {
  struct Case {
    ServerError code;
    const char* id;
    bool closes;
    const char* text;
    ClientFate fate;
  };
  // Whether the server closes and what the client does are separate columns. In this table only
  // "unknown_message" keeps the connection, and so its fate is STAY_CONNECTED.
  const Case cases[] = {
      {ServerError::FLOOD, "flood", true, "Erreur du serveur : flood", ClientFate::RETRY},
      {ServerError::BAD_MESSAGE, "bad_message", true, "Erreur du serveur : bad_message",
       ClientFate::RETRY},
      {ServerError::AUTH_REQUIRED, "auth_required", true, "Erreur du serveur : auth_required",
       ClientFate::RETRY},
      {ServerError::AUTH_TIMEOUT, "auth_timeout", true, "Erreur du serveur : auth_timeout",
       ClientFate::RETRY},
      {ServerError::PROTOCOL_MISMATCH, "protocol_mismatch", true,
       "Mets le jeu à jour pour jouer en ligne.", ClientFate::GIVE_UP},
      {ServerError::AUTH_FAILED, "auth_failed", true, "Session refusée : reconnecte-toi.",
       ClientFate::GIVE_UP},
      {ServerError::SERVER_FULL, "server_full", true,
       "Le serveur est plein, nouvelle tentative bientôt.", ClientFate::RETRY_LATER},
      {ServerError::REPLACED, "replaced", true,
       "Ta session a été ouverte ailleurs : déconnecté ici.", ClientFate::GIVE_UP},
      {ServerError::NO_ONLINE_SAVE, "no_online_save", true,
       "Envoie d'abord ta partie en ligne (Compte > Envoyer ma partie).", ClientFate::GIVE_UP},
      {ServerError::NO_COMPANION, "no_companion", true, "Erreur du serveur : no_companion",
       ClientFate::GIVE_UP},
      {ServerError::UNKNOWN_MESSAGE, "unknown_message", false,
       "Erreur du serveur : unknown_message", ClientFate::STAY_CONNECTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(server_error_id(c.code), c.id);
    // Id and code must convert both ways, since the wire carries the id while the code is used
    // inside.
    EXPECT_EQ(find_server_error(c.id), c.code);
    EXPECT_EQ(server_error_info(c.code).closes, c.closes);
    // The client functions take the id as text, not the enum, so that they also work for ids
    // without an enum value, as checked after the loop.
    EXPECT_EQ(client_error_text(c.id), c.text);
    EXPECT_EQ(client_fate(c.id), c.fate);
  }
  // Codes this build does not know: the generic text, and a retry like a lost connection.
  EXPECT_EQ(find_server_error("maintenance"), std::nullopt);
  EXPECT_EQ(client_error_text("maintenance"), "Erreur du serveur : maintenance");
  // An empty code shows as "?", so the sentence never ends in nothing.
  EXPECT_EQ(client_error_text(""), "Erreur du serveur : ?");
  EXPECT_EQ(client_fate("maintenance"), ClientFate::RETRY);
}
