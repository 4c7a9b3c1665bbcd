// The pet home driven headless: layout, tray pages, gestures through the press / move /
// release steps, the local home actions, the creatures' behaviour, and the screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "client/home/pet_home.h"
#include "client/ui/hud.h"
#include "base/paths.h"
#include "engine/harness.h"
#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"

namespace tolvary {
namespace {

// 2026-01-01 09:00:00 UTC, time-zone offset 0.
constexpr double MORNING = 1767258000.0;

// Two separate times run here. The rules read the clock, which returns t and moves only when a
// test writes t; animations, timers and gestures advance with h.step_frames. Members are destroyed
// in reverse order, so the nodes in h go before the game they point to, and the game before its
// clock.
struct HomeFixture : ::testing::Test {
  double t = MORNING;
  Clock clock;
  std::unique_ptr<GameState> game;
  Harness h;
  Hud* hud = nullptr;
  PetHome* home = nullptr;
  std::vector<std::pair<std::string, std::string>> cares;

  void SetUp() override {
    // The list of hatched eggs is static and outlives a fixture, so it is cleared before and after
    // each test; otherwise one test's hatching could change the next one's eggs.
    PetHome::reset_hatched();
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    // In test mode the hatched list stays off the disk; the test of the hatched file turns this
    // off.
    game->test_mode = true;
  }
  void TearDown() override { PetHome::reset_hatched(); }

  // The Hud with the home open over a game with that companion.
  void open(const std::string& species = "lumeli") {
    // An empty species skips the adoption, for a game that should open as it is.
    if (!species.empty()) {
      ASSERT_TRUE(game->adopt(species));
    }
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(game.get())));
    home = hud->add_child_screen(std::make_unique<PetHome>());
    hud->move_child(home, 0);
    hud->apply_theme();
    // Records each care the home sends out, as uuid and action; count() and the visitor test read
    // this list.
    home->care.connect([this](const std::string& uuid, const std::string& action) {
      cares.emplace_back(uuid, action);
    });
    home->open();
    h.step_frames(2);
  }
  HomePet* pet(size_t i = 0) { return home->pets.at(i); }
  // Keeps the creature where it stands (its next decision far away).
  HomePet* still(HomePet* p) {
    p->mode = "idle";
    p->timer = 1e6;
    return p;
  }
  // pos is the point on the ground, so 11 room px higher hits the body. The result holds only
  // while creature and camera stay put; take it again after either has moved.
  Vec2 body(const HomePet* p) { return home->to_screen(p->pos - Vec2{0, 11}); }
  // A stroke of `room_px` room px across the creature, in small steps, without lifting.
  void stroke(HomePet* p, double room_px) {
    const Vec2 c = body(p);
    home->press(c);
    // One step per room px, each k screen px long. The direction turns every 10 steps, so the
    // finger stays within 10 room px of the start while the path adds up: 80 px is eight runs and
    // ends where it began.
    const int steps = static_cast<int>(room_px);
    Vec2 at = c;
    for (int i = 0; i < steps; ++i) {
      const double dir = (i / 10) % 2 == 0 ? 1 : -1;
      at = at + Vec2{dir * home->k, 0};
      home->move(at);
    }
    home->release(at);
  }
  int count(const std::string& action) {
    int n = 0;
    for (auto& c : cares) n += c.second == action;
    return n;
  }
  static std::string out(const std::string& file) {
    return (std::filesystem::path(TOLVARY_TEST_OUTPUT) / file).string();
  }
  void shot(const std::string& file) {
    ASSERT_EQ(h.screenshot(out(file)), "");
  }
  // Owns one of each of the first n decor ids, nothing else.
  void own_decor(size_t n) {
    // Placed pieces are cleared as well, so none is left standing that is no longer owned. If n
    // exceeds the table, every decor is owned.
    auto& rec = game->_home();
    rec.owned.clear();
    rec.placed.clear();
    const auto& decor = game->_hdefs().decor;
    for (size_t i = 0; i < n && i < decor.size(); ++i) rec.owned[decor[i].first] = 1;
  }
};

