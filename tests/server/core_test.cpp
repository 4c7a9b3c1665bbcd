// The game server's core with a scripted account service and hand-moved clocks: the frame
// gate, authentication, moves and snapshots, the client save, saving and the log lines.
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/strings.h"
#include "server/support/server_fixture.h"

namespace tolvary {
namespace {

// The error a client receives, then the close 300 ms later with 1000 "bye".
void expect_closed_with(ServerTest* t, WsTestClient& client, const std::string& code,
                        const std::function<void(int64_t)>& advance) {
  // An ASSERT here leaves only this helper, not the calling test, so a table-driven caller goes on
  // with its next case after a failure.
  const auto error = client.next_of("error");
  ASSERT_TRUE(error.has_value()) << code;
  EXPECT_EQ(error->value("code", ""), code);
  // The error has been read but the clock has not been advanced by this helper, so a close seen
  // now would mean the server did not wait. The later step of 301 lands one millisecond past the
  // delay.
  EXPECT_FALSE(client.wait_closed(50)) << "closed before the 300 ms";
  advance(301);
  ASSERT_TRUE(client.wait_closed(3000)) << code;
  EXPECT_EQ(client.close_code(), 1000);
  EXPECT_EQ(client.close_reason(), "bye");
  (void)t;
}

class CoreTest : public ServerTest {
 protected:
  // Wraps the fixture's own advance so that the free function expect_closed_with can move the
  // clock. The lambda holds this, so it must not be kept beyond the running test.
  std::function<void(int64_t)> adv() {
    return [this](int64_t ms) { advance(ms); };
  }
};

// Each case drives a fresh connection into one refusal before it is authenticated. "[1,2]" and
// "42" are valid JSON but not objects, and "{nope" is not JSON at all; all three share one code.
// The ping is well formed and fails only because no hello came first.
TEST_F(CoreTest, BadFramesCloseWithTheirCode) {
  // Used as padding inside well-formed JSON, so the frame can earn "flood" only by its size, over
  // 4097 bytes, and not "bad_message" by its syntax.
  const std::string big(4097, ' ');
  struct Case {
    std::vector<std::string> frames;
    std::string code;
  } cases[] = {
      {{"[1,2]"}, "bad_message"},
      {{"42"}, "bad_message"},
      {{"{nope"}, "bad_message"},
      {{R"({"t":"ping"})"}, "auth_required"},
      {{"{\"t\":\"hello\",\"pad\":\"" + big + "\"}"}, "flood"},
      {std::vector<std::string>(21, R"({"t":"hello","proto":1,"token":"abcdefghijklmnopqrstuvwxyz"})"), "flood"},
  };
  for (const Case& c : cases) {
    auto client = connect();
    accounts_->hold = true;  // a hello waits, so the rate case reaches its 21st frame
    for (const auto& f : c.frames) client->send_text(f);
    expect_closed_with(this, *client, c.code, adv());
    // The hold is lifted before the release so that calls made later are not held in turn.
    // Releasing after the close also means the next case starts with no call left over from this
    // one.
    accounts_->hold = false;
    accounts_->release_held();
  }
  // One rejection per case: the 21 frames of the last one still count once, because it is the
  // connection that is refused and not each frame.
  EXPECT_EQ(server_->stats().at("rejected"), 6);
  EXPECT_EQ(lines_with("TOLVARY_SERVER_CLOSE  : ").size(), 6u);
}

// Covers every refusal of a hello that depends on its content or on the account behind it, and
// checks whether the account service had to be asked to decide it.
TEST_F(CoreTest, HelloRefusals) {
  const std::string token = add_account("Alix");
  // The two accounts exist but cannot play: one has a null save at revision 0, the other a save
  // that holds a version and no companion. Their tokens extend a valid one, so they pass the
  // format check and the refusal comes from the service's answer.
  accounts_->by_token[token + "-nosave"] = {"nosave@exemple.fr", "Nina", nullptr, 0};
  accounts_->by_token[token + "-nocomp"] = {"nocomp@exemple.fr", "Noé", Json{{"save_version", 11}}, 3};
  struct Case {
    Json hello;
    std::string code;
    // False when the server must decide alone. Tokens of 19 and 201 characters, or with a space or
    // a line break, are refused before any request is built from them; the unknown token has 24
    // plain characters and does reach the service.
    bool asks_service;
  } cases[] = {
      {{{"proto", 2}, {"token", token}}, "protocol_mismatch", false},
      {{{"proto", 1}, {"token", std::string(19, 'a')}}, "auth_failed", false},
      {{{"proto", 1}, {"token", std::string(201, 'a')}}, "auth_failed", false},
      {{{"proto", 1}, {"token", "abcdefghij klmnopqrstuvwxyz"}}, "auth_failed", false},
      {{{"proto", 1}, {"token", "abcdefghijklmnopqrst\r\nX-Evil: 1"}}, "auth_failed", false},
      {{{"proto", 1}, {"token", "unknown-token-0123456789"}}, "auth_failed", true},
      {{{"proto", 1}, {"token", token + "-nosave"}}, "no_online_save", true},
      {{{"proto", 1}, {"token", token + "-nocomp"}}, "no_companion", true},
  };
  for (const Case& c : cases) {
    // The call list grows through all the cases, so its size is noted before each one and only the
    // growth is compared.
    const size_t calls = accounts_->calls.size();
    auto client = connect();
    Json hello = c.hello;
    hello["t"] = "hello";
    client->send(hello);
    expect_closed_with(this, *client, c.code, adv());
    EXPECT_EQ(accounts_->calls.size() > calls, c.asks_service) << hello.dump();
  }
  // Even the hellos that got an answer from the service must not be logged as joins when they are
  // refused afterwards.
  EXPECT_EQ(lines_with("TOLVARY_SERVER_JOIN").size(), 0u);
}

TEST_F(CoreTest, ServiceDownFailsTheHelloCleanly) {
  const std::string token = add_account("Alix");
  accounts_->down = true;
  auto client = connect();
  client->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  expect_closed_with(this, *client, "auth_failed", adv());
  // The same token must work as soon as the service answers again: an outage may not leave the
  // account marked as refused or as still joining.
  accounts_->down = false;
  EXPECT_TRUE(player(token) != nullptr);
}

TEST_F(CoreTest, AuthTimeoutOnlyWithoutAHelloUnderWay) {
  auto silent = connect();
  // 9000 ms pass without a word, then 1001 more make 10001, just past the 10 s allowed for a hello
  // to arrive.
  advance(9000);
  EXPECT_TRUE(silent->drain().empty());
  advance(1001);
  expect_closed_with(this, *silent, "auth_timeout", adv());

  // A hello that waits on the service longer than 10 s is not timed out.
  const std::string token = add_account("Lente");
  accounts_->hold = true;
  auto waiting = connect();
  waiting->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  // Fifteen steps of one second take the connection well past the 10 s limit while its hello is
  // still held.
  for (int i = 0; i < 15; ++i) advance(1000);
  EXPECT_FALSE(waiting->closed());
  EXPECT_TRUE(waiting->drain().empty());
  // A second hello meanwhile is ignored.
  waiting->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  // Frames of zero length let the server read the second hello without moving the clock. This must
  // happen before the release, or the hello would arrive after authentication and take the other
  // path, tested below.
  for (int i = 0; i < 3; ++i) server_->frame(0);
  accounts_->hold = false;
  accounts_->release_held();
  const auto welcome = waiting->next_of("welcome");
  ASSERT_TRUE(welcome.has_value());
  // A single "/me" request proves that the second hello was dropped and did not start another
  // authentication.
  EXPECT_EQ(accounts_->count("GET", "/me"), 1u);
  // After authentication a hello is an unknown message and the connection stays.
  waiting->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  // The same message now earns an error without a close; the ping that follows proves that the
  // connection still works.
  const auto unknown = waiting->next_of("error");
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->value("code", ""), "unknown_message");
  waiting->send({{"t", "ping"}});
  EXPECT_TRUE(waiting->next_of("pong").has_value());
}

TEST_F(CoreTest, WelcomeCarriesThePlayer) {
  // The line break followed by a log prefix would produce a second, false join line if the name
  // were written as it is.
  const std::string token = add_account("Alix\nTOLVARY_SERVER_JOIN faux");
  auto client = connect();
  const auto welcome = join(*client, token, "0.31.0");
  ASSERT_TRUE(welcome.has_value());
  EXPECT_EQ(welcome->value("proto", 0), 1);
  EXPECT_EQ(welcome->value("id", 0), 1);
  // The default of -1 can't be mistaken for a real revision, so an absent field fails the check.
  EXPECT_EQ(welcome->value("revision", -1), 1);
  // The day number is whole days of UTC seconds: 172900 / 86400 is 2.001, cut to 2.
  EXPECT_EQ(welcome->value("wild_day", 0), static_cast<int64_t>(utc_ / 86400));
  EXPECT_NEAR(welcome->value("server_time", 0.0), utc_, 1.0);
  EXPECT_TRUE((*welcome)["companion"].contains("creature_uuid"));
  EXPECT_EQ((*welcome)["save"].value("save_version", 0), 11);
  // The display name reaches the log with its control characters escaped.
  const auto joins = lines_with("TOLVARY_SERVER_JOIN ");
  // Exactly one line: the escaped break keeps the whole name on the line of its own join.
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0], "TOLVARY_SERVER_JOIN Alix\\x0aTOLVARY_SERVER_JOIN faux (révision 1)");
}

