/*
 * Pins down how a creature is stored, read back and created. A creature becomes a JSON record
 * through to_dict and is rebuilt by from_dict, first from a fully filled example, then from empty
 * records and a table of damaged ones, where reading has to end in a usable value. The remaining
 * tests cover the need setter, the generated ids and the two ways create starts a life, hatched or
 * as an egg. The expected numbers repeat the creature's own defaults and limits, so a change to
 * one of those has to be made here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "base/random.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_data.h"

using namespace tolvary;

namespace {

// Uses values away from a new creature's, such as "refuge" where a new one has "village", so that
// a field lost on the way back shows up as a difference. Energy at 0 and hygiene at 100 sit on the
// ends of the need range and must pass the clamp unchanged.
CreatureState full_creature() {
  CreatureState c;
  c.creature_uuid = "0b4c1f2e-3d5a-4b6c-8d7e-9f0a1b2c3d4e";
  c.species_id = "lumeli";
  c.owner_id = "local";
  c.nickname = "Lulu l'Étoile";
  // The .5 and .25 second parts are exact in binary at this size, so strict equality after the
  // round trip proves that times are not rounded to whole seconds.
  c.egg_laid_utc = 1.7e9 - 7200.5;
  c.birth_utc = 1.7e9;
  c.last_simulated_utc = 1.7e9 + 3600.25;
  c.life_stage = Stage::JUVENILE;
  c.genome_version = 2;
  c.genome = {{"loci", {{"a", 1}, {"b", 2}}}};
  c.parent_a_uuid = "pa";
  c.parent_b_uuid = "pb";
  c.generation = 3;
  c.need(Need::HEALTH) = 55.5;
  c.need(Need::HUNGER) = 12.25;
  c.need(Need::ENERGY) = 0.0;
  c.need(Need::HYGIENE) = 100.0;
  c.need(Need::HAPPINESS) = 33.0;
  c.need(Need::TRUST) = 66.0;
  c.experience = 1234;
  c.learned_skills = {"saut", "roulade"};
  c.personality = {{"humeur", "joueur"}};
  c.evolution_history = {{0, 1.7e9 - 7200.5}, {1, 1.7e9}, {2, 1.7e9 + 43200}};
  c.breeding_cooldown_utc = 1.8e9;
  c.location = "refuge";
  c.is_active_companion = true;
  c.is_sleeping = true;
  c.sick = true;
  c.neglect_hours = 4.5;
  c.birth_record = {{"op_id", "breed-1"}, {"seed", 42}, {"ancestors", {{"pa", 1}, {"pb", 1}}}};
  return c;
}

// Compares the two records, so a field that to_dict leaves out would look equal on both sides; the
// field count in the round trip test covers that case. The two lists are also compared directly,
// without going through JSON.
void expect_same(const CreatureState& a, const CreatureState& b) {
  EXPECT_EQ(a.to_dict(), b.to_dict());
  EXPECT_EQ(a.evolution_history, b.evolution_history);
  EXPECT_EQ(a.learned_skills, b.learned_skills);
}

}  // namespace

TEST(CreatureRecord, RoundTripKeepsEveryField) {
  const CreatureState c = full_creature();
  const Json record = c.to_dict();
  // A new saved field raises this count. It also needs a non-default value in full_creature, or
  // its loss in from_dict would go unseen.
  EXPECT_EQ(record.size(), 31u);  // "schema_version" and the 30 fields
  EXPECT_EQ(record["schema_version"], SCHEMA_VERSION);
  EXPECT_EQ(record["life_stage"], 2);
  expect_same(CreatureState::from_dict(record), c);
  // Through the text form too, as a save does.
  const auto reparsed = parse_json(save_text(record));
  // Ends the test if the text does not parse, since the next line dereferences the result.
  ASSERT_TRUE(reparsed);
  expect_same(CreatureState::from_dict(*reparsed), c);
}

TEST(CreatureRecord, NestedValuesAreCopies) {
  CreatureState c = full_creature();
  Json record = c.to_dict();
  // Writes into the finished record, below its top level: if the record shared its nested tables
  // with the creature, c.genome would now read 99 instead of 1.
  record["genome"]["loci"]["a"] = 99;
  record["birth_record"]["seed"] = 7;
  EXPECT_EQ(c.genome["loci"]["a"], 1);
  EXPECT_EQ(c.birth_record["seed"], 42);
  const CreatureState back = CreatureState::from_dict(record);
  // The same check in the other direction: the record changes after reading, and the creature
  // built from it must keep "joueur".
  record["personality"]["humeur"] = "grognon";
  EXPECT_EQ(back.personality["humeur"], "joueur");
}

TEST(CreatureRecord, EmptyRecordGivesNewObject) {
  for (const Json& record : {Json::object(), Json(nullptr), Json::array({1, 2}), Json("x")}) {
    const CreatureState c = CreatureState::from_dict(record);
    EXPECT_EQ(c.creature_uuid, "");
    EXPECT_EQ(c.species_id, "");
    EXPECT_EQ(c.life_stage, Stage::EGG);
    EXPECT_EQ(c.location, "village");
    EXPECT_EQ(c.genome_version, 1);
    // One value per need, so this array must grow with NEEDS: the loop runs to NEEDS.size() and
    // uses the same index here.
    const double want[] = {80, 80, 80, 80, 20, 100};  // NEEDS order
    for (size_t i = 0; i < NEEDS.size(); ++i) EXPECT_EQ(c.get_need(NEEDS[i]), want[i]) << NEEDS[i];
    EXPECT_TRUE(c.genome.is_object() && c.genome.empty());
    EXPECT_TRUE(c.birth_record.is_object() && c.birth_record.empty());
  }
}

TEST(CreatureRecord, TolerantReadingOfBadInputs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  // Each case damages one top-level field and leaves the others absent. The checks take auto& but
  // are handed a const creature, so they can only use const members.
  struct Case {
    const char* what;
    Json record;
    std::function<void(const CreatureState&)> check;
  };
  // Numbers beyond a limit go to the nearest one, and fractions are cut, so stage 2.9 reads as 2.
  // NaN falls back to the default, as energy does to 80. Text is converted where it can be, so "3"
  // gives stage 3. An unusable value in a text field gives an empty string, not the default: a
  // list as location reads as "", while a missing location reads as "village".
  const Case cases[] = {
      {"stage above", {{"life_stage", 7}}, [](auto& c) { EXPECT_EQ(c.life_stage, Stage::ADULT); }},
      {"stage below", {{"life_stage", -1}}, [](auto& c) { EXPECT_EQ(c.life_stage, Stage::EGG); }},
      {"stage real",
       {{"life_stage", 2.9}},
       [](auto& c) { EXPECT_EQ(c.life_stage, Stage::JUVENILE); }},
      {"stage huge",
       {{"life_stage", 1e300}},
       [](auto& c) { EXPECT_EQ(c.life_stage, Stage::ADULT); }},
      {"stage -inf", {{"life_stage", -inf}}, [](auto& c) { EXPECT_EQ(c.life_stage, Stage::EGG); }},
      {"stage text",
       {{"life_stage", "3"}},
       [](auto& c) { EXPECT_EQ(c.life_stage, Stage::ADOLESCENT); }},
      {"stage list", {{"life_stage", {1}}}, [](auto& c) { EXPECT_EQ(c.life_stage, Stage::EGG); }},
      {"hunger above", {{"hunger", 150}}, [](auto& c) { EXPECT_EQ(c.need(Need::HUNGER), 100.0); }},
      {"hunger below", {{"hunger", -5}}, [](auto& c) { EXPECT_EQ(c.need(Need::HUNGER), 0.0); }},
      {"health inf", {{"health", inf}}, [](auto& c) { EXPECT_EQ(c.need(Need::HEALTH), 100.0); }},
      {"trust -1e300", {{"trust", -1e300}}, [](auto& c) { EXPECT_EQ(c.need(Need::TRUST), 0.0); }},
      {"energy NaN", {{"energy", nan}}, [](auto& c) { EXPECT_EQ(c.need(Need::ENERGY), 80.0); }},
      {"hygiene object", {{"hygiene", {{"a", 1}}}}, [](auto& c) { EXPECT_EQ(c.need(Need::HYGIENE), 80.0); }},
      {"neglect negative",
       {{"neglect_hours", -3}},
       [](auto& c) { EXPECT_EQ(c.neglect_hours, 0.0); }},
      {"neglect NaN", {{"neglect_hours", nan}}, [](auto& c) { EXPECT_EQ(c.neglect_hours, 0.0); }},
      {"experience huge",
       {{"experience", 1e300}},
       [](auto& c) { EXPECT_EQ(c.experience, std::numeric_limits<int32_t>::max()); }},
      {"experience -inf",
       {{"experience", -inf}},
       [](auto& c) { EXPECT_EQ(c.experience, std::numeric_limits<int32_t>::min()); }},
      {"generation real", {{"generation", 2.7}}, [](auto& c) { EXPECT_EQ(c.generation, 2); }},
      {"genome_version NaN",
       {{"genome_version", nan}},
       [](auto& c) { EXPECT_EQ(c.genome_version, 1); }},
      {"birth inf", {{"birth_utc", inf}}, [](auto& c) { EXPECT_TRUE(std::isfinite(c.birth_utc)); }},
      {"utc NaN",
       {{"last_simulated_utc", nan}},
       [](auto& c) { EXPECT_EQ(c.last_simulated_utc, 0.0); }},
      {"nickname number", {{"nickname", 12}}, [](auto& c) { EXPECT_EQ(c.nickname, "12"); }},
      {"nickname null", {{"nickname", nullptr}}, [](auto& c) { EXPECT_EQ(c.nickname, ""); }},
      {"location list", {{"location", {"refuge"}}}, [](auto& c) { EXPECT_EQ(c.location, ""); }},
      {"species object",
       {{"species_id", {{"id", "x"}}}},
       [](auto& c) { EXPECT_EQ(c.species_id, ""); }},
      {"sleeping number", {{"is_sleeping", 1}}, [](auto& c) { EXPECT_TRUE(c.is_sleeping); }},
      {"sick text", {{"sick", "true"}}, [](auto& c) { EXPECT_TRUE(c.sick); }},
      {"companion list",
       {{"is_active_companion", {true}}},
       [](auto& c) { EXPECT_FALSE(c.is_active_companion); }},
      {"genome list", {{"genome", {1, 2}}}, [](auto& c) { EXPECT_TRUE(c.genome.empty()); }},
      {"personality text",
       {{"personality", "gai"}},
       [](auto& c) { EXPECT_TRUE(c.personality.is_object() && c.personality.empty()); }},
      {"skills mixed",
       {{"learned_skills", {"saut", 3, nullptr, {1}, true}}},
       [](auto& c) {
         // Order is kept, 3 and true turn into text, and the null and the nested list are dropped
         // instead of leaving empty names.
         EXPECT_EQ(c.learned_skills, (std::vector<std::string>{"saut", "3", "true"}));
       }},
      {"skills object",
       {{"learned_skills", {{"a", "b"}}}},
       [](auto& c) { EXPECT_TRUE(c.learned_skills.empty()); }},
      {"history malformed",
       {{"evolution_history",
         {7,
          "x",
          nullptr,
          {1, 2},
          Json::object(),
          {{"stage", 2.9}, {"utc", "12.5"}},
          {{"stage", "x"}, {"utc", inf}}}}},
       [](auto& c) {
         // Of the seven entries, the four that are not tables (7, "x", null and the list) are
         // dropped. The three tables stay, even the empty one, and the indexes below rely on that
         // count.
         ASSERT_EQ(c.evolution_history.size(), 3u);
         EXPECT_EQ(c.evolution_history[0], (EvolutionEntry{0, 0.0}));
         EXPECT_EQ(c.evolution_history[1], (EvolutionEntry{2, 12.5}));
         EXPECT_EQ(c.evolution_history[2].stage, 0);
         EXPECT_TRUE(std::isfinite(c.evolution_history[2].utc));
       }},
      {"history object",
       {{"evolution_history", {{"stage", 1}}}},
       [](auto& c) { EXPECT_TRUE(c.evolution_history.empty()); }},
      {"birth record list",
       {{"birth_record", {1}}},
       [](auto& c) { EXPECT_TRUE(c.birth_record.is_object() && c.birth_record.empty()); }},
      {"ancestors rebuilt",
       {{"birth_record",
         {{"seed", 5},
          {"ancestors", {{"u1", 2.0}, {"u2", "3"}, {"u3", "x"}, {"u4", {1}}, {"u5", 1e300}}}}}},
       [](auto& c) {
         EXPECT_EQ(c.birth_record["seed"], 5);
         const Json& a = c.birth_record["ancestors"];
         // Here an unreadable value removes its entry instead of becoming 0: u3 ("x") and u4 (a
         // list) vanish, while "3" becomes 3 and 1e300 stops at the int32 maximum.
         EXPECT_EQ(a, (Json{{"u1", 2}, {"u2", 3}, {"u5", std::numeric_limits<int32_t>::max()}}));
         // JSON equality treats 2.0 and 2 as the same number, so the integer type needs its own
         // check.
         EXPECT_TRUE(a["u1"].is_number_integer());
       }},
      {"ancestors not a table",
       {{"birth_record", {{"ancestors", "u1"}}}},
       [](auto& c) { EXPECT_EQ(c.birth_record["ancestors"], "u1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(CreatureState::from_dict(c.record));
  }
}

TEST(CreatureRecord, NeedsOnlyChangeThroughTheClampingSetter) {
  CreatureState c;
  c.set_need("hunger", 120);
  EXPECT_EQ(c.get_need("hunger"), 100.0);
  c.set_need("health", -4);
  EXPECT_EQ(c.need(Need::HEALTH), 0.0);
  // NaN compares false with both limits, so a plain range test would let it through; trust must
  // still read 20, as in a new creature.
  c.set_need("trust", std::nan(""));
  EXPECT_EQ(c.need(Need::TRUST), 20.0);
  c.set_need("courage", 50);  // not a need
  EXPECT_EQ(c.get_need("courage"), 0.0);
  EXPECT_EQ(c.to_dict().count("courage"), 0u);
}

TEST(CreatureRecord, UuidsAreVersion4AndUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string u = CreatureState::new_uuid();
    ASSERT_EQ(u.size(), 36u);
    ASSERT_TRUE(is_uuid_v4(u)) << u;
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), which holds the version.
    // Index 19 starts the fourth group, whose variant digit must be 8, 9, a or b.
    EXPECT_EQ(u[14], '4');
    EXPECT_NE(std::string("89ab").find(u[19]), std::string::npos) << u;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(CreatureRecord, CreateHatchedAndEgg) {
  SpeciesData s;
  s.species_id = "vulpyr";
  s.display_name = "Vulpyr";
  s.incubation_hours = 2.0;
  const double t = 1.75e9;

  const CreatureState baby = CreatureState::create(s, "local", t, true);
  EXPECT_TRUE(is_uuid_v4(baby.creature_uuid));
  EXPECT_EQ(baby.species_id, "vulpyr");
  EXPECT_EQ(baby.nickname, "Vulpyr");
  EXPECT_EQ(baby.owner_id, "local");
  // A creature created hatched gets a laying time in the past: 2.0 hours of incubation is 7200
  // seconds before t. Its history starts at stage 1, with no egg entry.
  EXPECT_EQ(baby.egg_laid_utc, t - 7200);
  EXPECT_EQ(baby.birth_utc, t);
  EXPECT_EQ(baby.last_simulated_utc, t);
  EXPECT_EQ(baby.life_stage, Stage::BABY);
  EXPECT_EQ(baby.stage_name(), "Bébé");
  EXPECT_EQ(baby.evolution_history, (std::vector<EvolutionEntry>{{1, t}}));
  EXPECT_EQ(baby.location, "village");
  EXPECT_EQ(baby.need(Need::TRUST), 20.0);
  EXPECT_EQ(baby.need(Need::HEALTH), 100.0);

  const CreatureState egg = CreatureState::create(s, "local", t, false);
  EXPECT_NE(egg.creature_uuid, baby.creature_uuid);
  EXPECT_EQ(egg.egg_laid_utc, t);
  EXPECT_EQ(egg.birth_utc, t + 7200);
  EXPECT_EQ(egg.life_stage, Stage::EGG);
  EXPECT_EQ(egg.stage_name(), "Œuf");
  // Birth lies in the future for an egg, so its age is negative until it hatches: (t - (t + 7200))
  // / 3600 = -2.
  EXPECT_DOUBLE_EQ(egg.age_hours(t), -2.0);
  EXPECT_EQ(egg.evolution_history, (std::vector<EvolutionEntry>{{0, t}}));
}
