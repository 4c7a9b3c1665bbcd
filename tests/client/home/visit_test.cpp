// Two pet homes in a visit, each over its own game, joined by a relay that passes each side's
// messages to the other: what the guest sees and may do, what reaches the host's game, the
// paw, the end of a visit, the visit list and the relay budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "client/home/pet_home.h"
#include "client/ui/hud.h"
#include "engine/harness.h"
#include "net/protocol/frame_gate.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

// 2026-01-01 09:00:00 UTC, time-zone offset 0.
constexpr double MORNING = 1767258000.0;

Task<ActResult> answer(ActResult r) { co_return r; }

struct Sent {
  double at;  // the sender's tick clock
  std::string type;
  Json data;
};

struct Side {
  std::unique_ptr<GameState> game;
  Hud* hud = nullptr;
  PetHome* home = nullptr;
  std::vector<Sent> sent;
  std::vector<std::pair<std::string, std::string>> cares;
  std::vector<std::pair<std::string, Json>> acts;  // what `actions` was asked
  std::vector<double> other_frames;                 // tick times of the acts and cares

  int count(const std::string& type) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [&](const Sent& s) { return s.type == type; }));
  }
  Json last(const std::string& type) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->type == type) return it->data;
    return Json();
  }
  std::string toast() const { return hud->toast_label()->text(); }
};

struct VisitFixture : ::testing::Test {
  double t = MORNING;
  Clock clock;
  Harness h;
  Side host, guest;
  bool online = true;
  bool relay_on = true;  // the fake relay passes messages to the other side

  void SetUp() override {
    PetHome::reset_hatched();
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    make(host, "lumeli");
    ASSERT_TRUE(host.game->tame("mochi"));
    make(guest, "mochi");
    // Both companions have hatched already.
    for (Side* s : {&host, &guest}) PetHome::mark_hatched(*s->game, s->game->companion->creature_uuid);
    for (Side* s : {&host, &guest}) s->home->rebuild();
  }
  void TearDown() override { PetHome::reset_hatched(); }

  void make(Side& s, const std::string& companion) {
    s.game = std::make_unique<GameState>(clock, GameTables::load());
    s.game->persist = false;
    s.game->test_mode = true;
    ASSERT_TRUE(s.game->adopt(companion));
    s.hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(s.game.get())));
    s.home = s.hud->add_child_screen(std::make_unique<PetHome>());
    s.hud->move_child(s.home, 0);
    s.hud->apply_theme();
    Side* self = &s;
    s.home->care.connect([self](const std::string& uuid, const std::string& action) {
      self->cares.emplace_back(uuid, action);
      self->other_frames.push_back(self->home->ticks);
    });
    s.home->can_visit = [this] { return online; };
    s.home->send_visit = [this, self](const std::string& type, const Json& data) {
      self->sent.push_back({self->home->ticks, type, data});
      if (!relay_on) return;
      Json m = data;
      m["t"] = type;
      other(*self).home->on_visit_message(m);
    };
    s.home->actions = [self](std::string kind, Json args) {
      self->acts.emplace_back(kind, args);
      self->other_frames.push_back(self->home->ticks);
      return answer(PetHome::home_action_local(*self->game, kind, args));
    };
    s.home->open();
  }
  Side& other(const Side& s) { return &s == &host ? guest : host; }

  // The host's VisitPayload, as the server makes it.
  Json payload() const {
    Json pets = Json::array();
    for (const auto& c : host.game->team_members())
      if (c->life_stage != Stage::EGG) pets.push_back(c->to_dict());
    Json placed = Json::array();
    for (const auto& p : host.game->_home().placed)
      placed.push_back(Json{{"id", p.id}, {"x", p.x}, {"y", p.y}});
    return Json{{"placed", placed}, {"pets", pets}};
  }
  void start() {
    host.home->start_visit("host", "Bea", Json::object());
    guest.home->start_visit("guest", "Alix", payload());
    h.step_frames(2);
  }
  static HomePet* still(HomePet* p) {
    p->mode = "idle";
    p->timer = 1e6;
    return p;
  }
  static HomePet* by_uuid(PetHome* home, const std::string& uuid) {
    for (HomePet* p : home->pets)
      if (p->state->creature_uuid == uuid) return p;
    return nullptr;
  }
  // A stroke of `room_px` room px across the creature, without lifting.
  static void stroke(PetHome* home, HomePet* p, double room_px) {
    Vec2 at = home->to_screen(p->pos - Vec2{0, 11});
    home->press(at);
    for (int i = 0; i < static_cast<int>(room_px); ++i) {
      at = at + Vec2{((i / 10) % 2 == 0 ? 1 : -1) * home->k, 0};
      home->move(at);
    }
    home->release(at);
  }
  void shot(const std::string& file) {
    const auto path = std::filesystem::path(TOLVARY_TEST_OUTPUT) / file;
    ASSERT_EQ(h.screenshot(path.string()), "");
  }
};

