// Trades on `tolvary --server` as a process against the real account service: who can trade
// where, what can be offered, the commit stored in both saves, the service's refusal, the
// cancellations, and a storm of trades after which nothing is lost or doubled.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <set>
#include <thread>

#include "base/random.h"
#include "base/rng.h"
#include "base/strings.h"
#include "rules/creature/creature_sim.h"
#include "server/support/live_fixture.h"
#include "server/support/server_fixture.h"

namespace tolvary {
namespace {

// Trades are played over real connections, then checked in three places: the frames a player gets,
// the save the server last sent it, and the save the account service holds. A test first stores a
// shaped save with the service, then enters the player, moves it and sends acts. Sending and
// waiting both read the connection into the player's inbox, and a wait takes out just the frame it
// matches, so frames of other kinds stay for later waits. The storm reuses these helpers with
// random pairs and drops, and compares the stored saves before and after.
int64_t wall_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One scripted player: its frames in order of arrival (snapshots dropped), its save as last
// synced, and a pace that keeps it well under the server's frame gate.
struct Player {
  LiveAccount account;
  std::shared_ptr<WsTestClient> ws;
  int64_t id = 0;
  // Set from the welcome and replaced by each sync as it arrives. The storm picks its offers from
  // this copy, so a stale one would offer creatures or items that have already gone.
  Json save;
  std::deque<Json> inbox;
  // Send times in ms, oldest first, of the frames that still count against the pace.
  std::deque<int64_t> sent;
  std::vector<std::string> boarders;  // as made; trades move them on
};

class TradeLiveTest : public LiveTest {
 protected:
  // The thirteenth frame waits until the first of the last twelve is a full second old.
  static constexpr size_t FRAMES_PER_SECOND = 12;

  // A registered player whose stored save `shape` made.
  Player account(const std::string& name, const std::function<void(GameState&, Player&)>& shape) {
    Player p;
    p.account = new_account(name);
    // The shape runs while the save is made and writes the new uuids into p, so p.boarders is
    // filled before the save is stored.
    const Json save = make_save(clock_, "lumeli", [&](GameState& gs) { shape(gs, p); });
    // The new account stands at revision 1, so this write makes revision 2. The tests count on it:
    // 2 means no trade was stored, 3 means one was.
    const LoopbackReply put = http_->call_json(
        "PUT", "/v1/save",
        Json{{"op_id", "save-" + random_hex(24)}, {"base_revision", 1}, {"data", save}},
        p.account.token);
    EXPECT_EQ(put.status, 200) << put.text;
    return p;
  }

  // Boarders (tamed, outside the team) and a bag.
  Player trader(const std::string& name, int boarders, const ItemCounts& items) {
    return account(name, [&](GameState& gs, Player& p) {
      for (int i = 0; i < boarders; ++i) {
        const CreaturePtr c = gs.tame("mochi");
        ASSERT_TRUE(c);
        // A team member is refused in an offer, so a creature has to leave the team to be
        // tradable.
        gs.remove_from_team(c->creature_uuid);
        p.boarders.push_back(c->creature_uuid);
      }
      gs.inventory.items = items;
    });
  }

  // Also brings a dropped player back: the account and boarders stay, while the inbox, the pace
  // and the save start afresh. A frame left from the old connection could otherwise answer a later
  // wait, such as the end of an earlier trade.
  void enter(Player& p) {
    p.ws = connect();
    p.inbox.clear();
    p.sent.clear();
    const auto welcome = join(*p.ws, p.account);
    ASSERT_TRUE(welcome.has_value()) << p.account.name;
    p.id = welcome->value("id", 0);
    p.save = (*welcome)["save"];
  }

  void send(Player& p, const Json& message) {
    // Waiting here keeps reading, so frames that come meanwhile land in the inbox. With twelve
    // frames sent, the oldest at 1000 and the clock at 1400, it reads in slices of up to 20 ms
    // until 2000, drops that entry and sends.
    while (p.sent.size() >= FRAMES_PER_SECOND) {
      if (wall_ms() - p.sent.front() >= 1000) {
        p.sent.pop_front();
      } else {
        read(p, 20);
      }
    }
    p.sent.push_back(wall_ms());
    p.ws->send(message);
  }

