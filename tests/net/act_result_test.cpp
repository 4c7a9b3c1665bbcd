/*
 * Checks how an ActResult is read from a result message, queried through its typed getters and
 * written back, and how the refusal and success factories fill it. The first test goes full
 * circle, from message to ActResult to to_json(true) and back, and the reply keys must survive
 * unchanged. The second feeds values that are not objects or hold wrong types; they must read as
 * ok == false.
 */
#include "net/act_result.h"

#include <gtest/gtest.h>

namespace tolvary {
namespace {

TEST(ActResultTest, ReadsAResultMessageAndKeepsOnlyTheReplyKeys) {
  const Json msg = parse_json(R"({"t":"result","op":"trick-0123456789abcdef","kind":"trick",
      "ok":true,"message":"Bravo !","level":"3","learned":true,"changed":true})").value();
  const ActResult r = ActResult::from_json(msg);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "Bravo !");
  EXPECT_EQ(r.op, "trick-0123456789abcdef");
  EXPECT_EQ(r.kind, "trick");
  EXPECT_TRUE(r.changed);
  // Json equality also compares types, so "level" must still be the text "3"; int_at converts on
  // reading and leaves the stored value alone.
  EXPECT_EQ(r.reply, (Json{{"level", "3"}, {"learned", true}}));
  EXPECT_EQ(r.int_at("level"), 3);  // tolerant: a text holding a number
  EXPECT_TRUE(r.bool_at("learned"));
  EXPECT_EQ(r.text_at("missing", "def"), "def");
  EXPECT_TRUE(r.value("missing").is_null());

  // Written back: the reply keys, ok and message; "changed" never travels.
  EXPECT_EQ(r.to_json(), (Json{{"level", "3"}, {"learned", true}, {"ok", true}, {"message", "Bravo !"}}));
  const Json env = r.to_json(true);
  EXPECT_EQ(env["t"], "result");
  EXPECT_EQ(env["op"], "trick-0123456789abcdef");
  EXPECT_FALSE(env.contains("changed"));
  EXPECT_EQ(ActResult::from_json(env).reply, r.reply);
}

TEST(ActResultTest, OddInputReadsAsARefusal) {
  for (const Json& j : {Json(nullptr), Json::array(), Json(3), Json("ok"),
                        Json{{"ok", "yes"}, {"message", 5}}}) {
    const ActResult r = ActResult::from_json(j);
    EXPECT_FALSE(r.ok) << j.dump();
  }
  // A number given as message becomes its text, while an "ok" of "yes" counts as false.
  EXPECT_EQ(ActResult::from_json(Json{{"message", 5}}).message, "5");
  const ActResult refused = ActResult::refusal("Hors ligne.");
  EXPECT_EQ(refused.to_json(), (Json{{"ok", false}, {"message", "Hors ligne."}}));
  const ActResult done = ActResult::success("", Json{{"coins", 12}, {"ok", false}});
  EXPECT_TRUE(done.to_json()["ok"].get<bool>());  // a reply key cannot override the flag
  EXPECT_EQ(done.int_at("coins"), 12);
}

}  // namespace
}  // namespace tolvary
