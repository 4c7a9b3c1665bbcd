/*
 * Pins down how genomes are drawn, crossed, expressed, labelled and turned into a look. A genome
 * is a JSON object with a pair of alleles for each of twelve loci; random_genome and cross fill it
 * from a seed, express turns one pair into a value, phenotype does so for the whole genome, and
 * visual reads the phenotype. Draws are made locus by locus in name order, so a change in their
 * order or number alters the results for the same seed. The exact genomes in the golden tests
 * catch this, while the sampling tests check rates.
 */
#include "rules/genetics/genetics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tolvary {
namespace {

Json parse(const char* text) {
  auto j = parse_json(text);
  EXPECT_TRUE(j.has_value()) << text;
  return j.value_or(Json());
}

// A valid genome with chosen pairs put over a fixed random one.
Genome with_pairs(const std::map<std::string, std::vector<std::string>>& pairs) {
  // The fixed seed makes the genomes built here equal outside the chosen loci. The alleles are
  // stored unchecked, so a test can put in one that its locus does not know.
  Genome g = Genetics::random_genome(nullptr, 99);
  for (const auto& [locus, alleles] : pairs) g[locus] = alleles;
  return g;
}

TEST(Genetics, LociInNameOrder) {
  // This is also the order of the draws, which is why a new or renamed locus can shift the results
  // of those after it.
  const std::vector<std::string> want = {
      "affinity_a", "affinity_b", "body_size", "coat_hue",   "coat_pattern", "ear_shape",
      "eye_color",  "horns",      "rare_glow", "tail_shape", "talent_bias",  "temperament"};
  EXPECT_EQ(Genetics::loci(), want);
  EXPECT_EQ(Genetics::find_locus("coat_hue")->label, "Pelage");
  EXPECT_EQ(Genetics::find_locus("pelage"), nullptr);
}

// Client and server compute wild genomes and eggs on both ends: these values are frozen.
TEST(Genetics, GoldenGenome) {
  SpeciesData species;
  species.affinities = {"Feu", "Eau"};
  // The first affinity fills both places of affinity_a and the second both of affinity_b, so these
  // two pairs do not come from the seed.
  EXPECT_EQ(Genetics::random_genome(&species, 20260101), parse(R"({
    "affinity_a": ["Feu", "Feu"], "affinity_b": ["Eau", "Eau"],
    "body_size": ["moyenne", "menue"], "coat_hue": ["azur", "azur"],
    "coat_pattern": ["uni", "taches"], "ear_shape": ["pointues", "pointues"],
    "eye_color": ["bleu", "noir"], "horns": ["aucune", "aucune"], "rare_glow": ["non", "non"],
    "tail_shape": ["fine", "fine"], "talent_bias": ["vitesse", "vitesse"],
    "temperament": ["vif", "posé"]})"));
}

TEST(Genetics, GoldenCrossWithEarlyMutation) {
  const Genome a = Genetics::random_genome(nullptr, 1);
  const Genome b = Genetics::random_genome(nullptr, 2);
  const CrossResult r = Genetics::cross(a, b, 33);
  // The mutation at the third locus leaves the draws of every later locus in place.
  EXPECT_EQ(r.to_dict(), parse(R"({
    "genome": {
      "affinity_a": ["Lumière", "Nature"], "affinity_b": ["Vent", "Terre"],
      "body_size": ["grande", "moyenne"], "coat_hue": ["azur", "rose"],
      "coat_pattern": ["rayures", "uni"], "ear_shape": ["pointues", "pointues"],
      "eye_color": ["vert", "bleu"], "horns": ["petites", "aucune"], "rare_glow": ["non", "non"],
      "tail_shape": ["touffue", "fine"], "talent_bias": ["défense", "vitesse"],
      "temperament": ["vif", "vif"]},
    "mutations": [{"locus": "body_size", "from": "moyenne", "to": "grande"}],
    "seed": 33, "version": 1})"));
  EXPECT_EQ(Genetics::cross(a, b, 33).genome, r.genome);
}

TEST(Genetics, CrossSkipsAMissingLocusWithoutItsDraws) {
  Genome a = Genetics::random_genome(nullptr, 1);
  a.erase("coat_hue");
  // Compared with the full cross above, body_size comes before the gap and is unchanged, while
  // coat_pattern goes from rayures/uni to rayures/rayures and eye_color from vert/bleu to vert/or.
  const CrossResult r = Genetics::cross(a, Genetics::random_genome(nullptr, 2), 33);
  // coat_pattern now takes the draws coat_hue would have made.
  EXPECT_EQ(r.genome, parse(R"({
    "affinity_a": ["Lumière", "Nature"], "affinity_b": ["Vent", "Terre"],
    "body_size": ["grande", "moyenne"], "coat_pattern": ["rayures", "rayures"],
    "ear_shape": ["pointues", "pointues"], "eye_color": ["vert", "or"],
    "horns": ["petites", "aucune"], "rare_glow": ["non", "non"], "tail_shape": ["touffue", "fine"],
    "talent_bias": ["défense", "défense"], "temperament": ["vif", "vif"]})"));
  EXPECT_FALSE(Genetics::is_valid(r.genome));

  // Three alleles are no pair, so horns is skipped as if it were missing. A parent that is no
  // object has no loci at all, and the child comes out empty.
  Genome three = Genetics::random_genome(nullptr, 2);
  three["horns"] = {"aucune", "aucune", "petites"};
  EXPECT_FALSE(Genetics::cross(three, a, 5).genome.contains("horns"));
  EXPECT_TRUE(Genetics::cross(Json("pas un génome"), a, 5).genome.empty());
}

TEST(Genetics, RandomGenomeIsSeededAndValid) {
  // 4294967295 is the greatest unsigned 32-bit value and 1 << 40 lies beyond it, so wide seeds are
  // covered too.
  for (int64_t seed : {0LL, 1LL, 4294967295LL, 1LL << 40}) {
    const Genome g = Genetics::random_genome(nullptr, seed);
    EXPECT_TRUE(Genetics::is_valid(g)) << seed;
    EXPECT_EQ(g, Genetics::random_genome(nullptr, seed));
  }
  EXPECT_NE(Genetics::random_genome(nullptr, 1), Genetics::random_genome(nullptr, 2));
}

TEST(Genetics, DrawsFollowTheWeights) {
  // The seeds are fixed, so each run gives the same counts. For a share of 0.3 the standard error
  // at 20000 draws is about 0.0032, and the tolerance of 0.015 is more than four times that.
  const int n = 20000;
  std::map<std::string, int> hue;
  int glow_alleles = 0;
  for (int seed = 0; seed < n; ++seed) {
    const Genome g = Genetics::random_genome(nullptr, seed);
    ++hue[g["coat_hue"][0].get<std::string>()];
    for (const Json& allele : g["rare_glow"]) glow_alleles += allele == "oui" ? 1 : 0;
  }
  const std::map<std::string, double> want = {
      {"azur", 0.3}, {"ambre", 0.3}, {"rose", 0.2}, {"blanc", 0.2}};
  for (const auto& [allele, share] : want)
    EXPECT_NEAR(hue[allele] / static_cast<double>(n), share, 0.015) << allele;
  // Both alleles of each genome are counted, hence 2 * n: 0.05 is the chance per allele, not per
  // genome.
  EXPECT_NEAR(glow_alleles / (2.0 * n), 0.05, 0.006);
}

TEST(Genetics, AffinitiesComeFromTheSpecies) {
  const int64_t seed = 4242;
  const Genome none = Genetics::random_genome(nullptr, seed);
  SpeciesData feu_eau;
  feu_eau.affinities = {"Feu", "Eau"};
  const Genome two = Genetics::random_genome(&feu_eau, seed);
  SpeciesData nature;
  nature.affinities = {"Nature"};
  const Genome one = Genetics::random_genome(&nature, seed);
  SpeciesData swapped;  // elements that are not alleles of their loci
  swapped.affinities = {"Eau", "Feu"};
  const Genome foreign = Genetics::random_genome(&swapped, seed);

  EXPECT_EQ(two["affinity_a"], Json({"Feu", "Feu"}));
  EXPECT_EQ(two["affinity_b"], Json({"Eau", "Eau"}));
  EXPECT_EQ(one["affinity_a"], Json({"Nature", "Nature"}));
  // A single affinity sets affinity_a alone; affinity_b keeps the pair the seed gives without a
  // species.
  EXPECT_EQ(one["affinity_b"], none["affinity_b"]);
  EXPECT_EQ(foreign["affinity_a"], none["affinity_a"]);
  EXPECT_EQ(foreign["affinity_b"], none["affinity_b"]);
  // The species never moves the draws of the other loci.
  for (const std::string& locus : Genetics::loci()) {
    if (locus.starts_with("affinity_")) continue;
    EXPECT_EQ(two[locus], none[locus]) << locus;
    EXPECT_EQ(one[locus], none[locus]) << locus;
  }

  Genome fixed = none;
  SpeciesData lumiere_vent;
  lumiere_vent.affinities = {"Lumière", "Vent"};
  // Changes the genome in place, and leaves a value that is no object as it was, as the text below
  // shows.
  Genetics::fix_affinities(fixed, lumiere_vent);
  EXPECT_EQ(fixed["affinity_a"], Json({"Lumière", "Lumière"}));
  EXPECT_EQ(fixed["affinity_b"], Json({"Vent", "Vent"}));
  Json not_a_genome = "texte";
  Genetics::fix_affinities(not_a_genome, feu_eau);
  EXPECT_EQ(not_a_genome, "texte");
}

TEST(Genetics, CrossMutatesAtMostOnceAtTheExpectedRate) {
  const Genome a = Genetics::random_genome(nullptr, 1);
  const Genome b = Genetics::random_genome(nullptr, 2);
  const int n = 100000;
  int mutated = 0;
  for (int seed = 1; seed <= n; ++seed) {
    const CrossResult r = Genetics::cross(a, b, seed);
    ASSERT_LE(r.mutations.size(), 1u) << seed;
    ASSERT_TRUE(Genetics::is_valid(r.genome)) << seed;
    if (r.mutations.empty()) continue;
    ++mutated;
    const Mutation& m = r.mutations[0];
    EXPECT_NE(m.from, m.to);
    const Json& pair = r.genome[m.locus];
    EXPECT_TRUE(pair[0] == m.to || pair[1] == m.to) << seed;
  }
  // Each of the twelve loci escapes mutation with a chance of 0.998, so all do with 0.998^12,
  // about 0.9763. The expected rate is near 0.0237, or some 2374 of 100000 crosses.
  EXPECT_NEAR(mutated / static_cast<double>(n), 1.0 - std::pow(0.998, 12), 0.002);
}

TEST(Genetics, Express) {
  struct Case {
    const char* locus;
    Json pair;
    Json want;
  };
  // Two alleles of equal rank are joined with + in name order, whichever comes first in the pair;
  // otherwise the dominant one wins, as azur over blanc. body_size and temperament give the mean
  // of two numbers: menue 0.9 and grande 1.1 make 1.0. A nullptr here is JSON null.
  const Case cases[] = {
      {"coat_hue", {"azur", "ambre"}, "ambre+azur"},
      {"coat_hue", {"ambre", "azur"}, "ambre+azur"},
      {"coat_hue", {"blanc", "azur"}, "azur"},
      {"coat_hue", {"rose", "rose"}, "rose"},
      {"eye_color", {"noir", "or"}, "noir"},
      {"affinity_a", {"Lumière", "Feu"}, "Feu+Lumière"},
      {"talent_bias", {"défense", "attaque"}, "attaque+défense"},
      {"tail_shape", {"fine", "panache"}, "panache"},
      {"rare_glow", {"oui", "non"}, "non"},
      {"body_size", {"menue", "grande"}, 1.0},
      {"temperament", {"calme", "posé"}, 0.35},
      // Not expressible: unknown locus, not a pair, unknown allele.
      {"pelage", {"azur", "azur"}, nullptr},
      {"coat_hue", {"azur", "azur", "azur"}, nullptr},
      {"coat_hue", {"Azur", "azur"}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Genetics::express(c.locus, c.pair), c.want) << c.locus << " " << c.pair;
  }
}

TEST(Genetics, PhenotypeExpressesEveryLocus) {
  const Phenotype p = Genetics::phenotype(with_pairs({{"coat_hue", {"azur", "ambre"}},
                                                      {"body_size", {"menue", "moyenne"}},
                                                      {"horns", {"petites", "aucune"}}}));
  EXPECT_EQ(p.size(), 12u);
  EXPECT_EQ(p["coat_hue"], "ambre+azur");
  EXPECT_DOUBLE_EQ(p["body_size"].get<double>(), 0.95);
  EXPECT_EQ(p["horns"], "aucune");

  // One locus is missing and another has a single allele; both are left out, so 12 - 2 = 10 values
  // remain.
  Genome partial = with_pairs({});
  partial.erase("horns");
  partial["eye_color"] = {"noir"};
  const Phenotype q = Genetics::phenotype(partial);
  EXPECT_EQ(q.size(), 10u);
  EXPECT_FALSE(q.contains("horns"));
  EXPECT_FALSE(q.contains("eye_color"));
}

TEST(Genetics, Punnett) {
  const auto odds = [](const char* locus, std::vector<std::string> a, std::vector<std::string> b) {
    return Genetics::punnett(with_pairs({{locus, a}}), with_pairs({{locus, b}}), locus);
  };
  const auto as_pairs = [](const std::vector<Odds>& list) {
    std::vector<std::pair<Json, double>> out;
    for (const Odds& o : list) out.emplace_back(o.value, o.chance);
    return out;
  };
  using Want = std::vector<std::pair<Json, double>>;

  // Of the four ways to combine the alleles three contain azur, which hides blanc: 3/4 and 1/4.
  EXPECT_EQ(as_pairs(odds("coat_hue", {"azur", "blanc"}, {"azur", "blanc"})),
            (Want{{"azur", 0.75}, {"blanc", 0.25}}));
  // Equal odds are not put in name order: azur+rose stands before ambre+rose.
  EXPECT_EQ(as_pairs(odds("coat_hue", {"azur", "ambre"}, {"rose", "rose"})),
            (Want{{"azur+rose", 0.5}, {"ambre+rose", 0.5}}));
  EXPECT_EQ(as_pairs(odds("rare_glow", {"oui", "oui"}, {"oui", "oui"})), (Want{{"oui", 1.0}}));

  // The four combinations give 0.9 once, 1.0 twice and 1.1 once, and the two equal ones are merged
  // into one entry of 0.5.
  const auto sizes = odds("body_size", {"menue", "grande"}, {"menue", "grande"});
  ASSERT_EQ(sizes.size(), 3u);
  const double want_value[] = {0.9, 1.0, 1.1};
  const double want_chance[] = {0.25, 0.5, 0.25};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(sizes[i].value.get<double>(), want_value[i], 1e-12);
    EXPECT_DOUBLE_EQ(sizes[i].chance, want_chance[i]);
  }

