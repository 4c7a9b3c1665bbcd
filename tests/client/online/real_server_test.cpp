// The account client and its game session against the real account service and the real game
// server on loopback: what a player does from "Envoyer ma partie" to leaving.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "server/support/loopback_game.h"

namespace tolvary {
namespace {

class RealServerTest : public ::testing::Test, public LoopbackGame {
 protected:
  void SetUp() override {
    dir_ = make_test_folder("real");
    ASSERT_FALSE(dir_.empty());
    std::filesystem::create_directories(dir_ / "device");
    ASSERT_TRUE(start_over_account_service(dir_));

    game_ = std::make_unique<GameState>(clock_, GameTables::load());
    game_->persist = false;
    ASSERT_TRUE(game_->adopt("lumeli"));
    set_user_data_dir((dir_ / "device").string());
    OnlineClient::Options o;
    o.switches = {"--api-url=" + api, "--server-url=" + ws_url()};
    o.use_secret_store = false;
    client_ = tree_->root()->make_child<OnlineClient>(*game_, o);
    tree_->step(0);
  }
  void TearDown() override {
    tree_.reset();
    EXPECT_EQ(stop_game(2000), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void frame() override {
    server->frame(1.0 / 60);
    tree_->step(0);
  }

  std::filesystem::path dir_;
  Clock clock_;
  std::unique_ptr<GameState> game_;
  std::unique_ptr<SceneTree> tree_ = std::make_unique<SceneTree>();
  OnlineClient* client_ = nullptr;
};

TEST_F(RealServerTest, PlayOnlineActAndLeave) {
  // Joining without an online save is refused for good, with the text that says what to do.
  ASSERT_TRUE(run(client_->register_account("real@exemple.fr", "correct horse battery",
                                            "Rhéa", true)));
  ASSERT_TRUE(client_->join_game());
  OnlineSession* s = client_->session();
  ASSERT_TRUE(until([&] { return !s->has_socket(); }));
  EXPECT_FALSE(s->wants_online());
  EXPECT_EQ(client_->last_status(),
            "Envoie d'abord ta partie en ligne (Compte > Envoyer ma partie).");

  ASSERT_TRUE(run(client_->upload()));
  ASSERT_EQ(client_->revision, 1);
  // Playing online sends the device's save first.
  ASSERT_TRUE(run(client_->play_online()));
  EXPECT_EQ(client_->revision, 2);
  ASSERT_TRUE(until([&] { return s->connected; }));
  EXPECT_EQ(client_->last_status(), "En ligne : connecté au serveur de jeu en tant que Rhéa.");
  EXPECT_TRUE(client_->is_playing_online());

  // A changing act: the save comes back first, then the result, then the stored revision.
  const ActResult rest = run(s->act("rest"));
  EXPECT_EQ(rest.kind, "rest");
  EXPECT_TRUE(rest.ok) << rest.message;
  const ActResult unknown = run(s->act("fly_away"));
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.message, "Action inconnue.");
  ASSERT_TRUE(until([&] { return client_->revision == 3; }));
  EXPECT_EQ(client_->last_status(), "Partie enregistrée en ligne (révision 3).");

  s->leave();
  ASSERT_TRUE(until([&] { return !s->has_socket(); }));
  EXPECT_FALSE(s->connected);
  EXPECT_EQ(client_->last_status(), "Déconnecté du serveur de jeu.");
  for (const auto& line : server_lines) EXPECT_EQ(line.find(client_->token), std::string::npos);
}

}  // namespace
}  // namespace tolvary
