#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/file_io.h"
#include "base/random.h"
#include "rules/core/clock.h"
#include "rules/core/save_codec.h"
#include "save_test_util.h"

using namespace tolvary;
using tolvary::testing::is_save_layout;

namespace {

using tolvary::testing::GOLDEN;

const char* const COMPANION =
    R"("companion": {"creature_uuid": "c-1", "species_id": "lumeli", "nickname": "Lumi"})";

std::string v11(const std::string& body) {
  return "{\"save_version\": 11, " + std::string(COMPANION) + (body.empty() ? "" : ", ") + body +
         "}";
}

}  // namespace

TEST(SaveCodecDecode, UnreadableDocumentsStopAtTheirFirstError) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "illisible"},
      {"pas du json", "illisible"},
      {"[]", "illisible"},
      {"\"texte\"", "illisible"},
      // The JSON library would stop at a NUL byte and keep the object before it.
      {std::string("{\"save_version\": 11}") + '\0' + "{{{", "illisible"},
      {"{}", "version inconnue (0)"},
      {R"({"save_version": 12})", "version inconnue (12)"},
      {R"({"save_version": -3})", "version inconnue (-3)"},
      {R"({"save_version": "onze"})", "version inconnue (0)"},
      {R"({"save_version": 11, "companion": {}})", "compagnon invalide"},
      {R"({"save_version": 11, "companion": {"creature_uuid": "c-1"}})", "compagnon invalide"},
      {v11(R"("residents": [{"species_id": "bulle"}])"), "résident invalide"},
      {v11(R"("residents": [{"creature_uuid": "r-1", "species_id": ""}])"), "résident invalide"},
      // The version is checked before the companion.
      {R"({"save_version": 40, "companion": {}})", "version inconnue (40)"},
  };
  for (const auto& c : cases) {
    const DecodedSave d = SaveCodec::decode(c.text);
    EXPECT_FALSE(d.ok) << c.text;
    EXPECT_EQ(d.error, c.error) << c.text;
  }
}

TEST(SaveCodecDecode, ReadsEveryKeyTolerantly) {
  const DecodedSave d = SaveCodec::decode(v11(R"(
      "clock_offset_seconds": "7200", "player_location": "foret",
      "discovered_species": ["lumeli", 3, "bulle"],
      "residents": [7, {"creature_uuid": "r-1", "species_id": "bulle", "hunger": 500}],
      "breeding_log": [{"op_id": "b-1"}], "lost": {"pas": "une liste"},
      "inventory": {"items": {"baie": 2}}, "quests": [1],
      "team": ["r-1", 42, null, {"x": 1}],
      "duels": {"marin": 20450.9, "pierre": "x"},
      "minigames": {"best": {"attrape": 12.5}, "day": 3},
      "zones": {"1": "Feu", "2": 5},
      "home": {"coins": -4})"));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.migrated_from, 0);
  ASSERT_TRUE(d.companion);
  EXPECT_EQ(d.companion->nickname, "Lumi");
  EXPECT_DOUBLE_EQ(d.clock_offset, 7200.0);
  EXPECT_EQ(d.player_location, "foret");
  EXPECT_EQ(d.discovered, (std::vector<std::string>{"lumeli", "bulle"}));
  ASSERT_EQ(d.residents.size(), 1u);  // entries that are not objects are skipped
  EXPECT_EQ(d.residents[0].need(Need::HUNGER), 100.0);
  EXPECT_EQ(d.breeding_log, Json::parse(R"([{"op_id": "b-1"}])"));
  EXPECT_EQ(d.lost, Json::array());
  EXPECT_EQ(d.inventory, Json::parse(R"({"items": {"baie": 2}})"));
  EXPECT_EQ(d.quests, Json::object());
  EXPECT_EQ(d.team, (std::vector<std::string>{"r-1", "42"}));
  EXPECT_EQ(d.duels, (std::map<std::string, int64_t>{{"marin", 20450}, {"pierre", 0}}));
  EXPECT_EQ(d.minigames, Json::parse(R"({"best": {"attrape": 12}, "day": {}})"));
  EXPECT_EQ(d.zones, (std::map<std::string, std::string>{{"1", "Feu"}, {"2", "5"}}));
  EXPECT_EQ(d.home["coins"], 0);

  // No companion: null, missing or another type.
  for (const char* text : {R"({"save_version": 11, "companion": null})", R"({"save_version": 11})",
                           R"({"save_version": 11, "companion": "c-1"})"}) {
    const DecodedSave none = SaveCodec::decode(text);
    EXPECT_TRUE(none.ok) << text;
    EXPECT_FALSE(none.companion) << text;
    EXPECT_EQ(none.player_location, "village");
    EXPECT_EQ(none.minigames, Json::parse(R"({"best": {}, "day": {}})"));
  }
}

// Damaged or hostile values that would break the game once loaded are tamed on read.
TEST(SaveCodecDecode, HostileValuesAreTamed) {
  // Offsets past the clock's bounds come back at the bound.
  EXPECT_DOUBLE_EQ(SaveCodec::decode(v11(R"("clock_offset_seconds": 1e308)")).clock_offset,
                   Clock::MAX_OFFSET_SECONDS);
  EXPECT_DOUBLE_EQ(SaveCodec::decode(v11(R"("clock_offset_seconds": -1e300)")).clock_offset,
                   -Clock::MAX_OFFSET_SECONDS);

  // A uuid names one creature: repeats of the companion or of an earlier resident are dropped.
  const DecodedSave d = SaveCodec::decode(v11(R"("residents": [
      {"creature_uuid": "c-1", "species_id": "bulle"},
      {"creature_uuid": "r-1", "species_id": "bulle", "nickname": "Premier"},
      {"creature_uuid": "r-2", "species_id": "bulle"},
      {"creature_uuid": "r-1", "species_id": "lumeli", "nickname": "Double"}])"));
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.residents.size(), 2u);
  EXPECT_EQ(d.residents[0].nickname, "Premier");
  EXPECT_EQ(d.residents[1].creature_uuid, "r-2");
  // A repeat is still checked: a malformed one sets the whole document aside.
  EXPECT_EQ(SaveCodec::decode(v11(R"("residents": [{"creature_uuid": "c-1"}])")).error,
            "résident invalide");

  // Containers of the wrong type read as empty ones of the right type.
  struct Case {
    const char* body;
    const char* breeding_log;
    const char* minigames;
  };
  const Case cases[] = {
      {R"("breeding_log": {"op_id": "b-1"}, "minigames": [1])", "[]", R"({"best": {}, "day": {}})"},
      {R"("breeding_log": "b-1", "minigames": {"best": 4, "day": [20450]})", "[]",
       R"({"best": {}, "day": {}})"},
      {R"("breeding_log": null, "minigames": {"day": {"attrape": 20450}})", "[]",
       R"({"best": {}, "day": {"attrape": 20450}})"},
      {R"("minigames": {"best": {"attrape": 1e300, "saut": [2]}})", "[]",
       R"({"best": {"attrape": 9223372036854775807, "saut": 0}, "day": {}})"},
  };
  for (const auto& c : cases) {
    const DecodedSave got = SaveCodec::decode(v11(c.body));
    ASSERT_TRUE(got.ok) << c.body;
    EXPECT_EQ(got.breeding_log, Json::parse(c.breeding_log)) << c.body;
    EXPECT_EQ(got.minigames, Json::parse(c.minigames)) << c.body;
  }
}