  // One allele unknown to the locus empties the whole list, rather than just the combinations that
  // use it. A parent without the locus does the same.
  EXPECT_TRUE(odds("coat_hue", {"azur", "vert"}, {"azur", "blanc"}).empty());
  EXPECT_TRUE(Genetics::punnett(with_pairs({}), Json::object(), "coat_hue").empty());
}

TEST(Genetics, LabelsOfDiscreteValues) {
  EXPECT_EQ(Genetics::label("coat_hue", "ambre+azur"), "ambre et azur");
  EXPECT_EQ(Genetics::label("affinity_a", "Feu+Lumière"), "Feu et Lumière");
  EXPECT_EQ(Genetics::label("tail_shape", "panache"), "panache");
}

// The sheet labels the unsnapped mean, the breeding odds the snapped key: they can differ.
TEST(Genetics, LabelsOfQuantitativeMeans) {
  struct Case {
    const char* locus;
    const char* x;
    const char* y;
    const char* mean_label;
    const char* key_label;
  };
  const Case cases[] = {
      {"body_size", "menue", "menue", "menue", "menue"},
      {"body_size", "menue", "moyenne", "menue", "moyenne"},
      {"body_size", "moyenne", "moyenne", "moyenne", "moyenne"},
      {"body_size", "moyenne", "grande", "moyenne", "moyenne"},
      {"body_size", "grande", "grande", "grande", "grande"},
      {"body_size", "menue", "grande", "moyenne", "moyenne"},
      {"temperament", "calme", "calme", "calme", "calme"},
      {"temperament", "calme", "posé", "calme", "posé"},
      {"temperament", "posé", "posé", "posé", "posé"},
      {"temperament", "posé", "vif", "posé", "posé"},
      {"temperament", "vif", "vif", "vif", "vif"},
  };
  for (const Case& c : cases) {
    const Json mean = Genetics::express(c.locus, {c.x, c.y});
    EXPECT_EQ(Genetics::label(c.locus, mean), c.mean_label) << c.x << "/" << c.y;
    // Parents that are pure for x and for y can only have x/y children, so punnett returns a
    // single entry. For menue/moyenne the mean 0.95 is labelled menue, while the snapped key is
    // labelled moyenne.
    const auto odds = Genetics::punnett(with_pairs({{c.locus, {c.x, c.x}}}),
                                        with_pairs({{c.locus, {c.y, c.y}}}), c.locus);
    ASSERT_EQ(odds.size(), 1u);
    EXPECT_EQ(Genetics::label(c.locus, odds[0].value), c.key_label) << c.x << "/" << c.y;
  }
}

