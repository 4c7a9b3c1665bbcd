// Two players online end to end, against the real processes on loopback: the account service
// and `tolvary --server`. Each device is a real main scene on its own tree and user data
// folder. Both register and upload their saves, join, meet in the village, trade a creature
// through the meeting dialogue and the trade panel, play a minigame together, and one visits
// the other's pet home and strokes a creature there. Everything then stops and starts again:
// the stored saves hold what happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/file_io.h"
#include "base/json.h"
#include "base/paths.h"
#include "base/strings.h"
#include "client/home/pet_home.h"
#include "client/main/main_scene.h"
#include "client/minigame/minigame_flow.h"
#include "client/minigame/minigame_panel.h"
#include "client/minigame/minigame_view.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/online/remote_players.h"
#include "client/ui/hud.h"
#include "client/world/world_area.h"
#include "engine/harness.h"
#include "engine/label.h"
#include "engine/option_button.h"
#include "rules/core/game_state.h"
#include "server/support/live_fixture.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;
using Clock_ = std::chrono::steady_clock;

// One player's device: its game, its tree and its user data folder.
struct Device {
  std::string name;
  std::string email;
  std::string password;
  fs::path dir;
  Clock clock;
  std::unique_ptr<GameState> game;
  std::unique_ptr<Harness> h;
  MainScene* scene = nullptr;

  OnlineSession* session() const { return scene ? scene->online_session() : nullptr; }
  std::string toast() const {
    return scene->hud->toast_label() ? scene->hud->toast_label()->text() : "";
  }
  // The avatar of the other player in this device's place, or null.
  RemoteGuardian* avatar(const std::string& who) const {
    if (!scene || !scene->remote_players) return nullptr;
    for (const auto& [id, g] : scene->remote_players->guardians)
      if (g && g->display_name == who) return g;
    return nullptr;
  }
};