TEST_F(VisitFixture, GuestSeesTheHostsHomeAsTheHostReportsIt) {
  // The host owns a placed decor and a team of five (more than the relay passes).
  auto& rec = host.game->_home();
  const std::string decor = host.game->_hdefs().decor[0].first;
  rec.owned[decor] = 1;
  rec.placed.push_back({decor, 60, 100});
  Json home = payload();
  for (const char* species : {"mochi", "lumeli", "mochi"}) {
    const SpeciesData* sp = host.game->tables.species->by_id(species);
    ASSERT_NE(sp, nullptr);
    home["pets"].push_back(CreatureState::create(*sp, "Alix", t, true).to_dict());
  }
  home["pets"].push_back(42);  // not a record: skipped
  relay_on = false;
  host.home->start_visit("host", "Bea", Json::object());
  guest.home->start_visit("guest", "Alix", home);
  h.step_frames(2);

  PetHome* g = guest.home;
  ASSERT_EQ(g->pets.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g->pets[i]->state->creature_uuid, read_text(home["pets"][i], "creature_uuid"));
    EXPECT_FALSE(g->pets[i]->is_egg());
  }
  EXPECT_EQ(g->placed_list(), rec.placed);
  EXPECT_EQ(guest.toast(), "Te voici chez Alix !");
  EXPECT_EQ(host.toast(), "Bea est chez toi !");
  EXPECT_EQ(g->coins_label->text(), "Chez Alix");
  EXPECT_EQ(g->tray(), std::vector<std::string>{"ball"});
  EXPECT_FALSE(g->visit_button->visible);
  EXPECT_FALSE(g->shop_button->visible);
  EXPECT_FALSE(g->decor_button->visible);
  EXPECT_EQ(g->menu_button->text(), "Fin de la visite");
  // The host keeps its shop, not its decorating.
  EXPECT_TRUE(host.home->shop_button->visible);
  EXPECT_FALSE(host.home->decor_button->visible);
  EXPECT_FALSE(host.home->visit_button->visible);

  // A report of the first four as the relay passes them: the guest's room is as tall as the
  // host's may not be, and nothing is rescaled; y 130 is the relay's bound.
  const Vec2 fifth = g->pets[4]->pos;
  const Vec2 spots[4] = {{30, 90}, {140, 130}, {200, 70}, {300, 125.5}};
  Json pets = Json::array();
  for (int i = 0; i < 4; ++i)
    pets.push_back(Json{{"uuid", g->pets[i]->state->creature_uuid}, {"x", spots[i].x},
                        {"y", spots[i].y}, {"mood", "happy"}, {"moving", i == 0}, {"love", i == 1}});
  pets.push_back(Json{{"uuid", "someone-else"}, {"x", 1}, {"y", 1}});
  ASSERT_NE(g->scene_h, 130);
  g->on_visit_message(Json{{"t", "visit_pets"}, {"pets", pets}, {"ball", {{"x", 250}, {"y", 100}, {"h", 3}}}});
  h.step_frames(90);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(g->pets[i]->pos.x, spots[i].x, 0.01) << i;
    EXPECT_NEAR(g->pets[i]->pos.y, spots[i].y, 0.01) << i;
  }
  EXPECT_EQ(g->pets[4]->pos, fifth);
  EXPECT_EQ(g->pets[0]->net_mood_v, "happy");
  EXPECT_GE(g->pets[1]->love, 1.0);  // the host reports love: the bubble stays
  EXPECT_EQ(g->pets[2]->love, 0.0);
  EXPECT_EQ(g->ball.p, (Vec2{250, 100}));
  EXPECT_EQ(g->ball.h, 3);

  // The card shows the payload's values, without renaming or adopting.
  g->select(g->pets[0]);
  EXPECT_TRUE(g->card->visible);
  EXPECT_FALSE(g->rename_button->visible);
  EXPECT_FALSE(g->adopt_button->visible);
  g->select(nullptr);

  // The host's finger, drawn as a paw with its name, once the welcome toast has gone.
  host.hud->visible = false;
  h.step_frames(60);
  g->on_visit_message(Json{{"t", "visit_paw"}, {"x", 70}, {"y", 96}, {"down", true}});
  h.step_frames(2);
  EXPECT_TRUE(g->paw_shown());
  shot("home_visit_guest.png");
}

