/*
 * Feeds malformed, oversized and mistyped frames to the two readers, read_client_message and
 * read_server_message, and checks what comes out. A frame that is no acceptable JSON object
 * becomes NoMessage; any other becomes a typed message whose fields have been converted, clamped
 * to their range or cut to their length. In the two large tables each row pairs a frame with a
 * function that checks the message read from it. The last tests cover the limit on a home's decor
 * and the writer's handling of invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/strings.h"
#include "net/protocol/frame_gate.h"
#include "net/protocol/limits.h"
#include "net/protocol/wire.h"

using namespace tolvary;

namespace {

// Longer than the text cuts checked in this file, the largest being 80, so a field that comes back
// with 300 characters was not cut.
const std::string LONG(300, 'a');
// 100 characters in 200 bytes: this tells a cut by characters from a cut by bytes, which could
// also split an "é" in two.
const std::string LONG_ACCENTS = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += "é";
  return s;
}();

// Returns the message as type M. On a wrong type it records a failure and hands out an empty M, so
// that the check can go on without std::get throwing. The fallback is static because a reference
// to it is returned; otherwise the reference points into v and is valid only as long as v is.
template <typename M, typename V>
const M& as(const V& v) {
  static const M fallback{};
  EXPECT_TRUE(std::holds_alternative<M>(v));
  return std::holds_alternative<M>(v) ? std::get<M>(v) : fallback;
}

}  // namespace

// Frames that are not JSON objects read as "no message", which the server answers with
// "bad_message", before or after authentication.
TEST(HostileInput, NonObjectFramesAreNoMessage) {
  // Covers empty and broken JSON, valid JSON that is no object, a trailing comma, two objects in
  // one frame, invalid UTF-8 and a number too large for a double.
  const std::string frames[] = {
      "",
      "{",
      "[1, 2]",
      "42",
      "\"hello\"",
      "null",
      "true",
      "{\"t\": \"hello\",}",
      "{\"t\":\"ping\"} {\"t\":\"ping\"}",
      std::string("{\"t\":\"hello\",\"token\":\"") + "\xff\xfe" + "\"}",  // invalid UTF-8
      std::string("{\"t\":\"move\",\"loc\":\"") + "\xc3" + "\"}",         // cut character
      "{\"t\":\"move\",\"x\":1e400}",                                     // out of range
  };
  for (const auto& frame : frames) {
    const ClientMessage c = read_client_message(frame);
    EXPECT_TRUE(std::holds_alternative<NoMessage>(c)) << frame;
    EXPECT_EQ(gate_error(c, false), ServerError::BAD_MESSAGE) << frame;
    EXPECT_EQ(gate_error(c, true), ServerError::BAD_MESSAGE) << frame;
    // The client's reader must refuse the same frames, so neither side relies on the other to send
    // well-formed JSON.
    EXPECT_TRUE(std::holds_alternative<NoMessage>(read_server_message(frame))) << frame;
  }
}

// Nesting is bounded before anything is built: copying a value a hundred thousand levels
// deep, as a result's reply keys or a welcome's save are copied, overflows the stack.
TEST(HostileInput, DeeplyNestedFramesAreNoMessage) {
  // Gives levels opening brackets followed by as many closing ones: nested(2) is "[[]]".
  const auto nested = [](size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  // The outer object counts as the first level.
  const std::string deepest_taken = R"({"t":"act","op":"rest-1","kind":"rest","junk":)" +
                                    nested(MAX_FRAME_DEPTH - 1) + "}";
  // MAX_FRAME_DEPTH - 1 lists plus the outer object make exactly the limit, which still passes;
  // one more list is refused below. The unknown key "junk" does not matter to either result.
  EXPECT_TRUE(std::holds_alternative<ActMsg>(read_client_message(deepest_taken)));
  const std::string one_too_deep = R"({"t":"act","op":"rest-1","kind":"rest","junk":)" +
                                   nested(MAX_FRAME_DEPTH) + "}";
  const ClientMessage refused = read_client_message(one_too_deep);
  EXPECT_TRUE(std::holds_alternative<NoMessage>(refused));
  EXPECT_EQ(gate_error(refused, true), ServerError::BAD_MESSAGE);

  // A frame of a client's whole inbound buffer, nested to the end.
  const size_t levels = IN_BUFFER / 2 - 32;
  // The nesting sits in three places: an extra key of a result, a welcome's save and an entry of a
  // list of players.
  const std::string results[] = {
      R"({"t":"result","op":"x","kind":"rest","junk":)" + nested(levels) + "}",
      R"({"t":"welcome","save":)" + nested(levels) + "}",
      R"({"t":"players","list":[{"id":1,"x":)" + nested(levels) + "}]}",
  };
  for (const auto& frame : results) {
    EXPECT_TRUE(std::holds_alternative<NoMessage>(read_server_message(frame)));
  }

  // Brackets inside texts, escaped quotes included, are not nesting.
  const std::string in_text = R"({"t":"act","op":"rename-1","kind":"rename","name":"\"[[{)" +
                              std::string(200, '[') + R"("})";
  const ClientMessage named = read_client_message(in_text);
  ASSERT_TRUE(std::holds_alternative<ActMsg>(named));
  // The name is a quote, three brackets and 200 more, so 204 characters. It is still whole here,
  // because the reader leaves an act's arguments alone and their cuts come from the act table.
  EXPECT_EQ(utf8_length(std::get<ActMsg>(named).args["name"].get<std::string>()), 204u);
}

TEST(HostileInput, ClientMessagesAreCoercedClampedAndCut) {
  struct Case {
    std::string frame;
    std::function<void(const ClientMessage&)> check;
  };
  // The rows share a few rules: a number in text form counts as a number, a list or object given
  // for a simple field takes the default, and a number out of range goes to the nearest end. A
  // type that is missing or not meant for this direction gives an UnknownMessage holding the
  // type's text.
  const Case cases[] = {
      {R"({"t":"hello","proto":"1","token":12345678901234567890,"version":["0"],"tz":"60"})",
       [](const ClientMessage& m) {
         const auto& h = as<HelloMsg>(m);
         EXPECT_EQ(h.proto, 1);
         // This number exceeds a signed 64-bit integer but fits an unsigned one, so its digits
         // must come through exactly and not rounded as a double.
         EXPECT_EQ(h.token, "12345678901234567890");
         EXPECT_EQ(h.version, "");
         EXPECT_EQ(h.tz, 60);
       }},
      {R"({"t":"hello","proto":1e300,"tz":1e300})",
       [](const ClientMessage& m) {
         // The same 1e300 stops at a different end for each field: proto at the largest 32-bit
         // integer, tz at 840. At the other end, -99999.7 gives -720.
         EXPECT_EQ(as<HelloMsg>(m).proto, 2147483647);
         EXPECT_EQ(as<HelloMsg>(m).tz, 840);
       }},
      {R"({"t":"hello","tz":-99999.7})",
       [](const ClientMessage& m) { EXPECT_EQ(as<HelloMsg>(m).tz, -720); }},
      {R"({"t":"hello","tz":"est"})",
       [](const ClientMessage& m) { EXPECT_EQ(as<HelloMsg>(m).tz, std::nullopt); }},
      {R"({"t":"hello","tz":null})",
       [](const ClientMessage& m) { EXPECT_EQ(as<HelloMsg>(m).tz, std::nullopt); }},
      // A token is never cut: one past the allowed length must stay too long.
      {R"({"t":"hello","token":")" + LONG + "\"}",
       [](const ClientMessage& m) { EXPECT_EQ(as<HelloMsg>(m).token.size(), 300u); }},
      {R"({"t":"hello"})",
       [](const ClientMessage& m) {
         // tz is the one optional field: missing, null or "est" leaves it without a value, which
         // is not the same as 0.
         EXPECT_EQ(as<HelloMsg>(m), (HelloMsg{0, "", "", std::nullopt}));
       }},
      {R"({"t":"move","loc":["village"],"x":"3.5","z":true,"ry":null,"s":1e308})",
       [](const ClientMessage& m) {
         // The list gives an empty loc, "3.5" gives 3.5, true gives 1.0 and null gives 0.0. 1e308
         // passes as it is, because positions only have to be finite at this stage.
         EXPECT_EQ(as<MoveMsg>(m), (MoveMsg{"", 3.5, 1.0, 0.0, 1e308}));
       }},
      // Texts naming NaN or infinities: NaN takes the default, and nothing non-finite or out
      // of range gets through, so that the server's range checks still hold.
      {R"({"t":"move","x":"NaN","z":"-inf","ry":"NAN","s":"infinity"})",
       [](const ClientMessage& m) {
         const auto& v = as<MoveMsg>(m);
         EXPECT_EQ(v.x, 0.0);
         EXPECT_EQ(v.ry, 0.0);
         // For infinities the test asks only for a finite number and leaves open which one.
         EXPECT_TRUE(std::isfinite(v.z));
         EXPECT_TRUE(std::isfinite(v.s));
       }},
      {R"({"t":"visit_paw","x":"inf","y":"nan"})",
       [](const ClientMessage& m) {
         const auto& p = as<VisitPawMsg>(m);
         // An infinite x must land within -20 to 340, while the "nan" in y is not clamped but
         // replaced by the default 0.
         EXPECT_GE(p.x, -20);
         EXPECT_LE(p.x, 340);
         EXPECT_EQ(p.y, 0);
       }},
      {R"({"t":"hello","proto":"nan","tz":"-inf"})",
       [](const ClientMessage& m) {
         const auto& h = as<HelloMsg>(m);
         EXPECT_EQ(h.proto, 0);
         // Both outcomes are accepted for "-inf": no value at all, or one within the range.
         if (h.tz) {
           EXPECT_GE(*h.tz, -720);
           EXPECT_LE(*h.tz, 840);
         }
       }},
      {R"({"t":"care","op":")" + LONG + R"(","action":{"a":1}})",
       [](const ClientMessage& m) {
         EXPECT_EQ(as<CareMsg>(m).op, std::string(80, 'a'));
         // An object is not turned into its JSON text; the action reads as empty.
         EXPECT_EQ(as<CareMsg>(m).action, "");
       }},
      {R"({"t":"act","op":")" + LONG_ACCENTS + R"(","kind":")" + LONG + R"(","uuid":5})",
       [](const ClientMessage& m) {
         const auto& a = as<ActMsg>(m);
         // 80 characters of the accented text are 160 bytes, so a limit counted in bytes would
         // fail here.
         EXPECT_EQ(utf8_length(a.op), 80u);
         EXPECT_EQ(a.kind, std::string(32, 'a'));
         // args holds what is left once "t", "op" and "kind" are taken out. The uuid stays the
         // number 5, since converting it is the job of the act table's read_args.
         EXPECT_EQ(a.args, Json({{"uuid", 5}}));
       }},
      {R"({"t":"act"})",
       [](const ClientMessage& m) {
         // An act without op and kind is still an ActMsg with empty fields; this reader does not
         // refuse it.
         EXPECT_EQ(as<ActMsg>(m), (ActMsg{"", "", Json::object()}));
       }},
      {R"({"t":"mg_score","score":1e12})",
       [](const ClientMessage& m) { EXPECT_EQ(as<MgScoreMsg>(m).score, 999); }},
      {R"({"t":"mg_score","score":-4})",
       [](const ClientMessage& m) { EXPECT_EQ(as<MgScoreMsg>(m).score, 0); }},
      {R"({"t":"mg_score","score":"beaucoup"})",
       [](const ClientMessage& m) { EXPECT_EQ(as<MgScoreMsg>(m).score, 0); }},
      {R"({"t":"visit_paw","x":1e9,"y":-1e9,"down":"true"})",
       [](const ClientMessage& m) {
         // Clamping gives 340 for 1e9 and -20 for -1e9, and the text "true" counts as true.
         EXPECT_EQ(as<VisitPawMsg>(m), (VisitPawMsg{340, -20, true}));
       }},
      {R"({"t":"visit_paw","x":[1],"y":{},"down":1})",
       [](const ClientMessage& m) {
         // The number 1 counts as true as well, while a list or an object given as a coordinate
         // gives 0.
         EXPECT_EQ(as<VisitPawMsg>(m), (VisitPawMsg{0, 0, true}));
       }},
      // Six entries, two of them not objects: the first four objects pass, bounded and cut.
      {R"({"t":"visit_pets","pets":[{"uuid":")" + LONG + R"(","x":-500,"y":500,"mood":")" +
           LONG_ACCENTS +
           R"(","moving":"yes","love":2},3,{"uuid":"b"},"c",{"uuid":"d"},{"uuid":"e"},{"uuid":"f"}],"ball":{"x":999,"y":-5,"h":"61"}})",
       [](const ClientMessage& m) {
         const auto& p = as<VisitPetsMsg>(m);
         // The entries 3 and "c" are skipped without using up a place, so the four kept are the
         // long uuid, "b", "d" and "e", and "f" falls past the limit. That is why the last check
         // below finds "e" at index 3.
         ASSERT_EQ(p.pets.size(), 4u);
         EXPECT_EQ(p.pets[0].uuid, std::string(64, 'a'));
         EXPECT_EQ(p.pets[0].x, -20);
         EXPECT_EQ(p.pets[0].y, 130);
         EXPECT_EQ(utf8_length(p.pets[0].mood), 12u);
         // The text "yes" is not a true value, but the number 2 given for love is.
         EXPECT_FALSE(p.pets[0].moving);
         EXPECT_TRUE(p.pets[0].love);
         EXPECT_EQ(p.pets[3].uuid, "e");
         // 999 stops at 320, -5 at 0, and "61" is first read as a number and then stops at 60.
         EXPECT_EQ(p.ball, (VisitBall{320, 0, 60}));
       }},
      {R"({"t":"visit_pets","pets":"none","ball":7})",
       [](const ClientMessage& m) {
         EXPECT_TRUE(as<VisitPetsMsg>(m).pets.empty());
         EXPECT_EQ(as<VisitPetsMsg>(m).ball, std::nullopt);
         // Relayed as an empty ball.
         EXPECT_EQ(as<VisitPetsMsg>(m).to_json()["ball"], Json::object());
       }},
      {R"({"t":"visit_pets","ball":{}})",
       [](const ClientMessage& m) {
         // On the way to the server an empty object is a ball with all values 0. The client's
         // reader takes the same JSON as no ball, which the server table checks.
         EXPECT_EQ(as<VisitPetsMsg>(m).ball, (VisitBall{0, 0, 0}));
       }},
      {R"({"t":"visit_gesture","kind":"feed","uuid":"u","x":-3,"y":200,"vx":1e6,"vy":-1e6})",
       [](const ClientMessage& m) {
         const auto& g = as<VisitGestureMsg>(m);
         // "feed" is no gesture to pass on, yet its numbers are still clamped: -3 to 0, 200 to 112
         // and the speeds to 250 and -250.
         EXPECT_FALSE(g.relayed());
         EXPECT_EQ(g.x, 0);
         EXPECT_EQ(g.y, 112);
         EXPECT_EQ(g.vx, 250);
         EXPECT_EQ(g.vy, -250);
       }},
      {R"({"t":"visit_gesture","kind":"soothe)" + LONG + R"(","trick":")" + LONG + "\"}",
       [](const ClientMessage& m) {
         // A word followed by 300 more letters must not be taken for the word itself, whatever cut
         // is applied to kind.
         EXPECT_FALSE(as<VisitGestureMsg>(m).relayed());
         EXPECT_EQ(as<VisitGestureMsg>(m).trick.size(), 16u);
       }},
      {R"({"t":"visit_gesture","kind":"ball"})",
       [](const ClientMessage& m) { EXPECT_TRUE(as<VisitGestureMsg>(m).relayed()); }},
      {R"({"t":5})", [](const ClientMessage& m) { EXPECT_EQ(as<UnknownMessage>(m).type, "5"); }},
      {R"({"kind":"rest"})",
       [](const ClientMessage& m) { EXPECT_EQ(as<UnknownMessage>(m).type, ""); }},
      {R"({"t":"welcome"})",
       [](const ClientMessage& m) { EXPECT_EQ(as<UnknownMessage>(m).type, "welcome"); }},
      {R"({"t":")" + LONG + "\"}",
       [](const ClientMessage& m) { EXPECT_EQ(as<UnknownMessage>(m).type.size(), 32u); }},
  };
  for (const auto& c : cases) {
    // Prints the frame with any failure inside the check, which otherwise would not tell which row
    // it came from.
    SCOPED_TRACE(c.frame);
    // The message is a temporary that lives until check() returns, so the references that as()
    // hands out inside stay valid. Do not keep them beyond the call.
    c.check(read_client_message(c.frame));
  }
}

TEST(HostileInput, ServerMessagesAreCoercedClampedAndCut) {
  struct Case {
    std::string frame;
    std::function<void(const ServerMessage&)> check;
  };
  const Case cases[] = {
      {R"({"t":"welcome","id":-3,"revision":"7","companion":"lumi","save":[1],"server_time":"tard"})",
       [](const ServerMessage& m) {
         const auto& w = as<WelcomeMsg>(m);
         // Negative ids go up to 0 and "tard" holds no number, so it gives 0. A companion or save
         // that is no object becomes an empty object, never null, so code that looks up keys keeps
         // working.
         EXPECT_EQ(w.id, 0);
         EXPECT_EQ(w.revision, 7);
         EXPECT_EQ(w.companion, Json::object());
         EXPECT_EQ(w.save, Json::object());
         EXPECT_EQ(w.server_time, 0);
       }},
      {R"({"t":"error","code":")" + LONG + "\"}",
       [](const ServerMessage& m) { EXPECT_EQ(as<ErrorMsg>(m).code.size(), 32u); }},
      {R"({"t":"error"})", [](const ServerMessage& m) { EXPECT_EQ(as<ErrorMsg>(m).code, ""); }},
      {R"({"t":"state","ok":"true","companion":null})",
       [](const ServerMessage& m) {
         EXPECT_TRUE(as<StateMsg>(m).ok);
         EXPECT_EQ(as<StateMsg>(m).companion, Json::object());
       }},
      {R"({"t":"result","ok":0,"message":["x"],"got":{"baie":1}})",
       [](const ServerMessage& m) {
         const auto& r = as<ResultMsg>(m);
         EXPECT_FALSE(r.ok);
         EXPECT_EQ(r.message, "");
         // Keys that the message has no field for are collected in extra with their JSON values,
         // as "got" is here.
         EXPECT_EQ(r.extra, Json({{"got", {{"baie", 1}}}}));
       }},
      {R"({"t":"saved","revision":-1e300})",
       [](const ServerMessage& m) { EXPECT_EQ(as<SavedMsg>(m).revision, 0); }},
      {R"({"t":"players","loc":3,"list":[{"id":2,"name":"A","x":"1"},7,null,{"id":1e30}]})",
       [](const ServerMessage& m) {
         const auto& p = as<PlayersMsg>(m);
         EXPECT_EQ(p.loc, "3");
         // 7 and null are dropped, while an object with only an id stays. Its 1e30 stops at
         // INT_HI.
         ASSERT_EQ(p.list.size(), 2u);
         EXPECT_EQ(p.list[0].x, 1.0);
         EXPECT_EQ(p.list[1].id, INT_HI);
       }},
      {R"({"t":"trade","mine":"x","theirs":{},"mine_items":{"a":-3,"b":"2","c":1e20,"d":[1]},"theirs_items":5})",
       [](const ServerMessage& m) {
         const auto& t = as<TradeMsg>(m);
         // Neither a text nor an empty object makes a pet on offer, so both sides have no value
         // instead of a pet with blank fields.
         EXPECT_EQ(t.mine, std::nullopt);
         EXPECT_EQ(t.theirs, std::nullopt);
         // Counts must be positive numbers: -3 and the list are dropped, "2" becomes 2, and 1e20
         // stops at 2147483647.
         EXPECT_EQ(t.mine_items, (WireItems{{"b", 2}, {"c", 2147483647}}));
         EXPECT_TRUE(t.theirs_items.empty());
       }},
      {R"({"t":"trade","theirs":{"uuid":"u","level":"9","stage":1e99,"nickname":")" + LONG + "\"}}",
       [](const ServerMessage& m) {
         const auto& s = as<TradeMsg>(m).theirs;
         ASSERT_TRUE(s.has_value());
         EXPECT_EQ(s->level, 9);
         EXPECT_EQ(s->stage, 2147483647);
         EXPECT_EQ(s->nickname.size(), 64u);
       }},
      {R"({"t":"minigame","state":"start","seed":1e20,"countdown":99,"them":-8})",
       [](const ServerMessage& m) {
         const auto& g = as<MinigameMsg>(m);
         // The seed is unsigned and uses all 32 bits, so it stops at 4294967295 and not at
         // 2147483647 like the counts above.
         EXPECT_EQ(g.seed, 4294967295u);
         EXPECT_EQ(g.countdown, 3.0);
         EXPECT_EQ(g.them, 0);
       }},
      {R"({"t":"minigame","seed":"nan","countdown":"nan","mine":"-inf"})",
       [](const ServerMessage& m) {
         // "nan" takes the default 0 and "-inf" stops at the lower end, which is 0 for mine too.
         EXPECT_EQ(as<MinigameMsg>(m).seed, 0u);
         EXPECT_EQ(as<MinigameMsg>(m).countdown, 0.0);
         EXPECT_EQ(as<MinigameMsg>(m).mine, 0);
       }},
      {R"({"t":"minigame","seed":-1})",
       [](const ServerMessage& m) { EXPECT_EQ(as<MinigameMsg>(m).seed, 0u); }},
      {R"({"t":"pvp","state":"start","side":7,"names":"Noé","ids":[1,"2",3],"teams":[[{"a":1},3],"x"],"actions":[")" +
           LONG + R"("],"winner":-2})",
       [](const ServerMessage& m) {
         const auto& p = as<PvpMsg>(m);
         // side is an index into pairs such as names and teams, so 7 must come down to 1 before
         // anyone uses it.
         EXPECT_EQ(p.side, 1);
         // names is a pair: one text in place of a list leaves both entries empty. For ids only
         // the first two of three are read.
         EXPECT_EQ(p.names, (std::array<std::string, 2>{"", ""}));
         EXPECT_EQ(p.ids, (std::array<int64_t, 2>{1, 2}));
         // Within a team only objects are kept, so the 3 is gone; a team that is no list at all is
         // empty.
         EXPECT_EQ(p.teams[0], std::vector<Json>{Json({{"a", 1}})});
         EXPECT_TRUE(p.teams[1].empty());
         EXPECT_EQ(p.actions[0].size(), 40u);
         // The frame sends one action only; the second stays an empty text.
         EXPECT_EQ(p.actions[1], "");
         EXPECT_EQ(p.winner, 0);
       }},
      {R"({"t":"visit","state":"start","home":5})",
       [](const ServerMessage& m) { EXPECT_EQ(as<VisitMsg>(m).home, std::nullopt); }},
      {R"({"t":"visit","state":"start","home":{"placed":[{"id":")" + LONG +
           R"(","x":"2"},1],"pets":[{"a":1},"b"]}})",
       [](const ServerMessage& m) {
         const auto& h = as<VisitMsg>(m).home;
         ASSERT_TRUE(h.has_value());
         ASSERT_EQ(h->placed.size(), 1u);
         // The id is cut to 32, "2" is read as 2 and the missing y is 0. The entry 1 is no object
         // and is left out.
         EXPECT_EQ(h->placed[0], (VisitDecor{std::string(32, 'a'), 2, 0}));
         EXPECT_EQ(h->pets, std::vector<Json>{Json({{"a", 1}})});
       }},
      // A guest takes only a non-empty relayed ball.
      {R"({"t":"visit_pets","ball":{}})",
       [](const ServerMessage& m) { EXPECT_EQ(as<VisitPetsMsg>(m).ball, std::nullopt); }},
      {R"({"t":"visit_pets","ball":{"h":3}})",
       [](const ServerMessage& m) {
         // A single key is enough to make a ball; the missing x and y are 0.
         EXPECT_EQ(as<VisitPetsMsg>(m).ball, (VisitBall{0, 0, 3}));
       }},
      {R"({"t":"hello"})",
       [](const ServerMessage& m) { EXPECT_EQ(as<UnknownMessage>(m).type, "hello"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    c.check(read_server_message(c.frame));
  }
}

// A home's placed decor is read to at most 64 entries, as the home record is.
TEST(HostileInput, VisitPayloadKeepsAtMost64PlacedEntries) {
  Json placed = Json::array();
  // Each entry carries its index as x, so finding 63 at position 63 shows that the first 64 are
  // kept in order and the last 6 dropped.
  for (int i = 0; i < 70; ++i) placed.push_back({{"id", "lampe"}, {"x", i}, {"y", 1}});
  const auto home = VisitPayload::from_json({{"placed", placed}, {"pets", "aucun"}});
  ASSERT_EQ(home.placed.size(), 64u);
  EXPECT_EQ(home.placed[63].x, 63);
  EXPECT_TRUE(home.pets.empty());
}

// Texts holding invalid UTF-8 never make a writer throw: the bytes are replaced.
TEST(HostileInput, WritersReplaceInvalidUtf8) {
  // The byte 0xff cannot occur in valid UTF-8.
  const ErrorMsg bad{std::string("flo") + "\xff" + "od"};
  std::string text;
  ASSERT_NO_THROW(text = write_message(bad));
  const auto back = read_server_message(text);
  ASSERT_TRUE(std::holds_alternative<ErrorMsg>(back));
  // The bad byte has become U+FFFD, written ef bf bd, and the letters around it are kept. Reading
  // the text back also proves that it is valid UTF-8, since the reader would otherwise give
  // NoMessage.
  EXPECT_EQ(std::get<ErrorMsg>(back).code, "flo\xef\xbf\xbdod");
}