TEST(PetHomeLayoutTest, ScaleRoomHeightAndOrigin) {
  struct Case {
    Vec2 view;
    double top_h;
    double k, scene_h, tray_top, origin_y;
  };
  const Case cases[] = {
      {{720, 1280}, 186, 4, 242, 1156, 187},
      // Just tall enough for 112 rows: no floor extension.
      {{720, 186 + 112 + 124}, 186, 1, 112, 298, 186},
      // Taller than 400 rows at k 4: the room stops at 400 and is centred.
      {{720, 186 + 124 + 2000}, 186, 4, 400, 2186, 386},
      // Narrower than one zone: k stays 1.
      {{120, 1280}, 186, 1, 400, 1156, 186 + std::floor((970 - 400) / 2.0)},
  };
  for (const Case& c : cases) {
    // The tray takes 124 px, and what lies between it and the top bar is the room. First case:
    // 1280 - 124 - 186 = 970 px, at k 4 floor(242.5) = 242 rows; the 2 px left over are halved, so
    // the origin is 186 + 1 = 187. Third case: 2000 px would give 500 rows, capped at 400, which
    // leaves 400 px and an origin of 186 + 200 = 386.
    const HomeLayout l = PetHome::compute_layout(c.view, c.top_h, 0, 0);
    EXPECT_EQ(l.k, c.k) << c.view.x << "x" << c.view.y;
    EXPECT_EQ(l.scene_h, c.scene_h) << c.view.y;
    EXPECT_EQ(l.tray_top, c.tray_top) << c.view.y;
    EXPECT_EQ(l.origin.y, c.origin_y) << c.view.y;
  }
  // The shown zone is centred: the garden puts room x 160 at the same place as x 0.
  EXPECT_EQ(PetHome::compute_layout({720, 1280}, 186, 0, 0).origin.x, 40);
  // A zone is 160 room px wide: (720 - 160 * 4) / 2 = 40 px of margin. Moving the camera by 160
  // room px shifts the origin by 160 * 4 = 640.
  EXPECT_EQ(PetHome::compute_layout({720, 1280}, 186, 0, 160).origin.x, 40 - 640);
}

TEST_F(HomeFixture, ScreenLayoutFollowsTheTopBar) {
  open();
  EXPECT_TRUE(h.is_visible("PetHome"));
  EXPECT_EQ(home->tray_top, 1280 - 124);
  EXPECT_EQ(home->k, 4);
  // top_h is read from the open home rather than fixed, so the test holds when the bar's height
  // changes. The 4 is k, and the bounds are those of the layout test above.
  EXPECT_EQ(home->scene_h, std::clamp(std::floor((home->tray_top - home->top_h) / 4), 112.0, 400.0));
  EXPECT_EQ(h.text("HomeCoins"), "20 pièces");
  // The floors follow the room height.
  EXPECT_EQ(home->floors()[0].end().y, home->scene_h - 6);
}

TEST_F(HomeFixture, TrayPagesOfDecor) {
  open();
  // Six pieces just fit. From the seventh on, one slot goes to "next", which leaves five pieces a
  // page: entries 0 to 4 first, then 5 and 6.
  ASSERT_EQ(home->tray_capacity(), 6);
  own_decor(6);
  home->set_decorating(true);
  auto tray = home->tray();
  EXPECT_EQ(tray.size(), 6u);
  EXPECT_EQ(std::count(tray.begin(), tray.end(), "next"), 0);

  own_decor(7);
  tray = home->tray();
  ASSERT_EQ(tray.size(), 6u);
  EXPECT_EQ(tray.back(), "next");
  const std::string first = tray.front();
  const Rect2 next = home->slot_rect(5, 6);
  home->press(next.center());
  // "next" acts on the press itself and starts no drag, so no release is needed.
  EXPECT_FALSE(home->pressed);
  EXPECT_EQ(home->decor_page, 1);
  EXPECT_EQ(home->tray().front(), "decor:" + game->_hdefs().decor[5].first);
  // Page 1 holds the last two and "next".
  ASSERT_EQ(home->tray().size(), 3u);
  // slot_rect takes the slot and the number of slots shown, so the count must match the current
  // tray; here "next" is the third of three.
  home->press(home->slot_rect(2, 3).center());
  // After the last page it wraps round to the first.
  EXPECT_EQ(home->decor_page, 0);
  EXPECT_EQ(home->tray().front(), first);
  // Out of decorating mode: the five tools.
  home->set_decorating(false);
  EXPECT_EQ(home->tray(), (std::vector<std::string>{"apple", "cookie", "fish", "soap", "ball"}));
  EXPECT_EQ(h.text("Home_decor"), "Décorer");
}

