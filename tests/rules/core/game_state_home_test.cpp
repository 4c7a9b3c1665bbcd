/*
 * Runs the player's home through the game state: decor, coins, tricks, gifts and the adoption of a
 * garden visitor. The fixture installs its own species and home table, adopts a companion and only
 * then connects its counters, so these start at zero for the test's own operations. Several tests
 * walk a table of steps on one game, where each step builds on the state the earlier ones left,
 * and compare coins, saves and signals before and after. Comparing the file on disk with the
 * current document catches a change made after the save. Days are UTC days read from the fixture's
 * t.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/file_io.h"
#include "game_state_fixture.h"

using namespace tolvary;
using tolvary::testing::GameFixture;
using tolvary::testing::test_species;

namespace {

constexpr double DAY = 86400.0;

// A game with a companion, the shipped home table and "bulle" as the one garden visitor.
struct HomeFixture : GameFixture {
  // Shared with the game, so a limit changed in the middle of a test, such as max_placed, takes
  // effect at once.
  std::shared_ptr<HomeBalance> defs = std::make_shared<HomeBalance>();
  int home_signals = 0;
  int companion_signals = 0;
  // Starts at -1, which no save count can equal, so a signal that never fired cannot pass for one
  // that followed a save.
  int64_t saves_at_companion_signal = -1;  // the save count when companion_changed last fired

  HomeFixture() {
    SpeciesData visitor = test_species("bulle", false);
    visitor.vost_kit = "bulle";
    SpeciesData roc = test_species("roc", false);
    roc.display_name = "Roc";
    // Replaced before the adoption, so the companion already comes from this catalogue.
    game->tables.species = std::make_shared<SpeciesCatalog>(
        std::vector<SpeciesData>{test_species("lumeli", true), visitor, roc});
    game->tables.home_defs = defs;
    // An EXPECT, because a fatal ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(game->adopt("lumeli"));
    game->home_changed.connect([this] { ++home_signals; });
    game->companion_changed.connect([this] {
      ++companion_signals;
      // Read inside the handler, as only there can it be seen whether the save was already done
      // when the signal fired.
      saves_at_companion_signal = game->saves_done;
    });
  }

  // The file on disk is the document as it stands now: the operation saved after its change.
  bool saved_as_is() const {
    std::string text;
    return read_file(game->save_path, text) && text == game->export_save_text();
  }

  // Seconds to the next UTC midnight, plus one.
  void next_day() { t = (std::floor(t / DAY) + 1.0) * DAY + 1.0; }
};

}  // namespace

TEST(GameStateHome, HomeIsMadeOnFirstUse) {
  HomeFixture f;
  EXPECT_FALSE(f.game->home.has_value());
  // Merely asking for the coins creates the home with its starting stock; the fixture's adoption
  // had not done so.
  EXPECT_EQ(f.game->coins(), 20);
  ASSERT_TRUE(f.game->home.has_value());
  EXPECT_EQ(f.game->home->to_dict(), Json::parse(R"({"coins": 20, "owned": {"paquerettes": 2,
      "plante_verte": 1}, "placed": [], "day": 0, "earned": 0})"));
  EXPECT_EQ(f.game->owned_count("paquerettes"), 2);
  EXPECT_EQ(f.game->owned_count("fontaine"), 0);
  EXPECT_EQ(f.game->new_home(), *f.game->home);
}

TEST(GameStateHome, Buying) {
  HomeFixture f;
  struct Case {
    const char* id;
    int64_t coins_before;
    const char* refusal;
    int64_t coins_after;
  };
  // The fontaine costs 80: with 79 coins 1 is missing, and with 80 the purse ends at 0. The rocher
  // costs 8, so 20 leaves 12. An unknown id is refused however full the purse is.
  const Case cases[] = {
      {"banc", 500, "Objet inconnu.", 500},
      {"", 500, "Objet inconnu.", 500},
      {"fontaine", 79, "Il te manque 1 pièces.", 79},
      {"fontaine", 0, "Il te manque 80 pièces.", 0},
      {"fontaine", 80, "", 0},
      {"rocher", 20, "", 12},
  };
  for (const auto& c : cases) {
    // Each row sets its own purse, so the rows do not depend on what the earlier ones spent.
    f.game->_home().coins = c.coins_before;
    const int64_t owned = f.game->owned_count(c.id);
    const int64_t saves = f.game->saves_done;
    const int signals = f.home_signals;
    EXPECT_EQ(f.game->buy_decor(c.id), c.refusal) << c.id;
    EXPECT_EQ(f.game->coins(), c.coins_after) << c.id;
    // A purchase adds one piece, one save and one signal; a refusal adds none of them.
    const bool bought = std::string(c.refusal).empty();
    EXPECT_EQ(f.game->owned_count(c.id), owned + (bought ? 1 : 0)) << c.id;
    EXPECT_EQ(f.game->saves_done, saves + (bought ? 1 : 0)) << c.id;
    EXPECT_EQ(f.home_signals, signals + (bought ? 1 : 0)) << c.id;
    if (bought) {
      EXPECT_TRUE(f.saved_as_is()) << c.id;
    }
  }
}

TEST(GameStateHome, PlacingRefusalsAndSnap) {
  HomeFixture f;
  struct Case {
    const char* id;
    double x;
    double y;
    const char* refusal;
    double sx = 0;
    double sy = 0;
  };
  // The rows share one home and run in order, so the second plante_verte is refused because the
  // first is already placed. Positions snap to halves: 200.26 becomes 200.5, 150.74 becomes 150.5,
  // and 168.25, exactly between two steps, becomes 168.5. The area is checked before snapping,
  // which is why 167.8 is refused although it would snap to 168.0.
  const Case cases[] = {
      {"fontaine", 200, 200, "Tu n'en as plus à poser."},  // never bought
      {"banc", 200, 200, "Tu n'en as plus à poser."},      // not in the catalogue
      {"paquerettes", 50, 200, "Ça ne se pose pas ici."},  // garden only
      {"plante_verte", 150, 200, "Ça ne se pose pas ici."},
      {"paquerettes", 200.26, 150.74, "", 200.5, 150.5},
      // Tested where it was dropped, stored snapped: 147.8 is in the room, 148.0 is not.
      {"plante_verte", 147.8, 301.8, "", 148.0, 302.0},
      {"plante_verte", 50, 200, "Tu n'en as plus à poser."},  // owns one, placed one
      {"paquerettes", 167.8, 150, "Ça ne se pose pas ici."},  // would snap into the garden
      {"paquerettes", 168.25, 62.25, "", 168.5, 62.5},        // a half rounds away from zero
  };
  for (const auto& c : cases) {
    // Before the first row the home may not exist yet, which counts as nothing placed.
    const size_t before = f.game->home ? f.game->home->placed.size() : 0;
    EXPECT_EQ(f.game->place_decor(c.id, c.x, c.y), c.refusal) << c.id << " " << c.x;
    const auto& placed = f.game->_home().placed;
    if (std::string(c.refusal).empty()) {
      ASSERT_EQ(placed.size(), before + 1);
      // Halves are exact in binary, so the snapped positions need no tolerance.
      EXPECT_EQ(placed.back(), (PlacedDecor{c.id, c.sx, c.sy}));
      EXPECT_TRUE(f.saved_as_is()) << c.id;
    } else {
      EXPECT_EQ(placed.size(), before) << c.id;
    }
  }
  EXPECT_EQ(f.game->placed_count("paquerettes"), 2);
  EXPECT_EQ(f.game->placed_count("banc"), 0);
}

TEST(GameStateHome, PlacingStopsAtTheMostItems) {
  HomeFixture f;
  HomeRecord& h = f.game->_home();
  // Far more than the limit, so running out of pieces cannot be the reason for a refusal.
  h.owned["rocher"] = 100;
  for (int i = 0; i < 29; ++i) EXPECT_EQ(f.game->place_decor("rocher", 200, 100 + i), "") << i;
  // The 30th piece still fits and the next does not. Using the same spot again is no obstacle, as
  // the last placement of this test shows.
  EXPECT_EQ(f.game->place_decor("rocher", 200, 200), "");
  EXPECT_EQ(f.game->place_decor("rocher", 200, 200),
            "Ta maison est déjà bien remplie (30 objets).");
  // A saved home may already hold more.
  h.placed.resize(40, PlacedDecor{"rocher", 200, 200});
  EXPECT_EQ(f.game->place_decor("rocher", 200, 200),
            "Ta maison est déjà bien remplie (30 objets).");
  EXPECT_EQ(h.placed.size(), 40u);
  // With 40 pieces placed, a limit of 41 leaves room for exactly one more.
  f.defs->max_placed = 41;
  EXPECT_EQ(f.game->place_decor("rocher", 200, 200), "");
}

TEST(GameStateHome, MovingAndStoring) {
  HomeFixture f;
  ASSERT_EQ(f.game->place_decor("paquerettes", 200, 100), "");
  ASSERT_EQ(f.game->place_decor("plante_verte", 50, 100), "");
  ASSERT_EQ(f.game->place_decor("paquerettes", 250, 100), "");
  // Returns a copy of the list, so the state kept in before does not follow later changes.
  const auto placed = [&] { return f.game->_home().placed; };
  const auto before = placed();
  // Three pieces make 0 to 2 the valid indexes. The largest int64 shows that the check also holds
  // for an index far beyond any list.
  for (int64_t index : {int64_t{-1}, int64_t{3}, std::numeric_limits<int64_t>::max()}) {
    EXPECT_EQ(f.game->move_decor(index, 200, 200), "Objet introuvable.") << index;
    EXPECT_EQ(f.game->store_decor(index), "Objet introuvable.") << index;
  }
  EXPECT_EQ(f.game->move_decor(0, 50, 100), "Ça ne se pose pas ici.");
  EXPECT_EQ(placed(), before);

  const int64_t saves = f.game->saves_done;
  EXPECT_EQ(f.game->move_decor(1, 200.3, 120.2), "");  // a plant goes anywhere
  // The new position snaps as in placing: 200.3 to 200.5 and 120.2 to 120.0.
  EXPECT_EQ(placed()[1], (PlacedDecor{"plante_verte", 200.5, 120.0}));
  EXPECT_EQ(placed()[0], before[0]);
  EXPECT_TRUE(f.saved_as_is());
  // Storing closes the gap: the plant moves from index 1 to 0 and the second paquerettes from 2 to
  // 1, so indexes held from before are out of date.
  EXPECT_EQ(f.game->store_decor(0), "");
  EXPECT_TRUE(f.saved_as_is());
  EXPECT_EQ(f.game->saves_done, saves + 2);
  ASSERT_EQ(placed().size(), 2u);
  EXPECT_EQ(placed()[0].id, "plante_verte");
  EXPECT_EQ(placed()[1], before[2]);
  EXPECT_EQ(f.game->owned_count("paquerettes"), 2);  // stored, still owned
  EXPECT_EQ(f.game->place_decor("paquerettes", 300, 300), "");

  // A saved entry of an id the catalogue no longer has can be stored, not moved.
  f.game->_home().placed.push_back({"ancien", 10, 10});
  EXPECT_EQ(f.game->move_decor(3, 50, 100), "Ça ne se pose pas ici.");
  EXPECT_EQ(f.game->store_decor(3), "");
}

TEST(GameStateHome, CoinCapAcrossAUtcDay) {
  HomeFixture f;
  const int64_t saves = f.game->saves_done;
  // Counts towards the daily cap of 60, which leaves room for 5 more.
  EXPECT_EQ(f.game->earn_coins(55), 55);
  struct Step {
    int64_t n;
    bool capped;
    int64_t paid;
    int64_t earned;
  };
  // After 55, a capped 3 makes 58; an uncapped 10 is paid in full without touching the counter;
  // the next capped 3 is cut to the 2 left below 60, and after that capped earning pays nothing.
  // Zero and negative amounts change nothing, and uncapped pay still works once the cap is
  // reached.
  const Step steps[] = {
      {3, true, 3, 58},  {10, false, 10, 58}, {3, true, 2, 60},  {3, true, 0, 60},
      {0, false, 0, 60}, {-5, false, 0, 60},  {1, false, 1, 60},
  };
  int64_t coins = 20 + 55;
  for (const auto& s : steps) {
    const int signals = f.home_signals;
    EXPECT_EQ(f.game->earn_coins(s.n, s.capped), s.paid) << s.n;
    coins += s.paid;
    EXPECT_EQ(f.game->coins(), coins);
    EXPECT_EQ(f.game->home->earned, s.earned);
    EXPECT_EQ(f.home_signals, signals + (s.paid > 0 ? 1 : 0));
  }
  EXPECT_EQ(f.game->saves_done, saves);  // earning alone does not save

  // The first earning of the next UTC day resets the counter, also an uncapped one.
  f.t += 15 * 3600.0 - 1.0;  // 23:59:59
  EXPECT_EQ(f.game->earn_coins(3), 0);
  f.t += 1.0;
  EXPECT_EQ(f.game->earn_coins(5, false), 5);
  // Days since 1970 in UTC; the test started on day 20454.
  EXPECT_EQ(f.game->home->day, 20455);
  EXPECT_EQ(f.game->home->earned, 0);
  // The new day has the full 60 again, because the uncapped 5 did not count.
  EXPECT_EQ(f.game->earn_coins(70), 60);

  // A saved fortune at the top of the range stays there.
  f.game->home->coins = std::numeric_limits<int64_t>::max() - 1;
  EXPECT_EQ(f.game->earn_coins(15, false), 15);
  EXPECT_EQ(f.game->coins(), std::numeric_limits<int64_t>::max());
}

TEST(GameStateHome, TricksUpToTheGoalWithTheThrottle) {
  HomeFixture f;
  const std::string uuid = f.game->companion->creature_uuid;
  f.game->companion->need(Need::HAPPINESS) = 90.0;
  struct Step {
    double wait;
    const char* trick;
    bool ok;
    int64_t level;
    bool learned;
    int64_t coins;
  };
  // The wait runs from the last practice that worked. The refused tourne after 1.0 s does not
  // restart it, so 0.5 s later the saut is accepted; likewise 1.49 s is refused and 0.01 s more is
  // enough. The fifth saut reaches the goal and pays 10 coins once: 20 becomes 30, and later
  // practice neither raises the level nor reports the trick as learned again.
  const Step steps[] = {
      {0.0, "saut", true, 1, false, 20},    {1.5, "saut", true, 2, false, 20},
      {1.0, "tourne", false, 2, false, 20},  // any trick within 1.5 s: silent
      {0.5, "saut", true, 3, false, 20},    {2.0, "saut", true, 4, false, 20},
      {10.0, "saut", true, 5, true, 30},    {1.5, "saut", true, 5, false, 30},
      {1.49, "saut", false, 5, false, 30},  {0.01, "tourne", true, 1, false, 30},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    f.t += s.wait;
    const int64_t saves = f.game->saves_done;
    const int home_signals = f.home_signals;
    const int companion_signals = f.companion_signals;
    const Json r = f.game->practice_trick(uuid, s.trick);
    SCOPED_TRACE(::testing::Message() << "practice " << i + 1 << " " << s.trick);
    // A learned trick's coins add their own home signal; the simulation pass may add its own
    // companion signal, the practice's comes after the save.
    EXPECT_EQ(f.home_signals, home_signals + (s.ok ? 1 : 0) + (s.learned ? 1 : 0));
    if (s.ok) {
      EXPECT_GT(f.companion_signals, companion_signals);
      // The save is already counted when the signal fires, so a listener finds the practice on
      // disk.
      EXPECT_EQ(f.saves_at_companion_signal, saves + 1);
    } else {
      EXPECT_EQ(f.companion_signals, companion_signals);
    }
    if (s.ok) {
      EXPECT_TRUE(f.saved_as_is());
    }
    EXPECT_EQ(r["ok"], s.ok);
    EXPECT_EQ(r["message"], "");
    // A refused practice reports the current level of the trick asked for: tourne in the third
    // step is at 0, not at the 2 its row carries.
    EXPECT_EQ(r["level"], s.ok ? s.level : f.game->trick_level(uuid, s.trick));
    EXPECT_EQ(r["learned"], s.learned);
    EXPECT_EQ(f.game->coins(), s.coins);
    EXPECT_EQ(f.game->saves_done, saves + (s.ok ? 1 : 0));
  }
  EXPECT_EQ(f.game->trick_level(uuid, "saut"), 5);
  EXPECT_EQ(f.game->trick_level(uuid, "tourne"), 1);
  EXPECT_EQ(f.game->trick_level(uuid, "roule"), 0);
  EXPECT_EQ(f.game->trick_level("autre", "saut"), 0);
  // Seven practices worked, and 90 + 7 * 3 would be 111 without the limit.
  EXPECT_DOUBLE_EQ(f.game->companion->need(Need::HAPPINESS), 100.0);  // +3 per practice, at most 100
}

TEST(GameStateHome, TrickRefusals) {
  HomeFixture f;
  const auto answer = [](const char* message) {
    return Json{{"ok", false}, {"message", message}, {"level", 0}, {"learned", false}};
  };
  const std::string lead = f.game->companion->creature_uuid;
  EXPECT_EQ(f.game->practice_trick(lead, "roule"), answer("Tour inconnu."));
  // The trick exists here and the creature does not, yet the answer is the same as for an unknown
  // trick.
  EXPECT_EQ(f.game->practice_trick("pas-une-creature", "saut"), answer("Tour inconnu."));
  const CreaturePtr egg = f.add_resident(false);
  EXPECT_EQ(f.game->practice_trick(egg->creature_uuid, "saut"),
            answer("Un œuf ne fait pas de tours."));

  // A boarder that flees during the operation's own simulation pass.
  const CreaturePtr boarder = f.add_resident(true);
  // Enough neglect to flee in the pass. The creature is there when the call begins and gone when
  // the practice would count, so neither a level nor a waiting time may be kept for it.
  boarder->neglect_hours = 30.0;
  const int64_t saves = f.game->saves_done;
  EXPECT_EQ(f.game->practice_trick(boarder->creature_uuid, "saut"),
            answer("Créature introuvable."));
  EXPECT_EQ(f.game->find_creature(boarder->creature_uuid), nullptr);
  EXPECT_EQ(f.game->trick_level(boarder->creature_uuid, "saut"), 0);
  EXPECT_EQ(f.game->last_trick_utc.count(boarder->creature_uuid), 0u);
  EXPECT_EQ(f.game->saves_done, saves + 1);  // the flight's own save only

  // A clock put back does not lock tricks out.
  EXPECT_EQ(f.game->practice_trick(lead, "saut")["ok"], true);
  // The last practice now lies an hour in the future. A plain check of the elapsed time would see
  // -3600 s and refuse tricks until the clock caught up.
  f.t -= 3600.0;
  EXPECT_EQ(f.game->practice_trick(lead, "saut")["ok"], true);
}

TEST(GameStateHome, GiftsOnceADayAndThreeTips) {
  HomeFixture f;
  struct Step {
    const char* kind;
    bool ok;
    const char* message;
    int64_t coins;
  };
  // The gift is paid once and the tip three times. A refused fourth tip has an empty message, so
  // only ok tells it from a paid one.
  const Step day_one[] = {
      {"daily", true, "", 15},
      {"daily", false, "Le prochain cadeau arrive demain.", 0},
      {"visitor", true, "", 4},
      {"visitor", true, "", 4},
      {"visitor", true, "", 4},
      {"visitor", false, "", 0},
      {"cadeau", false, "Cadeau inconnu.", 0},
  };
  const auto play = [&](const Step* steps, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const Step& s = steps[i];
      const int64_t coins = f.game->coins();
      // The whole answer is compared, so an extra or missing key fails as well.
      EXPECT_EQ(f.game->claim_gift(s.kind),
                (Json{{"ok", s.ok}, {"message", s.message}, {"coins", s.coins}}))
          << i << " " << s.kind;
      EXPECT_EQ(f.game->coins(), coins + s.coins);
      if (s.ok) {
        EXPECT_TRUE(f.saved_as_is()) << i << " " << s.kind;
      }
    }
  };
  EXPECT_TRUE(f.game->gift_available());
  EXPECT_EQ(f.game->tips_left(), 3);
  play(day_one, std::size(day_one));
  EXPECT_FALSE(f.game->gift_available());
  EXPECT_EQ(f.game->tips_left(), 0);
  EXPECT_EQ(f.game->home->earned, 0);  // gifts and tips are not capped

  f.next_day();
  EXPECT_TRUE(f.game->gift_available());
  EXPECT_EQ(f.game->tips_left(), 3);
  // The tip comes before the gift this time, so claiming the gift must not reset the tips already
  // counted for the new day.
  const Step day_two[] = {{"visitor", true, "", 4}, {"daily", true, "", 15}};
  play(day_two, std::size(day_two));
  EXPECT_EQ(f.game->tips_left(), 2);
  EXPECT_EQ(f.game->home->tips, 1);
}

TEST(GameStateHome, VisitorAdoptionOnceADay) {
  HomeFixture f;
  ASSERT_EQ(f.game->visitor_species().size(), 1u);
  EXPECT_EQ(f.game->visitor_species()[0]->species_id, "bulle");
  const auto refusal = [](const char* message) {
    return Json{{"ok", false}, {"message", message}, {"uuid", ""}};
  };
  EXPECT_EQ(f.game->adopt_visitor("roc"), refusal("Ce visiteur ne peut pas être adopté."));
  EXPECT_EQ(f.game->adopt_visitor("inconnu"), refusal("Ce visiteur ne peut pas être adopté."));
  EXPECT_TRUE(f.game->residents.empty());

  // Connected after the refusals, so the list holds only the signals of the successful adoption.
  std::vector<std::string> events;
  f.game->creature_tamed.connect([&](const CreaturePtr&) { events.push_back("tamed"); });
  f.game->residents_changed.connect([&] { events.push_back("residents"); });
  f.game->team_changed.connect([&] { events.push_back("team"); });
  f.game->home_changed.connect([&] { events.push_back("home"); });
  EXPECT_TRUE(f.game->adoption_available());
  const Json r = f.game->adopt_visitor("bulle");
  ASSERT_EQ(r["ok"], true);
  EXPECT_EQ(r["message"], "");
  const CreaturePtr c = f.game->find_resident(r["uuid"].get<std::string>());
  ASSERT_NE(c, nullptr);
  // team_changed fires twice in one adoption, so its listeners must bear repeated calls.
  // home_changed comes last, when the baby is already in the household.
  EXPECT_EQ(events, (std::vector<std::string>{"team", "tamed", "residents", "team", "home"}));
  // Adoption gives a baby born at this moment, with a growth history that starts now.
  EXPECT_EQ(c->life_stage, Stage::BABY);
  EXPECT_DOUBLE_EQ(c->birth_utc, f.t);
  EXPECT_EQ(c->evolution_history, (std::vector<EvolutionEntry>{{1, f.t}}));
  EXPECT_EQ(c->nickname, "Bulle");
  EXPECT_EQ(c->birth_record, (Json{{"kind", "visiteur"}}));
  EXPECT_DOUBLE_EQ(c->need(Need::TRUST), 50.0);
  EXPECT_TRUE(f.game->in_team(c->creature_uuid));
  EXPECT_TRUE(f.game->is_discovered("bulle"));
  EXPECT_EQ(f.game->home->adopt_day, 20454);
  EXPECT_FALSE(f.game->adoption_available());
  EXPECT_TRUE(f.saved_as_is());  // the baby and the day of adoption, not the adult of tame

  EXPECT_EQ(f.game->adopt_visitor("bulle"),
            refusal("Tu as déjà adopté un visiteur aujourd'hui. Reviens demain !"));
  EXPECT_EQ(f.game->residents.size(), 1u);

  // The next day, with a full refuge.
  f.next_day();
  // The baby travels with the team but still takes a place in the refuge, so a capacity of 1 is
  // already full.
  f.balance->refuge_capacity = 1;
  EXPECT_EQ(f.game->adopt_visitor("bulle"), refusal("Adoption impossible."));
  // A failed adoption does not use up the day: once the limit is lifted, the next call on the same
  // day succeeds.
  EXPECT_EQ(f.game->home->adopt_day, 20454);
  f.balance->refuge_capacity = 0;
  EXPECT_EQ(f.game->adopt_visitor("bulle")["ok"], true);
  EXPECT_EQ(f.game->home->adopt_day, 20455);
  EXPECT_EQ(f.game->residents.size(), 2u);
}