// Checks save_for_version directly over a range of client versions, then once through a real
// welcome to show that the version sent in the hello is what selects the cut.
TEST_F(CoreTest, SaveCutDownByClientVersion) {
  Json full = make_save(clock_);
  // The added sections are empty because only their presence is tested; a section missing from the
  // start would make the "gone" checks pass for no reason.
  full["home"] = Json::object();
  full["minigames"] = Json::object();
  full["duels"] = Json::object();
  full["team"] = Json::array();
  full["zones"] = Json::object();
  full["quests"] = Json::object();
  full["lost"] = Json::array();
  struct Case {
    std::string version;
    int save_version;
    // The losses add up as the version gets older: 0.29.9 loses "home", 0.26.5 also "minigames",
    // 0.25.9 also "duels". An empty version gets the full save at 11, as 0.30.0 does.
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  } cases[] = {
      {"", 11, {}, {"home", "minigames", "quests"}},
      {"0.30.0", 11, {}, {"home"}},
      {"0.29.9", 10, {"home"}, {"minigames"}},
      {"0.26.5", 9, {"home", "minigames"}, {"duels"}},
      {"0.25.9", 8, {"home", "minigames", "duels"}, {"team", "zones"}},
      {"0.12.9", 6, {"home", "minigames", "duels", "team", "zones", "quests", "lost"}, {}},
  };
  for (const Case& c : cases) {
    // The same full save feeds every case, so the function must return a cut copy and leave its
    // argument whole.
    const Json cut = save_for_version(full, c.version);
    EXPECT_EQ(cut.value("save_version", 0), c.save_version) << c.version;
    for (const auto& k : c.gone) EXPECT_FALSE(cut.contains(k)) << c.version << " " << k;
    for (const auto& k : c.kept) EXPECT_TRUE(cut.contains(k)) << c.version << " " << k;
  }
  // Through the welcome.
  const std::string token = add_account("Vieux");
  auto old = connect();
  const auto welcome = join(*old, token, "0.26.5");
  ASSERT_TRUE(welcome.has_value());
  const Json& save = (*welcome)["save"];
  EXPECT_EQ(save.value("save_version", 0), 9);
  EXPECT_FALSE(save.contains("home"));
  EXPECT_FALSE(save.contains("minigames"));
  // The companion survives the cut: a client can't play without it, whatever its version.
  EXPECT_TRUE(save.contains("companion"));
}

