// Where wild creatures live: the named spots of the forest, the pond and the plains, which spots
// show only in rain or at night, and each spot's creature of a UTC day. Client and server share
// these tables and rules, so a spot's creature is the same for every player on a day; the spot
// names travel in the taming and battle acts and are frozen with them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rules/creature/species_data.h"
#include "rules/genetics/genome.h"

namespace tolvary {

// One spot of a place and the species it holds.
struct WildSpot {
  std::string_view place;
  std::string_view spot;
  std::string_view species;
};

// A spot shown under one condition only.
struct PlaceSpot {
  std::string_view place;
  std::string_view spot;
};

class WildSpawns {
 public:
  // Place id -> spot -> species id, in table order. Other places have no spots.
  static constexpr std::array<WildSpot, 21> BY_LOCATION = {{
      {"foret", "BrumousseA", "brumousse"},
      {"foret", "BrumousseB", "brumousse"},
      {"foret", "BrumoussePluie", "brumousse"},
      {"foret", "Vulpyr", "vulpyr"},
      {"foret", "Axolune", "axolune"},
      {"foret", "Mycelot", "mycelot"},
      {"foret", "Hulobraise", "hulobraise"},
      {"mare", "Coassin", "coassin"},
      {"mare", "CoassinB", "coassin"},
      {"mare", "Libelune", "libelune"},
      {"mare", "Gouttelin", "gouttelin"},
      {"mare", "GouttelinPluie", "gouttelin"},
      {"plaine", "TaupinetA", "taupinet"},
      {"plaine", "TaupinetB", "taupinet"},
      {"plaine", "Bambouille", "bambouille"},
      {"plaine", "BambouilleB", "bambouille"},
      {"plaine", "Kappou", "kappou"},
      {"plaine", "Carpillon", "carpillon"},
      {"plaine", "CarpillonB", "carpillon"},
      {"plaine", "Ailefeu", "ailefeu"},
      {"plaine", "GouttelinPluie", "gouttelin"},
  }};
  // Spots present only while it rains.
  static constexpr std::array<PlaceSpot, 3> RAIN_ONLY = {
      {{"foret", "BrumoussePluie"}, {"mare", "GouttelinPluie"}, {"plaine", "GouttelinPluie"}}};
  // Spots present only at night.
  static constexpr std::array<PlaceSpot, 2> NIGHT_ONLY = {
      {{"foret", "Hulobraise"}, {"mare", "Libelune"}}};

  // The species of the spot within that place only; "" when the place has no such spot.
  static std::string_view species_of(std::string_view place, std::string_view spot);
  // The distinct species of the place's spots, in table order.
  static std::vector<std::string_view> species_in(std::string_view place);
  static bool rain_only(std::string_view place, std::string_view spot);
  static bool night_only(std::string_view place, std::string_view spot);
  // floor(utc / 86400): the UTC day that keys the day's genomes and every once-a-day rule.
  static int64_t day_of(double utc);
  // The local hour in [0, 24) of a moment for a time-zone offset in minutes (local = UTC +
  // offset); the server uses it with the zone a client declares.
  static double local_hour_for(double utc, int offset_minutes);
  // The spot's genome of that day, seeded by the text "<spot>|<day>": the place is not part of
  // the seed, so spots of the same name in two places share their creature.
  static Genome genome_for(const SpeciesData* species, std::string_view spot, int64_t day);
};

}  // namespace tolvary