  // Frames that arrive within ms go to the inbox; a "sync" replaces the known save.
  static void read(Player& p, int64_t ms) {
    // Waits up to ms for one frame, then takes whatever else has arrived without waiting, so it
    // returns early once something comes.
    if (auto j = p.ws->next(ms)) keep(p, *j);
    for (const Json& j : p.ws->drain()) keep(p, j);
  }
  static void keep(Player& p, const Json& j) {
    const std::string t = j.value("t", "");
    if (t == "players") return;
    // The save changes when the sync arrives, even if no test ever takes that frame out of the
    // inbox.
    if (t == "sync") p.save = j["save"];
    p.inbox.push_back(j);
  }

  // The first frame that matches, taken out of the inbox; null after the time-out.
  Json take(Player& p, const std::function<bool(const Json&)>& match, int64_t ms = 10000) {
    const int64_t end = wall_ms() + ms;
    for (;;) {
      // Searches from the oldest frame and leaves those that don't match in place, so a result can
      // be taken while the trade messages before it stay queued.
      for (auto it = p.inbox.begin(); it != p.inbox.end(); ++it) {
        if (match(*it)) {
          // Copied before the erase, which destroys the element the iterator points to.
          Json j = *it;
          p.inbox.erase(it);
          return j;
        }
      }
      // Checked after the inbox was searched, so a frame already received is found even with a
      // time-out of 0 or on a closed connection.
      if (wall_ms() > end || p.ws->closed()) return nullptr;
      read(p, 20);
    }
  }

  Json act(Player& p, const std::string& kind, Json args = Json::object()) {
    // The random part makes each act's op its own, so the result is matched to this very act and
    // not to an earlier one of the same kind.
    const std::string op = kind + "-" + random_hex(16);
    args["t"] = "act";
    args["op"] = op;
    args["kind"] = kind;
    send(p, args);
    Json r = take(
        p, [&](const Json& j) { return j.value("t", "") == "result" && j.value("op", "") == op; });
    EXPECT_FALSE(r.is_null()) << "no result for " << kind << " of " << p.account.name;
    return r;
  }
  std::string refusal(Player& p, const std::string& kind, Json args = Json::object()) {
    const Json r = act(p, kind, std::move(args));
    // An accepted act reads as a fixed text, so one comparison covers both outcomes and a failure
    // shows the refusal that came instead.
    return r.value("ok", true) ? "(accepted)" : r.value("message", "");
  }

  void move(Player& p, const std::string& loc, double x, double z) {
    send(p, {{"t", "move"}, {"loc", loc}, {"x", x}, {"z", z}, {"ry", 0}, {"s", 0}});
    // No result is awaited for a move. The ping follows it on the same connection, so its pong
    // tells that the server has got past the move before another player's act relies on the place.
    // A move thus costs two frames of the pace.
    send(p, {{"t", "ping"}});
    EXPECT_FALSE(take(p, [](const Json& j) { return j.value("t", "") == "pong"; }).is_null());
  }

  // The next "trade" message; with `final`, the first that is not "open" (opens dropped).
  Json trade_msg(Player& p, bool final = false, int64_t ms = 10000) {
    for (;;) {
      Json j = take(
          p, [](const Json& m) { return m.value("t", "") == "trade"; }, ms);
      // Each dropped open starts a new wait of ms, so the time-out bounds the gap between messages
      // and not the whole call.
      if (j.is_null() || !final || j.value("state", "") != "open") return j;
    }
  }

  Json stored(const Player& p) {
    // Asks the account service and not the game server, so it shows what was really stored,
    // whatever p.save says.
    const LoopbackReply r = stored_save(p.account);
    EXPECT_EQ(r.status, 200) << r.text;
    return r.data;
  }

  static std::vector<std::string> residents(const Json& save) {
    std::vector<std::string> out;
    // Keeps the save's order, so comparing with boarders checks the order as well as the
    // creatures.
    for (const auto& r : save["residents"]) out.push_back(r.value("creature_uuid", ""));
    return out;
  }

