// Trades on a server in the test process, with a scripted account service and clocks moved by
// hand: what the commit holds back while it runs, an answer lost after the trade landed, a
// full refuge and creatures that left before the commit.
#include <gtest/gtest.h>

#include "base/strings.h"
#include "server/support/server_fixture.h"

namespace tolvary {
namespace {

struct Trader {
  std::string token;
  std::shared_ptr<WsTestClient> client;
  std::vector<std::string> boarders;  // residents outside the team, in order
  std::vector<Json> seen;             // frames that came before the results of its acts
};

class ServerTradeTest : public ServerTest {
 protected:
  // A refuge of at most three, whose boarders get no care: a neglected one may leave.
  GameTables server_tables() const override {
    GameTables t = test_tables();
    auto balance = std::make_shared<CreatureBalance>(*t.balance);
    balance->refuge_capacity = 3;
    balance->boarding_level = 0;
    balance->boarding_level_habitat = 0;
    t.balance = balance;
    return t;
  }

  // A player in the forest at x with that many boarders and items; `neglected` boarders are
  // sick, starving and a little short of leaving.
  Trader trader(const std::string& name, double x, int boarders, const ItemCounts& items = {},
                bool neglected = false) {
    Trader t;
    const Json save = make_save(clock_, "lumeli", [&](GameState& gs) {
      for (int i = 0; i < boarders; ++i) {
        const CreaturePtr c = gs.tame("mochi");
        ASSERT_TRUE(c);
        gs.remove_from_team(c->creature_uuid);
        for (const Need n : {Need::HUNGER, Need::HEALTH, Need::ENERGY, Need::HAPPINESS}) {
          c->set_need(n, 100);
        }
        if (neglected) {
          c->set_need(Need::HUNGER, 0);
          c->set_need(Need::HEALTH, 5);
          c->sick = true;
          c->neglect_hours = 23.5;
        }
        t.boarders.push_back(c->creature_uuid);
      }
      gs.inventory.items = items;
    });
    t.token = add_account(name, save);
    t.client = player(t.token);
    ids_[t.token] = last_welcome_.value("id", 0);
    move(*t.client, "foret", x, 0);
    return t;
  }

  Json step(Trader& t, Json message) {
    advance(110);
    return act(*t.client, message, &t.seen);
  }

  // Asks, offers on both sides and accepts on both sides; answers the last accept's result.
  Json trade(Trader& a, Trader& b, const Json& offer_a, const Json& offer_b) {
    Json asked = step(a, {{"kind", "trade_request"}, {"to", peer_id(b)}});
    EXPECT_TRUE(asked.value("ok", false)) << asked.dump();
    Json oa = offer_a, ob = offer_b;
    oa["kind"] = ob["kind"] = "trade_offer";
    EXPECT_TRUE(step(a, oa).value("ok", false));
    EXPECT_TRUE(step(b, ob).value("ok", false));
    EXPECT_TRUE(step(a, {{"kind", "trade_accept"}}).value("ok", false));
    return step(b, {{"kind", "trade_accept"}});
  }

  int64_t peer_id(const Trader& t) { return ids_.at(t.token); }

  // The last "trade" message a player received, waiting for one when none came yet.
  static Json last_trade(Trader& t, int64_t wait_ms = 3000) {
    Json last;
    for (const Json& j : t.seen) {
      if (j.value("t", "") == "trade") last = j;
    }
    t.seen.clear();
    while (auto j = t.client->next(last.is_null() ? wait_ms : 50)) {
      if (j->value("t", "") == "trade") last = *j;
    }
    return last;
  }

  static std::vector<std::string> resident_uuids(const Json& save) {
    std::vector<std::string> out;
    for (const auto& r : save["residents"]) out.push_back(r.value("creature_uuid", ""));
    return out;
  }

  FakeAccount& stored(const Trader& t) { return accounts_->by_token.at(t.token); }

