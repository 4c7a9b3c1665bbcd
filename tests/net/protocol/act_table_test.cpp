/*
 * Checks the table of act kinds: the packaged JSON file, the lookup by kind, the reading of a
 * message's arguments and the handling of bad entries. ActTable::from_json turns a document into
 * ActKind records and reports each skipped entry as a text, and find() gives the record whose
 * read_args() cleans a message. Some tests use the shared act_table(), others build a table of
 * their own from the file or from inline JSON. The expected values repeat the protocol by hand, so
 * a change of the packaged file has to be made here too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/file_io.h"
#include "base/paths.h"
#include "net/protocol/act_table.h"
#include "net/protocol/client_messages.h"

using namespace tolvary;

namespace {

const std::string TABLE_PATH = join_path(resources_dir(), "net/acts.json");

}  // namespace

TEST(ActTable, PackagedTableHas48UniqueKinds) {
  std::string text;
  ASSERT_TRUE(read_file(TABLE_PATH, text));
  const auto doc = parse_json(text);
  ASSERT_TRUE(doc);
  // Every entry of the file is well formed and names a kind of its own.
  std::vector<std::string> problems;
  const ActTable table = ActTable::from_json(*doc, &problems);
  // front() is evaluated only when the check fails, and then problems holds at least one text.
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::set<std::string> kinds;
  // Collected from the raw file and not from the table: from_json drops a repeated kind, so
  // counting the table alone would not tell a duplicate from a missing entry.
  for (const auto& entry : read_list(*doc, "acts")) kinds.insert(read_text(entry, "kind"));
  EXPECT_EQ(read_list(*doc, "acts").size(), 48u);
  EXPECT_EQ(kinds.size(), 48u);
  EXPECT_EQ(act_table().kinds().size(), 48u);
  for (const auto& k : act_table().kinds()) {
    // A kind in a message is cut to this length, so a longer name in the table could never be
    // matched.
    EXPECT_LE(k.kind.size(), ACT_KIND_CUT) << k.kind;
    // Compares addresses: find() must return the table's own record, not a copy.
    EXPECT_EQ(act_table().find(k.kind), &k);
  }
}

TEST(ActTable, SampleKindsMatchTheProtocol) {
  struct Case {
    const char* kind;
    ActSync sync;
    // A set of SENDER_ bits joined with |; 0, as for "swap", means that no sender bit is set.
    unsigned senders;
    std::vector<std::string> reply;
  };
  const Case cases[] = {
      {"trade_request", ActSync::NO, SENDER_MAIN, {}},
      {"trade_offer", ActSync::NO, SENDER_TRADE, {}},
      {"trade_accept", ActSync::NO, SENDER_TRADE, {}},
      {"swap", ActSync::ON_SUCCESS, 0, {}},
      {"harvest", ActSync::ON_SUCCESS, SENDER_MAIN, {"got"}},
      {"decor_place", ActSync::ON_SUCCESS, SENDER_HOME, {}},
      {"trick", ActSync::ON_SUCCESS, SENDER_HOME, {"level", "learned"}},
      {"visit_request", ActSync::NO, SENDER_MAIN | SENDER_HOME, {}},
      {"visit_end", ActSync::NO, SENDER_MAIN | SENDER_HOME, {}},
      {"duel_start", ActSync::NO, SENDER_MAIN, {"seed", "rules", "team"}},
      {"discover", ActSync::WHEN_NEW, SENDER_MAIN, {"new"}},
      {"breed", ActSync::ON_SUCCESS, SENDER_MAIN, {"egg", "nickname"}},
      {"tame_step",
       ActSync::WHEN_TREAT_OR_TAMED,
       SENDER_MAIN,
       {"progress", "over", "tamed", "fled", "nickname"}},
      {"battle_start", ActSync::NO, SENDER_MAIN, {"seed", "genome", "companion", "rules", "team"}},
      {"battle_step",
       ActSync::WHEN_BATTLE_OVER,
       SENDER_MAIN,
       {"over", "result", "turn", "hp", "reward"}},
      {"minigame_finish",
       ActSync::ON_SUCCESS,
       SENDER_MAIN,
       {"score", "max", "mult", "record", "reward"}},
      {"pvp_forfeit", ActSync::NO, SENDER_MAIN, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const ActKind* k = act_table().find(c.kind);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->sync, c.sync);
    EXPECT_EQ(k->senders, c.senders);
    // Vectors compare in order, so the reply keys must be listed as the file lists them.
    EXPECT_EQ(k->reply_keys, c.reply);
  }
  EXPECT_EQ(act_table().find("dance"), nullptr);
  EXPECT_EQ(act_table().find(""), nullptr);
  // Lookup tells capitals from small letters: "rest" is a kind, "Rest" is not.
  EXPECT_EQ(act_table().find("Rest"), nullptr);
}

// Arguments reach a handler read tolerantly: defaults, cuts and ranges of the table, and
// nothing that the kind does not declare.
TEST(ActTable, ArgumentsAreReadWithTheirDefaultsCutsAndRanges) {
  const std::string long_uuid(100, 'u');
  struct Case {
    const char* kind;
    Json message;
    Json want;
  };
  // Numbers outside a range go to its nearest end: rules 7 becomes 3, rules 0 becomes 1, and plot
  // 1e300 becomes 2147483647. Text that holds no number, "nan" included, takes the default
  // instead, so plot "nan" gives -1. Values of another type are converted where that makes sense:
  // crop 12 becomes "12" and y true becomes 1.0.
  const Case cases[] = {
      {"battle_start",
       {{"wild", std::string(50, 'w')}, {"rules", 7}},
       {{"wild", std::string(40, 'w')}, {"rules", 3}}},
      {"battle_start", {{"rules", 0}}, {{"wild", ""}, {"rules", 1}}},
      {"battle_start", {{"rules", "deux"}}, {{"wild", ""}, {"rules", 1}}},
      {"battle_start", Json::object(), {{"wild", ""}, {"rules", 1}}},
      {"battle_start", {{"rules", "nan"}}, {{"wild", ""}, {"rules", 1}}},
      {"plant", {{"plot", "nan"}}, {{"plot", -1}, {"crop", ""}}},
      {"decor_move", {{"x", "nan"}, {"index", "NaN"}}, {{"index", -1}, {"x", 0.0}, {"y", 0.0}}},
      {"remedy",
       {{"uuid", long_uuid}, {"t", "act"}, {"extra", 1}},
       {{"uuid", std::string(64, 'u')}}},
      {"plant", {{"plot", 1e300}, {"crop", 12}}, {{"plot", 2147483647}, {"crop", "12"}}},
      {"plant", Json::object(), {{"plot", -1}, {"crop", ""}}},
      {"decor_place",
       {{"id", "lampe"}, {"x", "12.5"}, {"y", true}},
       {{"id", "lampe"}, {"x", 12.5}, {"y", 1.0}}},
      {"decor_store", {{"index", [] { return Json::array(); }()}}, {{"index", -1}}},
      {"tame_start", {{"pacified", "true"}}, {{"wild", ""}, {"pacified", true}}},
      {"rename", {{"name", std::string(70, 'n')}}, {{"uuid", ""}, {"name", std::string(64, 'n')}}},
      // The current turn is the engine's: a missing "turn" stays missing.
      {"pvp_action", {{"action", std::string(45, 'a')}}, {{"action", std::string(40, 'a')}}},
      {"pvp_action", {{"turn", "3"}}, {{"action", ""}, {"turn", 3}}},
      // Item offers are checked by the trade rules, so they pass as sent, even malformed.
      {"trade_offer", {{"items", 5}}, {{"uuid", ""}, {"items", 5}}},
      {"trade_offer", Json::object(), {{"uuid", ""}}},
      {"rest", {{"uuid", "x"}}, Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.message.dump());
    const ActKind* k = act_table().find(c.kind);
    ASSERT_NE(k, nullptr);
    // Equality also covers keys that must be absent, such as "t" and "extra" for "remedy", or
    // "turn" for a "pvp_action" sent without it.
    EXPECT_EQ(k->read_args(c.message), c.want);
  }
}

TEST(ActTable, MalformedEntriesAreSkippedWithAReason) {
  // Ten entries, of which the first "rest" and "release" are good. The other eight fail, in order,
  // on a repeated kind, a value that is no object, a missing kind, an unknown argument type, min
  // above max, an unknown sync, an unknown sender letter and a repeated argument name.
  const auto doc = parse_json(R"({"acts": [
    {"kind": "rest", "args": [], "sync": "success", "senders": "M"},
    {"kind": "rest", "sync": "no"},
    "rest",
    {"args": []},
    {"kind": "cook", "args": [{"name": "recipe", "type": "texte"}]},
    {"kind": "plant", "args": [{"name": "plot", "type": "int", "min": 5, "max": 1}]},
    {"kind": "swap", "sync": "parfois"},
    {"kind": "harvest", "senders": "MX"},
    {"kind": "team_add", "args": [{"name": "uuid", "type": "text"}, {"name": "uuid", "type": "int"}]},
    {"kind": "release", "args": [{"name": "uuid", "type": "text", "default": 12, "cut": 1}]}
  ]})");
  ASSERT_TRUE(doc);
  std::vector<std::string> problems;
  const ActTable table = ActTable::from_json(*doc, &problems);
  // ASSERT guards the find() calls below, whose results are used without a null check.
  ASSERT_EQ(table.kinds().size(), 2u);
  // The first "rest" wins: its "success" stays and the later "no" is dropped. For "release" the
  // default 12 is read as the text "12" and then cut to 1 character, which gives "1".
  EXPECT_EQ(table.find("rest")->sync, ActSync::ON_SUCCESS);
  // A default goes through the argument's own reader.
  EXPECT_EQ(table.find("release")->read_args(Json::object()), Json({{"uuid", "1"}}));
  EXPECT_EQ(problems.size(), 8u);
  for (const auto& p : problems) EXPECT_NE(p.find("ignorée"), std::string::npos) << p;
  // The problem list is optional, and a document that is no object gives an empty table.
  EXPECT_TRUE(ActTable::from_json(Json::array()).kinds().empty());
}

TEST(ActTable, AMissingFileLeavesAnEmptyTable) {
  ActTable table;
  // load() returns an empty text on success and otherwise a message to show. After a failure the
  // same table can be loaded again, as done below.
  const std::string problem = table.load("/nonexistent/acts.json");
  EXPECT_NE(problem.find("Table des actions"), std::string::npos);
  EXPECT_TRUE(table.kinds().empty());
  EXPECT_EQ(table.find("rest"), nullptr);
  EXPECT_EQ(table.load(TABLE_PATH), "");
  EXPECT_EQ(table.kinds().size(), 48u);
}