  void storm(int trades, uint64_t seed);
};

TEST_F(TradeLiveTest, WhoCanTradeWhereAndWhatEndsIt) {
  Player a = trader("Alix", 1, {{"carotte", 2}});
  Player b = trader("Bastien", 1, {});
  Player c = trader("Chloé", 0, {});
  for (Player* p : {&a, &b, &c}) enter(*p);
  // Before a first move nobody is anywhere.
  EXPECT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "Approche-toi de Bastien pour échanger.");
  EXPECT_EQ(refusal(a, "trade_request", {{"to", a.id}}), "Ce gardien n'est plus là.");
  EXPECT_EQ(refusal(a, "trade_request", {{"to", 999}}), "Ce gardien n'est plus là.");
  move(a, "foret", 0, 0);
  // 5.5 apart is accepted here and 6.5 is refused below, which puts the limit of reach between the
  // two.
  move(b, "foret", 5.5, 0);
  move(c, "foret", 1, 1);

  EXPECT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "(accepted)");
  for (Player* p : {&a, &b}) {
    const Json open = trade_msg(*p);
    EXPECT_EQ(open["state"], "open");
    EXPECT_EQ(open["message"], "Alix propose un échange.");
    EXPECT_EQ(open["partner"], p == &a ? "Bastien" : "Alix");
  }
  // Chloé stands close enough, so the refusal comes from Alix's open trade and not from distance.
  EXPECT_EQ(refusal(c, "trade_request", {{"to", a.id}}), "Un échange est déjà en cours.");
  EXPECT_EQ(refusal(c, "trade_offer", {{"uuid", ""}}), "Aucun échange en cours.");
  EXPECT_EQ(refusal(b, "trade_cancel"), "(accepted)");
  for (Player* p : {&a, &b}) EXPECT_EQ(trade_msg(*p)["message"], "Bastien a annulé l'échange.");

  move(b, "foret", 6.5, 0);
  EXPECT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "Approche-toi de Bastien pour échanger.");
  move(b, "foret", 5.5, 0);

  // A change of place ends the trade for both.
  ASSERT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "(accepted)");
  move(b, "village", 0, 0);
  for (Player* p : {&a, &b}) {
    // Skips the open message of this second trade, which nobody has taken out of the inbox yet.
    const Json end = trade_msg(*p, true);
    EXPECT_EQ(end["state"], "cancelled");
    EXPECT_EQ(end["message"], "L'échange est annulé : vous n'êtes plus au même endroit.");
  }
  // The refuge is private, even together.
  move(a, "refuge", 0, 0);
  move(b, "refuge", 0, 0);
  EXPECT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "Approche-toi de Bastien pour échanger.");

  // A partner who leaves ends it too.
  move(a, "foret", 0, 0);
  ASSERT_EQ(refusal(c, "trade_request", {{"to", a.id}}), "(accepted)");
  EXPECT_EQ(trade_msg(a)["state"], "open");
  c.ws->close();
  const Json gone = trade_msg(a, true);
  EXPECT_EQ(gone["state"], "cancelled");
  EXPECT_EQ(gone["message"], "Ton partenaire est parti.");
}