// The speed check depends on the last accepted position and the time since, so each move below
// builds on the one before and the order matters.
TEST_F(CoreTest, MovesAreCheckedAndCorrected) {
  auto client = player(add_account("Alix"));
  move(*client, "village", 1, 1);
  advance(100);
  // 3 tiles in 0.1 s: over 9 * 0.1 + 2.
  client->send({{"t", "move"}, {"loc", "village"}, {"x", 4}, {"z", 1}, {"ry", 0}, {"s", 3}});
  // The correction carries the last accepted position, 1 and 1, and not the refused 4, so the
  // client can step back to where the server holds it.
  const auto correction = client->next_of("correction");
  ASSERT_TRUE(correction.has_value());
  EXPECT_DOUBLE_EQ(correction->value("x", 0.0), 1.0);
  EXPECT_DOUBLE_EQ(correction->value("z", 0.0), 1.0);
  // The same jump into another place is accepted; so is 2.8 tiles in 0.1 s.
  move(*client, "foret", 4, 1);
  advance(100);
  // From x 4 to 6.8 is 2.8 tiles, just under the 2.9 allowed after 0.1 s.
  move(*client, "foret", 6.8, 1);
  // Unknown places and positions past the world's edge are ignored without a word.
  move(*client, "lune", 0, 0);
  move(*client, "foret", 40.5, 0);
  advance(100);
  // A player's own position is absent from its snapshots, so a second player in the same place is
  // needed to read what the server kept for the first. Seeing 6.8 in "foret" proves that neither
  // ignored move changed it.
  auto other = player(add_account("Bea"));
  move(*other, "foret", 0, 0);
  advance(100);
  const auto snap = other->next_of("players");
  ASSERT_TRUE(snap.has_value());
  EXPECT_EQ(snap->value("loc", ""), "foret");
  ASSERT_EQ((*snap)["list"].size(), 1u);
  EXPECT_DOUBLE_EQ((*snap)["list"][0].value("x", 0.0), 6.8);
  EXPECT_EQ((*snap)["list"][0].value("name", ""), "Alix");
}