// Each older version, migrated to the present one, matches its golden file byte for byte. Set
// TOLVARY_UPDATE_GOLDEN=1 to rewrite the golden files after an intended change.
TEST(SaveCodecMigrate, EveryOlderVersionMatchesItsGolden) {
  const bool update = std::getenv("TOLVARY_UPDATE_GOLDEN") != nullptr;
  for (int v = 1; v < SaveCodec::VERSION; ++v) {
    SCOPED_TRACE(v);
    std::string input;
    ASSERT_TRUE(read_file(GOLDEN + "v" + std::to_string(v) + ".json", input));
    const Json doc = Json::parse(input);
    const Json before = doc;
    const std::string out = save_text(SaveCodec::migrate(doc, v));
    EXPECT_EQ(doc, before);  // the input is not changed
    EXPECT_EQ(save_text(SaveCodec::migrate(Json::parse(input), v)), out);  // stable
    EXPECT_TRUE(is_save_layout(out));
    const std::string golden_path = GOLDEN + "v" + std::to_string(v) + ".migrated.json";
    if (update) {
      ASSERT_EQ(write_file_whole(golden_path, out + "\n"), "");
    }
    std::string golden;
    ASSERT_TRUE(read_file(golden_path, golden));
    EXPECT_EQ(out + "\n", golden);

    const DecodedSave d = SaveCodec::decode(input);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.migrated_from, v);
  }
}

TEST(SaveCodecMigrate, StepsReplaceWhatAnOlderGameWrote) {
  // Version 1: the place is reset and the companion's species becomes the first discovery.
  Json v1 = Json::parse(R"({"save_version": 1, "player_location": "foret",
                            "companion": {"species_id": "vulpyr"}})");
  Json out = SaveCodec::migrate(v1, 1);
  EXPECT_EQ(out["save_version"], 11);
  EXPECT_EQ(out["player_location"], "village");
  EXPECT_EQ(out["discovered_species"], Json::parse(R"(["vulpyr"])"));
  EXPECT_EQ(out["home"], Json::object());
  // Version 2 without a companion object discovers nothing.
  out = SaveCodec::migrate(Json::parse(R"({"save_version": 2, "companion": "x"})"), 2);
  EXPECT_EQ(out["discovered_species"], Json::array());
  // Version 5 that already holds an inventory still gets the starter kit flag in its place.
  out = SaveCodec::migrate(Json::parse(R"({"save_version": 5, "inventory": {"items": {"a": 1}}})"),
                           5);
  EXPECT_EQ(out["inventory"], Json::parse(R"({"needs_starter_kit": true})"));
  EXPECT_EQ(out["quests"], Json::object());
  EXPECT_FALSE(out.contains("player_location"));  // steps before the version do not run
}

