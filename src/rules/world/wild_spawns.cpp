/*
 * Looks up which species a spot holds and derives its creature for a day, using only constant
 * tables and the arguments. day_of gives the day number that genome_for joins to the spot's name
 * as a seed. The rain and night lookups say only that a spot has such a condition; testing the
 * weather or the hour is left to the caller.
 */
#include "rules/world/wild_spawns.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/hash.h"
#include "base/strings.h"
#include "rules/genetics/genetics.h"
#include "rules/world/day_cycle.h"

namespace tolvary {

namespace {

template <size_t N>
bool listed(const std::array<PlaceSpot, N>& table, std::string_view place, std::string_view spot) {
  return std::any_of(table.begin(), table.end(),
                     [&](const PlaceSpot& e) { return e.place == place && e.spot == spot; });
}

}  // namespace

std::string_view WildSpawns::species_of(std::string_view place, std::string_view spot) {
  for (const auto& e : BY_LOCATION) {
    // Both names must match, since GouttelinPluie exists in mare and in plaine.
    if (e.place == place && e.spot == spot) return e.species;
  }
  return {};
}

std::vector<std::string_view> WildSpawns::species_in(std::string_view place) {
  std::vector<std::string_view> out;
  for (const auto& e : BY_LOCATION) {
    if (e.place != place) continue;
    if (std::find(out.begin(), out.end(), e.species) == out.end()) out.push_back(e.species);
  }
  return out;
}

bool WildSpawns::rain_only(std::string_view place, std::string_view spot) {
  return listed(RAIN_ONLY, place, spot);
}

bool WildSpawns::night_only(std::string_view place, std::string_view spot) {
  return listed(NIGHT_ONLY, place, spot);
}

// Rounding down keeps days whole before 1970 too: second 86399 is day 0, 86400 is day 1 and -1 is
// day -1.
int64_t WildSpawns::day_of(double utc) {
  // Clamped as a real before the conversion: a moment read from outside may be anything.
  return to_int(Json(std::floor(utc / 86400.0)), 0);
}

double WildSpawns::local_hour_for(double utc, int offset_minutes) {
  return DayCycle::local_hour(utc, offset_minutes);
}

Genome WildSpawns::genome_for(const SpeciesData* species, std::string_view spot, int64_t day) {
  // A string_view need not end in a null, so its length is passed along. Spot Vulpyr on day 3
  // gives "Vulpyr|3"; changing this format changes the seeds and with them the creatures.
  const std::string seed =
      strf("%.*s|%lld", static_cast<int>(spot.size()), spot.data(), static_cast<long long>(day));
  return Genetics::random_genome(species, hash_text(seed));
}

}  // namespace tolvary