TEST_F(TradeLiveTest, OffersAreCheckedAndEveryChangeResetsTheAcceptances) {
  std::string egg, member;
  int level = 0;
  Player a = account("Alix", [&](GameState& gs, Player& p) {
    const CreaturePtr m = gs.tame("mochi");
    // Unlike the boarder below, this one stays in the team, which gives the offer checks a
    // resident that is refused for that reason alone.
    ASSERT_TRUE(m && gs.in_team(m->creature_uuid));
    member = m->creature_uuid;
    auto e = std::make_shared<CreatureState>(
        CreatureState::create(*gs.tables.species->by_id("mochi"), "local", gs.now_utc(), false));
    e->location = "refuge";
    gs.residents.push_back(e);
    egg = e->creature_uuid;
    const CreaturePtr boarder = gs.tame("vulpyr");
    gs.remove_from_team(boarder->creature_uuid);
    boarder->experience = 500;
    // Worked out from the same balance table as the save, so the expected level follows the table
    // when it is tuned.
    level = CreatureSim::level_for(boarder->experience, *gs.tables.balance);
    p.boarders.push_back(boarder->creature_uuid);
    gs.inventory.items = {{"carotte", 5}, {"friandise", 2}};
  });
  Player b = trader("Bastien", 0, {{"remede", 1}});
  for (Player* p : {&a, &b}) enter(*p);
  const std::string companion = a.save["companion"].value("creature_uuid", "");
  move(a, "plaine", 0, 0);
  move(b, "plaine", 1, 0);
  EXPECT_EQ(refusal(a, "trade_accept"), "Aucun échange en cours.");
  ASSERT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "(accepted)");
  // Both offers are still empty. Later Bastien may accept with nothing of his own, because Alix's
  // side then holds something.
  EXPECT_EQ(refusal(b, "trade_accept"), "Proposez au moins une créature ou un objet.");

  const std::string not_here =
      "Seules les créatures du refuge peuvent être échangées (pas ton compagnon).";
  // Five kinds at one each: the number of kinds is what fails. Alix holds no herbe, remede or
  // citrouille, yet the answer is the invalid offer, so the form is checked before what she holds.
  const Json five = {
      {"carotte", 1}, {"friandise", 1}, {"herbe", 1}, {"remede", 1}, {"citrouille", 1}};
  // The counts show the same order: 1000 carottes is an invalid offer, while 6 with 5 held is well
  // formed but too many. The refusals don't end the trade, so all rows run in the same one.
  const std::vector<std::pair<Json, std::string>> refused = {
      {{{"uuid", companion}}, not_here},
      {{{"uuid", "inconnue"}}, not_here},
      {{{"uuid", egg}}, "Un œuf ne quitte pas son refuge."},
      {{{"uuid", member}}, "Retire-la d'abord de ton équipe (ordinateur du refuge)."},
      {{{"items", {{"carotte", 1000}}}}, "Offre d'objets invalide."},
      {{{"items", {{"carotte", -1}}}}, "Offre d'objets invalide."},
      {{{"items", {{"carotte", 1.5}}}}, "Offre d'objets invalide."},
      {{{"items", {{"caillou", 1}}}}, "Offre d'objets invalide."},
      {{{"items", five}}, "Offre d'objets invalide."},
      {{{"items", Json::array()}}, "Offre d'objets invalide."},
      {{{"items", {{"carotte", 6}}}}, "Tu n'as pas assez de carotte."},
      {{{"items", {{"herbe", 1}}}}, "Tu n'as pas assez de herbe médicinale."},
  };
  for (const auto& [args, text] : refused)
    EXPECT_EQ(refusal(a, "trade_offer", args), text) << args.dump();

  // A valid offer, accepted by the partner, then changed: both acceptances fall.
  ASSERT_EQ(refusal(a, "trade_offer",
                    {{"uuid", a.boarders[0]}, {"items", {{"carotte", 0}, {"friandise", 2}}}}),
            "(accepted)");
  ASSERT_EQ(refusal(b, "trade_accept"), "(accepted)");
  // Bastien's inbox still holds the messages from the opening and from the offer, where he had not
  // accepted. They are skipped until one shows his acceptance.
  Json seen = trade_msg(b);
  while (!seen.is_null() && !seen.value("ok_me", false)) seen = trade_msg(b);
  ASSERT_FALSE(seen.is_null());
  EXPECT_FALSE(seen.value("ok_them", true));
  EXPECT_EQ(seen["theirs"]["uuid"], a.boarders[0]);
  EXPECT_EQ(seen["theirs"]["species"], "Vulpyr");
  EXPECT_EQ(seen["theirs"]["stage"], 4);
  // Without this, a server that sent a plain level 1 for every creature could pass the next check.
  EXPECT_GT(level, 1);
  EXPECT_EQ(seen["theirs"]["level"], level);
  EXPECT_NE(seen["theirs"].value("traits", ""), "");
  EXPECT_EQ(seen["theirs_items"], Json({{"friandise", 2}}));  // a count of 0 is no offer
  EXPECT_EQ(seen["mine"], Json::object());
  // The same creature again and no items key: the items offered before are kept, and Bastien's
  // acceptance falls although nothing he would get has changed.
  ASSERT_EQ(refusal(a, "trade_offer", {{"uuid", a.boarders[0]}}), "(accepted)");  // items stay
  Json after = trade_msg(b);
  while (!after.is_null() && after.value("ok_me", false)) after = trade_msg(b);
  ASSERT_FALSE(after.is_null());
  EXPECT_FALSE(after.value("ok_them", true));
  EXPECT_EQ(after["theirs_items"], Json({{"friandise", 2}}));
  EXPECT_EQ(stored(a)["revision"], 2);  // nothing stored meanwhile
}

