/*
 * Pins the table of wild creature spots and the functions built on it. A place and a spot name
 * give a species and its rain or night condition, UTC time gives a day number and a local hour,
 * and species, spot name and day together give the creature's genome. The genome comes from a hash
 * of text, so the same inputs must produce the same creature each time. Two tests also load the
 * packaged species catalog to tie the table to real species.
 */
#include "rules/world/wild_spawns.h"

#include <gtest/gtest.h>

#include "base/hash.h"
#include "rules/creature/species_catalog.h"
#include "rules/genetics/genetics.h"

using namespace tolvary;

TEST(WildSpawns, SpotsAreLookedUpWithinTheirPlaceOnly) {
  struct Case {
    const char* place;
    const char* spot;
    const char* species;
  };
  // An empty species means no such spot. Vulpyr is a spot of foret but not of mare, GouttelinPluie
  // belongs to mare and plaine but not foret, and the lower-case row shows that names match by
  // exact case.
  const Case cases[] = {
      {"foret", "BrumoussePluie", "brumousse"},
      {"foret", "Hulobraise", "hulobraise"},
      {"mare", "GouttelinPluie", "gouttelin"},
      {"plaine", "GouttelinPluie", "gouttelin"},
      {"plaine", "CarpillonB", "carpillon"},
      {"mare", "Vulpyr", ""},
      {"foret", "GouttelinPluie", ""},
      {"village", "Coassin", ""},
      {"maison", "", ""},
      {"plaine", "gouttelinpluie", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildSpawns::species_of(c.place, c.spot), c.species) << c.place << " " << c.spot;
  }
}

// The spot names are node names of the places and travel in the online acts: the whole table,
// in order, is frozen.
TEST(WildSpawns, EverySpotOfEveryPlaceInTableOrder) {
  // Joining the table into one string makes a missing, added, renamed or moved row fail in a
  // single comparison.
  std::string listed;
  for (const auto& e : WildSpawns::BY_LOCATION) {
    listed += std::string(e.place) + ":" + std::string(e.spot) + ">" + std::string(e.species) + " ";
  }
  EXPECT_EQ(listed,
            "foret:BrumousseA>brumousse foret:BrumousseB>brumousse "
            "foret:BrumoussePluie>brumousse foret:Vulpyr>vulpyr foret:Axolune>axolune "
            "foret:Mycelot>mycelot foret:Hulobraise>hulobraise "
            "mare:Coassin>coassin mare:CoassinB>coassin mare:Libelune>libelune "
            "mare:Gouttelin>gouttelin mare:GouttelinPluie>gouttelin "
            "plaine:TaupinetA>taupinet plaine:TaupinetB>taupinet plaine:Bambouille>bambouille "
            "plaine:BambouilleB>bambouille plaine:Kappou>kappou plaine:Carpillon>carpillon "
            "plaine:CarpillonB>carpillon plaine:Ailefeu>ailefeu "
            "plaine:GouttelinPluie>gouttelin ");
  // Every listed spot answers its own species through the lookup, and only the listed
  // conditional spots are conditional.
  size_t rain = 0;
  // The totals match the spots named further down: three for rain (one each in foret, mare and
  // plaine) and two for night (Hulobraise and Libelune). A new conditional spot must raise them.
  size_t night = 0;
  for (const auto& e : WildSpawns::BY_LOCATION) {
    // Looking up each row's own key also catches a spot name listed twice in one place with
    // different species.
    EXPECT_EQ(WildSpawns::species_of(e.place, e.spot), e.species) << e.spot;
    rain += WildSpawns::rain_only(e.place, e.spot) ? 1 : 0;
    night += WildSpawns::night_only(e.place, e.spot) ? 1 : 0;
  }
  EXPECT_EQ(rain, 3u);
  EXPECT_EQ(night, 2u);
}

TEST(WildSpawns, SpeciesOfAPlaceAreDistinctInTableOrder) {
  using V = std::vector<std::string_view>;
  // Each species appears once, at the position of its first spot: foret has seven spots but five
  // species, since three of them hold brumousse.
  EXPECT_EQ(WildSpawns::species_in("foret"),
            (V{"brumousse", "vulpyr", "axolune", "mycelot", "hulobraise"}));
  EXPECT_EQ(WildSpawns::species_in("mare"), (V{"coassin", "libelune", "gouttelin"}));
  EXPECT_EQ(WildSpawns::species_in("plaine"),
            (V{"taupinet", "bambouille", "kappou", "carpillon", "ailefeu", "gouttelin"}));
  for (const char* place : {"village", "refuge", "maison", "nulle_part"}) {
    // Places without spots and unknown places give the same empty list.
    EXPECT_TRUE(WildSpawns::species_in(place).empty()) << place;
  }
}