TEST_F(HomeFixture, StrokesAddUpAndCareHasACooldown) {
  open();
  HomePet* p = still(pet());
  home->ball.p = {300, 200};  // out of the way
  stroke(p, 80);
  EXPECT_EQ(count("soothe"), 0);
  // Travel carries over from one stroke to the next: 80 is too little, 80 + 30 = 110 is enough.
  stroke(p, 30);
  EXPECT_EQ(count("soothe"), 1);
  EXPECT_EQ(cares.front().first, game->companion->creature_uuid);
  // Within 4 s: a second soothe is held back, a feed goes out.
  h.step_frames(60);
  stroke(p, 110);
  EXPECT_EQ(count("soothe"), 1);
  // The cooldown is kept per action, so a recent soothe does not hold back a feed.
  home->give_care(*p, "feed");
  EXPECT_EQ(count("feed"), 1);
  // 60 + 190 = 250 frames, about 4.2 s after the first soothe, so the next one may go out.
  h.step_frames(190);
  stroke(p, 110);
  EXPECT_EQ(count("soothe"), 2);
}

TEST_F(HomeFixture, PressOrder) {
  open();
  HomePet* p = still(pet());
  // The ball lying on the creature is picked up, not the creature.
  home->ball.p = p->pos;
  home->ball.h = 0;
  // A point 4 room px above the ground lies on both ball and creature; which of them reacts shows
  // the order of the checks.
  home->press(home->to_screen(p->pos - Vec2{0, 4}));
  EXPECT_EQ(home->dragging, "ball");
  EXPECT_EQ(home->touched, nullptr);
  home->release(home->to_screen(p->pos - Vec2{0, 4}));

  // Decorating: no creature, ball, food or gift can be pressed.
  home->floor_food.push_back({"apple", p->pos + Vec2{20, 0}});
  home->set_decorating(true);
  // In turn the creature, the ball, the apple and the gift, each pressed where it would react
  // outside decorating mode.
  for (Vec2 room : {p->pos - Vec2{0, 11}, home->ball.p - Vec2{0, 4}, p->pos + Vec2{20, -4},
                    PetHome::GIFT_AT - Vec2{0, 5}}) {
    home->press(home->to_screen(room));
    EXPECT_EQ(home->dragging, "");
    EXPECT_EQ(home->touched, nullptr);
    home->release(home->to_screen(room));
  }
  // The apple still lying there and the gift still unclaimed show that the releases did nothing
  // either.
  EXPECT_EQ(home->floor_food.size(), 1u);
  EXPECT_TRUE(game->gift_available());
}

TEST_F(HomeFixture, FoodDropsOnTheFloorOrVanishes) {
  open();
  // A creature free to decide could walk to the apple and eat it before the checks.
  for (HomePet* p : home->pets) still(p);
  home->show_zone(1);
  // to_screen depends on the camera, so the drop points below are right only once it has stopped.
  h.step_frames(120);  // the camera reaches the garden
  const Rect2 garden = home->floors()[1];
  const Rect2 apple_slot = home->slot_rect(0, 5);
  // 7 room px right of the garden floor: gone.
  home->press(apple_slot.center());
  EXPECT_EQ(home->dragging, "apple");
  // 7 room px outside loses the food and 5 px keeps it, so the reach around the floor ends
  // somewhere between.
  home->move(home->to_screen({garden.end().x + 7, 100}));
  home->release(home->to_screen({garden.end().x + 7, 100}));
  EXPECT_TRUE(home->floor_food.empty());
  // 5 room px above it: on the nearest floor point.
  home->press(apple_slot.center());
  home->move(home->to_screen({250, garden.position.y - 5}));
  home->release(home->to_screen({250, garden.position.y - 5}));
  ASSERT_EQ(home->floor_food.size(), 1u);
  // Only the coordinate outside the floor is pulled in: x stays 250 while y moves to the upper
  // edge.
  EXPECT_NEAR(home->floor_food[0].p.x, 250, 1e-6);
  EXPECT_NEAR(home->floor_food[0].p.y, garden.position.y, 1e-6);
}

