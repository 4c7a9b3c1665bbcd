// The save's bytes do not move: every document of the corpus (the fuzzer's seeds, the version
// goldens, the edge cases below save_corpus/) and a generated household of 100 creatures are
// decoded, written again by the codec and by the game state, and compared byte for byte with
// what the writer gave when these outputs were recorded. To record them again after a change
// of format that is meant: TOLVARY_RECORD_SAVE_CORPUS=1 tolvary_rules_tests --gtest_filter='SaveCorpus*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/random.h"
#include "rules/core/game_state.h"
#include "rules/core/save_codec.h"
#include "rules/genetics/genetics.h"

using namespace tolvary;
namespace fs = std::filesystem;

namespace {

const fs::path TESTS = TOLVARY_SOURCE_TESTS;
const fs::path EXPECTED = TESTS / "rules/core/save_corpus/expected";
constexpr double T0 = 1767258000.0;

struct Corpus {
  fs::path dir = fs::temp_directory_path() / ("tolvary_corpus_" + random_hex(10));
  double t = T0;
  Clock clock;
  GameTables tables = GameTables::load();
  Corpus() {
    fs::create_directories(dir);
    set_user_data_dir(dir.string());
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
  }
  ~Corpus() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The codec's own round trip: every decoded value written back as it was read.
std::string codec_round_trip(const DecodedSave& d) {
  std::vector<std::shared_ptr<CreatureState>> residents;
  for (const auto& r : d.residents) residents.push_back(std::make_shared<CreatureState>(r));
  Json zones = Json::object();
  for (const auto& [k, v] : d.zones) zones[k] = v;
  Json duels = Json::object();
  for (const auto& [k, v] : d.duels) duels[k] = v;
  const Json extras = {{"quests", d.quests}, {"lost", d.lost},       {"team", d.team},
                       {"zones", zones},     {"duels", duels},       {"minigames", d.minigames},
                       {"home", d.home}};
  return SaveCodec::encode(d.companion ? &*d.companion : nullptr, d.clock_offset,
                           d.player_location, T0 + 0.25, d.discovered, residents, d.breeding_log,
                           d.inventory, extras);
}

// What the codec and the game state make of one document, as one text.
std::string outputs_of(Corpus& c, const std::string& text) {
  std::ostringstream out;
  const DecodedSave d = SaveCodec::decode(text);
  out << "decode: " << (d.ok ? "ok" : d.error) << " migrated_from " << d.migrated_from << "\n";
  if (d.ok) out << codec_round_trip(d) << "\n";
  GameState game(c.clock, c.tables);
  game.persist = false;
  out << "--- game loaded: " << game.load_text(text) << "\n";
  out << game.export_save_text() << "\n";
  return out.str();
}

void check_or_record(const std::string& name, const std::string& actual) {
  const fs::path file = EXPECTED / (name + ".txt");
  if (std::getenv("TOLVARY_RECORD_SAVE_CORPUS")) {
    ASSERT_EQ(write_file_whole(file.string(), actual), "") << file;
    return;
  }
  std::string expected;
  ASSERT_TRUE(read_file(file.string(), expected)) << "no recorded output " << file;
  // On a difference, show where it starts rather than two texts of 100 KiB.
  const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const size_t at = static_cast<size_t>(diff.first - expected.begin());
  EXPECT_TRUE(expected == actual) << name << " differs at byte " << at << ": expected «"
                                  << expected.substr(at > 40 ? at - 40 : 0, 120) << "», got «"
                                  << actual.substr(at > 40 ? at - 40 : 0, 120) << "»";
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

const std::pair<const char*, fs::path> GROUPS[] = {
    {"fuzz", TESTS / "fuzz/corpus/save_decode"},
    {"golden", TESTS / "rules/core/save_golden"},
    {"edge", TESTS / "rules/core/save_corpus"},
};

// What a decode answered, as one text: the writer replaces stray bytes, so the texts that
// could hold some come raw as well.
std::string answer_of(const DecodedSave& d) {
  std::string out = std::string(d.ok ? "ok" : d.error) + " migrated_from " +
                    std::to_string(d.migrated_from) + "\n";
  if (!d.ok) return out;
  out += codec_round_trip(d) + "\nlocation " + d.player_location;
  if (d.companion) out += "\ncompanion " + d.companion->nickname;
  out += "\ninventory keys";
  for (const auto& [key, value] : d.inventory.items()) out += " " + key;
  return out;
}

// `levels` lists nested one in the other.
Json nested_lists(int levels) {
  Json v = Json::array();
  for (int i = 1; i < levels; ++i) v = Json::array({v});
  return v;
}

}  // namespace

TEST(SaveCorpus, EveryDocumentWritesTheSameBytes) {
  Corpus c;
  size_t documents = 0;
  for (const auto& [group, dir] : GROUPS) {
    for (const fs::path& file : files_in(dir)) {
      std::string text;
      ASSERT_TRUE(read_file(file.string(), text)) << file;
      check_or_record(std::string(group) + "__" + file.filename().string(),
                      outputs_of(c, text));
      ++documents;
    }
  }
  EXPECT_GE(documents, 30u);
}

// A document that arrives parsed decodes as its text would: every document of the corpus, and
// trees built in code that hold what their text cannot carry back.
TEST(SaveCorpus, AParsedDocumentDecodesAsItsText) {
  std::vector<std::pair<std::string, Json>> trees;
  for (const auto& [group, dir] : GROUPS) {
    for (const fs::path& file : files_in(dir)) {
      std::string text;
      ASSERT_TRUE(read_file(file.string(), text)) << file;
      Json tree = Json::parse(text, nullptr, false);
      if (!tree.is_discarded()) trees.emplace_back(file.filename().string(), std::move(tree));
    }
  }
  std::string text;
  ASSERT_TRUE(read_file((TESTS / "rules/core/save_golden/v10.migrated.json").string(), text));
  const Json base = Json::parse(text);
  ASSERT_EQ(base["save_version"], SaveCodec::VERSION);
  ASSERT_TRUE(base["companion"].is_object());
  const auto variant = [&](const std::string& name, auto change) {
    Json tree = base;
    change(tree);
    trees.emplace_back(name, std::move(tree));
  };
  variant("nan need", [](Json& t) { t["companion"]["hunger"] = std::nan(""); });
  variant("infinite offset",
          [](Json& t) { t["clock_offset_seconds"] = std::numeric_limits<double>::infinity(); });
  variant("stray bytes in a text", [](Json& t) { t["companion"]["nickname"] = "Bu\xffle\xc3"; });
  variant("surrogate in a key", [](Json& t) { t["inventory"]["\xed\xa0\x80"] = 1; });
  variant("overlong text", [](Json& t) { t["player_location"] = "\xc0\xaf"; });
  variant("signed integers", [](Json& t) {
    t["save_version"] = static_cast<int64_t>(SaveCodec::VERSION);
    t["companion"]["experience"] = static_cast<int64_t>(12);
  });
  // The root is level 1 and the inventory level 2: 126 lists below it reach the limit.
  variant("deepest taken", [](Json& t) { t["inventory"]["x"] = nested_lists(126); });
  variant("one level too deep", [](Json& t) { t["inventory"]["x"] = nested_lists(127); });
  variant("binary value", [](Json& t) { t["quests"]["b"] = Json::binary({1, 2}); });
  variant("not an object", [](Json& t) { t = Json::array({t}); });
  ASSERT_GE(trees.size(), 40u);

  for (const auto& [name, tree] : trees) {
    EXPECT_EQ(answer_of(SaveCodec::decode_document(tree)),
              answer_of(SaveCodec::decode(compact_text(tree))))
        << name;
  }
}

// A household as the game makes it: genomes, every stage, varied needs, flags and records.
TEST(SaveCorpus, GeneratedHouseholdWritesTheSameBytes) {
  Corpus c;
  GameState game(c.clock, c.tables);
  game.persist = false;
  ASSERT_TRUE(game.adopt("lumeli"));
  game.companion->creature_uuid = "00000000-0000-4000-8000-000000000000";
  game.companion->genome = Genetics::random_genome(game.species, 7);
  for (int i = 0; i < 99; ++i) {
    const SpeciesData& sp = c.tables.species->ALL[i % c.tables.species->ALL.size()];
    auto r = std::make_shared<CreatureState>(
        CreatureState::create(sp, "local", T0 - (i % 40) * 3600.0 * 7.3, i % 9 != 0));
    r->creature_uuid = "00000000-0000-4000-8000-" + std::to_string(100000000000 + i);
    r->genome = Genetics::random_genome(&sp, i);
    r->location = i % 3 ? "refuge" : "village";
    r->set_need("hunger", 100.0 * ((i * 37) % 101) / 101.0);
    r->set_need("trust", i * 1.0 / 3.0);
    r->set_need("health", 100.0 - i * 0.7);
    r->experience = i * i;
    r->is_sleeping = i % 4 == 0;
    r->sick = i % 13 == 0;
    r->neglect_hours = i % 5 * 0.1;
    r->learned_skills = {"saut", "roulade"};
    r->personality = {{"curiosité", i % 7}, {"calme", 0.5 + i}};
    r->birth_record = {{"op_id", "breed-" + std::to_string(i)}, {"ancestors", {{"a", 1}}}};
    game.residents.push_back(r);
  }
  // Texts the writer must escape, and bytes that are no UTF-8 (replaced when written).
  game.residents[5]->nickname = "Bu\xffl\x01e\"\\\x7f\t/\xe2\x80\xa8";
  game.residents[6]->nickname = "\xc3";
  game.residents[7]->nickname = "\xf0\x9f\x90\xbe \xed\xa0\x80 \xc0\xaf";
  game.team = {game.residents[1]->creature_uuid, game.residents[2]->creature_uuid};
  game.breeding_log = Json::array({{{"utc", T0}, {"a", "x"}, {"b", "y"}}});
  c.t += 5 * 3600.0 + 0.125;
  game.simulate_now();
  const std::string text = game.export_save_text();
  check_or_record("generated__household", text + "\n" + outputs_of(c, text));
}