TEST(WildSpawns, RainAndNightSpotsPerPlace) {
  EXPECT_TRUE(WildSpawns::rain_only("foret", "BrumoussePluie"));
  EXPECT_TRUE(WildSpawns::rain_only("mare", "GouttelinPluie"));
  EXPECT_TRUE(WildSpawns::rain_only("plaine", "GouttelinPluie"));
  EXPECT_FALSE(WildSpawns::rain_only("foret", "BrumousseA"));
  EXPECT_FALSE(WildSpawns::rain_only("mare", "Libelune"));
  EXPECT_TRUE(WildSpawns::night_only("foret", "Hulobraise"));
  EXPECT_TRUE(WildSpawns::night_only("mare", "Libelune"));
  // A spot that the place does not have is not conditional, even though the same name is
  // night-only in foret.
  EXPECT_FALSE(WildSpawns::night_only("plaine", "Hulobraise"));
  EXPECT_FALSE(WildSpawns::night_only("mare", "GouttelinPluie"));
}

TEST(WildSpawns, EverySpotHoldsAPackagedSpecies) {
  const auto catalog = SpeciesCatalog::load(resources_dir());
  for (const auto& e : WildSpawns::BY_LOCATION) {
    // A misspelt species id in the table would otherwise show up only when someone visits the
    // spot.
    EXPECT_NE(catalog->by_id(e.species), nullptr) << e.spot;
  }
}

TEST(WildSpawns, DayNumbersFloor) {
  struct Case {
    double utc;
    int64_t day;
  };
  // Days are floored, so one second before the epoch is day -1, and -86400.5 is already day -2.
  // 1767258000 / 86400 = 20454.375 gives 20454. Values beyond int64_t must be clamped before the
  // conversion, which is undefined for a double out of range.
  const Case cases[] = {
      {-1.0, -1},   {-86400.0, -1},        {-86400.5, -2},     {0.0, 0},           {86399.99, 0},
      {86400.0, 1}, {1767258000.0, 20454}, {1e300, INT64_MAX}, {-1e300, INT64_MIN}};
  for (const auto& c : cases) EXPECT_EQ(WildSpawns::day_of(c.utc), c.day) << c.utc;
}

TEST(WildSpawns, LocalHourWrapsIntoTheDay) {
  struct Case {
    double utc;
    int offset;
    double hour;
  };
  // The last row guards a rounding trap: adding a full day to a tiny negative time rounds to
  // exactly 24.0, which must come out as 0.0 to stay inside the half-open range.
  const Case cases[] = {
      {0.0, 0, 0.0},
      {0.0, -60, 23.0},
      {5400.0, -120, 23.5},
      {5 * 3600.0, 120, 7.0},
      {23 * 3600.0, 120, 1.0},
      {-3600.0, 0, 23.0},
      {86400.0 * 3 + 5400.0, 0, 1.5},
      {-1e-12, 0, 0.0},
  };
  for (const auto& c : cases) {
    const double h = WildSpawns::local_hour_for(c.utc, c.offset);
    EXPECT_DOUBLE_EQ(h, c.hour) << c.utc << " " << c.offset;
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 24.0);
  }
}

TEST(WildSpawns, ASpotNameGivesOneGenomePerDayInEveryPlace) {
  const auto catalog = SpeciesCatalog::load(resources_dir());
  const SpeciesData* gouttelin = catalog->by_id(WildSpawns::species_of("mare", "GouttelinPluie"));
  ASSERT_NE(gouttelin, nullptr);
  // This compares pointers, so both lookups must return the same catalog entry.
  ASSERT_EQ(catalog->by_id(WildSpawns::species_of("plaine", "GouttelinPluie")), gouttelin);

  const int64_t day = WildSpawns::day_of(1767258000.0);
  const Genome today = WildSpawns::genome_for(gouttelin, "GouttelinPluie", day);
  EXPECT_TRUE(Genetics::is_valid(today));
  // The seed is the text "<spot>|<day>" and nothing else: the place never enters it.
  EXPECT_EQ(today, Genetics::random_genome(gouttelin, hash_text("GouttelinPluie|20454")));
  // A second call with the same inputs gives the same genome, so no hidden random state is
  // involved.
  EXPECT_EQ(today, WildSpawns::genome_for(gouttelin, "GouttelinPluie", day));
  // The spot name is part of the seed, so two spots with the same species differ on the same day.
  EXPECT_NE(today, WildSpawns::genome_for(gouttelin, "Gouttelin", day));

  // Over a week the day's genome changes at least once.
  bool changed = false;
  // Two days may happen to give equal genomes, so the test asks for one change within seven days
  // rather than a change on the next day.
  for (int64_t d = day + 1; d <= day + 7; ++d) {
    changed = changed || WildSpawns::genome_for(gouttelin, "GouttelinPluie", d) != today;
  }
  EXPECT_TRUE(changed);
  // A day before the epoch goes into the seed with its minus sign.
  EXPECT_EQ(WildSpawns::genome_for(gouttelin, "GouttelinPluie", -1),
            Genetics::random_genome(gouttelin, hash_text("GouttelinPluie|-1")));
}