TEST_F(VisitFixture, GuestStrokeCaresOnTheHostOnlyUnderTheCooldown) {
  start();
  const std::string uuid = host.game->companion->creature_uuid;
  HomePet* mine = by_uuid(guest.home, uuid);
  ASSERT_NE(mine, nullptr);
  for (HomePet* p : host.home->pets) still(p);
  guest.home->ball.p = {300, 200};
  host.home->ball.p = {300, 200};

  stroke(guest.home, mine, 110);
  EXPECT_TRUE(guest.cares.empty());
  EXPECT_GT(mine->love, 0);  // the guest's own bubble, at once
  ASSERT_EQ(guest.count("visit_gesture"), 1);
  EXPECT_EQ(guest.last("visit_gesture"), (Json{{"kind", "soothe"}, {"uuid", uuid}}));
  ASSERT_EQ(host.cares.size(), 1u);
  EXPECT_EQ(host.cares[0], std::make_pair(uuid, std::string("soothe")));
  EXPECT_EQ(by_uuid(host.home, uuid)->love, 3);

  // A second stroke within 4 s reaches the host but gives no care; after 4 s it does.
  h.step_frames(120);
  stroke(guest.home, mine, 110);
  EXPECT_EQ(guest.count("visit_gesture"), 2);
  EXPECT_EQ(host.cares.size(), 1u);
  h.step_frames(150);
  stroke(guest.home, mine, 110);
  EXPECT_EQ(host.cares.size(), 2u);
  EXPECT_TRUE(guest.cares.empty());

  // A trick: performed on both screens, practised on the host's game only.
  const int64_t before = host.game->trick_level(uuid, "saut");
  guest.home->on_visit_message(Json{});  // nothing: no type
  const Vec2 body = guest.home->to_screen(mine->pos - Vec2{0, 11});
  h.step_frames(120);  // past the practice's 1.5 s
  guest.home->press(body);
  guest.home->move(body - Vec2{0, 40 * guest.home->k});
  guest.home->release(body - Vec2{0, 40 * guest.home->k});
  EXPECT_EQ(mine->mode, "trick");
  EXPECT_EQ(by_uuid(host.home, uuid)->mode, "trick");
  EXPECT_EQ(host.game->trick_level(uuid, "saut"), before + 1);
  EXPECT_EQ(guest.game->trick_level(uuid, "saut"), 0);
  EXPECT_TRUE(std::none_of(guest.acts.begin(), guest.acts.end(),
                           [](const auto& a) { return a.first == "trick"; }));
  // An unknown trick, or a creature the host does not show, is ignored.
  host.acts.clear();
  h.step_frames(120);
  host.home->on_visit_message(Json{{"t", "visit_gesture"}, {"kind", "trick"}, {"uuid", uuid}, {"trick", "vole"}});
  host.home->on_visit_message(Json{{"t", "visit_gesture"}, {"kind", "soothe"}, {"uuid", "nobody"}});
  EXPECT_TRUE(host.acts.empty());
  EXPECT_EQ(host.cares.size(), 2u);
}