// Two players share a place and a third stands alone, which shows both who is listed and that the
// list is not withheld when it is empty.
TEST_F(CoreTest, SnapshotsOnlyInSharedPlaces) {
  auto a = player(add_account("Alix"));
  auto b = player(add_account("Bea"));
  auto c = player(add_account("Cyd"));
  move(*a, "village", 1.234, -2.5);
  move(*b, "village", 0, 0);
  move(*c, "refuge", 0, 0);
  // Snapshots sent while the players were joining are thrown away, so that the next one read
  // reflects the positions above.
  a->drain();
  b->drain();
  c->drain();
  advance(100);
  const auto sb = b->next_of("players");
  ASSERT_TRUE(sb.has_value());
  ASSERT_EQ((*sb)["list"].size(), 1u);
  // Coordinates are sent with two decimals: 1.234 arrives as 1.23.
  EXPECT_DOUBLE_EQ((*sb)["list"][0].value("x", 0.0), 1.23);
  const auto sc = c->next_of("players");
  ASSERT_TRUE(sc.has_value());
  EXPECT_EQ(sc->value("loc", ""), "refuge");
  EXPECT_TRUE((*sc)["list"].empty());
  // Ten times a second.
  for (int i = 0; i < 9; ++i) advance(100);
  // The first snapshot was already taken by next_of above, so nine further steps of 100 ms must
  // bring exactly nine.
  int count = 0;
  for (const auto& j : c->drain()) count += j.value("t", "") == "players" ? 1 : 0;
  EXPECT_EQ(count, 9);
  // A player who has not moved yet gets "loc" empty.
  auto d = player(add_account("Dan"));
  advance(100);
  const auto sd = d->next_of("players");
  ASSERT_TRUE(sd.has_value());
  // The default "?" tells a missing "loc" from one that is present and empty.
  EXPECT_EQ(sd->value("loc", "?"), "");
  EXPECT_TRUE((*sd)["list"].empty());
}