TEST(SaveCodecEncode, WritesAllSixteenKeysSortedWithTabs) {
  auto resident = std::make_shared<CreatureState>();
  resident->creature_uuid = "r-1";
  resident->species_id = "bulle";
  CreatureState lead;
  lead.creature_uuid = "c-1";
  lead.species_id = "lumeli";
  const Json extras = {{"team", Json::array({"r-1"})}, {"zones", Json::array()}, {"lost", 3}};
  const std::string text = SaveCodec::encode(
      &lead, 60.5, "mare", 1767258000.25, {"lumeli"}, {resident, nullptr},
      Json::array({Json{{"op_id", "b"}}}), Json{{"items", Json::object()}}, extras);
  EXPECT_TRUE(is_save_layout(text));
  const Json doc = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "breeding_log", "clock_offset_seconds", "companion", "discovered_species",
                      "duels", "home", "inventory", "lost", "minigames", "player_location",
                      "quests", "residents", "save_version", "saved_utc", "team", "zones"}));
  EXPECT_EQ(doc["save_version"], 11);
  EXPECT_EQ(doc["saved_utc"], 1767258000.25);
  EXPECT_EQ(doc["companion"], lead.to_dict());
  ASSERT_EQ(doc["residents"].size(), 1u);
  EXPECT_EQ(doc["team"], Json::parse(R"(["r-1"])"));
  // Missing extras and extras of the wrong type are written empty.
  EXPECT_EQ(doc["zones"], Json::object());
  EXPECT_EQ(doc["lost"], Json::array());
  EXPECT_EQ(doc["duels"], Json::object());
  EXPECT_EQ(doc["home"], Json::object());

  const std::string none = SaveCodec::encode(nullptr, 0, "village", 0, {}, {}, Json(), Json(), {});
  EXPECT_TRUE(Json::parse(none)["companion"].is_null());
  EXPECT_EQ(Json::parse(none)["breeding_log"], Json::array());
  // What encode writes decodes back to the same values.
  const DecodedSave d = SaveCodec::decode(text);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.companion->to_dict(), lead.to_dict());
  EXPECT_EQ(d.player_location, "mare");
  EXPECT_DOUBLE_EQ(d.clock_offset, 60.5);
}

// The home record's own tests cover its sanitiser; here, that decoding goes through it.
TEST(SaveCodecHome, DecodedHomeIsTheCleanRecordOrNothing) {
  const DecodedSave d =
      SaveCodec::decode(v11(R"("home": {"coins": -5, "placed": [3, {"id": 1}]})"));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.home.size(), 10u);
  EXPECT_EQ(d.home["coins"], 0);
  EXPECT_EQ(d.home["placed"], Json::parse(R"([{"id": "1", "x": 0.0, "y": 0.0}])"));
  for (const char* home : {R"("home": {})", R"("home": [1])", R"("home": null)"}) {
    EXPECT_EQ(SaveCodec::decode(v11(home)).home, Json::object()) << home;
  }
}

TEST(SaveCodecFiles, WriteReplacesWholeAndQuarantineNeverOverwrites) {
  const auto dir = std::filesystem::temp_directory_path() / ("tolvary_codec_" + random_hex(8));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "tolvary_save.json").string();
  ASSERT_EQ(SaveCodec::write_file(path, "un"), "");
  ASSERT_EQ(SaveCodec::write_file(path, "deux"), "");  // twice in the same second
  std::string text;
  ASSERT_TRUE(read_file(path, text));
  EXPECT_EQ(text, "deux");
  EXPECT_FALSE(file_exists(path + ".tmp"));
  EXPECT_NE(SaveCodec::write_file((dir / "absent" / "x.json").string(), "x"), "");

  EXPECT_EQ(SaveCodec::quarantine(path, 1767258000.9), path + ".illisible-1767258000");
  EXPECT_FALSE(file_exists(path));
  ASSERT_EQ(SaveCodec::write_file(path, "trois"), "");
  EXPECT_EQ(SaveCodec::quarantine(path, 1767258000.2), path + ".illisible-1767258000-2");
  ASSERT_TRUE(read_file(path + ".illisible-1767258000", text));
  EXPECT_EQ(text, "deux");
  EXPECT_EQ(SaveCodec::quarantine(path, 1767258001.0), "");  // nothing left to move
  std::filesystem::remove_all(dir);
}
