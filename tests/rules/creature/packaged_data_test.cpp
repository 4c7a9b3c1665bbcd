// The packaged species files and creature tuning table, read by the real loaders.
#include <gtest/gtest.h>

#include <set>

#include "base/file_io.h"
#include "base/log.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_catalog.h"

using namespace tolvary;

namespace {

// Names are compared exactly, accents and capitals included. "Normal" is left out on purpose of
// the checks below: it is accepted as the type of a move, but not as an affinity or a row of the
// type chart.
const std::set<std::string> ELEMENTS = {"Feu", "Eau", "Nature", "Lumière", "Terre", "Air", "Vent"};

// Every key the species reader knows: a key outside this list would be silently ignored.
const std::set<std::string> SPECIES_KEYS = {"species_id",
                                            "display_name",
                                            "description",
                                            "family",
                                            "affinities",
                                            "is_starter",
                                            "first_egg",
                                            "egg_hint",
                                            "is_hybrid",
                                            "incubation_hours",
                                            "baby_end_hours",
                                            "juvenile_end_hours",
                                            "adolescent_end_hours",
                                            "needs_decay_per_hour",
                                            "energy_recovery_per_hour",
                                            "taming_likes",
                                            "taming_dislikes",
                                            "taming_difficulty",
                                            "base_hp",
                                            "attack",
                                            "defense",
                                            "speed",
                                            "talent_name",
                                            "talent_affinity",
                                            "moves",
                                            "move_levels",
                                            "stage_scales",
                                            "body_color",
                                            "accent_color",
                                            "glow_color",
                                            "sprite_sheet",
                                            "sprite_frame",
                                            "evolution_strips",
                                            "portrait",
                                            "tux_sheets",
                                            "pet_kit",
                                            "vost_kit"};

// Covers the top-level keys of the tuning table only. Keys inside "moves" records are checked
// against MOVE_KEYS, and a new top-level setting has to be added here before the packaged table
// can use it.
const std::set<std::string> BALANCE_KEYS = {"offline_cap_hours",
                                            "offline_threshold_seconds",
                                            "need_floors",
                                            "health_risk_threshold",
                                            "health_loss_per_hour",
                                            "health_regen_per_hour",
                                            "sick_below_health",
                                            "cure_above_health",
                                            "sick_happiness_decay",
                                            "flee_after_neglect_hours",
                                            "neglect_recovery_per_hour",
                                            "remedy_health",
                                            "team_size",
                                            "boarding_level",
                                            "boarding_level_habitat",
                                            "boarding_recovery_per_hour",
                                            "zone_slots",
                                            "zone_elements",
                                            "zone_cost",
                                            "battle_min_hp_ratio",
                                            "rest_health",
                                            "incubation_parent_away_speed",
                                            "sleep_below_energy",
                                            "wake_above_energy",
                                            "night_sleep_below_energy",
                                            "refuge_rest_multiplier",
                                            "taming_patience",
                                            "taming_gain_liked",
                                            "taming_gain_neutral",
                                            "taming_gain_disliked",
                                            "taming_dislike_patience_cost",
                                            "taming_observe_gain",
                                            "refuge_capacity",
                                            "battle_stage_factor",
                                            "affinity_strengths",
                                            "affinity_bonus",
                                            "battle_stamina_max",
                                            "battle_stamina_regen",
                                            "damage_scale",
                                            "talent_cost",
                                            "talent_power",
                                            "protect_reduction",
                                            "soothe_base",
                                            "calm_lost_on_hit",
                                            "bond_bonus_max",
                                            "battle_turn_limit",
                                            "level_xp_step",
                                            "level_max",
                                            "level_stat_bonus",
                                            "level_talent_bonus",
                                            "breeding_min_health",
                                            "breeding_min_happiness",
                                            "breeding_min_trust",
                                            "breeding_cooldown_hours",
                                            "breeding_happiness_cost",
                                            "breeding_kinship_depth",
                                            "breeding_compatibility",
                                            "battle_min_energy",
                                            "battle_outcomes",
                                            "pacified_taming_head_start",
                                            "moves",
                                            "type_chart",
                                            "type_strong",
                                            "type_weak",
                                            "type_stab",
                                            "type_max",
                                            "type_min",
                                            "move_power_scale",
                                            "burn_damage",
                                            "burn_attack",
                                            "poison_damage",
                                            "stat_step",
                                            "stat_min",
                                            "stat_max",
                                            "action_effects",
                                            "action_cooldown_seconds",
                                            "interaction_range"};

// Keys allowed inside one move record. "type" and "kind" values are checked separately, on the
// loaded moves.
const std::set<std::string> MOVE_KEYS = {"name", "kind",   "cost",   "power",  "accuracy",
                                         "type", "effect", "chance", "amount", "priority"};

// Reads the file as plain JSON, next to the real loaders, because a loaded species or balance no
// longer shows which keys its file contained. The path is relative to the resources directory. A
// failure is recorded with EXPECT, as ASSERT cannot be used in a function that returns a value.
Json read_json(const std::string& rel) {
  std::string text;
  EXPECT_TRUE(read_file(join_path(resources_dir(), rel), text)) << rel;
  auto doc = parse_json(text);
  EXPECT_TRUE(doc && doc->is_object()) << rel;
  // Text that does not parse gives an empty table, so the caller's loops run zero times and the
  // test goes on with the failure already recorded.
  return doc ? *doc : Json::object();
}

// GoogleTest builds a new fixture for each test, so the catalog and the balance are loaded again
// each time and the message list starts empty.
struct Packaged : ::testing::Test {
  std::vector<std::string> warnings;
  LogSink previous;
  std::shared_ptr<const SpeciesCatalog> catalog;
  std::shared_ptr<const CreatureBalance> balance;
  void SetUp() override {
    // Must come before the two loads, or what they log would be missed. The level is ignored, so a
    // message of any level lands in warnings.
    previous = set_log_sink([this](LogLevel, const std::string& t) { warnings.push_back(t); });
    catalog = SpeciesCatalog::load();
    balance = CreatureBalance::load();
  }
  // The installed sink holds a pointer to this fixture. Putting the previous one back here keeps
  // later log calls from reaching an object that has been destroyed.
  void TearDown() override { set_log_sink(previous); }
};

}  // namespace