  std::map<std::string, int64_t> ids_;
};

TEST_F(ServerTradeTest, CommitHoldsCareActsCancelsAndTheLeaversRelease) {
  Trader a = trader("Alix", 0, 1);
  Trader b = trader("Bastien", 2, 0, {{"carotte", 4}});
  advance(110);
  EXPECT_TRUE(step(a, {{"kind", "trade_request"}, {"to", peer_id(b)}}).value("ok", false));
  EXPECT_TRUE(step(a, {{"kind", "trade_offer"}, {"uuid", a.boarders[0]}}).value("ok", false));
  EXPECT_TRUE(step(b, {{"kind", "trade_offer"}, {"items", {{"carotte", 3}}}}).value("ok", false));
  EXPECT_TRUE(step(a, {{"kind", "trade_accept"}}).value("ok", false));
  accounts_->hold = true;
  EXPECT_TRUE(step(b, {{"kind", "trade_accept"}}).value("ok", false));
  ASSERT_EQ(accounts_->held(), 1u);  // the commit waits for the service

  // While it commits: the legacy care, every act and a cancel are held back or do nothing.
  advance(110);
  a.client->send({{"t", "care"}, {"op", "care-0123456789abcdef"}, {"action", "feed"}});
  const auto care = a.client->next_of("state");
  ASSERT_TRUE(care.has_value());
  EXPECT_FALSE((*care)["ok"].get<bool>());
  EXPECT_EQ((*care)["message"], "Échange en cours…");
  for (Trader* t : {&a, &b}) {
    const Json r = step(*t, {{"kind", "rename"}, {"uuid", ""}, {"name", "Zed"}});
    EXPECT_EQ(r["message"], "Échange en cours…");
  }
  step(b, {{"kind", "trade_cancel"}});
  // The asker leaves: its record stays until the commit ends, then goes.
  a.client->drop();
  for (int i = 0; i < 20; ++i) advance(20);
  EXPECT_EQ(server_->leaving_count(), 1u);

  accounts_->hold = false;
  accounts_->release_held();
  const Json end = last_trade(b);
  EXPECT_EQ(end["state"], "done");
  EXPECT_EQ(end["message"], "Échange réussi !");
  for (int i = 0; i < 20; ++i) advance(20);
  settle();
  EXPECT_EQ(server_->leaving_count(), 0u);
  EXPECT_EQ(resident_uuids(stored(b).save), std::vector<std::string>{a.boarders[0]});
  EXPECT_TRUE(resident_uuids(stored(a).save).empty());
  EXPECT_EQ(stored(a).save["inventory"]["items"]["carotte"], 3);
  EXPECT_EQ(stored(b).save["inventory"]["items"]["carotte"], 1);
  EXPECT_EQ(stored(a).revision, 2);
  EXPECT_EQ(stored(b).revision, 2);
}

TEST_F(ServerTradeTest, LostAnswerIsSentAgainUnderTheSameOperation) {
  Trader a = trader("Alix", 0, 1, {{"remede", 2}});
  Trader b = trader("Bastien", 2, 1);
  accounts_->lose_trade_answers = 1;
  trade(a, b, {{"uuid", a.boarders[0]}, {"items", {{"remede", 2}}}}, {{"uuid", b.boarders[0]}});
  const Json end = last_trade(a);
  EXPECT_EQ(end["state"], "done") << end.dump();
  std::vector<std::string> ops;
  for (const auto& c : accounts_->calls) {
    if (c.path == "/trade") ops.push_back(c.body.value("op_id", ""));
  }
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], ops[1]);
  EXPECT_TRUE(starts_with(ops[0], "trade-"));
  EXPECT_EQ(ops[0].size(), 26u);
  EXPECT_EQ(lines_with("TOLVARY_SERVER_TRADE ").size(), 1u);
  // The trade was stored once, and the server builds on the revisions it made.
  EXPECT_EQ(stored(a).revision, 2);
  EXPECT_EQ(resident_uuids(stored(a).save), std::vector<std::string>{b.boarders[0]});
  EXPECT_EQ(resident_uuids(stored(b).save), std::vector<std::string>{a.boarders[0]});
  EXPECT_EQ(stored(b).save["inventory"]["items"]["remede"], 2);
  const Json renamed = step(a, {{"kind", "rename"}, {"uuid", b.boarders[0]}, {"name", "Nouveau"}});
  EXPECT_TRUE(renamed.value("ok", false)) << renamed.dump();
  settle();
  EXPECT_EQ(stored(a).revision, 3);

  // A service that never answers: the commit is tried a few times, then reported failed.
  accounts_->down = true;
  trade(a, b, {{"uuid", ""}, {"items", Json::object()}}, {{"uuid", a.boarders[0]}});
  const Json failed = last_trade(b);
  EXPECT_EQ(failed["state"], "cancelled");
  EXPECT_EQ(failed["message"], "Échange refusé : erreur du service");
  EXPECT_EQ(lines_with("TOLVARY_SERVER_TRADE_FAILED 0 ").size(), 1u);
  EXPECT_EQ(accounts_->count("POST", "/trade"), 2u + 3u);
}

TEST_F(ServerTradeTest, FullRefugeAndCreaturesThatLeftChangeNothing) {
  {
    Trader a = trader("Alix", 0, 1);
    Trader b = trader("Bastien", 2, 3);
    trade(a, b, {{"uuid", a.boarders[0]}}, {{"items", Json::object()}});
    for (Trader* t : {&a, &b}) {
      const Json end = last_trade(*t);
      EXPECT_EQ(end["state"], "cancelled");
      EXPECT_EQ(end["message"], "Un des refuges est plein.");
    }
    EXPECT_EQ(accounts_->count("POST", "/trade"), 0u);
    EXPECT_EQ(stored(b).revision, 1);
    // The room is gone: a new trade can start.
    EXPECT_TRUE(step(b, {{"kind", "trade_request"}, {"to", peer_id(a)}}).value("ok", false));
  }
  Trader c = trader("Chloé", 10, 1, {}, true);
  Trader d = trader("Dylan", 12, 1, {}, true);
  EXPECT_TRUE(step(c, {{"kind", "trade_request"}, {"to", peer_id(d)}}).value("ok", false));
  EXPECT_TRUE(step(c, {{"kind", "trade_offer"}, {"uuid", c.boarders[0]}}).value("ok", false));
  EXPECT_TRUE(step(d, {{"kind", "trade_offer"}, {"uuid", d.boarders[0]}}).value("ok", false));
  // Hours go by: both neglected creatures leave their refuges before the commit.
  utc_ += 2 * 3600;
  EXPECT_TRUE(step(c, {{"kind", "trade_accept"}}).value("ok", false));
  EXPECT_TRUE(step(d, {{"kind", "trade_accept"}}).value("ok", false));
  for (Trader* t : {&c, &d}) {
    const Json end = last_trade(*t);
    EXPECT_EQ(end["state"], "cancelled");
    EXPECT_EQ(end["message"], "Cette créature n'est plus disponible.");
    EXPECT_EQ(end["mine"], Json::object());
  }
  EXPECT_EQ(accounts_->count("POST", "/trade"), 0u);
}

}  // namespace
}  // namespace tolvary
