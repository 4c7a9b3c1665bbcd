// A visit between two pet homes through the real game server on loopback: two sessions with
// their own games, joined as two devices would, the server's rooms and relays between them.
#include <gtest/gtest.h>

#include <functional>

#include "base/strings.h"
#include "client/home/pet_home.h"
#include "client/online/online_session.h"
#include "client/ui/hud.h"
#include "engine/harness.h"
#include "rules/core/game_state.h"
#include "server/support/loopback_game.h"

namespace tolvary {
namespace {

struct Player {
  std::unique_ptr<GameState> game;
  OnlineSession* session = nullptr;
  Hud* hud = nullptr;
  PetHome* home = nullptr;
  std::vector<std::pair<std::string, std::string>> cares;
  bool invited = false;
};

class VisitServerTest : public ::testing::Test, public LoopbackGame {
 protected:
  void SetUp() override {
    PetHome::reset_hatched();
    wait_frames = 1200;
    // The server's frame gate counts in the test's time, the time the pet homes run on.
    ASSERT_TRUE(start_over_fake_accounts([this] { return static_cast<int64_t>(sim_ms_); }));
    make(host_, "Alix", {"lumeli", "mochi"});
    make(guest_, "Bea", {"mochi"});
  }
  void TearDown() override {
    stop_game(500);
    PetHome::reset_hatched();
  }

  // A player whose device holds the same save as the account service.
  void make(Player& p, const std::string& name, const std::vector<std::string>& species) {
    p.game = std::make_unique<GameState>(clock_, GameTables::load());
    p.game->persist = false;
    p.game->test_mode = true;
    ASSERT_TRUE(p.game->adopt(species[0]));
    for (size_t i = 1; i < species.size(); ++i) ASSERT_TRUE(p.game->tame(species[i]));
    PetHome::mark_hatched(*p.game, p.game->companion->creature_uuid);
    const std::string token = fake_account(name, *p.game);
    p.session = h_.root()->make_child<OnlineSession>(
        p.game.get(), std::vector<std::string>{"--server-url=" + ws_url()});
    p.hud = static_cast<Hud*>(h_.root()->add_child(std::make_unique<Hud>(p.game.get())));
    p.home = p.hud->add_child_screen(std::make_unique<PetHome>());
    p.hud->move_child(p.home, 0);
    p.hud->apply_theme();
    Player* self = &p;
    p.home->care.connect([self](const std::string& uuid, const std::string& action) {
      self->cares.emplace_back(uuid, action);
    });
    // What the main scene hands the pet home, and how it passes the session's visit messages.
    OnlineSession* s = p.session;
    p.home->actions = [s](std::string kind, Json args) { return s->act(std::move(kind), std::move(args)); };
    p.home->can_visit = [s] { return s->connected; };
    p.home->send_visit = [s](const std::string& type, const Json& data) { s->send_visit(type, data); };
    p.session->visit_updated.connect([self](const Json& m) {
      if (read_text(m, "t") != "visit") {
        self->home->on_visit_message(m);
        return;
      }
      const std::string state = read_text(m, "state");
      if (state == "invite") self->invited = true;
      if (state == "start")
        self->home->start_visit(read_text(m, "role"), read_text(m, "partner", "?"), read_object(m, "home"));
      if (state == "end") self->home->end_visit(false, read_text(m, "message"));
    });
    p.home->open();
    ASSERT_TRUE(p.session->join(token));
  }

  void frame() override {
    sim_ms_ += 1000.0 / 60;
    server->frame(1.0 / 60);
    h_.step_frames(1);
  }
  static HomePet* by_uuid(PetHome* home, const std::string& uuid) {
    for (HomePet* p : home->pets)
      if (p->state && p->state->creature_uuid == uuid) return p;
    return nullptr;
  }

