/*
 * Pins what HomeBalance holds in three situations: built with no input, loaded from the packaged
 * resources, and read from a damaged document. The plain constructor is the reference the packaged
 * table must equal, so a changed default has to be made in both places. Another test drives
 * zone_at over the default zones, then over replaced ones. LogCapture collects the warnings the
 * reader gives for what it refuses.
 */
#include "rules/home/home_balance.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/log_capture.h"

using namespace tolvary;
using tolvary::testing::LogCapture;

TEST(HomeBalance, PackagedTableHoldsTheDefaults) {
  LogCapture w;
  const auto packaged = HomeBalance::load(resources_dir());
  EXPECT_TRUE(w.lines.empty()) << w.lines.front();
  const HomeBalance d;
  EXPECT_TRUE(*packaged == d);
  // The catalogue entry by entry, for a readable failure.
  ASSERT_EQ(packaged->decor.size(), 17u);
  for (size_t i = 0; i < d.decor.size(); ++i) {
    EXPECT_EQ(packaged->decor[i].first, d.decor[i].first);
    EXPECT_EQ(packaged->decor[i].second.to_dict(), d.decor[i].second.to_dict()) << i;
  }
}

TEST(HomeBalance, DefaultsAsShipped) {
  const HomeBalance b;
  EXPECT_EQ(b.coins_per_care, (ItemCounts{{"feed", 2}, {"soothe", 2}, {"clean", 3}, {"play", 3}}));
  EXPECT_EQ(b.zones[0].name, "room");
  EXPECT_EQ(b.zones[0].rect, (HomeRect{12, 82, 136, 220}));
  EXPECT_EQ(b.zones[1].name, "garden");
  EXPECT_EQ(b.zones[1].rect, (HomeRect{168, 62, 144, 240}));
  std::vector<std::string> order;
  // The catalogue is a sequence of id and record pairs, so its order is part of the expectation
  // and moving an entry fails here.
  for (const auto& [id, r] : b.decor) order.push_back(id);
  EXPECT_EQ(order,
            (std::vector<std::string>{
                "plante_verte", "plante_claire", "plante_rose", "plante_lilas", "coussin",
                "paquerettes", "fleur_jaune", "marguerite", "buisson", "buisson_baies", "rocher",
                "souche", "banc_bois", "banc_pierre", "lanterne", "cerisier", "fontaine"}));
  EXPECT_EQ(b.find_decor("coussin")->to_dict(), Json::parse(R"({"name": "Coussin", "price": 40,
      "sheet": "lc_room", "rect": [111, 82, 42, 21], "zone": "room", "flat": true, "nap": true})"));
  EXPECT_EQ(b.find_decor("buisson_baies")->name, "Buisson à baies");
  EXPECT_EQ(b.find_decor("souche")->rect, (std::array<int, 4>{591, 29, 18, 11}));
  // The lookup needs the whole id: banc_bois and banc_pierre both begin with banc, yet neither
  // matches.
  EXPECT_EQ(b.find_decor("banc"), nullptr);
}

TEST(HomeBalance, ZoneAtWalksTheZonesInOrder) {
  const HomeBalance b;
  struct Case {
    const char* id;
    double x;
    double y;
    const char* zone;
  };
  // Rectangles are x, y, width, height, with the left and top edges inside and the right and
  // bottom edges outside. The room covers x from 12 to 12 + 136 = 148 and y from 82 to 302; the
  // garden covers x from 168 to 312 and y from 62 to 302. The decor must also be allowed in the
  // zone: coussin is accepted in the room only, paquerettes in the garden only, plante_verte in
  // both. An unknown id or a NaN coordinate gets no zone.
  const Case cases[] = {
      {"plante_verte", 50, 200, "room"},
      {"plante_verte", 200, 200, "garden"},
      {"coussin", 50, 200, "room"},
      {"coussin", 200, 200, ""},
      {"paquerettes", 50, 200, ""},
      {"paquerettes", 200, 200, "garden"},
      {"plante_verte", 148, 200, ""},
      {"plante_verte", 167.9, 200, ""},  // the strip
      {"plante_verte", 12, 82, "room"},
      {"plante_verte", 147.9, 301.9, "room"},
      {"plante_verte", 148, 100, ""},
      {"plante_verte", 50, 302, ""},  // right, bottom
      {"fontaine", 168, 62, "garden"},
      {"fontaine", 312, 150, ""},
      {"fontaine", 200, 301.5, "garden"},
      {"fontaine", 200, 302, ""},
      {"fontaine", 200, 61.99, ""},
      {"banc", 200, 200, ""},
      {"plante_verte", std::nan(""), 200, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.zone_at(c.id, c.x, c.y), c.zone) << c.id << " " << c.x << "," << c.y;
  }
  // Overlapping zones: the first in table order answers.
  HomeBalance overlap;
  overlap.zones = {{"garden", {0, 0, 100, 100}}, {"room", {0, 0, 100, 100}}};
  EXPECT_EQ(overlap.zone_at("plante_verte", 10, 10), "garden");
  // The garden comes first and contains the point, but it does not take coussin, so the search
  // goes on to the room.
  EXPECT_EQ(overlap.zone_at("coussin", 10, 10), "room");
}