TEST_F(TradeLiveTest, ItemsOneWayAreStoredInBothSaves) {
  Player a = trader("Alix", 0, {{"carotte", 5}, {"friandise", 1}});
  Player b = trader("Bastien", 0, {{"carotte", 1}});
  for (Player* p : {&a, &b}) enter(*p);
  move(a, "mare", 0, 0);
  move(b, "mare", 0, 3);
  ASSERT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "(accepted)");
  ASSERT_EQ(
      refusal(a, "trade_offer", {{"uuid", ""}, {"items", {{"carotte", 3}, {"friandise", 1}}}}),
      "(accepted)");
  ASSERT_EQ(refusal(a, "trade_accept"), "(accepted)");
  ASSERT_EQ(refusal(b, "trade_accept"), "(accepted)");
  for (Player* p : {&a, &b}) {
    // The sync and saved frames are read into the inbox on the way to this message. The wait of 0
    // for the saved frame therefore asks that it came no later than the end of the trade.
    const Json end = trade_msg(*p, true);
    EXPECT_EQ(end["state"], "done");
    EXPECT_EQ(end["message"], "Échange réussi !");
    // The new save came before, then its revision.
    const Json saved = take(
        *p, [](const Json& j) { return j.value("t", "") == "saved"; }, 0);
    EXPECT_EQ(saved["revision"], 3);
  }
  // 5 - 3 = 2 carottes for Alix and 1 + 3 = 4 for Bastien. Her only friandise is given away, and
  // its key goes with it instead of staying at 0.
  EXPECT_EQ(a.save["inventory"]["items"], Json({{"carotte", 2}}));
  EXPECT_EQ(b.save["inventory"]["items"], Json({{"carotte", 4}, {"friandise", 1}}));
  const Json sa = stored(a), sb = stored(b);
  EXPECT_EQ(sa["revision"], 3);
  EXPECT_EQ(sa["data"]["inventory"]["items"], Json({{"carotte", 2}}));
  EXPECT_EQ(sb["data"]["inventory"]["items"], Json({{"carotte", 4}, {"friandise", 1}}));
  bool logged = false;
  for (const auto& l : server_lines())
    logged = logged || l == "TOLVARY_SERVER_TRADE Alix <-> Bastien";
  EXPECT_TRUE(logged);
}

TEST_F(TradeLiveTest, TheServicesRefusalReachesBothPlayers) {
  Player a = trader("Alix", 1, {});
  Player b = trader("Bastien", 1, {});
  for (Player* p : {&a, &b}) enter(*p);
  move(a, "village", 0, 0);
  move(b, "village", 1, 1);
  ASSERT_EQ(refusal(a, "trade_request", {{"to", b.id}}), "(accepted)");
  ASSERT_EQ(refusal(a, "trade_offer", {{"uuid", a.boarders[0]}}), "(accepted)");
  ASSERT_EQ(refusal(b, "trade_offer", {{"uuid", b.boarders[0]}}), "(accepted)");
  // Another device stores the partner's save behind the server's back.
  const Json before_b = stored(b);
  const LoopbackReply put = http_->call_json("PUT", "/v1/save",
                                             Json{{"op_id", "save-" + random_hex(24)},
                                                  {"base_revision", before_b["revision"]},
                                                  {"data", before_b["data"]}},
                                             b.account.token);
  ASSERT_EQ(put.status, 200) << put.text;
  // Both accepts succeed: the service is asked after the second one, so its refusal arrives as a
  // trade message and not as the result of an act.
  ASSERT_EQ(refusal(a, "trade_accept"), "(accepted)");
  ASSERT_EQ(refusal(b, "trade_accept"), "(accepted)");
  for (Player* p : {&a, &b}) {
    const Json end = trade_msg(*p, true);
    EXPECT_EQ(end["state"], "cancelled");
    EXPECT_EQ(end["message"],
              "Échange refusé : Une des deux parties a changé entre-temps : rien n'a été "
              "enregistré.");
    // Each player keeps its own creature in the save the server sent, and the service's copy of
    // Alix's save is checked next.
    EXPECT_EQ(residents(p->save), p->boarders);
  }
  EXPECT_EQ(residents(stored(a)["data"]), a.boarders);
  bool logged = false;
  for (const auto& l : server_lines()) {
    logged = logged || l == "TOLVARY_SERVER_TRADE_FAILED 409 stale_revision";
  }
  EXPECT_TRUE(logged);
}