TEST_F(Packaged, EverySpeciesFileLoadsWithKnownFields) {
  EXPECT_TRUE(catalog->load_errors().empty());
  // Fatal on a mismatch because the loop uses one index for both lists. The catalog must also keep
  // the order of SPECIES_IDS, which the id comparison below checks position by position.
  ASSERT_EQ(catalog->ALL.size(), SpeciesCatalog::SPECIES_IDS.size());
  for (size_t i = 0; i < catalog->ALL.size(); ++i) {
    const SpeciesData& s = catalog->ALL[i];
    SCOPED_TRACE(s.species_id);
    EXPECT_EQ(s.species_id, SpeciesCatalog::SPECIES_IDS[i]);
    // The file name comes from the id, so "lumeli" is read from species/lumeli.json.
    const Json raw = read_json("species/" + s.species_id + ".json");
    for (const auto& [key, value] : raw.items()) {
      EXPECT_TRUE(SPECIES_KEYS.count(key)) << "unknown key " << key;
    }
    EXPECT_FALSE(s.display_name.empty());
    EXPECT_FALSE(s.affinities.empty());
    for (const auto& a : s.affinities) EXPECT_TRUE(ELEMENTS.count(a)) << a;
    EXPECT_TRUE(ELEMENTS.count(s.talent_affinity)) << s.talent_affinity;
    // One scale per life stage, from egg to adult.
    EXPECT_EQ(s.stage_scales.size(), 5u);
    EXPECT_FALSE(s.moves.empty());
    // Moves are named in the species file but defined in the balance table, so renaming or
    // removing one there breaks each species that still lists it.
    for (const auto& m : s.moves) EXPECT_TRUE(balance->moves.count(m)) << "move " << m;
    EXPECT_GT(s.incubation_hours, 0.0);
    // The two stage limits must strictly increase; equal values fail as well.
    EXPECT_LT(s.baby_end_hours, s.juvenile_end_hours);
    EXPECT_LT(s.juvenile_end_hours, s.adolescent_end_hours);
  }
  const SpeciesData* lumeli = catalog->by_id("lumeli");
  // by_id can return null, and the next line reads through the pointer, so this check has to be
  // fatal.
  ASSERT_NE(lumeli, nullptr);
  EXPECT_TRUE(lumeli->is_starter || lumeli->first_egg);  // test mode adopts it
  EXPECT_FALSE(catalog->starters().empty());
}