// A slot is taken when the hello starts and not when the welcome goes out; otherwise several
// hellos waiting together could pass the limit of 16.
TEST_F(CoreTest, ServerFullCountsHellosUnderWay) {
  std::vector<std::shared_ptr<WsTestClient>> in;
  for (int i = 0; i < 15; ++i) in.push_back(player(add_account(strf("P%d", i))));
  // The 16th hello waits on the service: its slot is taken already.
  accounts_->hold = true;
  auto waiting = connect();
  waiting->send({{"t", "hello"}, {"proto", 1}, {"token", add_account("Seize")}});
  // Gives the server time to read the 16th hello before the next client arrives, so that the order
  // of the two is certain.
  advance(10);
  auto extra = connect();
  extra->send({{"t", "hello"}, {"proto", 1}, {"token", add_account("Dix-sept")}});
  // The hold is still on, so this refusal can't have needed an answer from the service. Only 15
  // players are authenticated at this moment.
  expect_closed_with(this, *extra, "server_full", adv());
  accounts_->hold = false;
  accounts_->release_held();
  EXPECT_TRUE(waiting->next_of("welcome").has_value());
  EXPECT_EQ(server_->authenticated_count(), 16);
  // The refused client is not part of the peak.
  EXPECT_EQ(server_->stats().at("peak"), 16);
}

TEST_F(CoreTest, ChangingActSyncsThenResultsThenSaved) {
  const std::string token = add_account("Alix");
  auto client = player(token);
  // Collects the frames that arrive ahead of the result, which makes their order testable.
  std::vector<Json> before;
  const Json result =
      act(*client, {{"kind", "rename"}, {"uuid", companion_uuid()}, {"name", "Pistache"}}, &before);
  EXPECT_TRUE(result.value("ok", false)) << result.dump();
  // One sync and no more: the client must have the new save before it learns that its act
  // succeeded.
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].value("t", ""), "sync");
  EXPECT_EQ(before[0]["save"]["companion"].value("nickname", ""), "Pistache");
  const auto saved = client->next_of("saved");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->value("revision", 0), 2);
  // Checked in the service's own store as well: the write raised the revision from 1 to 2.
  EXPECT_EQ(accounts_->by_token[token].revision, 2);
  EXPECT_EQ(accounts_->by_token[token].save["companion"].value("nickname", ""), "Pistache");
  // A refused act: only its result.
  before.clear();
  // No creature has this uuid, so the act changes nothing and must cause neither a sync nor a
  // write.
  const Json refused = act(*client, {{"kind", "rename"}, {"uuid", "nobody"}, {"name", "X"}}, &before);
  EXPECT_FALSE(refused.value("ok", true));
  EXPECT_TRUE(before.empty());
  advance(100);
  for (const auto& j : client->drain()) EXPECT_NE(j.value("t", ""), "saved");
  // Refused acts are counted too, hence 2 acts for 1 save.
  EXPECT_EQ(server_->stats().at("acts"), 2);
  EXPECT_EQ(server_->stats().at("saves"), 1);
}

TEST_F(CoreTest, FailedWritesRetryUntilStored) {
  const std::string token = add_account("Alix");
  auto client = player(token);
  accounts_->down = true;
  // The act succeeds although the service is down: its result does not wait for the write.
  const Json result = act(*client, {{"kind", "rename"}, {"uuid", companion_uuid()}, {"name", "Pistache"}});
  EXPECT_TRUE(result.value("ok", false));
  settle();
  const auto failed = lines_with("TOLVARY_SERVER_SAVE_FAILED ");
  ASSERT_EQ(failed.size(), 1u);
  // The line ends with a space because the text after the 0 is empty.
  EXPECT_EQ(failed[0], "TOLVARY_SERVER_SAVE_FAILED Alix : 0 ");
  // The legacy care marks the save too; the periodic flush writes both once the service is back.
  client->send({{"t", "care"}, {"op", "care-0123456789abcdef"}, {"action", "play"}});
  const auto state = client->next_of("state");
  ASSERT_TRUE(state.has_value());
  EXPECT_TRUE(state->contains("companion"));
  accounts_->down = false;
  // The service is back, but at 59 s the flush is not yet due and the stored revision is still 1.
  // One more second reaches the 60 s period.
  advance(59000);
  EXPECT_EQ(accounts_->by_token[token].revision, 1);
  advance(1000);
  settle();
  const auto saved = client->next_of("saved");
  ASSERT_TRUE(saved.has_value());
  // Revision 2 and not 3: the rename and the care went out in a single write.
  EXPECT_EQ(accounts_->by_token[token].revision, 2);
  EXPECT_EQ(accounts_->by_token[token].save["companion"].value("nickname", ""), "Pistache");
  EXPECT_EQ(server_->stats().at("save_failures"), 1);
}

