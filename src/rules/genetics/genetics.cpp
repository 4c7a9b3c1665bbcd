/*
 * Rolls, crosses and reads genomes against fixed allele tables. LOCI ties each locus name to its
 * table, and random_genome and cross walk it in order while drawing from a generator built on the
 * caller's seed, so a skipped or extra draw shifts the ones after it. express turns one allele
 * pair into a visible value; phenotype applies it to a whole genome and punnett to the four
 * pairings of two parents, while label, visual and traits_line present such values. Genomes are
 * loose JSON, so readers go through pair_of and find_allele, which answer nullptr on a malformed
 * pair or an unknown name.
 */
#include "rules/genetics/genetics.h"

#include <cmath>

#include "base/rng.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// Allele tables: name, rank, value, draw weight. Part of the saved genome scheme.
constexpr Allele AFFINITY_A[] = {{"Lumière", 1, 0, 1}, {"Feu", 1, 0, 1}, {"Nature", 1, 0, 1}};
constexpr Allele AFFINITY_B[] = {
    {"Air", 1, 0, 1}, {"Vent", 1, 0, 1}, {"Terre", 1, 0, 1}, {"Eau", 1, 0, 1}};
// Ranks stay 0 here because a quantitative locus averages the values and does not look at
// dominance.
constexpr Allele BODY_SIZE[] = {
    {"menue", 0, 0.9, 1}, {"moyenne", 0, 1.0, 2}, {"grande", 0, 1.1, 1}};
// Three hues share rank 2 and show together when paired; "blanc" at rank 1 is hidden by any of
// them and shows only when both alleles are "blanc".
constexpr Allele COAT_HUE[] = {
    {"azur", 2, 0, 3}, {"ambre", 2, 0, 3}, {"rose", 2, 0, 2}, {"blanc", 1, 0, 2}};
constexpr Allele COAT_PATTERN[] = {{"uni", 1, 0, 5}, {"taches", 2, 0, 2}, {"rayures", 2, 0, 2}};
constexpr Allele EAR_SHAPE[] = {{"courtes", 1, 0, 3}, {"longues", 2, 0, 3}, {"pointues", 2, 0, 3}};
constexpr Allele EYE_COLOR[] = {
    {"noir", 3, 0, 4}, {"bleu", 2, 0, 3}, {"vert", 2, 0, 2}, {"or", 1, 0, 1}};
constexpr Allele HORNS[] = {{"aucune", 2, 0, 5}, {"petites", 1, 0, 2}};
// "oui" is recessive and drawn once in 20, so a random genome glows only when both draws give it:
// 1 in 400.
constexpr Allele RARE_GLOW[] = {{"non", 2, 0, 19}, {"oui", 1, 0, 1}};
constexpr Allele TAIL_SHAPE[] = {{"fine", 1, 0, 4}, {"touffue", 2, 0, 3}, {"panache", 3, 0, 1}};
constexpr Allele TALENT_BIAS[] = {{"attaque", 1, 0, 1}, {"défense", 1, 0, 1}, {"vitesse", 1, 0, 1}};
constexpr Allele TEMPERAMENT[] = {{"calme", 0, 0.2, 1}, {"posé", 0, 0.5, 2}, {"vif", 0, 0.8, 1}};

// Positions in LOCI, used by fix_affinities; they must follow the two affinity entries if that
// array is reordered.
constexpr size_t AFFINITY_A_INDEX = 0;
constexpr size_t AFFINITY_B_INDEX = 1;

// Matches the exact bytes of the name. The pointer leads into a static table, so it stays valid,
// and two lookups of one allele give the same address, which express relies on.
const Allele* find_allele(const LocusInfo& locus, const Json& name) {
  if (!name.is_string()) return nullptr;
  const auto& text = name.get_ref<const std::string&>();
  for (const Allele& allele : locus.alleles) {
    if (allele.name == text) return &allele;
  }
  return nullptr;
}

// The locus's value when it is a list of exactly two, else nullptr.
const Json* pair_of(const Genome& genome, std::string_view locus) {
  const Json* pair = find_key(genome, locus);
  if (pair == nullptr || !pair->is_array() || pair->size() != 2) return nullptr;
  return pair;
}