TEST_F(VisitFixture, GuestBallIsCappedAndRunsOnItsOwnForAMoment) {
  start();
  PetHome* g = guest.home;
  g->ball.p = {100, 110};
  g->ball.h = 0;
  // A fast flick of the ball from the bedroom toward the garden.
  Vec2 at = g->to_screen(g->ball.p - Vec2{0, 4});
  g->press(at);
  for (int i = 0; i < 4; ++i) {
    at = at + Vec2{60, -6};
    g->move(at);
  }
  g->release(at);
  const Json throw_ = guest.last("visit_gesture");
  EXPECT_EQ(read_text(throw_, "kind"), "ball");
  const Vec2 v{read_real(throw_, "vx", 0), read_real(throw_, "vy", 0)};
  EXPECT_NEAR(v.length(), PetHome::BALL_THROW_MAX, 1e-6);
  // The host's ball takes the throw.
  EXPECT_EQ(host.home->ball.p, (Vec2{read_real(throw_, "x", 0), read_real(throw_, "y", 0)}));
  EXPECT_EQ(host.home->ball.v, v);
  EXPECT_EQ(host.home->ball.h, 6);

  // For 1.5 s the guest's ball runs by itself and ignores the host's reports; then it follows.
  relay_on = false;
  const Json report{{"t", "visit_pets"}, {"pets", Json::array()}, {"ball", {{"x", 20}, {"y", 90}, {"h", 0}}}};
  h.step_frames(30);
  const Vec2 rolling = g->ball.p;
  g->on_visit_message(report);
  EXPECT_EQ(g->ball.p, rolling);
  h.step_frames(62);
  g->on_visit_message(report);
  EXPECT_EQ(g->ball.p, (Vec2{20, 90}));
  h.step_frames(10);
  EXPECT_EQ(g->ball.p, (Vec2{20, 90}));  // still: only the reports move it now
}

TEST_F(VisitFixture, PawRelaysAndFadesAfterThreeSeconds) {
  start();
  PetHome* g = guest.home;
  guest.sent.clear();
  // Press and release always; motion at most once per 100 ms of the tick clock.
  const Vec2 a = g->to_screen({120, 100});
  g->press(a);
  for (int f = 0; f < 30; ++f) {
    g->move(a + Vec2{static_cast<double>(f), 0});
    h.step_frames(1);
  }
  g->release(a + Vec2{30, 0});
  ASSERT_GE(guest.sent.size(), 2u);
  EXPECT_EQ(guest.sent.front().data, (Json{{"x", 120}, {"y", 100}, {"down", true}}));
  EXPECT_FALSE(read_bool(guest.sent.back().data, "down", true));
  int motions = 0;
  for (size_t i = 1; i + 1 < guest.sent.size(); ++i) {
    EXPECT_EQ(guest.sent[i].type, "visit_paw");
    EXPECT_GE(guest.sent[i].at - guest.sent[i - 1].at, PetHome::PAW_EVERY - 1e-9);
    ++motions;
  }
  EXPECT_GE(motions, 4);
  EXPECT_LE(motions, 5);

  // The host sees the guest's finger, lifted now, for 3 s after the last message.
  EXPECT_TRUE(host.home->paw_shown());
  EXPECT_FALSE(host.home->paw.down);
  h.step_frames(170);
  EXPECT_TRUE(host.home->paw_shown());
  h.step_frames(12);
  EXPECT_FALSE(host.home->paw_shown());
  // A message long after the previous one shows it again.
  host.home->on_visit_message(Json{{"t", "visit_paw"}, {"x", 10}, {"y", 20}, {"down", true}});
  EXPECT_TRUE(host.home->paw_shown());
  EXPECT_EQ(host.home->paw.p, (Vec2{10, 20}));
}