// The new connection may load the save only after the old one has finished writing; loading
// earlier would bring back the state before the care.
TEST_F(CoreTest, ReplacedConnectionHandsOverItsFinalSave) {
  const std::string token = add_account("Alix");
  auto first = player(token);
  // A legacy care is only written by a flush: here the final one.
  first->send({{"t", "care"}, {"op", "care-0123456789abcdef"}, {"action", "feed"}});
  const auto state = first->next_of("state");
  ASSERT_TRUE(state.has_value());
  const Json cared = (*state)["companion"];
  // Slow answers widen the gap between the old connection's write and the new one's load, so a
  // load that did not wait would be caught reading revision 1.
  accounts_->delay_ms = 500;  // every answer of the service takes a while
  auto second = connect();
  second->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  std::optional<Json> welcome;
  // Up to 60 steps of 100 ms, or 6 s of server time, enough for several answers of 500 ms in a
  // row. Each step drains the client, so the welcome is kept when it passes.
  for (int i = 0; i < 60 && !welcome; ++i) {
    advance(100);
    for (const auto& j : second->drain()) {
      if (j.value("t", "") == "welcome") welcome = j;
    }
  }
  bool replaced = false;
  for (const auto& j : first->drain()) replaced = replaced || j.value("code", "") == "replaced";
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(first->closed());
  ASSERT_TRUE(welcome.has_value());
  EXPECT_EQ(welcome->value("revision", 0), 2);
  // The two defaults lie 200 apart, so a missing "hunger" on either side fails the check instead
  // of matching.
  EXPECT_NEAR((*welcome)["companion"].value("hunger", -100.0), cared.value("hunger", 100.0), 1.0);
  // The old session must be fully gone once the handover is over, and not left waiting in the
  // leaving list.
  EXPECT_EQ(server_->leaving_count(), 0u);
  EXPECT_EQ(server_->authenticated_count(), 1);
}

// Two hellos for one account must be served one after the other: the first is welcomed, then
// replaced by the second. Run side by side, they could both load the save and leave two live
// sessions.
TEST_F(CoreTest, ConcurrentHellosOfOneAccountQueue) {
  const std::string token = add_account("Alix");
  accounts_->hold = true;
  auto a = connect();
  auto b = connect();
  a->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  // Lets the server read the first hello before the second is sent, which fixes who is replaced.
  advance(10);
  b->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  advance(10);
  accounts_->hold = false;
  accounts_->release_held();  // both "/me" answers arrive in the same frame
  EXPECT_TRUE(a->next_of("welcome").has_value());
  const auto replaced = a->next_of("error");
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->value("code", ""), "replaced");
  advance(301);
  // Gives the second hello up to 1.2 s of server time to get its turn, once the first connection
  // has left.
  for (int i = 0; i < 12 && !b->closed(); ++i) advance(100);
  EXPECT_TRUE(b->next_of("welcome").has_value());
  EXPECT_EQ(server_->authenticated_count(), 1);
  // Both hellos count as joins, though only one session remains.
  EXPECT_EQ(server_->stats().at("joins"), 2);
}

