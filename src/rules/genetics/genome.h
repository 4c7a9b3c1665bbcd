// A creature's genome in the one form the save, the server protocol and the rules share: a JSON
// object from locus name to a list of exactly two allele names, e.g.
//   {"coat_hue": ["azur", "blanc"], "body_size": ["moyenne", "grande"], ...}
// A genome read from outside may be incomplete or malformed; Genetics::is_valid tells, and the
// other rules tolerate it. The order of the two alleles only decides which side a mutation
// replaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace tolvary {

using Genome = Json;

// Expressed traits: locus name -> a text (discrete loci) or a real (quantitative loci).
using Phenotype = Json;

// One mutation of a cross: the locus and the allele names before and after.
struct Mutation {
  std::string locus;
  std::string from;
  std::string to;

  Json to_dict() const;
  bool operator==(const Mutation&) const = default;
};

// What a cross gives: the child genome, its mutations (at most one), the seed and the scheme
// version. The breeding log and the egg's birth record carry the dictionary form.
struct CrossResult {
  Genome genome = Json::object();
  std::vector<Mutation> mutations;
  int64_t seed = 0;
  int version = 0;

  // The "mutations" list alone, as the birth record stores it.
  Json mutations_list() const;
  // {"genome", "mutations", "seed", "version"}.
  Json to_dict() const;
};

// One outcome of a pairing at one locus: an expressed value and its chance (a multiple of 0.25).
struct Odds {
  Json value;
  double chance = 0.0;
};

}  // namespace tolvary
