// Two players on their own devices, each through the account client and its game session,
// against the real account service and the real game server: they see each other walk in the
// village and trade, and both stored saves hold the result.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "base/paths.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "server/support/loopback_game.h"

namespace tolvary {
namespace {

// One device: its game, its scene tree and its account client.
struct Device {
  Clock clock;
  std::unique_ptr<GameState> game;
  std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
  OnlineClient* client = nullptr;
  OnlineSession* session = nullptr;
  std::vector<PlayersEntry> seen;  // the last snapshot of the others
  std::vector<Json> trades;        // "trade" messages, in order
  std::string boarder;
};

class TradeSessionTest : public ::testing::Test, public LoopbackGame {
 protected:
  void SetUp() override {
    dir_ = make_test_folder("trade");
    ASSERT_FALSE(dir_.empty());
    std::filesystem::create_directories(dir_ / "device");
    ASSERT_TRUE(start_over_account_service(dir_));
    set_user_data_dir((dir_ / "device").string());
  }
  void TearDown() override {
    for (Device& d : devices_) d.tree.reset();
    EXPECT_EQ(stop_game(2000), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void frame() override {
    server->frame(1.0 / 60);
    for (Device& d : devices_) d.tree->step(1.0 / 60);
  }

  // A device whose player registers, uploads a game with one boarder and a few carrots, and
  // plays online.
  Device& device(const std::string& name, const std::string& mail) {
    Device& d = devices_.emplace_back();
    d.game = std::make_unique<GameState>(d.clock, GameTables::load());
    d.game->persist = false;
    EXPECT_TRUE(d.game->adopt("lumeli"));
    const CreaturePtr c = d.game->tame("mochi");
    d.game->remove_from_team(c->creature_uuid);
    d.boarder = c->creature_uuid;
    d.game->inventory.items = {{"carotte", 3}};
    OnlineClient::Options o;
    o.switches = {"--api-url=" + api, "--server-url=" + ws_url()};
    o.use_secret_store = false;
    d.client = d.tree->root()->make_child<OnlineClient>(*d.game, o);
    d.tree->step(0);
    EXPECT_TRUE(run(d.client->register_account(mail, "correct horse battery", name, true)));
    EXPECT_TRUE(run(d.client->upload()));
    EXPECT_TRUE(run(d.client->play_online()));
    d.session = d.client->session();
    EXPECT_NE(d.session, nullptr);
    if (!d.session) return d;
    EXPECT_TRUE(until([&] { return d.session->connected; }));
    Device* self = &d;
    d.session->players_updated.connect(
        [self](const std::string&, const std::vector<PlayersEntry>& list) { self->seen = list; });
    d.session->trade_updated.connect([self](const Json& m) { self->trades.push_back(m); });
    return d;
  }

  // Walks for a few frames towards x (tiles) in the village.
  void walk(Device& d, double x) {
    for (int i = 0; i < 3; ++i) {
      d.session->send_move("village", Vec2{x, 2}, 0, 2, 0.2);
      frame();
    }
  }

  static const PlayersEntry* find(const Device& d, const std::string& name) {
    for (const auto& e : d.seen) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }

  std::vector<std::string> residents(const Json& save) {
    std::vector<std::string> out;
    for (const auto& r : read_list(save, "residents")) out.push_back(read_text(r, "creature_uuid"));
    return out;
  }

  std::filesystem::path dir_;
  std::deque<Device> devices_;
};

TEST_F(TradeSessionTest, TwoPlayersSeeEachOtherWalkAndTrade) {
  Device& a = device("Rhéa", "rhea@exemple.fr");
  Device& b = device("Sacha", "sacha@exemple.fr");
  ASSERT_TRUE(a.session && b.session);

  // Each sees the other where it walks, and follows it.
  walk(a, 1);
  walk(b, 3);
  ASSERT_TRUE(until([&] {
    const PlayersEntry* sa = find(a, "Sacha");
    const PlayersEntry* sb = find(b, "Rhéa");
    return sa && sb && sa->x == 3 && sb->x == 1;
  }));
  walk(b, 4.5);
  ASSERT_TRUE(until([&] { return find(a, "Sacha") && find(a, "Sacha")->x == 4.5; }));
  EXPECT_EQ(find(a, "Sacha")->s, 2);
  const int64_t sacha = find(a, "Sacha")->id;

  const ActResult asked = run(a.session->act("trade_request", {{"to", sacha}}));
  ASSERT_TRUE(asked.ok) << asked.message;
  ASSERT_TRUE(until([&] { return !b.trades.empty(); }));
  EXPECT_EQ(b.trades.back()["message"], "Rhéa propose un échange.");
  EXPECT_EQ(b.trades.back()["partner"], "Rhéa");

  ASSERT_TRUE(
      run(a.session->act("trade_offer", {{"uuid", a.boarder}, {"items", Json::object()}})).ok);
  ASSERT_TRUE(run(b.session->act("trade_offer", {{"uuid", ""}, {"items", {{"carotte", 2}}}})).ok);
  ASSERT_TRUE(until([&] { return b.trades.back()["theirs"].value("uuid", "") == a.boarder; }));
  ASSERT_TRUE(run(a.session->act("trade_accept")).ok);
  ASSERT_TRUE(run(b.session->act("trade_accept")).ok);
  ASSERT_TRUE(until(
      [&] { return a.trades.back()["state"] == "done" && b.trades.back()["state"] == "done"; }));
  EXPECT_EQ(a.trades.back()["message"], "Échange réussi !");
  EXPECT_EQ(server_lines.back(), "TOLVARY_SERVER_TRADE Rhéa <-> Sacha");

  // Both games took the server's saves; both stored saves hold the trade.
  EXPECT_EQ(a.game->find_resident(a.boarder), nullptr);
  EXPECT_NE(b.game->find_resident(a.boarder), nullptr);
  EXPECT_EQ(a.game->inventory.count("carotte"), 5);
  EXPECT_EQ(b.game->inventory.count("carotte"), 1);
  const ApiReply sa = run(a.client->call_api("GET", "/save", std::nullopt, true));
  const ApiReply sb = run(b.client->call_api("GET", "/save", std::nullopt, true));
  ASSERT_EQ(sa.status, 200);
  ASSERT_EQ(sb.status, 200);
  EXPECT_EQ(residents(read_object(sa.data, "data")), std::vector<std::string>{});
  EXPECT_EQ(residents(read_object(sb.data, "data")),
            (std::vector<std::string>{b.boarder, a.boarder}));
  EXPECT_EQ(read_object(sa.data, "data")["inventory"]["items"]["carotte"], 5);
  EXPECT_EQ(read_object(sb.data, "data")["inventory"]["items"]["carotte"], 1);
  EXPECT_TRUE(until([&] { return a.client->revision == read_int(sa.data, "revision", -1); }));
}

}  // namespace
}  // namespace tolvary