  Harness h_;
  Clock clock_;
  double sim_ms_ = 1'000'000;
  Player host_, guest_;
};

TEST_F(VisitServerTest, GuestVisitsStrokesAndLeavesWithinTheServersGate) {
  ASSERT_TRUE(until([&] { return host_.session->connected && guest_.session->connected; }));
  until_frames([&] { return guest_.home->visit_button->visible; }, 40);
  ASSERT_TRUE(guest_.home->visit_button->visible);

  // The guest lists the players, asks the host, and the host accepts.
  guest_.home->open_visit_list();
  // The host's button carries its peer id, which depends on who connected first.
  long long host_id = -1;
  std::function<void(Node*)> find_host = [&](Node* n) {
    const std::string& name = n->name();
    if (host_id < 0 && name.rfind("Visit_", 0) == 0) parse_int(name.substr(6), host_id);
    for (const auto& c : n->children()) find_host(c.get());
  };
  ASSERT_TRUE(until([&] {
    find_host(guest_.home->visit_list);
    return host_id >= 0;
  }));
  guest_.home->request_visit(host_id);
  ASSERT_TRUE(until([&] { return host_.invited; }));
  EXPECT_TRUE(run(host_.session->act("visit_accept")).ok);
  ASSERT_TRUE(until([&] { return guest_.home->is_guest() && host_.home->visit_on(); }));
  EXPECT_EQ(guest_.home->visit.partner, "Alix");
  EXPECT_EQ(host_.home->visit.partner, "Bea");

  // The guest shows the host's team and follows where the host reports it.
  const std::string uuid = host_.game->companion->creature_uuid;
  ASSERT_EQ(guest_.home->pets.size(), host_.home->pets.size());
  HomePet* theirs = by_uuid(guest_.home, uuid);
  HomePet* mine = by_uuid(host_.home, uuid);
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(mine, nullptr);
  mine->mode = "idle";
  mine->timer = 1e6;
  mine->pos = {120, 100};
  ASSERT_TRUE(until_frames([&] { return theirs->pos.distance_to(mine->pos) < 0.05; }, 120));

  // A stroke of the guest becomes the host's care.
  guest_.home->ball.p = {300, 200};
  host_.home->ball.p = {300, 200};
  Vec2 at = guest_.home->to_screen(theirs->pos - Vec2{0, 11});
  guest_.home->press(at);
  for (int i = 0; i < 120; ++i) {
    at = at + Vec2{((i / 10) % 2 == 0 ? 1 : -1) * guest_.home->k, 0};
    guest_.home->move(at);
    if (i % 4 == 0) frame();
  }
  guest_.home->release(at);
  ASSERT_TRUE(until_frames([&] { return !host_.cares.empty(); }, 60));
  EXPECT_EQ(host_.cares[0], std::make_pair(uuid, std::string("soothe")));
  EXPECT_TRUE(guest_.cares.empty());
  EXPECT_TRUE(until_frames([&] { return host_.home->paw_shown(); }, 10));

  // Three seconds of both fingers dragging and tapping: the server keeps both connections.
  const Vec2 a = host_.home->to_screen({60, 100});
  const Vec2 b = guest_.home->to_screen({200, 100});
  host_.home->press(a);
  guest_.home->press(b);
  for (int f = 0; f < 180; ++f) {
    host_.home->move(a + Vec2{static_cast<double>(f % 30), 0});
    guest_.home->move(b + Vec2{0, static_cast<double>(f % 30)});
    if (f % 6 == 0) {
      host_.home->release(a);
      host_.home->press(a);
      guest_.home->release(b);
      guest_.home->press(b);
    }
    frame();
  }
  host_.home->release(a);
  guest_.home->release(b);
  for (int f = 0; f < 30; ++f) frame();
  for (Player* p : {&host_, &guest_}) {
    EXPECT_TRUE(p->home->paw_shown());
    EXPECT_FALSE(p->home->paw.down);  // the partner's finger is lifted
    EXPECT_TRUE(p->session->connected);
    EXPECT_EQ(p->session->last_error(), "");
  }

  // The guest's "Fin de la visite": its own creatures come back, the host hears of it.
  guest_.home->end_visit(true, "");
  EXPECT_EQ(by_uuid(guest_.home, guest_.game->companion->creature_uuid)->state, guest_.game->companion);
  ASSERT_TRUE(until([&] { return !host_.home->visit_on(); }));
  EXPECT_EQ(host_.hud->toast_label()->text(), "Bea a terminé la visite.");
  EXPECT_TRUE(until_frames([&] { return host_.home->visit_button->visible; }, 30));
}

}  // namespace
}  // namespace tolvary