// An operation id seen before returns the stored result and runs nothing, so a client that lost an
// answer can send its act again without doing it twice.
TEST_F(CoreTest, OperationIdsReplayAlsoAfterReconnection) {
  const std::string token = add_account("Alix");
  auto client = player(token);
  const Json first = act(*client, {{"kind", "rename"}, {"op", "rename-aaaaaaaaaaaaaaaa"},
                                   {"uuid", companion_uuid()}, {"name", "Un"}});
  std::vector<Json> before;
  const Json again = act(*client, {{"kind", "rename"}, {"op", "rename-aaaaaaaaaaaaaaaa"},
                                   {"uuid", companion_uuid()}, {"name", "Deux"}}, &before);
  // The whole result is the same, although the second request asked for another name: the id alone
  // decides.
  EXPECT_EQ(first, again);
  for (const auto& j : before) EXPECT_NE(j.value("t", ""), "sync") << "a replay runs nothing";
  // Too short: refused, not remembered.
  const Json bad = act(*client, {{"kind", "rename"}, {"op", "abc"}, {"uuid", companion_uuid()}, {"name", "X"}});
  EXPECT_EQ(bad.value("message", ""), "Opération invalide.");
  EXPECT_EQ(bad.value("op", ""), "abc");
  // Long ids are remembered under their first 80 characters.
  const std::string long_op = "rename-" + std::string(193, 'b');
  const Json l1 = act(*client, {{"kind", "rename"}, {"op", long_op}, {"uuid", companion_uuid()}, {"name", "Trois"}});
  EXPECT_EQ(l1.value("op", ""), long_op.substr(0, 80));
  const Json l2 = act(*client, {{"kind", "rename"}, {"op", long_op.substr(0, 80) + "zz"},
                                {"uuid", companion_uuid()}, {"name", "Quatre"}});
  EXPECT_EQ(l1, l2);
  // The pending write is finished before the client closes, then the server gets a moment to
  // notice the departure and finish it. The player who comes back thus loads a complete save.
  settle();
  client->close();
  advance(10);
  settle();
  auto back = player(token);
  const Json after = act(*back, {{"kind", "rename"}, {"op", "rename-aaaaaaaaaaaaaaaa"},
                                 {"uuid", companion_uuid()}, {"name", "Cinq"}}, &before);
  EXPECT_EQ(after, first);
  // "Un" then "Trois" were applied. "Deux", "Quatre" and "Cinq" were replays and "X" was refused,
  // so "Trois" stands.
  EXPECT_EQ(accounts_->by_token[token].save["companion"].value("nickname", ""), "Trois");
}

// A save that can't be read refuses the player, and the stored copy must stay as it is for a later
// repair.
TEST_F(CoreTest, UnreadableSaveAnswerIsNotApplied) {
  const std::string token = add_account("Alix");
  Json broken = make_save(clock_);
  broken["companion"] = "pas une créature";
  accounts_->by_token[token].save = broken;
  std::vector<std::string> warnings;
  // The sink writes into a local vector, so the previous one has to be put back before the test
  // ends. The helper's assertions return only from the helper, so the restoring line is still
  // reached.
  const LogSink previous = set_log_sink([&](LogLevel, const std::string& t) { warnings.push_back(t); });
  auto client = connect();
  client->send({{"t", "hello"}, {"proto", 1}, {"token", token}});
  expect_closed_with(this, *client, "no_companion", adv());
  set_log_sink(previous);
  // The warning must name the player, or nobody could tell from the log whose save is broken.
  bool named = false;
  for (const auto& w : warnings) named = named || w.find("Alix") != std::string::npos;
  EXPECT_TRUE(named);
  // Without a write, the service still holds the unreadable save and not a blank one in its place.
  EXPECT_EQ(accounts_->count("PUT", "/save"), 0u);
}

TEST_F(CoreTest, StatisticsEveryFiveMinutes) {
  auto client = player(add_account("Alix"));
  // 299 s in steps of one second stay just short of the five minutes; the next second completes
  // 300.
  for (int i = 0; i < 299; ++i) advance(1000);
  EXPECT_TRUE(lines_with("TOLVARY_SERVER_STATS ").empty());
  advance(1000);
  const auto stats = lines_with("TOLVARY_SERVER_STATS ");
  ASSERT_EQ(stats.size(), 1u);
  // The prefix with its space is 21 characters long; the JSON starts right after it.
  const Json j = Json::parse(stats[0].substr(21));
  // The names are in alphabetical order and the whole list is compared, so adding, dropping or
  // renaming a counter requires a change here.
  const std::vector<std::string> keys = {"acts", "joins", "leaves", "leaving", "memory_mb", "online",
                                         "peak", "rejected", "save_failures", "saves", "uptime_s"};
  std::vector<std::string> got;
  for (const auto& [k, v] : j.items()) got.push_back(k);
  EXPECT_EQ(got, keys);
  EXPECT_EQ(j.value("online", 0), 1);
  EXPECT_EQ(j.value("joins", 0), 1);
  EXPECT_EQ(j.value("uptime_s", 0), 300);
  EXPECT_GT(j.value("memory_mb", 0.0), 0.0);
}

}  // namespace
}  // namespace tolvary