// One weighted draw: a uniform real scaled by the total weight, walked down the table.
std::string_view draw_allele(const LocusInfo& locus, Rng& rng) {
  // With coat_hue the weights add up to 10: a uniform draw of 0.65 becomes 6.5, then 3.5 after
  // "azur", 0.5 after "ambre" and -1.5 after "rose", so "rose" is drawn.
  double total = 0.0;
  for (const Allele& allele : locus.alleles) total += allele.weight;
  double v = rng.randf() * total;
  for (const Allele& allele : locus.alleles) {
    v -= allele.weight;
    if (v < 0.0) return allele.name;
  }
  return locus.alleles.back().name;  // the draw was exactly 1
}

Json twice(std::string_view allele) {
  return Json::array({std::string(allele), std::string(allele)});
}

// Rounds to the nearest thousandth, so averages that differ only by floating-point noise become
// one value and punnett can merge them by equality.
double snap(double value) {
  return std::floor(value / 0.001 + 0.5) * 0.001;
}

}  // namespace

// The names must match the coat_hue alleles; visual paints a name it does not find here white.
constinit const std::array<HueColor, 4> Genetics::HUE_COLORS = {{
    {"azur", {0.55, 0.75, 1.0}},
    {"ambre", {1.0, 0.7, 0.35}},
    {"rose", {1.0, 0.65, 0.8}},
    {"blanc", {1.0, 1.0, 1.0}},
}};

// The spans point at the static tables above. Only body_size and temperament are quantitative; for
// the others the rank column decides what shows.
constinit const std::array<LocusInfo, 12> Genetics::LOCI = {{
    {"affinity_a", "Affinité", false, AFFINITY_A},
    {"affinity_b", "Affinité secondaire", false, AFFINITY_B},
    {"body_size", "Taille", true, BODY_SIZE},
    {"coat_hue", "Pelage", false, COAT_HUE},
    {"coat_pattern", "Motif", false, COAT_PATTERN},
    {"ear_shape", "Oreilles", false, EAR_SHAPE},
    {"eye_color", "Yeux", false, EYE_COLOR},
    {"horns", "Cornes", false, HORNS},
    {"rare_glow", "Lueur", false, RARE_GLOW},
    {"tail_shape", "Queue", false, TAIL_SHAPE},
    {"talent_bias", "Prédisposition", false, TALENT_BIAS},
    {"temperament", "Tempérament", true, TEMPERAMENT},
}};

Json Mutation::to_dict() const {
  return {{"locus", locus}, {"from", from}, {"to", to}};
}

Json CrossResult::mutations_list() const {
  Json list = Json::array();
  for (const Mutation& m : mutations) list.push_back(m.to_dict());
  return list;
}

Json CrossResult::to_dict() const {
  return {
      {"genome", genome}, {"mutations", mutations_list()}, {"seed", seed}, {"version", version}};
}

const std::vector<std::string>& Genetics::loci() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const LocusInfo& locus : LOCI) out.emplace_back(locus.name);
    return out;
  }();
  return names;
}

const LocusInfo* Genetics::find_locus(std::string_view name) {
  for (const LocusInfo& locus : LOCI) {
    if (locus.name == name) return &locus;
  }
  return nullptr;
}

Genome Genetics::random_genome(const SpeciesData* species, int64_t seed) {
  // The cast wraps a negative seed modulo 2^64, so every int64_t gives a defined generator seed.
  Rng rng(static_cast<uint64_t>(seed));
  Genome genome = Json::object();
  for (const LocusInfo& locus : LOCI) {
    // Two draws per locus, 24 for a genome; the first fills slot 0 and the second slot 1.
    const std::string_view first = draw_allele(locus, rng);
    const std::string_view second = draw_allele(locus, rng);
    genome[std::string(locus.name)] = Json::array({std::string(first), std::string(second)});
  }
  // The affinity pairs were drawn all the same, so the later loci do not depend on the species.
  if (species != nullptr) fix_affinities(genome, *species);
  return genome;
}

// Works slot by slot: a species with one element leaves affinity_b as it was, and an element
// missing from the slot's own table leaves that pair alone. "Feu" then "Eau" gives ["Feu", "Feu"]
// and ["Eau", "Eau"], while "Eau" in first place changes nothing, since it is an allele of
// affinity_b only.
void Genetics::fix_affinities(Genome& genome, const SpeciesData& species) {
  if (!genome.is_object()) return;
  const size_t slots[] = {AFFINITY_A_INDEX, AFFINITY_B_INDEX};
  for (size_t i = 0; i < 2 && i < species.affinities.size(); ++i) {
    const LocusInfo& locus = LOCI[slots[i]];
    if (find_allele(locus, species.affinities[i]) != nullptr) {
      genome[std::string(locus.name)] = twice(species.affinities[i]);
    }
  }
}

