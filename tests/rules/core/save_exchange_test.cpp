/*
 * Checks the operations that swap game data with a document: importing a save text, merging a
 * server document, copying a single companion record and starting over. The tests begin with a
 * SavedGame, whose state is already on disk, usually change a JSON copy of its export, apply it,
 * and compare objects, clock, file and signals. SignalTrace records from the moment it connects,
 * so it is created after the setup and just before the operations under test. Creatures are
 * compared as handles where it matters that an object was kept and not rebuilt with equal values.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "game_state_fixture.h"
#include "rules/core/save_codec.h"
#include "rules/genetics/genetics.h"
#include "save_test_util.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

using tolvary::testing::read_all;

// Records, in order, the signals that the exchange operations emit.
struct SignalTrace {
  // Repeats are kept, not folded: a single merge can send residents_changed twice, and the
  // expected lists check that too.
  std::vector<std::string> seen;
  // The slots capture this, so the trace has to stay at one address and outlive the last signal it
  // should hear.
  explicit SignalTrace(GameState& g) {
    g.companion_changed.connect([this] { seen.push_back("companion_changed"); });
    g.companion_adopted.connect([this] { seen.push_back("companion_adopted"); });
    g.starter_required.connect([this] { seen.push_back("starter_required"); });
    g.location_changed.connect([this](const std::string& p) { seen.push_back("location:" + p); });
    g.inventory_changed.connect([this] { seen.push_back("inventory_changed"); });
    g.residents_changed.connect([this] { seen.push_back("residents_changed"); });
    // Nickname and species are joined so that a flight saved without a nickname shows up as
    // "?/bulle".
    g.creature_fled.connect([this](const CreaturePtr& c) {
      seen.push_back("fled:" + c->nickname + "/" + c->species_id);
    });
    g.quests_changed.connect([this] { seen.push_back("quests_changed"); });
    g.team_changed.connect([this] { seen.push_back("team_changed"); });
    g.home_changed.connect([this] { seen.push_back("home_changed"); });
  }
};

// A game with a companion, two residents, a full lost log and a saved file.
struct SavedGame : GameFixture {
  // Handles to the same objects that the game lists as residents; the merge test compares them
  // with the list afterwards to prove that no creature was replaced.
  CreaturePtr a, b;
  SavedGame() {
    game->start({});
    game->adopt("lumeli");
    a = add_resident();
    b = add_resident();
    // Both residents get the same seed, so their genomes do not differ from run to run.
    for (const auto& r : game->residents) r->genome = Genetics::random_genome(&lumeli(), 1);
    game->team = {a->creature_uuid};
    // Twenty entries with times 0 to 19 fill the log, so a later flight at 99 is newer than all of
    // them and fits only once another entry has gone.
    for (int i = 0; i < 20; ++i)
      game->lost.push_back({"ancien" + std::to_string(i), "bulle", 1.0 * i});
    game->player_location = "mare";
    // The offset and the place are set before the save, so memory and file agree, and their values
    // differ from those the test documents bring.
    clock.offset_seconds = 500.0;
    game->save_game();
  }
  // Parsing the export again yields an independent copy on each call, so a test can spoil one
  // document without touching the game or another document.
  Json document() const { return Json::parse(game->export_save_text()); }
};

}  // namespace

// The cases run from text that is not JSON, through a wrong root type and a wrong version, to
// complete documents with a single bad part. Whatever the reason for the refusal, it must come
// before the first change.
TEST(SaveImport, ABadDocumentChangesNothingNotEvenTheFile) {
  SavedGame g;
  const std::string old_file = read_all(g.game->save_path);
  const CreaturePtr lead = g.game->companion;
  Json no_lead = g.document();
  no_lead["companion"] = nullptr;
  Json unknown = g.document();
  unknown["companion"]["species_id"] = "dragon";
  // The clock differs as well: an import that applied the offset before checking the species would
  // leave 9 instead of 500.
  unknown["clock_offset_seconds"] = 9.0;
  Json bad_resident = g.document();
  // The two residents before this one are good and this one lacks its uuid, so an import that adds
  // records while still checking them would be caught by the size check.
  bad_resident["residents"].push_back(Json{{"species_id", "bulle"}});
  const std::string cases[] = {"",
                               "[]",
                               "{}",
                               R"({"save_version": 12})",
                               no_lead.dump(),
                               unknown.dump(),
                               bad_resident.dump()};
  SignalTrace trace(*g.game);
  for (const auto& text : cases) {
    // The start of the text is enough to tell the cases apart; substr(0, 60) is also valid on the
    // empty first case.
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_FALSE(g.game->import_save_text(text));
    EXPECT_EQ(read_all(g.game->save_path), old_file);
    // This compares handles, so even a companion rebuilt with identical values would fail.
    EXPECT_EQ(g.game->companion, lead);
    EXPECT_EQ(g.game->residents.size(), 2u);
    EXPECT_EQ(g.clock.offset_seconds, 500.0);
  }
  EXPECT_TRUE(trace.seen.empty());

  // A good document whose file cannot be written changes nothing either.
  Json good = g.document();
  good["player_location"] = "foret";
  // A hook that returns false fails the write at its first chunk. It stays installed beyond this
  // call, so it has to be cleared before anything else writes a file.
  set_write_fault_for_tests([](size_t) { return false; });
  EXPECT_FALSE(g.game->import_save_text(good.dump()));
  set_write_fault_for_tests(nullptr);
  EXPECT_EQ(read_all(g.game->save_path), old_file);
  // The document asked for "foret". The place stays "mare" and no signal goes out, so game and
  // file cannot drift apart when the disk refuses.
  EXPECT_EQ(g.game->player_location, "mare");
  EXPECT_TRUE(trace.seen.empty());
}

TEST(SaveImport, AGoodDocumentReplacesTheGameAndItsFile) {
  SavedGame g;
  // An import forgets running cooldowns, unlike the server merge below, which keeps them.
  g.game->last_action_utc["x|feed"] = g.t;
  // Another device's game, at version 4: migrated and written back as version 11.
  const Json doc = {{"save_version", 4},
                    {"companion", {{"creature_uuid", "c-9"}, {"species_id", "lumeli"}}},
                    {"clock_offset_seconds", 7200},
                    {"player_location", "foret"}};
  SignalTrace trace(*g.game);
  ASSERT_TRUE(g.game->import_save_text(doc.dump()));
  // The two residents disappear, yet residents_changed is not among the signals. After an import,
  // a listener showing residents has to refresh on one of these four.
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"companion_adopted", "location:foret",
                                                  "companion_changed", "inventory_changed"}));
  EXPECT_EQ(g.game->companion->creature_uuid, "c-9");
  EXPECT_TRUE(g.game->residents.empty());
  EXPECT_EQ(g.clock.offset_seconds, 7200.0);
  EXPECT_TRUE(g.game->last_action_utc.empty());
  EXPECT_EQ(g.game->inventory.count("friandise"), 5);  // the migration's starter kit
  const Json file = Json::parse(read_all(g.game->save_path));
  // The text said version 4; the file holds the migrated game, not the text received.
  EXPECT_EQ(file["save_version"], 11);
  EXPECT_EQ(file["companion"]["creature_uuid"], "c-9");

  // Without persist the text is still written, as received.
  GameFixture server;
  // This instance never started a game or adopted a creature, so an import needs no earlier state.
  // The file then equals the received text and still says version 4.
  server.game->persist = false;
  ASSERT_TRUE(server.game->import_save_text(doc.dump()));
  EXPECT_EQ(read_all(server.game->save_path), doc.dump());
}

// Three merges run on one game: one with many changes, the same document again, and one that also
// changes the lead. Each starts from the state the previous one left.
TEST(SaveServer, MergeKeepsObjectsTakesServerValuesAndSignalsInOrder) {
  SavedGame g;
  const CreaturePtr lead = g.game->companion;
  g.game->last_action_utc[lead->creature_uuid + "|feed"] = g.t;
  Json doc = g.document();
  doc["companion"]["hunger"] = 12.5;
  doc["companion"]["nickname"] = "Lumi";
  // These are copies, so the edits below reach the document only when the new array is assigned.
  Json res_a = doc["residents"][0], res_b = doc["residents"][1];
  res_a["nickname"] = "Alpha";
  res_b["hunger"] = 3.0;
  Json fresh = res_a;
  fresh["creature_uuid"] = "r-new";
  // A resident of an unknown species is left out while the rest of the merge goes on, hence three
  // residents from four records. An unknown companion species refuses the whole document instead.
  Json stray = res_a;
  stray["creature_uuid"] = "r-stray";
  stray["species_id"] = "dragon";
  doc["residents"] = Json::array({res_b, res_a, fresh, stray});
  doc["team"] = Json::array({g.b->creature_uuid});
  doc["zones"] = Json{{"1", "Lumière"}};
  doc["lost"].erase(0);  // the log is full: it drops one and takes the new flight
  doc["lost"].push_back(Json{{"species_id", "bulle"}, {"utc", 99.0}});
  doc["home"] = Json{{"coins", 30}};
  // The offset and the place differ from the local 500 and "mare", so the checks further down can
  // tell ignored from merely equal.
  doc["clock_offset_seconds"] = 0.0;
  doc["player_location"] = "village";
  doc["quests"] = Json{{"done", Json::array({"premiers_pas"})}};

  SignalTrace trace(*g.game);
  ASSERT_TRUE(g.game->apply_server_save(doc));
  EXPECT_EQ(trace.seen,
            (std::vector<std::string>{"fled:?/bulle", "quests_changed", "team_changed",
                                      "residents_changed", "residents_changed", "home_changed",
                                      "inventory_changed", "companion_changed"}));
  // Objects present on both sides stay in use, with the server's values.
  EXPECT_EQ(g.game->companion, lead);
  EXPECT_EQ(lead->need(Need::HUNGER), 12.5);
  EXPECT_EQ(lead->nickname, "Lumi");
  ASSERT_EQ(g.game->residents.size(), 3u);
  // The residents follow the document's order, b before a, although the game held them the other
  // way round.
  EXPECT_EQ(g.game->residents[0], g.b);
  EXPECT_EQ(g.game->residents[1], g.a);
  EXPECT_EQ(g.a->nickname, "Alpha");
  EXPECT_EQ(g.b->need(Need::HUNGER), 3.0);
  EXPECT_EQ(g.game->residents[2]->creature_uuid, "r-new");
  EXPECT_EQ(g.game->team, std::vector<std::string>{g.b->creature_uuid});
  EXPECT_TRUE(g.game->quests.is_done("premiers_pas"));
  // Twenty entries, less the erased one, plus the new flight make twenty again.
  EXPECT_EQ(g.game->lost.size(), 20u);
  // The clock, the place and the cooldowns stay local; the file holds the merge.
  EXPECT_EQ(g.clock.offset_seconds, 500.0);
  EXPECT_EQ(g.game->player_location, "mare");
  EXPECT_EQ(g.game->last_action_utc.size(), 1u);
  EXPECT_EQ(read_all(g.game->save_path), g.game->export_save_text());

  // The same document again: nothing new to tell beyond the three signals always sent.
  trace.seen.clear();
  // The flight at 99 is already in the log, so it is not announced twice, and lists that come out
  // equal send nothing.
  ASSERT_TRUE(g.game->apply_server_save(doc));
  EXPECT_EQ(trace.seen,
            (std::vector<std::string>{"quests_changed", "inventory_changed", "companion_changed"}));

  // A new lead, with everything else changing too: all nine signals, in their order. A former
  // resident keeps its object as the companion; a team naming it keeps only the residents, and
  // a resident repeating the lead's uuid is not a second object.
  doc["companion"] = res_b;
  // Three records leave one resident: the first repeats the lead and the third repeats the second.
  doc["residents"] = Json::array({res_b, res_a, res_a});
  doc["team"] = Json::array({g.b->creature_uuid, g.a->creature_uuid, g.a->creature_uuid});
  doc["zones"] = Json{{"2", "Lumière"}};
  // The document's log now has 21 entries, but only the one at 100 is new to the game, so a single
  // flight is told.
  doc["lost"].push_back(Json{{"nickname", "Fuyard"}, {"species_id", "bulle"}, {"utc", 100.0}});
  doc["home"] = Json{{"coins", 31}};
  trace.seen.clear();
  ASSERT_TRUE(g.game->apply_server_save(doc));
  EXPECT_EQ(g.game->companion, g.b);
  EXPECT_EQ(g.game->residents, std::vector<CreaturePtr>{g.a});
  EXPECT_EQ(g.game->team, std::vector<std::string>{g.a->creature_uuid});
  EXPECT_EQ(trace.seen,
            (std::vector<std::string>{"fled:Fuyard/bulle", "quests_changed", "team_changed",
                                      "residents_changed", "companion_adopted", "residents_changed",
                                      "home_changed", "inventory_changed", "companion_changed"}));
}

TEST(SaveServer, RefusedDocumentsChangeNothing) {
  SavedGame g;
  const std::string before = g.game->export_save_text();
  Json no_lead = g.document();
  no_lead["companion"] = nullptr;
  Json unknown = g.document();
  unknown["companion"]["species_id"] = "dragon";
  const Json cases[] = {Json::array(), Json("texte"), Json::object(), no_lead, unknown};
  SignalTrace trace(*g.game);
  for (const auto& doc : cases) EXPECT_FALSE(g.game->apply_server_save(doc)) << doc.dump();
  // The export covers the state a save holds, so one comparison of texts stands in for a check of
  // each field.
  EXPECT_EQ(g.game->export_save_text(), before);
  EXPECT_TRUE(trace.seen.empty());
}

TEST(SaveServer, CompanionRecordCopiesOnlyTheLiveFields) {
  SavedGame g;
  const CreaturePtr lead = g.game->companion;
  Json rec = lead->to_dict();
  rec["hunger"] = 10.0;
  // Health above the range is not refused but clamped, here from 250 to 100.
  rec["health"] = 250.0;
  rec["life_stage"] = 3;
  rec["is_sleeping"] = true;
  rec["experience"] = 44;
  rec["last_simulated_utc"] = g.t + 5.0;
  // Nickname and location are not live fields: the record is accepted, yet both keep their local
  // values.
  rec["nickname"] = "Autre";
  rec["location"] = "plaines";
  // The uuid belongs to a creature of this very game, but a resident; the record must match the
  // companion or it is refused.
  Json other = rec;
  other["creature_uuid"] = g.a->creature_uuid;
  SignalTrace trace(*g.game);
  EXPECT_FALSE(g.game->apply_server_companion(other));
  EXPECT_FALSE(g.game->apply_server_companion(Json::array()));
  EXPECT_TRUE(trace.seen.empty());
  // Read after the two refusals, so the increase of one belongs to the accepted record alone.
  const int64_t saves = g.game->saves_done;
  ASSERT_TRUE(g.game->apply_server_companion(rec));
  EXPECT_EQ(g.game->companion, lead);
  EXPECT_EQ(lead->need(Need::HUNGER), 10.0);
  EXPECT_EQ(lead->need(Need::HEALTH), 100.0);
  EXPECT_EQ(lead->life_stage, Stage::ADOLESCENT);
  EXPECT_TRUE(lead->is_sleeping);
  EXPECT_EQ(lead->experience, 44);
  EXPECT_EQ(lead->last_simulated_utc, g.t + 5.0);
  EXPECT_EQ(lead->nickname, "Lumeli");
  EXPECT_EQ(lead->location, "village");
  EXPECT_EQ(trace.seen, std::vector<std::string>{"companion_changed"});
  EXPECT_EQ(g.game->saves_done, saves + 1);

  // Without a companion there is nothing to match the uuid against, and a valid record is refused
  // too.
  GameFixture empty;
  EXPECT_FALSE(empty.game->apply_server_companion(rec));
}

TEST(SaveReset, ANewGameForgetsEverythingAndAsksForAStarter) {
  SavedGame g;
  // SavedGame leaves these tables unfilled; without values here, the checks for empty ones after
  // the reset would prove nothing.
  g.game->zones = {{"1", "Feu"}};
  g.game->duels = {{"marin", 3}};
  g.game->last_action_utc["x|feed"] = 1.0;
  SignalTrace trace(*g.game);
  g.game->reset_game();
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"home_changed", "location:village",
                                                  "companion_changed", "starter_required"}));
  EXPECT_FALSE(file_exists(g.game->save_path));
  EXPECT_EQ(g.clock.offset_seconds, 0.0);
  EXPECT_FALSE(g.game->has_companion());
  EXPECT_EQ(g.game->species, nullptr);
  EXPECT_TRUE(g.game->residents.empty());
  EXPECT_TRUE(g.game->team.empty());
  EXPECT_TRUE(g.game->lost.empty());
  EXPECT_TRUE(g.game->zones.empty());
  EXPECT_TRUE(g.game->duels.empty());
  EXPECT_TRUE(g.game->last_action_utc.empty());
  // The bag ends up empty: a reset does not hand out the kit that the migration of an old save
  // gives.
  EXPECT_EQ(g.game->inventory.count("friandise"), 0);
  EXPECT_EQ(g.game->player_location, "village");
  // Nothing is written until the next save, which stores no companion.
  ASSERT_TRUE(g.game->save_game());
  // A game waiting for its starter can be saved with a null companion, although import_save_text
  // refuses such a document.
  EXPECT_TRUE(Json::parse(read_all(g.game->save_path))["companion"].is_null());
}
