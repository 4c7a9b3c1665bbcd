/*
 * Checks that species records and the balance table can be read from JSON that is wrong in places.
 * from_dict gets values of the wrong type or out of range and its result is compared field by
 * field; the load functions run against scratch folders. A bad value costs only itself: it is
 * dropped, clamped or replaced by a default, and the rest is still read. LogCapture must be alive
 * before a load for its lines to be seen, and loading one folder twice returns the same shared
 * object.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_io.h"
#include "base/log.h"
#include "base/random.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_catalog.h"
#include "rules/log_capture.h"

using namespace tolvary;
using tolvary::testing::LogCapture;

namespace {

// A scratch resources folder, removed afterwards.
struct TempResources {
  // Only the name is made here; the folder first exists when write runs. A test that never calls
  // write thus has a missing folder to load from.
  std::string dir =
      (std::filesystem::temp_directory_path() / ("tolvary-res-" + random_hex(12))).string();
  ~TempResources() { std::filesystem::remove_all(dir); }
  // A failed ASSERT leaves only this method, so the calling test goes on.
  void write(const std::string& rel, const std::string& text) const {
    const std::string path = join_path(dir, rel);
    ASSERT_TRUE(make_dirs(std::filesystem::path(path).parent_path().string()));
    ASSERT_EQ(write_file_whole(path, text), "");
  }
};

Json parse(const char* text) {
  auto j = parse_json(text);
  EXPECT_TRUE(j) << text;
  return j ? *j : Json();
}

SpeciesData named(const char* id, bool starter, bool first_egg) {
  SpeciesData s;
  s.species_id = id;
  s.is_starter = starter;
  s.first_egg = first_egg;
  return s;
}

}  // namespace

TEST(SpeciesData, TolerantReadingKeepsDefaults) {
  const SpeciesData d = SpeciesData::from_dict(parse(R"({
    "species_id": "kappou", "display_name": "Kappou", "affinities": ["Eau", 3, null],
    "incubation_hours": "x", "baby_end_hours": -4, "needs_decay_per_hour": {"hunger": 2, "energy": "7"},
    "move_levels": [1, 2.9, "x"], "stage_scales": [0.3, "big"], "body_color": [2, -1, 0.5],
    "accent_color": "#ffffff", "base_hp": 1e300, "speed": 7.8, "moves": "charge",
    "is_starter": 1, "first_egg": "oui", "pet_kit": "../../etc", "vost_kit": "kappou_2"
  })"));
  EXPECT_EQ(d.species_id, "kappou");
  EXPECT_EQ(d.affinities, (std::vector<std::string>{"Eau", "3"}));
  EXPECT_EQ(d.incubation_hours, 2.0);
  EXPECT_EQ(d.baby_end_hours, 0.0);
  EXPECT_EQ(d.decay_per_hour("hunger"), 2.0);
  EXPECT_EQ(d.decay_per_hour("energy"), 0.0);   // listed, but not a number: dropped
  EXPECT_EQ(d.decay_per_hour("hygiene"), 0.0);  // a given table replaces the default one
  // 2.9 loses its fraction, and the text entry becomes 1 rather than vanishing, so later entries
  // would keep their index. An index past the end, such as 9, also reads as 1.
  EXPECT_EQ(d.move_levels, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(d.move_level(2), 1);
  EXPECT_EQ(d.move_level(9), 1);
  // The unreadable entry becomes 0.5 and holds its place: BABY is index 1 and gets it.
  EXPECT_EQ(d.stage_scales, (std::vector<double>{0.3, 0.5}));
  EXPECT_EQ(d.stage_scale(Stage::BABY), 0.5);
  EXPECT_EQ(d.stage_scale(Stage::ADULT), 1.0);  // outside the list
  // Each channel is clamped to 0..1, so 2 becomes 1 and -1 becomes 0. An accent given as text
  // leaves the default.
  EXPECT_EQ(d.body_color, (Rgb{1.0, 0.0, 0.5}));
  EXPECT_EQ(d.accent_color, (Rgb{0.55, 0.75, 1.0}));
  // 1e300 stops at the greatest 32-bit value. Converting such a double straight to int is
  // undefined behaviour in C++, so the bound must be applied first.
  EXPECT_EQ(d.base_hp, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(d.speed, 7);
  EXPECT_TRUE(d.moves.empty());
  EXPECT_TRUE(d.is_starter);
  EXPECT_FALSE(d.first_egg);
  EXPECT_EQ(d.pet_kit, "");  // a kit that is no plain name never reaches a path
  EXPECT_EQ(d.vost_sheet_path(), "assets/licensed/vostassets/kappou_2.png");

  // Zero and negative difficulties go back to 1.0 instead of being clamped to a lower bound; 2.5
  // passes unchanged.
  for (const char* bad : {R"({"taming_difficulty": 0})", R"({"taming_difficulty": -2})"}) {
    EXPECT_EQ(SpeciesData::from_dict(parse(bad)).taming_difficulty, 1.0) << bad;
  }
  EXPECT_EQ(SpeciesData::from_dict(parse(R"({"taming_difficulty": 2.5})")).taming_difficulty, 2.5);

  // An array in place of the object is read as a record with no fields given.
  const SpeciesData empty = SpeciesData::from_dict(Json::array());
  EXPECT_EQ(empty.decay_per_hour("energy"), 10.0);
  EXPECT_EQ(empty.talent_name, "Talent");
  EXPECT_EQ(empty.move_levels, (std::vector<int>{1, 1, 1, 4}));
  EXPECT_EQ(empty.stage_scale(Stage::EGG), 0.6);
  EXPECT_EQ(empty.sprite_frame, 16);
}

TEST(SpeciesData, StageWordsFormsAndArtPaths) {
  const std::tuple<Stage, int, const char*> cases[] = {{Stage::EGG, 0, "egg"},
                                                       {Stage::BABY, 0, "baby"},
                                                       {Stage::JUVENILE, 1, "teen"},
                                                       {Stage::ADOLESCENT, 1, "teen"},
                                                       {Stage::ADULT, 2, "adult"}};
  for (const auto& [stage, form, word] : cases) {
    EXPECT_EQ(SpeciesData::evolution_form(stage), form);
    EXPECT_EQ(SpeciesData::pet_stage(stage), word);
  }
  SpeciesData s;
  EXPECT_EQ(s.pet_strip_path(Stage::BABY, "idle"), "");
  EXPECT_EQ(s.vost_sheet_path(), "");
  EXPECT_EQ(s.tux_sheet_for(Stage::ADULT), "");
  s.pet_kit = "mochi";
  EXPECT_EQ(s.pet_strip_path(Stage::JUVENILE, "walk_left"),
            "assets/licensed/loomcrafts/mochi/mochi_teen_walk_left.png");
  // With a single sheet even form 2 gets that one; with three sheets the form is the index, so
  // ADOLESCENT takes entry 1.
  s.tux_sheets = {"a.png"};
  EXPECT_EQ(s.tux_sheet_for(Stage::ADULT), "a.png");
  s.tux_sheets = {"a.png", "b.png", "c.png"};
  EXPECT_EQ(s.tux_sheet_for(Stage::ADOLESCENT), "b.png");
  EXPECT_EQ(VOST_ROWS[1], (std::pair<std::string_view, int>{"idle", 4}));
}

TEST(SpeciesCatalog, LooksUpOnlyTheLoadedList) {
  const SpeciesCatalog cat({named("lumeli", true, false), named("mochi", false, true),
                            named("vulpyr", true, false), named("lumeli", false, false),
                            named("bourgeon", false, true)});
  // The address is compared, not the content: by_id points into ALL, so the result must not
  // outlive the catalogue.
  EXPECT_EQ(cat.by_id("vulpyr"), &cat.ALL[2]);
  EXPECT_EQ(cat.by_id("lumeli"), &cat.ALL[0]);  // the first with that id
  for (const char* unknown : {"", "dragon", "../species/lumeli", "LUMELI"}) {
    EXPECT_EQ(cat.by_id(unknown), nullptr) << unknown;
  }
  const auto starters = cat.starters();
  ASSERT_EQ(starters.size(), 2u);
  EXPECT_EQ(starters[0]->species_id, "lumeli");
  EXPECT_EQ(starters[1]->species_id, "vulpyr");
  const auto eggs = cat.first_eggs();
  ASSERT_EQ(eggs.size(), 2u);
  EXPECT_EQ(eggs[0]->species_id, "mochi");
  EXPECT_EQ(eggs[1]->species_id, "bourgeon");
}

TEST(SpeciesCatalog, LoadsOnceAndSkipsBrokenFiles) {
  TempResources res;
  res.write("species/vulpyr.json", R"({"species_id": "vulpyr", "display_name": "Vulpyr"})");
  // The id differs from the file name: the record is kept as lumeli, and the mismatch still counts
  // as an error.
  res.write("species/lumeli.json", R"({"species_id": "autre", "display_name": "Lumeli"})");
  res.write("species/mochi.json", "{ pas du json");
  res.write("species/dragon.json", R"({"species_id": "dragon"})");  // not in the catalogue
  LogCapture log;
  const auto cat = SpeciesCatalog::load(res.dir);
  ASSERT_EQ(cat->ALL.size(), 2u);
  EXPECT_EQ(cat->ALL[0].species_id, "lumeli");  // catalogue order, id from the file name
  EXPECT_EQ(cat->ALL[1].species_id, "vulpyr");
  EXPECT_EQ(cat->by_id("dragon"), nullptr);
  EXPECT_EQ(cat->by_id("autre"), nullptr);
  // 27 missing files, one malformed, one with a foreign id.
  EXPECT_EQ(cat->load_errors().size(), 29u);
  // With vulpyr, which loads without error, the catalogue names 30 species: 27 + 1 + 1 + 1.
  // dragon.json adds no error, and the log has the errors in the same order.
  EXPECT_EQ(log.lines, cat->load_errors());
  EXPECT_EQ(SpeciesCatalog::load(res.dir), cat);
  EXPECT_EQ(log.lines.size(), 29u);  // the second call read nothing
}

TEST(CreatureBalance, DefaultsAndFloors) {
  const CreatureBalance b;
  EXPECT_EQ(b.floor_of("trust"), 0.0);
  EXPECT_EQ(b.floor_of("health"), 30.0);
  EXPECT_EQ(b.floor_of("energy"), 5.0);
  EXPECT_EQ(b.battle_outcomes.at("victory").experience, 20);
  EXPECT_EQ(b.battle_outcomes.at("fled").experience, 0);
  EXPECT_EQ(b.action_effects.at("play")[1], (std::pair<std::string, double>{"energy", -10.0}));
  EXPECT_EQ(b.zone_elements.size(), 7u);
}

TEST(CreatureBalance, TolerantReading) {
  const CreatureBalance b = CreatureBalance::from_dict(parse(R"({
    "team_size": 4.7, "refuge_capacity": -3, "offline_cap_hours": 1e300,
    "offline_threshold_seconds": 1e300,
    "sleep_below_energy": "x", "need_floors": {"trust": 7, "health": "haut"},
    "zone_elements": "Feu", "zone_cost": {"graine": 3, "pierre": "deux"},
    "action_effects": {"feed": {"hunger": 10, "trust": "x"}, "play": 3},
    "battle_outcomes": {"victory": {"trust": 1, "experience": 9.9}},
    "type_chart": {"Feu": {"strong": ["Nature"], "weak": "Eau"}, "Eau": 1},
    "breeding_compatibility": {"a+b": "c", "c+d": null},
    "moves": {"bulle": {"kind": "heal"}, "spore": {"kind": "status", "type": ""},
              "jet": {"name": "Jet", "cost": 1e300, "power": "x"}, "rien": 4}
  })"));
  EXPECT_EQ(b.team_size, 4);
  EXPECT_EQ(b.refuge_capacity, 0);
  // 8760 is 365 days of 24 hours. The threshold in seconds has the same limit, 31536000 s.
  EXPECT_EQ(b.offline_cap_hours, 8760.0);
  EXPECT_EQ(b.offline_threshold_seconds, 8760.0 * 3600.0);
  EXPECT_EQ(b.sleep_below_energy, 15.0);
  EXPECT_EQ(b.floor_of("trust"), 7.0);
  EXPECT_EQ(b.floor_of("health"), 0.0);  // a given table replaces the default one
  // Text where a table belongs leaves the default table whole, unlike a table with bad entries,
  // which replaces it and loses just those entries.
  EXPECT_EQ(b.zone_elements.size(), 7u);
  EXPECT_EQ(b.zone_cost, (std::map<std::string, int, std::less<>>{{"graine", 3}}));
  ASSERT_EQ(b.action_effects.size(), 1u);  // "play", "clean" and "soothe" no longer exist
  EXPECT_EQ(b.action_effects.at("feed"), (NeedDeltas{{"hunger", 10.0}}));
  ASSERT_EQ(b.battle_outcomes.size(), 1u);
  // experience sits in the same object as the need deltas: 9.9 is cut to 9 and does not show up
  // among the needs.
  EXPECT_EQ(b.battle_outcomes.at("victory").experience, 9);
  EXPECT_EQ(b.battle_outcomes.at("victory").needs, (NeedDeltas{{"trust", 1.0}}));
  ASSERT_EQ(b.type_chart.size(), 1u);
  EXPECT_EQ(b.type_chart.at("Feu").strong, (std::vector<std::string>{"Nature"}));
  EXPECT_TRUE(b.type_chart.at("Feu").weak.empty());
  EXPECT_EQ(b.breeding_compatibility,
            (std::map<std::string, std::string, std::less<>>{{"a+b", "c"}}));
  ASSERT_EQ(b.moves.size(), 3u);
  // Without a name the key is used. Other defaults depend on the kind: heal gets amount 0.25 and
  // chance 0, status gets chance 1 and amount 0.
  const MoveRecord& heal = b.moves.at("bulle");
  EXPECT_EQ(heal.name, "bulle");
  EXPECT_EQ(heal.amount, 0.25);
  EXPECT_EQ(heal.chance, 0.0);
  EXPECT_EQ(heal.type, "Normal");
  const MoveRecord& status = b.moves.at("spore");
  EXPECT_EQ(status.chance, 1.0);
  EXPECT_EQ(status.amount, 0.0);
  EXPECT_EQ(status.type, "Normal");
  const MoveRecord& jet = b.moves.at("jet");
  EXPECT_EQ(jet.name, "Jet");
  EXPECT_EQ(jet.kind, "damage");
  EXPECT_EQ(jet.cost, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(jet.power, 40.0);
  EXPECT_EQ(jet.accuracy, 1.0);
  EXPECT_EQ(jet.priority, 0);
}

TEST(CreatureBalance, FileWithOneFieldKeepsEveryOtherDefault) {
  TempResources res;
  res.write("balance/creature_balance.json", R"({"remedy_health": 55})");
  const auto b = CreatureBalance::load(res.dir);
  EXPECT_EQ(b->remedy_health, 55.0);
  CreatureBalance want;
  want.remedy_health = 55.0;
  EXPECT_TRUE(*b == want);
  EXPECT_EQ(b->floor_of("health"), 30.0);
  EXPECT_EQ(b->action_effects.count("clean"), 1u);
  EXPECT_EQ(CreatureBalance::load(res.dir), b);  // loaded once, shared

  // Nothing is written here, so the load finds no folder. The result has 40 and not the 55 loaded
  // above: the shared objects are kept per folder.
  TempResources none;
  LogCapture log;
  const auto defaults = CreatureBalance::load(none.dir);
  EXPECT_EQ(defaults->remedy_health, 40.0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("valeurs par défaut"), std::string::npos);
}