CrossResult Genetics::cross(const Genome& a, const Genome& b, int64_t seed) {
  Rng rng(static_cast<uint64_t>(seed));
  CrossResult result;
  result.seed = seed;
  result.version = VERSION;
  for (const LocusInfo& locus : LOCI) {
    const Json* pair_a = pair_of(a, locus.name);
    const Json* pair_b = pair_of(b, locus.name);
    if (pair_a == nullptr || pair_b == nullptr) continue;  // no draw for a missing locus
    // One allele comes from each parent, a's into slot 0 and b's into slot 1. The two picks are
    // separate statements, so a's draw comes first; swapping the parents can change the child for
    // the same seed.
    const Json& from_a = (*pair_a)[rng.next_u32() % 2u];
    const Json& from_b = (*pair_b)[rng.next_u32() % 2u];
    Json child = Json::array({from_a, from_b});
    // The cap is tested before the draw, so once a locus has mutated the later ones skip randf.
    // Swapping the two tests would shift every draw that follows a mutation. Over twelve loci the
    // chance of a mutated child is about 2.4%.
    if (result.mutations.size() < MAX_MUTATIONS && rng.randf() < MUTATION_RATE) {
      const uint32_t side = rng.next_u32() % 2u;
      // Leaves out the current allele, so a mutation changes the name. Every table holds at least
      // two alleles, which keeps this list from being empty and the modulo below from dividing by
      // zero.
      std::vector<std::string_view> options;
      for (const Allele& allele : locus.alleles) {
        if (!(child[side].is_string() && child[side].get_ref<const std::string&>() == allele.name))
          options.push_back(allele.name);
      }
      // Draw weights play no part here: a mutating "non" of rare_glow has "oui" as its only
      // option.
      const std::string_view chosen = options[rng.next_u32() % options.size()];
      // Recorded before the slot is overwritten, since the old name is read from it.
      result.mutations.push_back(
          {std::string(locus.name), to_text(child[side]), std::string(chosen)});
      child[side] = std::string(chosen);
    }
    result.genome[std::string(locus.name)] = std::move(child);
  }
  return result;
}

Json Genetics::express(std::string_view locus_name, const Json& pair) {
  const LocusInfo* locus = find_locus(locus_name);
  if (locus == nullptr || !pair.is_array() || pair.size() != 2) return nullptr;
  const Allele* x = find_allele(*locus, pair[0]);
  const Allele* y = find_allele(*locus, pair[1]);
  if (x == nullptr || y == nullptr) return nullptr;
  // "menue" with "grande" gives (0.9 + 1.1) / 2 = 1.0, the same size as two "moyenne".
  if (locus->quantitative) return (x->value + y->value) / 2.0;
  // Must come before the rank test, or two equal alleles would show as "azur+azur". Comparing
  // addresses is enough because both pointers come from the same table.
  if (x == y) return std::string(x->name);
  if (x->rank == y->rank) {
    // Co-dominance shows both, in code point order (byte order of UTF-8).
    const std::string_view lo = x->name < y->name ? x->name : y->name;
    const std::string_view hi = x->name < y->name ? y->name : x->name;
    return std::string(lo) + "+" + std::string(hi);
  }
  // The higher rank hides the other: "azur" (2) with "blanc" (1) shows "azur".
  return std::string(x->rank > y->rank ? x->name : y->name);
}

Phenotype Genetics::phenotype(const Genome& genome) {
  Phenotype out = Json::object();
  for (const LocusInfo& locus : LOCI) {
    const Json* pair = pair_of(genome, locus.name);
    if (pair == nullptr) continue;
    Json value = express(locus.name, *pair);
    // A pair that cannot be expressed leaves its key out instead of storing null, so readers of a
    // phenotype must expect absent loci.
    if (!value.is_null()) out[std::string(locus.name)] = std::move(value);
  }
  return out;
}