TEST(HomeBalance, ReadingKeepsDefaultsForWhatIsWrong) {
  LogCapture w;
  const HomeBalance b = HomeBalance::from_dict(Json::parse(R"({
    "start_coins": -5, "daily_coin_cap": 1e300, "need_below": "beaucoup",
    "coins_per_care": {"feed": 7, "play": -1, "clean": [1]},
    "trick_goal": 0,
    "zones": [{"name": "terrasse"}, 3],
    "decor": [
      {"id": "pot", "name": "Pot", "price": 3.7, "sheet": "pp_props", "rect": [1, 2, 3, 4],
       "zone": "garden"},
      {"id": "pot", "name": "Pot bis", "sheet": "pp_props", "rect": [1, 2, 3, 4]},
      {"id": "vide", "sheet": "pp_props", "rect": [1, 2, 0, 4]},
      {"id": "chemin", "sheet": "../../etc/passwd", "rect": [1, 2, 3, 4]},
      {"id": "ailleurs", "sheet": "pp_trees", "rect": [1, 2, 3, 4], "zone": "toit"},
      {"id": "court", "sheet": "pp_trees", "rect": [1, 2, 3]},
      {"name": "sans id"}
    ]})"));
  // Numbers out of range are clamped to the nearest limit, while text where a number belongs
  // leaves the default.
  EXPECT_EQ(b.start_coins, 0);
  EXPECT_EQ(b.daily_coin_cap, 1000000000);
  EXPECT_EQ(b.need_below, 90.0);
  // The given map replaces the default one instead of merging with it: soothe is gone, the list
  // under clean is dropped, and -1 is raised to 0.
  EXPECT_EQ(b.coins_per_care, (ItemCounts{{"feed", 7}, {"play", 0}}));
  EXPECT_EQ(b.trick_goal, 5);  // a goal of 0 is refused
  EXPECT_EQ(b.zones.size(), 2u);
  ASSERT_EQ(b.decor.size(), 1u);
  EXPECT_EQ(b.decor[0].first, "pot");
  EXPECT_EQ(b.decor[0].second.price, 3);
  EXPECT_EQ(b.decor[0].second.zone, "garden");
  const auto said = [&](const std::string& part) {
    for (const auto& t : w.lines) {
      if (t.find(part) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(said("« trick_goal » doit valoir au moins 1"));
  EXPECT_TRUE(said("« vide » doit être dans l'image et avoir une largeur et une hauteur"));
  EXPECT_TRUE(said("« chemin » vient d'une image inconnue"));
  EXPECT_TRUE(said("« ailleurs » vise une zone inconnue"));
  EXPECT_TRUE(said("« pot » est en double"));
  EXPECT_TRUE(said("« zones » ne donne aucune zone"));

  // An empty catalogue keeps the shipped one; a huge goal stays reachable after a load.
  const HomeBalance e = HomeBalance::from_dict(Json::parse(R"({"decor": [], "trick_goal": 500})"));
  EXPECT_EQ(e.decor.size(), 17u);
  // 500 is cut to 99, the same ceiling read_home puts on a stored trick count; a higher goal could
  // not be met once a record had been reloaded.
  EXPECT_EQ(e.trick_goal, 99);
}