TEST_F(VisitFixture, EndOfAVisitBringsBackTheGuestsOwnCreatures) {
  start();
  PetHome* g = guest.home;
  HomePet* shown = g->pets.at(0);
  EXPECT_EQ(shown->state->creature_uuid, host.game->companion->creature_uuid);
  host.home->end_visit(true, "");  // the host's "Fin de la visite"…
  ASSERT_FALSE(host.acts.empty());
  EXPECT_EQ(host.acts.back().first, "visit_end");
  EXPECT_EQ(host.toast(), "Bea est chez toi !");  // …shows nothing of its own
  // …and the server tells the guest.
  g->end_visit(false, "Alix a terminé la visite.");
  EXPECT_EQ(guest.toast(), "Alix a terminé la visite.");
  EXPECT_FALSE(g->visit_on());
  ASSERT_EQ(g->pets.size(), guest.game->team_members().size());
  EXPECT_EQ(g->pets[0]->state, guest.game->companion);  // the game's own record
  EXPECT_EQ(g->pets[0]->stroke, 0);
  EXPECT_TRUE(g->pets[0]->last_care.empty());
  EXPECT_EQ(g->pets[0]->mode, "idle");
  EXPECT_TRUE(g->placed_list().empty());
  EXPECT_EQ(g->coins_label->text(), "20 pièces");
  EXPECT_EQ(g->tray().size(), 5u);
  EXPECT_EQ(g->menu_button->text(), "Menu");
  EXPECT_TRUE(g->visible);
  // "Visiter" shows again within 0.5 s of the end.
  bool back = g->visit_button->visible;
  for (int f = 0; f < 30 && !back; ++f) {
    h.step_frames(1);
    back = g->visit_button->visible;
  }
  EXPECT_TRUE(back);
  // Nothing after the end is relayed, and a late report changes nothing.
  const size_t sent = guest.sent.size();
  g->press(g->to_screen({100, 100}));
  g->release(g->to_screen({100, 100}));
  g->on_visit_message(Json{{"t", "visit_paw"}, {"x", 1}, {"y", 1}, {"down", true}});
  EXPECT_EQ(guest.sent.size(), sent);
  EXPECT_FALSE(g->paw_shown());
  // An end with no visit on does nothing.
  guest.acts.clear();
  g->end_visit(true, "");
  EXPECT_TRUE(guest.acts.empty());
  // Offline, "Visiter" stays hidden.
  online = false;
  h.step_frames(31);
  EXPECT_FALSE(g->visit_button->visible);
}

TEST_F(VisitFixture, VisitListAndRequest) {
  PetHome* g = guest.home;
  ActResult listing = ActResult::success("", Json{{"players", Json::array({Json{{"id", 3}, {"name", "Alix"}},
                                                                          Json{{"id", 9}}, 7})}});
  ActResult request = ActResult::refusal("Alix est déjà en visite.");
  g->actions = [&](std::string kind, Json args) {
    guest.acts.emplace_back(kind, args);
    return answer(kind == "visit_list" ? listing : request);
  };
  host.hud->visible = false;  // the guest's screen alone takes the taps
  h.step_frames(31);
  ASSERT_TRUE(h.tap("Home_visit")) << h.last_error();
  h.step_frames(1);
  EXPECT_TRUE(g->visit_panel.root->visible);
  EXPECT_EQ(h.text("Visit_3"), "Alix");
  EXPECT_EQ(h.text("Visit_9"), "?");
  ASSERT_TRUE(h.tap("Visit_3")) << h.last_error();
  EXPECT_EQ(guest.acts.back(), std::make_pair(std::string("visit_request"), Json{{"to", 3}}));
  EXPECT_EQ(guest.toast(), "Alix est déjà en visite.");
  EXPECT_TRUE(g->visit_panel.root->visible);
  request = ActResult::success();
  ASSERT_TRUE(h.tap("Visit_3")) << h.last_error();
  EXPECT_FALSE(g->visit_panel.root->visible);
  EXPECT_EQ(guest.toast(), "Demande de visite envoyée…");

  // Nobody, or a refusal: the empty label.
  listing = ActResult::refusal("Le serveur ne répond pas.");
  g->open_visit_list();
  h.step_frames(1);
  EXPECT_EQ(guest.toast(), "Le serveur ne répond pas.");
  EXPECT_EQ(h.text("VisitEmpty"), "Aucun autre gardien en ligne pour l'instant.");
  EXPECT_EQ(h.find("Visit_3"), nullptr);
}