TEST_F(HomeFixture, TrickGestures) {
  open();
  HomePet* p = still(pet());
  home->ball.p = {300, 200};
  Vec2 c = body(p);
  // A slow circle around the creature (2.4 s) still gives "tourne".
  home->press(c + Vec2{30, 0});
  // 24 moves of 15 degrees on a circle of 30 screen px, with 6 frames after each: 144 frames, or
  // 2.4 s, for the full turn.
  for (int i = 1; i <= 24; ++i) {
    const double a = 2 * std::numbers::pi * i / 24;
    home->move(c + Vec2{std::cos(a), std::sin(a)} * 30.0);
    h.step_frames(6);
  }
  home->release(c + Vec2{30, 0});
  EXPECT_EQ(p->mode, "trick");
  EXPECT_EQ(game->trick_level(game->companion->creature_uuid, "tourne"), 1);

  // A slow upward flick (over 700 ms): no trick and, having moved, no selection.
  h.step_frames(120);
  // The trick replaced the idle mode, so the creature is pinned again and its body point read anew
  // before the next gesture.
  still(p);
  h.step_frames(1);
  c = body(p);
  home->press(c);
  // Ten moves of 10 px with 5 frames each take 50 frames, about 830 ms, which is over the limit
  // for a flick.
  for (int i = 1; i <= 10; ++i) {
    home->move(c - Vec2{0, 10.0 * i});
    h.step_frames(5);
  }
  home->release(c - Vec2{0, 100});
  EXPECT_NE(p->mode, "trick");
  EXPECT_EQ(home->selected, nullptr);
  EXPECT_EQ(game->trick_level(game->companion->creature_uuid, "saut"), 0);
  // The same flick done quickly is a jump (the rules refuse a practice within 1.5 s).
  t += 10;
  // Frames do not move t, so the 10 s had to be added by hand to get past the rules' wait. No
  // frame runs between this press and the release, which makes the flick quick.
  home->press(c);
  home->move(c - Vec2{0, 100});
  home->release(c - Vec2{0, 100});
  EXPECT_EQ(p->mode, "trick");
  EXPECT_EQ(game->trick_level(game->companion->creature_uuid, "saut"), 1);
}

TEST_F(HomeFixture, TapSelectsAndTheCardShowsNeeds) {
  open();
  HomePet* p = still(pet());
  home->ball.p = {300, 200};
  h.tap_at(body(p));
  EXPECT_EQ(home->selected, p);
  EXPECT_TRUE(h.is_visible("PetCard"));
  // The card opens with name and stage on one line, then the needs, hunger first.
  EXPECT_NE(h.text("PetCardText").find(game->companion->nickname + " · bébé\nFaim "),
            std::string::npos);
  EXPECT_TRUE(h.is_visible("Pet_rename"));
  EXPECT_FALSE(h.is_visible("Pet_adopt"));
  shot("home_card.png");
  ASSERT_TRUE(h.tap("Pet_rename")) << h.last_error();
  EXPECT_TRUE(h.is_visible("NamePanel"));
  h.step_frames(2);
  shot("home_naming.png");
  // A tap on empty ground clears the selection.
  h.tap_at(home->to_screen({120, 60}));
  h.step_frames(1);
}

TEST_F(HomeFixture, DecorIsPlacedMovedAndStored) {
  open();
  own_decor(3);
  const std::string id = game->_hdefs().decor[0].first;
  ASSERT_TRUE(h.tap("Home_decor")) << h.last_error();
  EXPECT_TRUE(home->decorating);
  EXPECT_EQ(h.text("Home_decor"), "Terminé");
  // Outside every zone: refused on the screen.
  home->press(home->slot_rect(0, 3).center());
  // While dragging, the string names its source: "decor:" plus the id for a piece from the tray,
  // "placed:" plus the index for one already standing in the room.
  EXPECT_EQ(home->dragging, "decor:" + id);
  home->release(home->to_screen({80, 20}));
  EXPECT_EQ(h.text(hud->toast_label()->name()), "Ça ne se pose pas ici.");
  // A refused drop changes nothing in the record, and the same piece can be taken from its slot
  // again right after.
  EXPECT_TRUE(game->_home().placed.empty());
  home->press(home->slot_rect(0, 3).center());
  home->release(home->to_screen({60, 150}));
  ASSERT_EQ(game->_home().placed.size(), 1u);
  EXPECT_EQ(game->_home().placed[0].x, 60);
  h.step_frames(2);
  shot("home_decorating.png");
  // Moved less than 7 px: stays.
  const Vec2 at = home->to_screen({60, 146});
  // The piece stands at y 150; pressing 4 room px higher hits its picture.
  home->press(at);
  EXPECT_EQ(home->dragging, "placed:0");
  home->move(at + Vec2{5, 0});
  home->release(at + Vec2{5, 0});
  EXPECT_EQ(game->_home().placed[0].x, 60);
  // Moved further: moves.
  home->press(at);
  // 40 screen px at k 4 are 10 room px, so x goes from 60 to 70. The 7 px limit of the case before
  // is in screen px.
  home->move(at + Vec2{40, 0});
  home->release(at + Vec2{40, 0});
  EXPECT_EQ(game->_home().placed[0].x, 70);
  // Released over the tray: stored.
  home->press(home->to_screen({70, 146}));
  // 40 px below the tray's upper edge is well inside its 124 px, so the release counts as over the
  // tray.
  home->move({360, home->tray_top + 40});
  home->release({360, home->tray_top + 40});
  EXPECT_TRUE(game->_home().placed.empty());
}

