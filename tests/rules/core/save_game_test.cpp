/*
 * Checks how a game is saved and read back: what a load accepts, repairs, drops or refuses, and
 * what then stands in the file. The load tests mostly put a text at save_path, call load_game and
 * look at the game, the warnings and the file together, because loading can itself write. An older
 * version or a missing genome is rewritten at once, and an unreadable save is moved aside. The
 * counter saves_done tells a load that wrote from one that did not. The last tests cover failing
 * writes and instances with persist off, which leave the disk alone when they save or load a text.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/hash.h"
#include "game_state_fixture.h"
#include "rules/core/save_codec.h"
#include "rules/genetics/genetics.h"
#include "save_test_util.h"

using namespace tolvary;
using tolvary::testing::GameFixture;
using tolvary::testing::is_save_layout;
using tolvary::testing::WarningLog;

namespace {

using tolvary::testing::GOLDEN;
using tolvary::testing::read_all;

// A version-11 document around a companion record and extra keys.
std::string document(const Json& companion, const Json& more = Json::object()) {
  // The extra keys are applied last and replace equal ones, so passing save_version in them turns
  // this into an older document, as the server test does with version 4.
  Json doc = {{"save_version", 11}, {"companion", companion}};
  for (const auto& [k, v] : more.items()) doc[k] = v;
  return doc.dump();
}

// Without species data the record has no genome, which makes a load draw one and rewrite the file.
// Pass the data when the test must not trigger that.
Json record(const std::string& uuid, const std::string& species, const SpeciesData* sp) {
  Json r = {{"creature_uuid", uuid}, {"species_id", species}, {"nickname", uuid}};
  if (sp) r["genome"] = Genetics::random_genome(sp, 5);
  return r;
}

}  // namespace

TEST(SaveLoad, UnreadableSavesAreSetAsideWithTheirWarning) {
  struct Case {
    std::string text;
    std::string warning;  // %s: the set-aside path
  };
  // Each text gets past the checks of the cases before it and fails at the next: root type,
  // version, companion record, resident record, species. A missing version is reported as 0.
  const Case cases[] = {
      {"[]", "Sauvegarde illisible, conservée dans %s."},
      {"{}", "Sauvegarde version inconnue (0), conservée dans %s."},
      {R"({"save_version": 12})", "Sauvegarde version inconnue (12), conservée dans %s."},
      {document(Json{{"species_id", "lumeli"}}),
       "Sauvegarde compagnon invalide, conservée dans %s."},
      {document(record("c-1", "lumeli", nullptr),
                Json{{"residents", Json::array({Json{{"creature_uuid", "r-1"}}})}}),
       "Sauvegarde résident invalide, conservée dans %s."},
      {document(record("c-1", "dragon", nullptr)),
       "Espèce inconnue dragon, sauvegarde conservée dans %s."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GameFixture f;
    // write_file_whole returns its error as text, so the empty string means success.
    ASSERT_EQ(write_file_whole(f.game->save_path, c.text), "");
    f.game->_hdefs();  // the tables' own warnings are not the save's
    WarningLog log;
    EXPECT_FALSE(f.game->load_game());
    EXPECT_FALSE(f.game->has_companion());
    const std::string kept = f.game->save_path + ".illisible-1767258000";
    EXPECT_FALSE(file_exists(f.game->save_path));
    // The file is set aside byte for byte, so the player's data can still be recovered from it.
    EXPECT_EQ(read_all(kept), c.text);
    std::string warning = c.warning;
    warning.replace(warning.find("%s"), 2, kept);
    // Comparing the whole list also proves that a refused save logs one warning and no more.
    EXPECT_EQ(log.lines, std::vector<std::string>{warning});
  }
}

// The companion's species is judged after the other parts were applied, so false does not mean an
// untouched game: residents, bag, home and clock already hold the document's values.
// import_save_text refuses the same mistake without changing anything.
TEST(SaveLoad, UnknownCompanionSpeciesKeepsWhatWasAppliedBeforeIt) {
  GameFixture f;
  const SpeciesData* bulle = f.game->tables.species->by_id("bulle");
  ASSERT_EQ(
      write_file_whole(f.game->save_path,
                       document(record("c-1", "dragon", nullptr),
                                Json{{"residents", Json::array({record("r-1", "bulle", bulle)})},
                                     {"inventory", Json{{"items", Json{{"carotte", 4}}}}},
                                     {"home", Json{{"coins", 7}}},
                                     {"clock_offset_seconds", 60}})),
      "");
  f.game->_hdefs();
  WarningLog log;
  EXPECT_FALSE(f.game->load_game());
  EXPECT_FALSE(f.game->has_companion());
  ASSERT_EQ(f.game->residents.size(), 1u);
  EXPECT_EQ(f.game->inventory.count("carotte"), 4);
  ASSERT_TRUE(f.game->home);
  EXPECT_EQ(f.game->home->coins, 7);
  EXPECT_EQ(f.clock.offset_seconds, 60.0);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SaveLoad, FirstStartFindsNothingAndWarnsNothing) {
  GameFixture f;
  WarningLog log;
  // A missing file is the normal first start, told apart from a bad one by its silence.
  EXPECT_FALSE(f.game->load_game());
  EXPECT_TRUE(log.lines.empty());
}

// Every older version loads through the game, gets what it lacks and is rewritten at once as a
// present-day document, the same bytes at every run.
TEST(SaveLoad, EveryOlderVersionLoadsAndIsRewrittenAsVersion11) {
  // The loop follows the VERSION constant: raising it calls for a golden file of the version that
  // just became old, and for new numbers in the checks that spell out 11.
  for (int v = 1; v < SaveCodec::VERSION; ++v) {
    SCOPED_TRACE(v);
    const std::string input = read_all(GOLDEN + "v" + std::to_string(v) + ".json");
    std::string first;
    // Two fresh games load the same input. A migration that drew on chance or on the real time
    // would give different bytes in the second run.
    for (int run = 0; run < 2; ++run) {
      GameFixture f;
      ASSERT_EQ(write_file_whole(f.game->save_path, input), "");
      ASSERT_TRUE(f.game->load_game());
      const std::string out = read_all(f.game->save_path);
      EXPECT_TRUE(is_save_layout(out));
      const Json doc = Json::parse(out);
      EXPECT_EQ(doc["save_version"], 11);
      // Even the oldest file comes out with the full set of top-level keys, so missing parts are
      // filled in before the rewrite and not left to the next save.
      EXPECT_EQ(doc.size(), 16u);
      if (run == 0) first = out;
      EXPECT_EQ(out, first);
      EXPECT_EQ(f.clock.offset_seconds, 120.0);
      // Before version 6 there was no bag: the starter kit comes with the migration.
      EXPECT_EQ(f.game->inventory.count("friandise"), v < 6 ? 5 : 0);
      EXPECT_EQ(f.game->inventory.plots.size(), 4u);  // the garden is always complete
      // This key must not survive into the file, or a later load could meet it again.
      EXPECT_FALSE(doc["inventory"].contains("needs_starter_kit"));
    }
  }
}

TEST(SaveLoad, Version1WithOnlyACompanion) {
  GameFixture f;
  ASSERT_EQ(write_file_whole(f.game->save_path,
                             R"({"save_version": 1, "companion": {"creature_uuid": "c-1",
                                 "species_id": "lumeli", "nickname": "Lumi"}})"),
            "");
  const int64_t saves = f.game->saves_done;
  ASSERT_TRUE(f.game->load_game());
  // Place, discovered species, bag and home are all filled in, yet the file is written only once.
  EXPECT_EQ(f.game->saves_done, saves + 1);
  EXPECT_EQ(f.game->player_location, "village");
  EXPECT_EQ(f.game->discovered_species, std::vector<std::string>{"lumeli"});
  // The game points at the table's own entry, not at a copy, so the addresses are compared.
  EXPECT_EQ(f.game->species, &f.lumeli());
  EXPECT_EQ(f.game->inventory.count("carotte"), 2);
  EXPECT_EQ(f.game->inventory.count("remede"), 1);
  ASSERT_TRUE(f.game->home);  // no home in the document: a new one with the start coins
  EXPECT_EQ(f.game->home->coins, f.game->_hdefs().start_coins);
  EXPECT_EQ(Json::parse(read_all(f.game->save_path))["save_version"], 11);
}

// A genome that is missing or fails the check is drawn again with the hash of the creature's uuid
// as seed. The same creature therefore gets the same genome wherever the save is loaded, even if
// the rewritten file were lost.
TEST(SaveLoad, InvalidGenomesAreDrawnFromTheUuidHashAndSaved) {
  const Json broken = {{"coat_hue", Json::array({"azur"})}};
  Json lead = record("c-1", "lumeli", nullptr);
  lead["genome"] = broken;
  // The version belongs to the genome: when a new one is drawn, it goes back to 1 instead of
  // keeping the 3 of the broken one.
  lead["genome_version"] = 3;
  const std::string text =
      document(lead, Json{{"residents", Json::array({record("r-1", "bulle", nullptr),
                                                     record("r-2", "dragon", nullptr)})}});
  Json genomes[2];
  // Two separate games load the same text, and the resident's genome from each is kept to compare
  // them after the loop.
  for (auto& g : genomes) {
    GameFixture f;
    ASSERT_EQ(write_file_whole(f.game->save_path, text), "");
    const int64_t saves = f.game->saves_done;
    ASSERT_TRUE(f.game->load_game());
    EXPECT_EQ(f.game->saves_done, saves + 1);  // rewritten at once
    EXPECT_EQ(f.game->companion->genome, Genetics::random_genome(&f.lumeli(), hash_text("c-1")));
    EXPECT_EQ(f.game->companion->genome_version, 1);
    ASSERT_EQ(f.game->residents.size(), 1u);  // the unknown species is dropped without a word
    EXPECT_TRUE(Genetics::is_valid(f.game->residents[0]->genome));
    const Json saved = Json::parse(read_all(f.game->save_path));
    EXPECT_EQ(saved["companion"]["genome"], f.game->companion->genome);
    g = f.game->residents[0]->genome;
  }
  EXPECT_EQ(genomes[0], genomes[1]);
}

TEST(SaveLoad, WithoutACompanionResidentsStillGetTheirGenomesAndTheFileItsVersion) {
  GameFixture f;
  ASSERT_EQ(write_file_whole(f.game->save_path,
                             R"({"save_version": 8, "companion": null, "residents": [
                                 {"creature_uuid": "r-1", "species_id": "bulle"}]})"),
            "");
  // Unlike a refused save, this file stays in place and is rewritten with the residents' new
  // genomes; the false result only says that there is no companion.
  EXPECT_FALSE(f.game->load_game());  // no companion: the starter choice follows
  ASSERT_EQ(f.game->residents.size(), 1u);
  EXPECT_TRUE(Genetics::is_valid(f.game->residents[0]->genome));
  const Json saved = Json::parse(read_all(f.game->save_path));
  EXPECT_EQ(saved["save_version"], 11);
  EXPECT_TRUE(saved["companion"].is_null());
}

// The document holds nothing but a version and a companion. At the present version, absent keys
// alone are no reason to write; an older version or an invalid genome is.
TEST(SaveLoad, ValidCurrentDocumentIsNotRewritten) {
  GameFixture f;
  ASSERT_EQ(write_file_whole(f.game->save_path, document(record("c-1", "lumeli", &f.lumeli()))),
            "");
  const int64_t saves = f.game->saves_done;
  ASSERT_TRUE(f.game->load_game());
  EXPECT_EQ(f.game->saves_done, saves);
}

// A team names residents only, each once, within the team size; zones sit on refuge slots as
// build_zone writes them. Whatever else a saved list holds is dropped when it loads.
TEST(SaveLoad, TeamAndZonesKeepToTheHousehold) {
  GameFixture f;
  // The expected lists below depend on these two balance values, so a change to them stops the
  // test here and not at a puzzling mismatch.
  ASSERT_EQ(f.balance->team_size, 3);
  ASSERT_EQ(f.balance->zone_slots, 6);
  const SpeciesData* bulle = f.game->tables.species->by_id("bulle");
  Json residents = Json::array();
  for (const char* uuid : {"r-1", "r-2", "r-3"}) residents.push_back(record(uuid, "bulle", bulle));
  residents.push_back(record("r-x", "dragon", nullptr));
  // Traced through the team list: c-1 is the companion, r-x was dropped for its species, "gone"
  // and the empty name match nobody, r-2 counts once, r-1 follows, and r-3 finds the team full.
  const Json more = {{"residents", residents},
                     {"team", Json::array({"c-1", "r-x", "gone", "", "r-2", "r-2", "r-1", "r-3"})},
                     {"zones", Json{{"0", "Feu"},
                                    {"5", "Lumière"},
                                    {"6", "Eau"},
                                    {"-1", "Air"},
                                    {"01", "Lumière"},
                                    {"99999999999999999999", "Feu"},
                                    {"x", "Eau"}}}};
  ASSERT_EQ(
      write_file_whole(f.game->save_path, document(record("c-1", "lumeli", &f.lumeli()), more)),
      "");
  ASSERT_TRUE(f.game->load_game());
  EXPECT_EQ(f.game->team, (std::vector<std::string>{"r-2", "r-1"}));
  // The companion counts towards the team size: with two residents named, the three places are
  // taken.
  EXPECT_EQ(f.game->team_members().size(), 3u);
  // Slots run from 0 to 5, so 6 and -1 fall outside. "01" is not how slot 1 is written, the long
  // number does not fit an integer, and "x" is no number.
  EXPECT_EQ(f.game->zones, (std::map<std::string, std::string>{{"0", "Feu"}, {"5", "Lumière"}}));

  // The same holds for a text loaded by a server instance.
  GameFixture server;
  server.game->persist = false;
  ASSERT_TRUE(server.game->load_text(document(record("c-1", "lumeli", &f.lumeli()), more)));
  EXPECT_EQ(server.game->team, f.game->team);
  EXPECT_EQ(server.game->zones, f.game->zones);
}

// Comparing the two exports covers each saved field at once; the single checks after it show that
// the values are also usable in the loaded game.
TEST(SaveRoundTrip, AFullGameComesBackWhole) {
  GameFixture f;
  ASSERT_TRUE(f.game->adopt("lumeli"));
  auto a = f.add_resident();
  auto egg = f.add_resident(false);
  egg->parent_a_uuid = a->creature_uuid;
  // Valid genomes matter here: the load would replace an invalid one and the texts would differ.
  for (const auto& r : f.game->residents) r->genome = Genetics::random_genome(&f.lumeli(), 3);
  f.game->team = {a->creature_uuid};
  f.game->zones = {{"2", "Lumière"}};
  f.game->duels = {{"marin", 20454}};
  f.game->minigames = Json::parse(R"({"best": {"attrape": 31}, "day": {"attrape": 20454}})");
  // The half second shows that times survive the trip as fractions.
  f.game->lost = {{"Fugueur", "bulle", 1767200000.5}};
  f.game->breeding_log = Json::parse(R"([{"op_id": "breed-1", "egg": "e", "seed": 9}])");
  f.game->discovered_species = {"lumeli", "bulle"};
  f.game->player_location = "mare";
  f.game->inventory.add("citrouille", 3);
  f.game->quests.active.push_back({"cueillette", 2});
  f.game->quests.done.push_back("premiers_pas");
  f.game->home = HomeRecord::from_dict(Json{{"coins", 42}});
  f.clock.offset_seconds = 3600.0;
  ASSERT_TRUE(f.game->save_game());
  const std::string before = f.game->export_save_text();
  EXPECT_EQ(read_all(f.game->save_path), before);
  EXPECT_TRUE(is_save_layout(before));

  // The game is built anew and the clock set back to zero, so whatever matches afterwards can only
  // have come from the file. The handles a and egg still hold the old creatures, whose uuids are
  // needed below.
  f.rebuild();
  f.clock.offset_seconds = 0.0;
  ASSERT_TRUE(f.game->load_game());
  EXPECT_EQ(f.clock.offset_seconds, 3600.0);
  EXPECT_EQ(f.game->export_save_text(), before);
  EXPECT_EQ(f.game->residents.size(), 2u);
  EXPECT_EQ(f.game->find_resident(egg->creature_uuid)->parent_a_uuid, a->creature_uuid);
  EXPECT_EQ(f.game->quests.progress_of("cueillette"), 2);
  EXPECT_EQ(f.game->inventory.count("citrouille"), 3);
  EXPECT_EQ(f.game->lost[0].nickname, "Fugueur");
}

// A chunk of the file fails after the first one went to disk: the previous save stays whole.
TEST(SaveWrite, AWriteThatFailsHalfWayKeepsThePreviousSave) {
  GameFixture f;
  f.game->start({"--test-mode"});
  for (int i = 0; i < 150; ++i) f.add_resident();  // well over one write chunk
  ASSERT_TRUE(f.game->save_game());
  const std::string old_text = read_all(f.game->save_path);
  // Guards the setup: a text that fitted into one chunk would never reach the second call, and the
  // test would not show a half-written file.
  ASSERT_GT(old_text.size(), 64u * 1024u);

  // Makes the new text differ from the old one, so an overwritten file could not pass for a kept
  // one.
  f.game->player_location = "foret";
  size_t calls = 0;
  // The hook receives the number of bytes already written: it lets the chunk at 0 through and
  // fails the next. It refers to the local counter, so it must be removed before the test ends.
  set_write_fault_for_tests([&](size_t written) {
    ++calls;
    return written == 0;
  });
  WarningLog log;
  const int64_t saves = f.game->saves_done;
  EXPECT_FALSE(f.game->save_game());
  set_write_fault_for_tests(nullptr);
  // Two calls mean that writing stopped at the first failure and was not tried again.
  EXPECT_EQ(calls, 2u);
  // The counter stands for completed saves only.
  EXPECT_EQ(f.game->saves_done, saves);
  EXPECT_EQ(read_all(f.game->save_path), old_text);
  // The new text goes to a file beside the save, so the old one stays whole; after a failure that
  // file is removed as well.
  EXPECT_FALSE(file_exists(f.game->save_path + ".tmp"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "Sauvegarde impossible : Écriture de " + f.game->save_path + " impossible.");

  // The next save goes through again.
  EXPECT_TRUE(f.game->save_game());
  EXPECT_EQ(Json::parse(read_all(f.game->save_path))["player_location"], "foret");
}

TEST(SaveWrite, WithoutPersistNothingIsWritten) {
  GameFixture f;
  f.game->persist = false;
  ASSERT_TRUE(f.game->adopt("lumeli"));
  // With persist off, a save reports success without touching the disk, so callers need no special
  // case. import_save_text differs: it writes its text even then.
  EXPECT_TRUE(f.game->save_game());
  EXPECT_FALSE(file_exists(f.game->save_path));
  EXPECT_EQ(Json::parse(f.game->export_save_text())["companion"]["species_id"], "lumeli");
}

TEST(SaveLoadText, ServerInstanceLoadsWithoutTheClockOrTheFile) {
  GameFixture f;
  f.game->persist = false;
  f.clock.offset_seconds = 0.0;
  // The offset of 9000 and the old version would, in a game that persists, move the clock and
  // rewrite the file; here neither happens.
  const std::string text = document(record("c-1", "lumeli", nullptr),
                                    Json{{"clock_offset_seconds", 9000}, {"save_version", 4}});
  EXPECT_TRUE(f.game->load_text(text));
  EXPECT_EQ(f.game->companion->creature_uuid, "c-1");
  EXPECT_EQ(f.clock.offset_seconds, 0.0);
  EXPECT_FALSE(file_exists(f.game->save_path));
  // A companion from the earlier load does not help: the result speaks of the new text alone.
  EXPECT_FALSE(f.game->load_text(document(nullptr)));  // no companion
  EXPECT_FALSE(f.game->load_text("[]"));
  EXPECT_FALSE(f.game->load_text(document(record("c-2", "dragon", nullptr))));
}