std::vector<Odds> Genetics::punnett(const Genome& a, const Genome& b, std::string_view locus_name) {
  std::vector<Odds> odds;
  const Json* pair_a = pair_of(a, locus_name);
  const Json* pair_b = pair_of(b, locus_name);
  if (pair_a == nullptr || pair_b == nullptr) return odds;
  // Each of the four pairings weighs 0.25 and equal results are added up: "azur"/"blanc" crossed
  // with itself gives "azur" 0.75 and "blanc" 0.25. Mutations are not counted in these odds.
  for (const Json& x : *pair_a) {
    for (const Json& y : *pair_b) {
      Json value = express(locus_name, Json::array({x, y}));
      if (value.is_null()) return {};  // not a valid pair: no odds rather than partial ones
      if (value.is_number()) value = snap(value.get<double>());
      bool found = false;
      for (Odds& entry : odds) {
        if (entry.value == value) {
          entry.chance += 0.25;
          found = true;
          break;
        }
      }
      if (!found) odds.push_back({std::move(value), 0.25});
    }
  }
  return odds;
}

std::string Genetics::label(std::string_view locus_name, const Json& value) {
  const LocusInfo* locus = find_locus(locus_name);
  if (locus != nullptr && locus->quantitative && value.is_number()) {
    const double v = value.get<double>();
    // Picks the allele whose value lies nearest. The strict comparison keeps the earlier one on a
    // tie, so 1.05, halfway between "moyenne" and "grande", reads "moyenne".
    const Allele* best = &locus->alleles.front();
    for (const Allele& allele : locus->alleles) {
      if (std::fabs(allele.value - v) < std::fabs(best->value - v)) best = &allele;
    }
    return std::string(best->name);
  }
  const std::string text = to_text(value);
  std::string out;
  // Turns "azur+rose" into "azur et rose". Going byte by byte does not break accented letters, as
  // no byte of a multi-byte UTF-8 character equals '+'.
  for (const char c : text) {
    if (c == '+') {
      out += " et ";
    } else {
      out += c;
    }
  }
  return out;
}

Visual Genetics::visual(const Phenotype& phenotype) {
  const auto color_of = [](std::string_view name) {
    for (const HueColor& hue : HUE_COLORS) {
      if (hue.name == name) return hue.color;
    }
    return Rgb{1.0, 1.0, 1.0};  // an unknown hue counts as white
  };
  Visual out;
  const Json* hue = find_key(phenotype, "coat_hue");
  const std::string hue_text = hue != nullptr ? to_text(*hue) : "blanc";
  bool first = true;
  // Averages the hues: "azur+rose" gives (0.775, 0.7, 0.9). The running mean is an even one for up
  // to two parts, which is the most express joins.
  for (const std::string& part : split(hue_text, '+')) {
    const Rgb c = color_of(part);
    out.tint =
        first ? c : Rgb{(out.tint.r + c.r) / 2, (out.tint.g + c.g) / 2, (out.tint.b + c.b) / 2};
    first = false;
  }
  out.scale = read_real(phenotype, "body_size", 1.0);
  const Json* glow = find_key(phenotype, "rare_glow");
  // The type test has to come first, because get_ref throws on a value that is not a string.
  out.glow = glow != nullptr && glow->is_string() && glow->get_ref<const std::string&>() == "oui";
  return out;
}

// Checks only the known loci; extra keys in the object do not make a genome invalid.
bool Genetics::is_valid(const Genome& genome) {
  if (!genome.is_object()) return false;
  for (const LocusInfo& locus : LOCI) {
    const Json* pair = pair_of(genome, locus.name);
    if (pair == nullptr) return false;
    if (find_allele(locus, (*pair)[0]) == nullptr || find_allele(locus, (*pair)[1]) == nullptr)
      return false;
  }
  return true;
}

std::string Genetics::traits_line(const Genome& genome) {
  if (!is_valid(genome)) return "";
  const Phenotype p = phenotype(genome);
  auto part = [&](const char* fmt, const char* locus) {
    // The contains test is needed because operator[] on a const object must not be given a missing
    // key.
    const Json v = p.contains(locus) ? p[locus] : Json();
    return strf(fmt, label(locus, v).c_str());
  };
  std::string out = part("Pelage %s", "coat_hue") + " · " + part("oreilles %s", "ear_shape") +
                    " · " + part("queue %s", "tail_shape") + " · " + part("taille %s", "body_size");
  if (p.contains("rare_glow") && p["rare_glow"].is_string() && p["rare_glow"] == "oui") {
    out += " · lueur rare ✦";
  }
  return out;
}

}  // namespace tolvary