TEST_F(HomeFixture, LocalHomeActions) {
  open();
  const std::string uuid = game->companion->creature_uuid;
  struct Case {
    std::string kind;
    Json args;
    bool ok;
    std::string message;
  };
  // One letter over the limit of 16.
  const std::string seventeen(17, 'a');
  const Case cases[] = {
      {"visit_list", Json::object(), false, "Les visites se font en ligne."},
      {"visit_end", Json::object(), false, "Les visites se font en ligne."},
      {"voler", Json::object(), false, "Action inconnue."},
      {"rename", Json{{"uuid", uuid}, {"name", seventeen}}, false, "Choisis un nom de 1 à 16 lettres."},
      {"rename", Json{{"uuid", uuid}, {"name", "   "}}, false, "Choisis un nom de 1 à 16 lettres."},
      {"rename", Json{{"uuid", uuid}, {"name", " Pompon "}}, true, ""},
      {"decor_store", Json::object(), false, "Objet introuvable."},
      {"decor_buy", Json{{"id", "licorne"}}, false, "Objet inconnu."},
  };
  // The cases run in order on one game. Names are trimmed before their length is checked: three
  // spaces become empty and are refused, while " Pompon " is stored without its spaces.
  for (const Case& c : cases) {
    const ActResult r = PetHome::home_action_local(*game, c.kind, c.args);
    EXPECT_EQ(r.ok, c.ok) << c.kind;
    EXPECT_EQ(r.message, c.message) << c.kind;
  }
  EXPECT_EQ(game->companion->nickname, "Pompon");
  const ActResult gift = PetHome::home_action_local(*game, "home_gift", Json{{"gift", "daily"}});
  EXPECT_TRUE(gift.ok);
  // The coins given come back in the result, so a caller can show the amount.
  EXPECT_GT(gift.int_at("coins"), 0);
}

TEST_F(HomeFixture, NamingThroughThePanel) {
  open();
  home->open_name(pet());
  h.step_frames(2);
  EXPECT_EQ(h.text("NameEdit"), game->companion->nickname);
  // The field holds at most 16 characters.
  h.type_text(std::string(20, 'b'));
  EXPECT_EQ(h.text("NameEdit").size(), 16u);
  ASSERT_TRUE(h.tap("Name_ok")) << h.last_error();
  EXPECT_FALSE(h.is_visible("NamePanel"));
  // Nothing but b: the typing replaced the nickname the field was filled with, and the 16 letters
  // kept are just short enough for the rename rule.
  EXPECT_EQ(game->companion->nickname, std::string(16, 'b'));
}

TEST_F(HomeFixture, ShopBuysThroughTheRoute) {
  open();
  // Name and price come from the table, so the test survives a price change as long as the first
  // decor costs no more than the coins a new game starts with.
  const auto& [id, rec] = game->_hdefs().decor.front();
  ASSERT_TRUE(h.tap("Home_shop")) << h.last_error();
  h.step_frames(2);
  EXPECT_TRUE(h.is_visible("HomeShop"));
  EXPECT_EQ(h.text("Buy_" + id), std::to_string(rec.price) + " pièces");
  shot("home_shop.png");
  // Compared as a difference, so the test does not rely on the player owning none beforehand.
  const int64_t before = game->owned_count(id);
  ASSERT_TRUE(h.tap("Buy_" + id)) << h.last_error();
  EXPECT_EQ(game->owned_count(id), before + 1);
  EXPECT_EQ(h.text(hud->toast_label()->name()), rec.name + " acheté ! Pose-le avec « Décorer ».");
  ASSERT_TRUE(h.tap("Shop_close")) << h.last_error();
  EXPECT_FALSE(h.is_visible("HomeShop"));
}