TEST(Genetics, Visual) {
  struct Case {
    const char* phenotype;
    Visual want;
  };
  // Two joined colours give the mean of their tints: azur has red 0.55, and 0.775 is halfway from
  // there to 1.0. An unknown or absent colour gives white, an absent size 1.0 and an absent glow
  // false.
  const Case cases[] = {
      {R"({"coat_hue": "ambre+azur", "rare_glow": "non"})", {{0.775, 0.725, 0.675}, 1.0, false}},
      {R"({"coat_hue": "azur", "body_size": 1.05, "rare_glow": "oui"})",
       {{0.55, 0.75, 1.0}, 1.05, true}},
      {R"({"coat_hue": "rose", "body_size": 0.9})", {{1.0, 0.65, 0.8}, 0.9, false}},
      {R"({"coat_hue": "vert"})", {{1.0, 1.0, 1.0}, 1.0, false}},
      {"{}", {{1.0, 1.0, 1.0}, 1.0, false}},
  };
  for (const Case& c : cases) {
    const Visual v = Genetics::visual(parse(c.phenotype));
    EXPECT_NEAR(v.tint.r, c.want.tint.r, 1e-12) << c.phenotype;
    EXPECT_NEAR(v.tint.g, c.want.tint.g, 1e-12) << c.phenotype;
    EXPECT_NEAR(v.tint.b, c.want.tint.b, 1e-12) << c.phenotype;
    EXPECT_DOUBLE_EQ(v.scale, c.want.scale) << c.phenotype;
    EXPECT_EQ(v.glow, c.want.glow) << c.phenotype;
  }
}

TEST(Genetics, IsValid) {
  const Genome good = with_pairs({});
  EXPECT_TRUE(Genetics::is_valid(good));

  // Each copy breaks a single rule, so a failure points to the one that is no longer checked. azur
  // is a known allele, but not at horns; pose lacks the accent of posé, and Azur differs in case
  // alone.
  Genome eleven = good;
  eleven.erase("temperament");
  Genome three = good;
  three["coat_hue"] = {"azur", "azur", "blanc"};
  Genome one = good;
  one["coat_hue"] = {"azur"};
  Genome cased = good;
  cased["coat_hue"] = {"Azur", "blanc"};
  Genome unaccented = good;
  unaccented["temperament"] = {"pose", "vif"};
  Genome other_locus = good;
  other_locus["horns"] = {"azur", "aucune"};
  Genome number = good;
  number["horns"] = {1, "aucune"};
  Genome not_list = good;
  not_list["horns"] = "aucune";
  for (const Genome& bad : {eleven, three, one, cased, unaccented, other_locus, number, not_list,
                            Json::object(), Json("texte")}) {
    EXPECT_FALSE(Genetics::is_valid(bad)) << bad;
  }
}

}  // namespace
}  // namespace tolvary