class OnlinePlayTest : public LiveTest {
 protected:
  void SetUp() override {
    kept_data_dir_ = user_data_dir();
    PetHome::reset_hatched();
    char pattern[] = "/tmp/tolvary-online-play-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_NO_FATAL_FAILURE(make_server_folder());
    LiveTest::SetUp();
  }
  void TearDown() override {
    for (Device* d : {&alix_, &bea_}) leave(*d);
    set_user_data_dir(kept_data_dir_);
    PetHome::reset_hatched();
    LiveTest::TearDown();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The game binary beside a copy of the packaged resources in which a minigame may be
  // finished at once: the server's minimum time is its own concern (its tests hold it), and
  // a duo round would otherwise take half a minute of real time here.
  void make_server_folder() {
    const fs::path folder = root_ / "server";
    fs::create_directories(folder / "resources" / "balance");
    std::error_code ec;
    fs::create_hard_link(TOLVARY_EXE, folder / "tolvary", ec);
    if (ec) fs::copy_file(TOLVARY_EXE, folder / "tolvary", ec);
    ASSERT_FALSE(ec) << ec.message();
    const fs::path packaged = resources_dir();
    for (const auto& entry : fs::directory_iterator(packaged)) {
      if (entry.path().filename() == "balance") continue;
      fs::create_directory_symlink(entry.path(), folder / "resources" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(packaged / "balance")) {
      if (entry.path().filename() == "minigames.json") continue;
      fs::create_symlink(entry.path(), folder / "resources" / "balance" / entry.path().filename());
    }
    std::string text;
    ASSERT_TRUE(read_file((packaged / "balance" / "minigames.json").string(), text));
    Json tables = Json::parse(text);
    tables["min_time_ratio"] = 0.0;
    ASSERT_EQ(write_file_whole((folder / "resources" / "balance" / "minigames.json").string(),
                               tables.dump()),
              "");
    server_exe_ = (folder / "tolvary").string();
  }

  // A device with a game of its own: a companion, and what the game is given by `shape`.
  void make(Device& d, const std::string& name, const std::string& species,
            const std::function<void(GameState&)>& shape = {}) {
    d.name = name;
    d.email = strf("%s-%d@exemple.fr", to_lower_ascii(name).c_str(), static_cast<int>(::getpid()));
    d.password = "mot-de-passe-" + to_lower_ascii(name);
    d.dir = root_ / ("device-" + to_lower_ascii(name));
    fs::create_directories(d.dir);
    set_user_data_dir(d.dir.string());
    d.game = std::make_unique<GameState>(d.clock, GameTables::load());
    d.game->start({"--test-mode"});
    d.game->persist = false;
    ASSERT_TRUE(d.game->adopt(species));
    PetHome::mark_hatched(*d.game, d.game->companion->creature_uuid);
    if (shape) shape(*d.game);
    d.h = std::make_unique<Harness>();
    d.h->set_view_size({720, 1280});
    const std::vector<std::string> switches = {
        "--test-mode", strf("--api-url=http://127.0.0.1:%d/v1", accounts_port_),
        strf("--server-url=ws://127.0.0.1:%d/tolvary-ws", server_->port())};
    d.scene = static_cast<MainScene*>(
        d.h->root()->add_child(std::make_unique<MainScene>(switches, d.game.get())));
    set_user_data_dir(kept_data_dir_);
  }
  void leave(Device& d) {
    if (!d.scene) return;
    set_user_data_dir(d.dir.string());
    d.h->root()->remove_child(d.scene).reset();
    d.scene = nullptr;
    d.h->step_frames(2);
    set_user_data_dir(kept_data_dir_);
  }

  // One frame of every device (each in its own user data folder), no faster than `pace_`
  // times real time: the server counts messages and minigame time on its own clock.
  void frame(double dt = 1.0 / 60) {
    for (Device* d : {&alix_, &bea_}) {
      if (!d->h) continue;
      set_user_data_dir(d->dir.string());
      d->h->step_frames(1, dt);
    }
    set_user_data_dir(kept_data_dir_);
    next_frame_ = std::max(next_frame_, Clock_::now()) +
                  std::chrono::microseconds(static_cast<int64_t>(dt / pace_ * 1e6));
    std::this_thread::sleep_until(next_frame_);
  }
  // Frames until the condition holds, for at most `seconds` of real time.
  bool until(const std::function<bool()>& pred, double seconds = 8.0, double dt = 1.0 / 60) {
    const auto end = Clock_::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!pred()) {
      if (Clock_::now() > end) return pred();
      frame(dt);
    }
    return true;
  }
  template <class T>
  T run(Task<T> task) {
    EXPECT_TRUE(until([&] { return task.done(); }));
    return task.result().value_or(T{});
  }
  // A tap on a named control of a device, in its user data folder.
  bool tap(Device& d, const std::string& control) {
    set_user_data_dir(d.dir.string());
    const bool ok = d.h->tap(control);
    set_user_data_dir(kept_data_dir_);
    if (!ok) ADD_FAILURE() << d.name << ": " << d.h->last_error();
    return ok;
  }
  // Waits for a control to show on a device, then taps it.
  bool tap_when_shown(Device& d, const std::string& control) {
    if (!until([&] { return d.h->is_visible(control) && !d.h->is_disabled(control); })) {
      ADD_FAILURE() << d.name << ": " << control << " never showed";
      return false;
    }
    return tap(d, control);
  }
  // Taps the dialogue's button with that caption.
  bool tap_choice(Device& d, const std::string& caption) {
    for (const char* button : {"Dialogue_action", "Dialogue_action2"})
      if (d.h->is_visible(button) && d.h->text(button) == caption) return tap(d, button);
    ADD_FAILURE() << d.name << ": no button « " << caption << " » but « "
                  << d.h->text("Dialogue_action") << " » and « " << d.h->text("Dialogue_action2") << " »";
    return false;
  }
  bool dialogue_from(Device& d, const std::string& speaker) {
    return d.scene->hud->dialogue_shown() && d.h->text("Dialogue_speaker") == speaker;
  }

  static std::string state_of(Device& d) {
    auto* p = dynamic_cast<MinigamePanel*>(d.scene->hud->minigame_panel);
    if (!p) return " no panel";
    return strf(" [%s visible %d running %d time %.2f duo %d waiting %d uuid '%s']", d.name.c_str(),
                p->visible, p->view->running, p->view->time, p->flow()->duo(), p->flow()->waiting(),
                d.scene->_mg_uuid.c_str());
  }
  // Registers the device's player, uploads its save and plays online.
  void go_online(Device& d) {
    OnlineClient* client = d.scene->online_client;
    ASSERT_TRUE(run(client->register_account(d.email, d.password, d.name, true)))
        << client->last_status();
    ASSERT_TRUE(run(client->upload(false))) << client->last_status();
    ASSERT_GE(client->revision, 1);
    ASSERT_TRUE(run(client->play_online())) << client->last_status();
  }

  Json stored(const Device& d) {
    LiveAccount a;
    a.email = d.email;
    a.token = d.scene ? d.scene->online_client->token : tokens_[d.name];
    const LoopbackReply reply = stored_save(a);
    EXPECT_EQ(reply.status, 200) << reply.text;
    const Json body = parse_json(reply.text).value_or(Json::object());
    return read_object(body, "data");
  }

  static int count_uuid(const Json& save, const std::string& uuid) {
    int n = 0;
    for (const char* key : {"residents"}) {
      if (!save.contains(key) || !save[key].is_array()) continue;
      for (const Json& c : save[key]) n += read_text(c, "creature_uuid") == uuid;
    }
    if (save.contains("companion") && read_text(save["companion"], "creature_uuid") == uuid) ++n;
    return n;
  }

  fs::path root_;
  std::string kept_data_dir_;
  double pace_ = 1.0;
  Clock_::time_point next_frame_ = Clock_::now();
  Device alix_, bea_;
  std::map<std::string, std::string> tokens_;
};

TEST_F(OnlinePlayTest, TwoPlayersTradePlayVisitAndFindItAllAfterARestart) {
  std::string traded;
  ASSERT_NO_FATAL_FAILURE(make(alix_, "Alix", "lumeli", [&](GameState& g) {
    CreaturePtr c = g.tame("mochi");
    ASSERT_TRUE(c);
    traded = c->creature_uuid;
    if (g.in_team(traded)) g.remove_from_team(traded);
    // Low spirits, so that both the minigame and the stroke show in the companion's needs.
    g.companion->set_need(Need::HAPPINESS, 30.0);
  }));
  ASSERT_NO_FATAL_FAILURE(make(bea_, "Bea", "mochi"));
  for (int i = 0; i < 2; ++i) frame();
  ASSERT_EQ(alix_.scene->world->location_id, "village");
  ASSERT_EQ(bea_.scene->world->location_id, "village");

  // --- Accounts, saves and the server ---
  ASSERT_NO_FATAL_FAILURE(go_online(alix_));
  ASSERT_NO_FATAL_FAILURE(go_online(bea_));
  ASSERT_TRUE(until([&] {
    return alix_.session() && alix_.session()->connected && bea_.session() &&
           bea_.session()->connected;
  })) << alix_.scene->online_client->last_status() << " / " << bea_.scene->online_client->last_status();
  EXPECT_TRUE(alix_.scene->_online());
  EXPECT_TRUE(bea_.scene->_online());
  tokens_["Alix"] = alix_.scene->online_client->token;
  tokens_["Bea"] = bea_.scene->online_client->token;

  // Each sees the other in the village, near enough to meet.
  ASSERT_TRUE(until([&] { return alix_.avatar("Bea") && bea_.avatar("Alix"); }));
  ASSERT_TRUE(until([&] { return alix_.scene->_trade_target >= 0 && bea_.scene->_trade_target >= 0; }));

  // --- A trade: Alix meets Bea and offers the tamed creature; both accept ---
  ASSERT_TRUE(until([&] { return alix_.scene->_interaction.kind == "trade"; }));
  ASSERT_TRUE(tap_when_shown(alix_, "Interact_button"));
  ASSERT_TRUE(until([&] { return dialogue_from(alix_, "Bea"); }));
  EXPECT_EQ(alix_.h->text("Dialogue_text"), "Que veux-tu faire avec Bea ?");
  ASSERT_TRUE(tap_choice(alix_, "Échanger"));
  ASSERT_TRUE(until([&] { return alix_.h->is_visible("Trade_panel") && bea_.h->is_visible("Trade_panel"); }));
  ASSERT_TRUE(tap(alix_, "Trade_mine"));
  int entry = -1;
  {
    auto* mine = dynamic_cast<OptionButton*>(alix_.h->find("Trade_mine"));
    ASSERT_NE(mine, nullptr);
    for (int i = 0; i < mine->item_count(); ++i)
      if (mine->item_text(i).find(traded) != std::string::npos ||
          mine->item_text(i).find("Mochi") != std::string::npos)
        entry = i;
  }
  ASSERT_GE(entry, 0);
  ASSERT_TRUE(tap(alix_, "Item_" + std::to_string(entry)));
  ASSERT_TRUE(until([&] { return bea_.h->text("Trade_theirs") != "Rien pour l'instant."; }));
  ASSERT_TRUE(tap(bea_, "Trade_accept"));
  ASSERT_TRUE(until([&] { return alix_.h->text("Trade_status").ends_with("Bea a accepté"); }))
      << alix_.h->text("Trade_status");
  ASSERT_TRUE(tap(alix_, "Trade_accept"));
  ASSERT_TRUE(until([&] {
    for (const CreaturePtr& c : bea_.game->residents)
      if (c->creature_uuid == traded) return true;
    return false;
  })) << alix_.toast() << " / " << bea_.toast();
  ASSERT_TRUE(until([&] {
    for (const CreaturePtr& c : alix_.game->residents)
      if (c->creature_uuid == traded) return false;
    return true;
  }));

  ASSERT_TRUE(until([&] { return !alix_.h->is_visible("Trade_panel") && !bea_.h->is_visible("Trade_panel"); }));
  EXPECT_EQ(alix_.toast(), "Échange réussi !");
  EXPECT_EQ(bea_.toast(), "Échange réussi !");

  // --- A minigame for two: Alix invites from the pet home's menu, Bea joins ---
  std::vector<std::string> mg_log;
  alix_.session()->minigame_updated.connect([&](const Json& m) { mg_log.push_back("A " + m.dump()); });
  bea_.session()->minigame_updated.connect([&](const Json& m) { mg_log.push_back("B " + m.dump()); });
  ASSERT_TRUE(tap(alix_, "HomeButton"));
  ASSERT_TRUE(tap_when_shown(alix_, "Home_close"));
  ASSERT_TRUE(tap_when_shown(alix_, "Menu_minigames"));
  ASSERT_TRUE(tap_when_shown(alix_, "Minigame_souffle"));
  ASSERT_TRUE(tap_when_shown(alix_, "Minigame_duo"));
  ASSERT_TRUE(until([&] { return dialogue_from(bea_, "Alix"); })) << alix_.toast();
  ASSERT_TRUE(tap_choice(bea_, "Jouer"));
  // Both breathe with their creature: a tap on every heart as its circle closes.
  const int64_t best_before = alix_.game->minigame_best("souffle");
  const std::map<std::string, int64_t> bag_before = [&] {
    std::map<std::string, int64_t> m;
    for (const auto& [id, n] : alix_.game->inventory.items) m[id] = n;
    return m;
  }();
  auto play = [&](Device& d) {
    auto* panel = dynamic_cast<MinigamePanel*>(d.scene->hud->minigame_panel);
    if (!panel || !panel->view || !panel->view->running) return;
    MinigameView* v = panel->view;
    for (size_t i = 0; i < v->events.size(); ++i) {
      if (v->status[i] != MinigameView::PENDING) continue;
      if (std::abs(v->time - read_real(v->events[i], "t", -9)) > 0.05) continue;
      const Json pos = read_list(v->events[i], "pos");
      const Vec2 at{to_real(pos[0], 0.5) * v->size.x, to_real(pos[1], 0.5) * v->size.y};
      set_user_data_dir(d.dir.string());
      d.h->tap_at(v->global_transform().xform(at));
      set_user_data_dir(kept_data_dir_);
    }
  };
  auto running = [](Device& d) {
    auto* panel = dynamic_cast<MinigamePanel*>(d.scene->hud->minigame_panel);
    return panel && panel->view && panel->view->running;
  };
  // The round runs four times faster than real time, its end still after the server's start.
  // About 1,000 frames of two scenes: a slow build (sanitizers) needs far longer than 7.5 s.
  pace_ = 4.0;
  ASSERT_TRUE(until([&] { return running(alix_) && running(bea_); }, 8, 1.0 / 30))
      << alix_.toast() << " / " << bea_.toast() << ::testing::PrintToString(mg_log) << state_of(alix_)
      << state_of(bea_) << ::testing::PrintToString(server_lines()) << bea_.session()->last_error();
  // Both play the same round together, each with its own creature.
  auto flow_of = [](Device& d) {
    return dynamic_cast<MinigamePanel*>(d.scene->hud->minigame_panel)->flow();
  };
  for (Device* d : {&alix_, &bea_}) {
    EXPECT_TRUE(flow_of(*d)->duo()) << d->name;
    EXPECT_FALSE(flow_of(*d)->waiting()) << d->name;
    EXPECT_EQ(d->scene->_mg_game, "souffle");
    EXPECT_EQ(d->scene->_mg_uuid, d->game->companion->creature_uuid) << d->name;
  }
  EXPECT_EQ(flow_of(alix_)->round_seed(), flow_of(bea_)->round_seed());
  EXPECT_NE(flow_of(alix_)->round_seed(), 0u);
  ASSERT_TRUE(until(
      [&] {
        play(alix_);
        play(bea_);
        return alix_.h->is_visible("Minigame_result_box") &&
               bea_.h->is_visible("Minigame_result_box");
      },
      90, 1.0 / 30))
      << ::testing::PrintToString(mg_log);
  pace_ = 1.0;
  // Both finished: the shared result compares the two scores on both sides.
  EXPECT_TRUE(until([&] { return !alix_.h->text("Minigame_compare").empty() &&
                                 !bea_.h->text("Minigame_compare").empty(); }))
      << ::testing::PrintToString(mg_log);
  EXPECT_GT(alix_.game->minigame_best("souffle"), best_before);
  bool rewarded = false;
  for (const auto& [id, n] : alix_.game->inventory.items) rewarded |= n > (bag_before.count(id) ? bag_before.at(id) : 0);
  EXPECT_TRUE(rewarded) << alix_.h->text("Minigame_result");
  const auto alix_bag = alix_.game->inventory.items;
  const int64_t alix_best = alix_.game->minigame_best("souffle");
  ASSERT_TRUE(tap(alix_, "Minigame_result_close"));
  ASSERT_TRUE(tap(bea_, "Minigame_result_close"));

  // --- A visit: Bea asks to visit Alix's home, Alix accepts, Bea strokes a creature ---
  PetHome* host = alix_.scene->pet_home();
  PetHome* guest = bea_.scene->pet_home();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(guest, nullptr);
  // Bea meets Alix in the village.
  ASSERT_TRUE(until([&] { return bea_.scene->_interaction.kind == "trade"; }));
  ASSERT_TRUE(tap_when_shown(bea_, "Interact_button"));
  ASSERT_TRUE(until([&] { return dialogue_from(bea_, "Alix"); }));
  ASSERT_TRUE(tap_choice(bea_, "Visiter sa maison"));
  ASSERT_TRUE(until([&] { return dialogue_from(alix_, "Bea"); }));
  EXPECT_EQ(alix_.h->text("Dialogue_text"), "Bea aimerait visiter ta maison.");
  ASSERT_TRUE(tap_choice(alix_, "Accepter"));
  ASSERT_TRUE(until([&] { return guest->is_guest() && host->visit_on() && guest->visible && host->visible; }));
  const std::string uuid = alix_.game->companion->creature_uuid;
  const double happy_before = alix_.game->companion->need(Need::HAPPINESS);
  HomePet* theirs = nullptr;
  ASSERT_TRUE(until([&] {
    for (HomePet* p : guest->pets)
      if (p->state && p->state->creature_uuid == uuid) theirs = p;
    return theirs != nullptr;
  }));
  // A stroke: a finger rubbing back and forth over the creature's head.
  set_user_data_dir(bea_.dir.string());
  Vec2 at = guest->to_screen(theirs->pos - Vec2{0, 11});
  guest->press(at);
  for (int i = 0; i < 120; ++i) {
    at = at + Vec2{((i / 10) % 2 == 0 ? 1 : -1) * guest->k, 0};
    guest->move(at);
    if (i % 4 == 0) frame();
  }
  guest->release(at);
  set_user_data_dir(kept_data_dir_);
  // The host's server applies the care and sends it back: a soothed companion.
  ASSERT_TRUE(until([&] { return alix_.game->companion->need(Need::HAPPINESS) > happy_before + 5; }))
      << alix_.toast();
  const double happy_after = alix_.game->companion->need(Need::HAPPINESS);
  // Bea ends the visit with her menu button, "Fin de la visite".
  ASSERT_EQ(bea_.h->text("Home_close"), "Fin de la visite");
  ASSERT_TRUE(tap(bea_, "Home_close"));
  ASSERT_TRUE(until([&] { return !host->visit_on(); }));
  EXPECT_EQ(alix_.toast(), "Bea a terminé la visite.");

  // --- Everything stops, then starts again ---
  leave(alix_);
  leave(bea_);
  ASSERT_EQ(stop_server(), 0);
  stop_accounts();
  ASSERT_NO_FATAL_FAILURE(start_accounts());
  ASSERT_NO_FATAL_FAILURE(start_server());

  const Json a = stored(alix_);
  const Json b = stored(bea_);
  EXPECT_EQ(count_uuid(a, traded), 0);
  EXPECT_EQ(count_uuid(b, traded), 1);
  GameState bea_reloaded(bea_.clock, GameTables::load());
  bea_reloaded.persist = false;
  ASSERT_TRUE(bea_reloaded.load_text(b.dump()));
  ASSERT_TRUE(bea_reloaded.find_resident(traded));
  EXPECT_EQ(bea_reloaded.find_resident(traded)->location, "refuge");
  EXPECT_FALSE(bea_reloaded.in_team(traded));
  // The minigame's record and reward, and the stroke's care, on Alix's side.
  GameState reloaded(alix_.clock, GameTables::load());
  reloaded.persist = false;
  ASSERT_TRUE(reloaded.load_text(a.dump()));
  EXPECT_EQ(reloaded.minigame_best("souffle"), alix_best);
  for (const auto& [id, n] : alix_bag) EXPECT_EQ(reloaded.inventory.count(id), n) << id;
  ASSERT_TRUE(reloaded.companion);
  EXPECT_EQ(reloaded.companion->creature_uuid, uuid);
  EXPECT_NEAR(reloaded.companion->need(Need::HAPPINESS), happy_after, 1.0);
  EXPECT_GT(reloaded.companion->need(Need::HAPPINESS), happy_before + 5);
}

}  // namespace
}  // namespace tolvary