TEST_F(HomeFixture, MenuSendsItsIds) {
  open();
  std::vector<std::string> sent;
  home->menu_requested.connect([&](const std::string& id) { sent.push_back(id); });
  // Each entry closes the menu, so it is opened again every time. "close" does only that and sends
  // no id, which is why "bag" stands alone in the list below.
  for (const char* id : {"bag", "close"}) {
    ASSERT_TRUE(h.tap("Home_close")) << h.last_error();
    ASSERT_TRUE(h.tap(std::string("Menu_") + id)) << h.last_error();
    EXPECT_FALSE(h.is_visible("HomeMenu"));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"bag"}));
  // Closing the home leaves decorating mode and hides the overlays.
  home->set_decorating(true);
  home->open_shop();
  home->close_home();
  EXPECT_FALSE(home->decorating);
  EXPECT_FALSE(h.is_visible("HomeShop"));
  EXPECT_FALSE(h.is_visible("PetHome"));
}

TEST_F(HomeFixture, TeamOfThreeStandsInTurn) {
  open();
  ASSERT_TRUE(game->tame("lumeli"));
  ASSERT_TRUE(game->tame("lumeli"));
  ASSERT_EQ(game->team_members().size(), 3u);
  // rebuild() sets the creatures up from the current team; pet(i) is asked again afterwards rather
  // than kept from before.
  home->rebuild();
  ASSERT_EQ(home->pets.size(), 3u);
  const auto fl = home->floors();
  // Places alternate between the two floors by index: bedroom, garden, bedroom, each 10 room px
  // above the floor's lower edge.
  EXPECT_EQ(pet(0)->pos, (Vec2{40, fl[0].end().y - 10}));
  EXPECT_EQ(pet(1)->pos, (Vec2{228, fl[1].end().y - 10}));
  EXPECT_EQ(pet(2)->pos, (Vec2{100, fl[0].end().y - 10}));
  // No frame has run since rebuild(), so the timer still holds its exact starting value.
  EXPECT_EQ(pet(1)->timer, 1.5);
}

TEST_F(HomeFixture, FirstEggHatchesBySixTapsOrAlone) {
  open("mochi");
  ASSERT_TRUE(PetHome::needs_hatch(*game, *game->companion));
  HomePet* egg = pet();
  EXPECT_EQ(egg->mode, "egg");
  EXPECT_EQ(egg->pos, PetHome::EGG_AT);
  EXPECT_EQ(h.text("HomeHint"), "Caresse ou tapote l'œuf pour l'aider à éclore !");
  shot("home_egg.png");
  // Five taps are one too few; the sixth, below, starts the hatching.
  for (int i = 0; i < 5; ++i) h.tap_at(body(egg));
  EXPECT_EQ(egg->mode, "egg");
  h.tap_at(body(egg));
  EXPECT_EQ(egg->mode, "hatching");
  // One second covers the hatching; the egg is then marked as hatched and the name panel opens by
  // itself.
  h.step_frames(60);
  EXPECT_EQ(egg->mode, "happy");
  EXPECT_FALSE(PetHome::needs_hatch(*game, *game->companion));
  EXPECT_TRUE(h.is_visible("NamePanel"));
  // Hatched once: shown as itself from now on.
  home->rebuild();
  EXPECT_NE(pet()->mode, "egg");

  // Left alone, the egg hatches 20 s after it appeared.
  PetHome::reset_hatched();
  home->rebuild();
  ASSERT_EQ(pet()->mode, "egg");
  // Untouched this time: still an egg after 19 s, hatched by 21 s. The wait runs on frames, since
  // t never moves here.
  h.step_frames(60 * 19);
  EXPECT_EQ(pet()->mode, "egg");
  h.step_frames(60 * 2);
  EXPECT_NE(pet()->mode, "egg");
}

TEST_F(HomeFixture, OnlyTheFirstEggCompanionIsAnEgg) {
  open("mochi");
  ASSERT_TRUE(game->tame("mochi"));
  home->rebuild();
  ASSERT_EQ(home->pets.size(), 2u);
  EXPECT_EQ(pet(0)->mode, "egg");
  EXPECT_NE(pet(1)->mode, "egg");
  // Being of an egg species is not enough; a second mochi in the team arrives already hatched.
  EXPECT_FALSE(PetHome::needs_hatch(*game, *pet(1)->state));
}