// The server closes a connection past 20 frames in any second; a host dragging its finger
// and tapping while the guest strokes and teaches its creatures stays within the budget, and
// its finger's last state still arrives.
TEST_F(VisitFixture, RelayBudgetHoldsWhileTheHostDragsAndTaps) {
  start();
  PetHome* home = host.home;
  for (HomePet* p : home->pets) still(p);
  host.sent.clear();
  host.other_frames.clear();
  const Vec2 a = home->to_screen({60, 100});
  home->press(a);
  for (int f = 0; f < 300; ++f) {
    // Drag every frame; tap with a second press every 6 frames (10 taps a second).
    home->move(a + Vec2{static_cast<double>(f % 40), 0});
    if (f % 6 == 0) {
      home->release(a);
      home->press(a);
    }
    // The guest's tricks (four a second) and strokes (one a second), each a frame of the
    // host's own: a trick practice or a care.
    const std::string& uuid = home->pets[f / 15 % home->pets.size()]->state->creature_uuid;
    if (f % 15 == 0)
      home->on_visit_message(Json{{"t", "visit_gesture"}, {"kind", "trick"}, {"uuid", uuid}, {"trick", "saut"}});
    if (f % 60 == 30)
      home->on_visit_message(Json{{"t", "visit_gesture"}, {"kind", "soothe"}, {"uuid", uuid}});
    h.step_frames(1);
  }
  home->release(a + Vec2{5, 0});
  h.step_frames(60);
  ASSERT_FALSE(host.sent.empty());
  EXPECT_GE(host.other_frames.size(), 20u);
  // The relays alone never take more than their budget in any second…
  auto worst_second = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    size_t worst = 0;
    for (auto it = times.begin(); it != times.end(); ++it)
      worst = std::max(worst, static_cast<size_t>(std::lower_bound(it, times.end(), *it + 1.0) - it));
    return worst;
  };
  std::vector<double> relays;
  for (const Sent& s : host.sent) relays.push_back(s.at);
  EXPECT_LE(worst_second(relays), static_cast<size_t>(RelayBudget::FRAMES));
  // …and with the acts and cares the server's own gate lets every frame through.
  std::vector<double> frames = relays;
  frames.insert(frames.end(), host.other_frames.begin(), host.other_frames.end());
  std::sort(frames.begin(), frames.end());
  FrameGate gate;
  for (double at : frames)
    ASSERT_EQ(gate.admit(100, static_cast<int64_t>(std::llround(at * 1000))), std::nullopt) << at;
  // The host's creatures still go out at least four times a second.
  EXPECT_GE(host.count("visit_pets"), 4 * 5);
  // The lifted finger is the last paw the guest hears of.
  Json last_paw;
  for (const Sent& s : host.sent)
    if (s.type == "visit_paw") last_paw = s.data;
  EXPECT_FALSE(read_bool(last_paw, "down", true));
  EXPECT_FALSE(guest.home->paw.down);
}

}  // namespace
}  // namespace tolvary