// Trades between eight players in pairs drawn at random, with cancels and players who drop
// before accepting or while the commit runs; afterwards every creature and every item is
// found exactly once across the stored saves.
void TradeLiveTest::storm(int trades, uint64_t seed) {
  const std::vector<std::string> kinds = {"carotte", "citrouille", "friandise", "herbe", "remede"};
  std::vector<Player> players;
  for (int i = 0; i < 8; ++i) {
    players.push_back(trader(
        strf("Joueur%d", i), 3,
        {{"carotte", 20}, {"citrouille", 20}, {"friandise", 20}, {"herbe", 20}, {"remede", 20}}));
  }
  // Counts by uuid over all saves, companions included, so a doubled creature shows as 2 and a
  // lost one is missing. Items are summed by kind, whoever holds them.
  const auto census = [&](const std::vector<Json>& saves) {
    std::map<std::string, int> creatures;
    std::map<std::string, int64_t> items;
    for (const Json& s : saves) {
      creatures[s["companion"].value("creature_uuid", "")] += 1;
      for (const auto& u : residents(s)) creatures[u] += 1;
      for (const auto& [k, v] : s["inventory"]["items"].items()) items[k] += v.get<int64_t>();
    }
    return std::make_pair(creatures, items);
  };
  std::vector<Json> first;
  for (const Player& p : players) first.push_back(stored(p)["data"]);
  const auto [creatures_before, items_before] = census(first);
  // Three boarders and a companion for each of eight players: 32 different creatures.
  ASSERT_EQ(creatures_before.size(), 8u * 4u);

  Rng rng(seed);
  for (size_t i = 0; i < players.size(); ++i) {
    enter(players[i]);
    // Places run from 0 to 3.5, so the two farthest players are still within reach of each other.
    move(players[i], "village", static_cast<double>(i) * 0.5, 0);
  }
  // What a player may offer now: one of its boarders that is not an egg, and some items.
  const auto offer = [&](Player& p) {
    Json args = {{"uuid", ""}, {"items", Json::object()}};
    std::vector<std::string> free;
    std::set<std::string> team;
    for (const auto& t : p.save["team"]) team.insert(t.get<std::string>());
    for (const auto& r : p.save["residents"]) {
      const std::string u = r.value("creature_uuid", "");
      // Team members and eggs would be refused, and the storm expects its offers to be accepted. A
      // resident without a stage counts as an egg.
      if (!team.count(u) && r.value("life_stage", 0) != 0) free.push_back(u);
    }
    // A creature is offered about two times in three, and none when no resident is free.
    if (!free.empty() && rng.randi_range(0, 2) > 0) {
      args["uuid"] =
          free[static_cast<size_t>(rng.randi_range(0, static_cast<int>(free.size()) - 1))];
    }
    for (const auto& k : kinds) {
      // An offer of five kinds is refused, so the fifth is never added.
      if (args["items"].size() >= 4) break;
      const int64_t held = p.save["inventory"]["items"].value(k, 0);
      if (held > 0 && rng.randi_range(0, 2) == 0)
        args["items"][k] = rng.randi_range(1, static_cast<int>(held));
    }
    return args;
  };

  int done = 0, cancelled = 0;
  for (int started = 0; started < trades;) {
    std::vector<size_t> order(players.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Shuffles from the end, swapping each place with itself or an earlier one. Neighbours then
    // form the pairs, so a player is in at most one trade per round.
    for (size_t i = order.size() - 1; i > 0; --i) {
      std::swap(order[i], order[static_cast<size_t>(rng.randi_range(0, static_cast<int>(i)))]);
    }
    struct Pair {
      // Points into players, which must not grow once the rounds have begun.
      Player* a;
      Player* b;
      int event;  // 0 a cancels, 1 b drops before accepting, 2 a drops while committing, else both
                  // accept
      bool open = false;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i + 1 < order.size() && started < trades; i += 2, ++started) {
      // Each special event has one chance in twelve; the other nine values let both sides accept.
      pairs.push_back(
          {&players[order[i]], &players[order[i + 1]], static_cast<int>(rng.randi_range(0, 11))});
    }
    // Requests, offers and accepts go in separate passes over the pairs, so up to four trades are
    // open on the server side by side.
    for (Pair& p : pairs) {
      p.open = refusal(*p.a, "trade_request", {{"to", p.b->id}}) == "(accepted)";
      EXPECT_TRUE(p.open) << p.a->account.name << " -> " << p.b->account.name;
    }
    for (Pair& p : pairs) {
      if (!p.open) continue;
      EXPECT_EQ(refusal(*p.a, "trade_offer", offer(*p.a)), "(accepted)");
      EXPECT_EQ(refusal(*p.b, "trade_offer", offer(*p.b)), "(accepted)");
    }
    std::vector<Player*> dropped;
    for (Pair& p : pairs) {
      if (!p.open) continue;
      if (p.event == 0) {
        act(*p.a, "trade_cancel");
        continue;
      }
      if (!act(*p.a, "trade_accept").value("ok", false)) {
        // Neither side had anything to offer this time.
        act(*p.a, "trade_cancel");
        continue;
      }
      if (p.event == 1) {
        p.b->ws->drop();
        dropped.push_back(p.b);
        continue;
      }
      // Sent without waiting for the result, so that the drop below can fall while the commit
      // runs. The result stays in the inbox unread.
      send(*p.b,
           {{"t", "act"}, {"op", "trade_accept-" + random_hex(16)}, {"kind", "trade_accept"}});
      if (p.event == 2) {
        p.a->ws->drop();
        dropped.push_back(p.a);
      }
    }
    for (Pair& p : pairs) {
      if (!p.open) continue;
      // A player who dropped has no connection to hear the end on. The other side must still get
      // one, and either outcome is allowed.
      for (Player* side : {p.a, p.b}) {
        if (std::find(dropped.begin(), dropped.end(), side) != dropped.end()) continue;
        const Json end = trade_msg(*side, true);
        ASSERT_FALSE(end.is_null()) << "no end of trade for " << side->account.name;
        const std::string state = end.value("state", "");
        EXPECT_TRUE(state == "done" || state == "cancelled") << end.dump();
        // Counts each trade once: by the asker, or by the partner when the asker has dropped.
        if (side == p.a || std::find(dropped.begin(), dropped.end(), p.a) != dropped.end()) {
          (state == "done" ? done : cancelled) += 1;
        }
      }
    }
    // Done after every end was read. The welcome brings the save as the trade left it, and the
    // move gives the new connection a place, without which requests are refused.
    for (Player* p : dropped) enter(*p);
    for (Player* p : dropped) move(*p, "village", 0.25, 0);
  }
  // For 40 trades at least 14 must go through, so the storm can't pass by cancelling nearly
  // everything.
  EXPECT_GT(done, trades / 3);
  EXPECT_GT(cancelled, 0);

  for (Player& p : players) p.ws->close();
  // The last saves land before the stored ones are read.
  EXPECT_EQ(stop_server(), 0);
  std::vector<Json> last;
  for (const Player& p : players) last.push_back(stored(p)["data"]);
  const auto [creatures_after, items_after] = census(last);
  // Every player began with 20 of each kind, so each kind must still add up to 160.
  EXPECT_EQ(items_after, items_before);
  ASSERT_EQ(creatures_after.size(), creatures_before.size());
  // The same number of uuids, each known from before and found once, means that no creature was
  // lost, doubled or made up.
  for (const auto& [uuid, n] : creatures_after) {
    EXPECT_EQ(n, 1) << uuid;
    EXPECT_TRUE(creatures_before.count(uuid)) << uuid;
  }
  // The storm stopped the server to read the final saves; this leaves one running again.
  start_server();
}

TEST_F(TradeLiveTest, FortyTradesLoseAndDoubleNothing) {
  // Four pairs a round make ten rounds.
  storm(40, 24);
}

// GoogleTest skips names that begin with DISABLED_ unless it is told to run them too. This is the
// same storm over fifty rounds.
TEST_F(TradeLiveTest, DISABLED_TwoHundredTradesLoseAndDoubleNothing) {
  storm(200, 2024);
}

}  // namespace
}  // namespace tolvary