TEST_F(Packaged, HybridsAndCompatibilityAgree) {
  // Collects the child of each pair while the table is checked, for the reverse check on hybrids
  // further down.
  std::set<std::string> bred;
  for (const auto& [pair, child] : balance->breeding_compatibility) {
    SCOPED_TRACE(pair);
    const auto plus = pair.find('+');
    // Without a '+', find returns npos: the first substr would return the whole key, and npos + 1
    // wraps to 0, so the second would too. The split is therefore only done after this fatal
    // check.
    ASSERT_NE(plus, std::string::npos);
    // For a key such as "lumeli+vulpyr" the plus is at index 6, giving a = "lumeli" and b =
    // "vulpyr" from index 7 on.
    const std::string a = pair.substr(0, plus);
    const std::string b = pair.substr(plus + 1);
    // Fixing the order gives each pair a single spelling, so the same two parents cannot appear
    // twice with different children. The comparison is strict, so a species paired with itself
    // fails too.
    EXPECT_LT(a, b);  // the smaller id first
    EXPECT_NE(catalog->by_id(a), nullptr);
    EXPECT_NE(catalog->by_id(b), nullptr);
    EXPECT_NE(catalog->by_id(child), nullptr);
    bred.insert(child);
  }
  for (const auto& s : catalog->ALL) {
    // Checked in one direction: a species marked as hybrid must be the child of some pair, while
    // the child of a pair is not required to carry the mark.
    if (s.is_hybrid) {
      EXPECT_TRUE(bred.count(s.species_id)) << s.species_id << " has no pair";
    }
  }
}

TEST_F(Packaged, TuningTableUsesKnownFields) {
  // Filled during SetUp, which loads the species as well as the balance, so a message from either
  // load fails this test.
  EXPECT_TRUE(warnings.empty());
  const Json raw = read_json("balance/creature_balance.json");
  for (const auto& [key, value] : raw.items()) {
    EXPECT_TRUE(BALANCE_KEYS.count(key)) << "unknown key " << key;
  }
  for (const auto& [id, record] : read_object(raw, "moves").items()) {
    for (const auto& [key, value] : record.items()) {
      EXPECT_TRUE(MOVE_KEYS.count(key)) << id << ": unknown key " << key;
    }
  }
  const std::set<std::string> kinds = {"damage", "heal", "buff", "debuff", "status"};
  // Goes through the loaded moves, not the raw records, so the kind and type tested are the ones
  // the loader produced.
  for (const auto& [id, move] : balance->moves) {
    EXPECT_TRUE(kinds.count(move.kind)) << id;
    // "Normal" is the one move type outside ELEMENTS.
    EXPECT_TRUE(move.type == "Normal" || ELEMENTS.count(move.type)) << id;
  }
  // Both the row name and the names listed in it must be elements, so a misspelled one is reported
  // with its row. An element without a row is not reported.
  for (const auto& [element, row] : balance->type_chart) {
    EXPECT_TRUE(ELEMENTS.count(element)) << element;
    for (const auto& t : row.strong) EXPECT_TRUE(ELEMENTS.count(t)) << element << " " << t;
    for (const auto& t : row.weak) EXPECT_TRUE(ELEMENTS.count(t)) << element << " " << t;
  }
  // The care actions the game sends must exist.
  for (const char* action : {"feed", "play", "clean", "soothe"}) {
    // Only the presence of these four actions is checked, not their effects; an action renamed in
    // the table has to be renamed in this list too.
    EXPECT_TRUE(balance->action_effects.count(action)) << action;
  }
}
