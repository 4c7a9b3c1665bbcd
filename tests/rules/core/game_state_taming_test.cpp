/*
 * Follows a creature from tame into the household: it is added to the residents, joins the team if
 * there is room, gets a genome and a numbered nickname, and is saved before creature_tamed fires.
 * A first taming also runs discover, which adds the species to the known list and sends its own
 * quest event. TamingFixture puts team, discovery, quest and taming signals in one list, so the
 * tests can compare their order across operations. Refused calls are checked by what stays the
 * same: residents, save count, events and known species.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/hash.h"
#include "game_state_fixture.h"
#include "rules/genetics/genetics.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

// A game with a companion and a quest for each of the two taming events.
struct TamingFixture : GameFixture {
  std::vector<std::string> events;

  // Adoption and both acceptances come before the connections, so events starts empty and holds
  // only what a test causes.
  TamingFixture() {
    game->tables.quest_defs =
        std::make_shared<QuestBalance>(QuestBalance::from_dict(Json::parse(R"({
      "quests": {
        "apprivoiser": {"goal": {"type": "tame", "target": "bulle"}, "reward": {"friandise": 1}},
        "decouvrir": {"goal": {"type": "discover", "target": "bulle"}, "reward": {"carotte": 1}}
      },
      "order": ["apprivoiser", "decouvrir"]})")));
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the function
    // and do not compile in a constructor.
    EXPECT_TRUE(game->adopt("lumeli"));
    EXPECT_TRUE(game->accept_quest("apprivoiser"));
    EXPECT_TRUE(game->accept_quest("decouvrir"));
    game->team_changed.connect([this] { events.push_back("team_changed"); });
    game->species_discovered.connect(
        [this](const std::string& id) { events.push_back("species_discovered " + id); });
    game->quest_completed.connect(
        [this](const std::string& id) { events.push_back("quest_completed " + id); });
    game->creature_tamed.connect(
        [this](const CreaturePtr& c) { events.push_back("creature_tamed " + c->nickname); });
  }
};

}  // namespace

TEST(GameStateTaming, TamedCreatureJoinsTheTeamWhileThereIsRoom) {
  TamingFixture f;
  // A newcomer that joins the team takes the player's location; one that finds the team full goes
  // to "refuge", as the third does below.
  f.game->player_location = "foret";
  const int64_t saves = f.game->saves_done;
  const CreaturePtr c = f.game->tame("bulle");
  ASSERT_NE(c, nullptr);
  // The quest events come before the signals of the operation that sends them.
  EXPECT_EQ(f.events, (std::vector<std::string>{
                          "team_changed", "quest_completed decouvrir", "species_discovered bulle",
                          "quest_completed apprivoiser", "creature_tamed Bulle n°1"}));
  // Only a lower bound: this first taming also discovers the species, and discover saves on its
  // own.
  EXPECT_GT(f.game->saves_done, saves);
  ASSERT_EQ(f.game->residents.size(), 1u);
  EXPECT_EQ(f.game->residents[0], c);
  EXPECT_EQ(f.game->team, std::vector<std::string>{c->creature_uuid});
  EXPECT_EQ(c->location, "foret");
  EXPECT_EQ(c->owner_id, "local");
  EXPECT_EQ(c->life_stage, Stage::ADULT);
  EXPECT_EQ(c->evolution_history, (std::vector<EvolutionEntry>{{4, f.t}}));
  // Birth is set 168 h (7 days) back to suit an adult, while last_simulated_utc is now, so the
  // next pass does not simulate a week that was never lived here.
  EXPECT_DOUBLE_EQ(c->birth_utc, f.t - 168.0 * 3600.0);
  EXPECT_DOUBLE_EQ(c->last_simulated_utc, f.t);
  EXPECT_DOUBLE_EQ(c->need(Need::TRUST), 50.0);
  EXPECT_EQ(c->genome_version, 1);
  // No genome given: one seeded by the new uuid.
  EXPECT_EQ(c->genome, Genetics::random_genome(f.game->tables.species->by_id("bulle"),
                                               hash_text(c->creature_uuid)));
  EXPECT_EQ(c->birth_record, Json::object());
  EXPECT_TRUE(f.game->is_discovered("bulle"));
  EXPECT_EQ(f.game->count_tamed("bulle"), 1);

  // The second fills the team (companion + 2); the third stays at the refuge.
  f.events.clear();
  const CreaturePtr second = f.game->tame("bulle");
  EXPECT_EQ(second->nickname, "Bulle n°2");
  // The species is known and both quests are complete, so only the team and taming signals remain.
  EXPECT_EQ(f.events, (std::vector<std::string>{"team_changed", "creature_tamed Bulle n°2"}));
  f.events.clear();
  const CreaturePtr third = f.game->tame("bulle");
  EXPECT_EQ(third->nickname, "Bulle n°3");
  EXPECT_EQ(third->location, "refuge");
  // The team list leaves out the companion: 2 entries plus the companion make a full team.
  EXPECT_EQ(f.game->team.size(), 2u);
  EXPECT_EQ(f.events, (std::vector<std::string>{"creature_tamed Bulle n°3"}));
  EXPECT_EQ(f.game->count_tamed("bulle"), 3);
  EXPECT_EQ(f.game->count_tamed("lumeli"), 0);  // the companion is no resident
}

TEST(GameStateTaming, GivenGenomeAndOriginAreCopied) {
  TamingFixture f;
  const SpeciesData* bulle = f.game->tables.species->by_id("bulle");
  // Not const, because it is changed after the taming to show that the creature keeps its own
  // value.
  Json genome = Genetics::random_genome(bulle, 77);
  const Json origin = {{"wild", "BrumousseA"}, {"day", 20454}};
  const CreaturePtr c = f.game->tame("bulle", genome, origin);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->genome, genome);
  EXPECT_EQ(c->birth_record, origin);
  genome["coat_hue"] = Json::array({"x", "y"});
  EXPECT_NE(c->genome, genome);  // a copy, not shared

  // A malformed genome is replaced by the uuid-seeded one.
  const CreaturePtr d = f.game->tame("bulle", Json{{"coat_hue", "rouge"}});
  EXPECT_EQ(d->genome, Genetics::random_genome(bulle, hash_text(d->creature_uuid)));
}

TEST(GameStateTaming, FullRefugeOrUnknownSpeciesTamesNothing) {
  TamingFixture f;
  // Capacity counts residents, eggs included, but not the companion: two residents fill a refuge
  // of 2.
  f.add_resident(false);  // an egg counts
  f.add_resident(true);
  f.balance->refuge_capacity = 2;
  EXPECT_TRUE(f.game->refuge_full());
  const int64_t saves = f.game->saves_done;
  EXPECT_EQ(f.game->tame("bulle"), nullptr);
  EXPECT_EQ(f.game->tame("inconnu"), nullptr);
  EXPECT_EQ(f.game->residents.size(), 2u);
  // A refused taming stops before any effect: no save, no signal, no discovery.
  EXPECT_EQ(f.game->saves_done, saves);
  EXPECT_TRUE(f.events.empty());
  EXPECT_FALSE(f.game->is_discovered("bulle"));

  // Room for exactly one: 2 residents + 1 tamed = 3, and the refuge is full again.
  f.balance->refuge_capacity = 3;
  EXPECT_FALSE(f.game->refuge_full());
  EXPECT_NE(f.game->tame("bulle"), nullptr);
  EXPECT_TRUE(f.game->refuge_full());
  // No limit at 0.
  f.balance->refuge_capacity = 0;
  // With the limit off, the three residents grow to eight and refuge_full stays false.
  for (int i = 0; i < 5; ++i) EXPECT_NE(f.game->tame("bulle"), nullptr);
  EXPECT_FALSE(f.game->refuge_full());
}

TEST(GameStateTaming, DiscoverOnlyOncePerKnownSpecies) {
  TamingFixture f;
  EXPECT_TRUE(f.game->is_discovered("lumeli"));  // the companion's species
  // discover returns true only when it adds a species, so known and unknown ids both give false,
  // without a save or an event.
  EXPECT_FALSE(f.game->discover("lumeli"));
  EXPECT_FALSE(f.game->discover("inconnu"));
  EXPECT_FALSE(f.game->is_discovered("inconnu"));
  const int64_t saves = f.game->saves_done;
  EXPECT_TRUE(f.game->discover("bulle"));
  EXPECT_EQ(f.game->saves_done, saves + 1);
  EXPECT_FALSE(f.game->discover("bulle"));
  // The list keeps the order of discovery and holds no duplicate after the repeated call.
  EXPECT_EQ(f.game->discovered_species, (std::vector<std::string>{"lumeli", "bulle"}));
  EXPECT_EQ(f.events,
            (std::vector<std::string>{"quest_completed decouvrir", "species_discovered bulle"}));
}

TEST(GameStateTaming, WithoutACompanionTheTeamListKeepsItsPlace) {
  GameFixture f;  // no companion yet: the world view of a new player
  for (int i = 0; i < 3; ++i) ASSERT_NE(f.game->tame("bulle"), nullptr);
  // The companion's place stays reserved even while there is none, so the third creature goes to
  // the refuge instead of taking it.
  EXPECT_EQ(f.game->team.size(), 2u);
  EXPECT_EQ(f.game->residents[2]->location, "refuge");
}

TEST(GameStateTaming, SavedBeforeTheTamedSignalAlsoForAKnownSpecies) {
  TamingFixture f;
  ASSERT_TRUE(f.game->discover("bulle"));  // nothing left for discover to save
  std::string saved_at_signal;
  // Reading the file inside the listener captures what was on disk at the moment of the signal;
  // reading it after tame returned could not tell a save before the signal from one after it.
  f.game->creature_tamed.connect(
      [&](const CreaturePtr&) { ASSERT_TRUE(read_file(f.game->save_path, saved_at_signal)); });
  const int64_t saves = f.game->saves_done;
  const CreaturePtr c = f.game->tame("bulle");
  ASSERT_NE(c, nullptr);
  // Exactly one, since discover had nothing to save: this is the save made by tame itself.
  EXPECT_EQ(f.game->saves_done, saves + 1);
  // The file written before the signal already holds the newcomer in the team.
  EXPECT_EQ(saved_at_signal, f.game->export_save_text());
  EXPECT_NE(saved_at_signal.find(c->creature_uuid), std::string::npos);
}