TEST_F(HomeFixture, HatchedFileIsReadAndWrittenOutsideTestMode) {
  const std::filesystem::path dir = out("hatched_home");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The data folder is a setting of the whole process, so the old one is kept and put back at the
  // end for the tests that follow.
  const std::string kept_dir = user_data_dir();
  set_user_data_dir(dir.string());
  // Only outside test mode is the hatched file used, so this comes before the first needs_hatch().
  game->test_mode = false;
  ASSERT_TRUE(game->adopt("mochi"));
  const std::string uuid = game->companion->creature_uuid;
  {
    std::ofstream f(dir / PetHome::HATCHED_FILE);
    f << "[1, 2";  // unreadable: counts as empty
  }
  EXPECT_TRUE(PetHome::needs_hatch(*game, *game->companion));
  PetHome::mark_hatched(*game, uuid);
  // Dropping the list in memory forces the next question to be answered from the file, which
  // proves that mark_hatched wrote it.
  PetHome::reset_hatched();
  EXPECT_FALSE(PetHome::needs_hatch(*game, *game->companion));
  std::ifstream f(dir / PetHome::HATCHED_FILE);
  // With exceptions off, broken JSON gives a discarded value that is no object, so the check below
  // fails instead of the test throwing.
  const Json j = Json::parse(f, nullptr, false);
  EXPECT_TRUE(j.is_object() && j.value(uuid, false));
  set_user_data_dir(kept_dir);
}

TEST_F(HomeFixture, WhatACreatureDecides) {
  open();
  HomePet* p = pet();
  home->ball.p = {300, 200};
  home->floor_food.push_back({"apple", {120, 140}});
  // Energy 20: a nap even with food down.
  game->companion->set_need(Need::ENERGY, 20);
  game->companion->set_need(Need::HUNGER, 80);
  // With the timer run out and nobody holding it, the creature decides on its very next step.
  // step_pet is called directly so that only this creature moves.
  p->timer = 0;
  p->held_for = 0;
  home->step_pet(*p, 0.01);
  EXPECT_EQ(p->mode, "nap");
  EXPECT_NEAR(p->target.y, PetHome::CUSHION.y, 1e-9);
  // Energy 50, hunger 80, no tricks: the food.
  game->companion->set_need(Need::ENERGY, 50);
  p->mode = "idle";
  p->timer = 0;
  home->step_pet(*p, 0.01);
  EXPECT_EQ(p->mode, "food");
  EXPECT_EQ(p->target, (Vec2{120, 140}));
  // It walks there, eats it and "feed" is given.
  for (int i = 0; i < 600 && p->mode == "food"; ++i) home->step_pet(*p, 1.0 / 60);
  // The loop above ends as soon as the mode changes; its 600 steps only cap the walk at 10 s,
  // should the food never be reached.
  EXPECT_EQ(p->mode, "eat");
  EXPECT_TRUE(home->floor_food.empty());
  EXPECT_EQ(count("feed"), 1);
}

TEST_F(HomeFixture, BallSlowsDownAndStopsBouncing) {
  open();
  home->ball.p = {80, 150};
  home->ball.v = {110, 40};
  home->ball.h = 0;
  home->ball.vh = 45;
  for (int i = 0; i < 60 * 6; ++i) home->step_ball(1.0 / 60);
  EXPECT_FALSE(home->ball_moving());
  EXPECT_EQ(home->ball.h, 0);
  EXPECT_EQ(home->ball.vh, 0);
  // A ball stopped by the right or lower wall lies exactly on end(), so that position is accepted
  // beside has_point().
  EXPECT_TRUE(home->ball_area().has_point(home->ball.p) ||
              home->ball.p.x == home->ball_area().end().x || home->ball.p.y == home->ball_area().end().y);
  // Landing slower than 12 does not bounce; faster does, at half the speed.
  home->ball.h = 0;
  // On the ground and falling at 11, just under the limit of 12.
  home->ball.vh = -11;
  home->step_ball(0.001);
  EXPECT_EQ(home->ball.vh, 0);
  home->ball.h = 0;
  home->ball.vh = -40;
  home->step_ball(0.001);
  // The 1 ms step first adds 0.16 of fall, which corresponds to a pull of 160 per second squared:
  // 40.16 / 2 = 20.08.
  EXPECT_NEAR(home->ball.vh, 20.08, 0.01);
}

