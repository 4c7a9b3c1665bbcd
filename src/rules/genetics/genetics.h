// The genome scheme and its rules, shared by client and server. Every random result comes from
// the seed the caller passes, through Rng and in a fixed draw order, so both ends compute the
// same wild genome and the same egg: the scheme, the tables and the draw order are frozen
// (VERSION); a change needs a new version.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/creature/species_data.h"
#include "rules/genetics/genome.h"

namespace tolvary {

// Drawing parameters read from a phenotype.
struct Visual {
  Rgb tint = {1.0, 1.0, 1.0};
  double scale = 1.0;
  bool glow = false;

  bool operator==(const Visual&) const = default;
};

struct Allele {
  std::string_view name;
  int rank;      // dominance, higher dominates (discrete loci)
  double value;  // expressed value (quantitative loci)
  int weight;    // chance of the allele in a random draw
};

struct LocusInfo {
  std::string_view name;
  std::string_view label;  // French, shown on the creature sheet and the breeding screen
  bool quantitative;
  std::span<const Allele> alleles;  // fixed order: draws, mutations and labels walk it
};

struct HueColor {
  std::string_view name;
  Rgb color;
};

class Genetics {
 public:
  static constexpr int VERSION = 1;
  static constexpr double MUTATION_RATE = 0.002;
  static constexpr size_t MAX_MUTATIONS = 1;
  static const std::array<HueColor, 4> HUE_COLORS;
  // Sorted by locus name: the order of every loop over a genome and of every draw.
  static const std::array<LocusInfo, 12> LOCI;

  // The twelve locus names in ascending order.
  static const std::vector<std::string>& loci();
  // The locus of that name, or nullptr.
  static const LocusInfo* find_locus(std::string_view name);

  // A random genome from the seed. The species' first element fixes affinity_a and its second
  // affinity_b (when they are alleles of those loci); no species leaves the drawn pairs.
  static Genome random_genome(const SpeciesData* species, int64_t seed);
  // Sets the two affinity loci of a genome from the species' elements, as random_genome does;
  // a value that is not an object is left alone.
  static void fix_affinities(Genome& genome, const SpeciesData& species);
  // The child of two genomes; a locus either parent lacks (or holds malformed) is left out.
  static CrossResult cross(const Genome& a, const Genome& b, int64_t seed);

  // The expressed value of one pair: a text for a discrete locus, a real for a quantitative one;
  // null when the locus, the pair or an allele is unknown.
  static Json express(std::string_view locus, const Json& pair);
  static Phenotype phenotype(const Genome& genome);
  // The offspring odds at one locus, keys in order of first appearance; reals snapped to 0.001.
  static std::vector<Odds> punnett(const Genome& a, const Genome& b, std::string_view locus);
  // French text of an expressed value.
  static std::string label(std::string_view locus, const Json& value);
  static Visual visual(const Phenotype& phenotype);
  // The traits line shown with a creature: "Pelage … · oreilles … · queue … · taille …" and
  // " · lueur rare ✦" when it glows; "" for an invalid genome.
  static std::string traits_line(const Genome& genome);
  // All twelve loci present, each a pair of alleles of its own table (case and accents count).
  static bool is_valid(const Genome& genome);
};

}  // namespace tolvary