TEST_F(HomeFixture, VisitorsComeGoAndTip) {
  open();
  ASSERT_FALSE(game->visitor_species().empty());
  // The next visitor is due almost at once, so one frame is enough to bring it.
  home->visitor_countdown = 0.01;
  home->set_decorating(true);
  h.step_frames(10);
  EXPECT_EQ(home->visitor, nullptr);  // decorating keeps it away
  home->set_decorating(false);
  h.step_frames(1);
  ASSERT_NE(home->visitor, nullptr);
  EXPECT_EQ(home->visitor->state->life_stage, Stage::ADULT);
  // A visitor has a creature state of its own but belongs to nobody: the game cannot find it by
  // uuid.
  EXPECT_FALSE(game->find_creature(home->visitor->state->creature_uuid));
  home->show_zone(1);
  h.step_frames(120);
  shot("home_garden_day.png");
  // Decorating does not keep it from leaving.
  home->set_decorating(true);
  home->visitor->pleased = true;
  home->visitor->stay = 0.01;
  const int64_t coins = game->coins();
  // Ten seconds leave it time to walk out; the tip and the farewell are checked once it is gone.
  h.step_frames(60 * 10);
  EXPECT_EQ(home->visitor, nullptr);
  EXPECT_EQ(game->coins(), coins + game->_hdefs().visitor_coins);
  EXPECT_NE(h.text(hud->toast_label()->name()).find("est reparti tout content"), std::string::npos);

  // No tip left today: a pleased visitor leaves without a word.
  while (game->tips_left() > 0) ASSERT_TRUE(game->claim_gift("visitor").value("ok", false));
  home->set_decorating(false);
  // The farewell of the first visitor may still be in the label and would spoil the last check.
  hud->toast_label()->set_text("");
  home->visitor_countdown = 0.01;
  h.step_frames(2);
  ASSERT_NE(home->visitor, nullptr);
  home->visitor->pleased = true;
  home->visitor->stay = 0.01;
  // Read only now, because the claims that used up the tips paid coins too.
  const int64_t after = game->coins();
  h.step_frames(60 * 10);
  EXPECT_EQ(home->visitor, nullptr);
  EXPECT_EQ(game->coins(), after);
  EXPECT_EQ(h.text(hud->toast_label()->name()), "");
}

TEST_F(HomeFixture, VisitorAdoption) {
  open();
  home->visitor_countdown = 0.01;
  h.step_frames(2);
  ASSERT_NE(home->visitor, nullptr);
  home->select(home->visitor);
  EXPECT_TRUE(h.is_visible("Pet_adopt"));
  // The button is shown from the start but stays disabled until the visitor has been petted once.
  EXPECT_TRUE(h.is_disabled("Pet_adopt"));
  EXPECT_NE(h.text("PetCardText").find("Caresse-le d'abord"), std::string::npos);
  home->give_care(*home->visitor, "soothe");
  EXPECT_TRUE(cares.empty());  // a visitor's care sends nothing
  // The care changes the visitor, not the open card, so the card is refreshed before the button is
  // checked.
  home->refresh_card();
  EXPECT_FALSE(h.is_disabled("Pet_adopt"));
  const size_t team = game->team_members().size();
  home->adopt_selected();
  EXPECT_EQ(home->visitor, nullptr);
  EXPECT_EQ(home->selected, nullptr);
  // The newcomer may join the team or, if it does not, the residents, so both are counted.
  EXPECT_GT(game->residents.size() + game->team_members().size(), team);
  EXPECT_TRUE(h.is_visible("NamePanel"));
}

TEST_F(HomeFixture, GardenByNight) {
  // 23:00 UTC at offset 0 is night.
  t = MORNING + 14 * 3600;
  // 9:00 plus 14 hours. t is set before open(), so the home is at night from its first frame.
  ASSERT_TRUE(DayCycle::is_night(DayCycle::local_hour(t, 0)));
  open();
  home->show_zone(1);
  h.step_frames(120);
  // An exact match: the camera comes to rest on the garden's edge instead of only drawing near it.
  EXPECT_EQ(home->camera_x, 160);
  shot("home_garden_night.png");
  home->show_zone(0);
  h.step_frames(120);
  shot("home_bedroom.png");
}

TEST_F(HomeFixture, SwipeAndSideTapChangeZone) {
  open();
  // Creatures and ball are kept off the path; a press that landed on one would start its own
  // gesture instead of a swipe.
  for (HomePet* p : home->pets) still(p);
  home->ball.p = {300, 200};
  const Vec2 mid = home->zone_rect().center() + Vec2{0, 100};
  // Dragging to the left brings in the zone on the right, and the drag back returns.
  h.drag(mid, mid - Vec2{200, 0}, 0.2, 6);
  EXPECT_EQ(home->view, 1);
  h.drag(mid, mid + Vec2{200, 0}, 0.2, 6);
  EXPECT_EQ(home->view, 0);
  // 10 px past the zone's right edge is in the 40 px margin beside it, where a tap alone changes
  // the zone.
  h.tap_at({home->zone_rect().end().x + 10, mid.y});
  EXPECT_EQ(home->view, 1);
}

}  // namespace
}  // namespace tolvary
