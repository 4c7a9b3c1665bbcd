// The whole game through the real binary, headless, played by a script of a player's input
// ("--script="): a new player picks a starter, feeds it in the pet home, goes out through the
// refuge to the village and the forest, takes the elder's quest, tames two creatures, finishes
// and hands in the quest, breeds an egg in the refuge that hatches, plays a minigame, and quits. A second start
// finds everything as it was left, the pet home open over the refuge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/json.h"
#include "game_run.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;

// The taming started from the encounter row and played by the view's best actions, each only
// when it is offered; then the tame's dialogue, when there is one, closed.
const char* const TAME_BY_THE_BEST_ACTIONS = R"(tap TameButton
tap? Taming_observe
tap? Taming_treat
tap? Taming_play
tap? Taming_soothe
tap? Taming_treat
tap? Taming_play
tap? Taming_soothe
tap? Taming_treat
tap? Taming_play
tap? Taming_soothe
wait 1
tap? Dialogue
)";

const std::string FIRST_RUN =
    std::string(R"(# A new player picks a starter and feeds it in the pet home.
until Launch_play
tap Launch_play
until Adopt_mochi
tap Adopt_mochi
until PetHome
wait 1
drag @tray:0 @pet:0
wait 0.5
# Out into the world: the refuge, the village, the elder's quest.
tap Home_close
tap Menu_world
wait 0.3
tap? Dialogue
go village 10
tap? Dialogue
walk_to Ancien 15
tap? Dialogue
tap Interact_button
until Dialogue_action
tap Dialogue_action
# The forest: two creatures observed, then tamed.
walk -3.5,5
walk -1.8,0
walk 0.2,-8
go foret 20
wait 0.3
tap? Dialogue
walk 0,1 20
walk 0,-1 10 0.1
wait 7
tap? Dialogue
walk 0,-2 10 0.1
wait 1
tap Interact_button
)") +
    TAME_BY_THE_BEST_ACTIONS + R"(walk 4,0 10 0.3
wait 7
tap? Dialogue
tap? Interact_button
)" + TAME_BY_THE_BEST_ACTIONS +
    R"(# Meals in the pet home (opened from the world) for the elder's quest.
tap HomeButton
wait 0.5
advance 3
wait 0.5
drag @tray:0 @pet:0
wait 1
drag @tray:1 @pet:1
wait 1
drag @tray:2 @pet:2
wait 1
advance 3
wait 0.5
drag @tray:1 @pet:0
wait 1
# Back to the elder for the reward.
tap Home_close
tap Menu_world
wait 0.3
go village 20
tap? Dialogue
walk 0.5,-6
walk -1.8,0
walk_to Ancien 15
tap? Dialogue
tap Interact_button
until Dialogue_action
tap Dialogue_action
# To the refuge: the two tamed adults bred from the creature list; the egg hatches in time.
walk -3.5,5
go refuge 20
tap? Dialogue
tap RefugeButton
tap Refuge_breed
tap Breed_confirm
wait 0.5
tap? Breed_close
tap? Refuge_close
advance 4
wait 1
state
# A minigame, played alone from the world's "Mini-jeux".
tap MinigamesButton
until Minigame_solo
tap Minigame_solo
wait 4
tap 360,700
wait 0.6
tap 360,700
wait 0.6
tap 360,700
until Minigame_result_close 60
text Minigame_result
tap Minigame_result_close
quit
)";

const char* const SECOND_RUN = R"(until Launch_play
tap Launch_play
until PetHome
wait 1
state
quit
)";

// Runs the game on a script in its own data folder; the exit code (-1 when it did not end).
int play(const fs::path& dir, const std::string& name, const std::string& script) {
  const fs::path file = dir / (name + ".txt");
  { std::ofstream(file) << script; }
  // Day, whatever the hour the test runs at: the forest's day creatures are out.
  std::vector<std::string> args = {"--no-update", "--hour=11", "--seconds=300",
                                   "--script=" + file.string()};
  if (name != "first") args.erase(args.begin() + 1);
  return run_game_binary(dir, std::move(args), (dir / (name + ".log")).string());
}

Json save_of(const fs::path& dir) {
  return Json::parse(file_text(dir / "data" / "tolvary" / "tolvary_save.json"), nullptr, false);
}

std::set<std::string> uuids(const Json& save) {
  std::set<std::string> out;
  for (const Json& r : save.value("residents", Json::array())) out.insert(r.value("creature_uuid", ""));
  return out;
}

TEST(PlayThroughTest, ANewPlayerPlaysQuitsAndFindsItAllAgain) {
  const fs::path dir = fs::path(TOLVARY_TEST_OUTPUT) / "play_through";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(play(dir, "first", FIRST_RUN), 0) << file_text(dir / "first.log");
  const Json first = save_of(dir);
  ASSERT_FALSE(first.is_discarded());
  // The starter, the quest handed in with its reward, two tamed adults and their hatched young.
  EXPECT_EQ(first["companion"].value("species_id", ""), "mochi");
  EXPECT_EQ(first["quests"]["done"], Json::array({"premiers_soins"}));
  EXPECT_GE(first["inventory"]["items"].value("friandise", 0), 2);
  const Json& residents = first["residents"];
  ASSERT_EQ(residents.size(), 3u) << file_text(dir / "first.log");
  int adults = 0, young = 0;
  for (const Json& r : residents) {
    EXPECT_EQ(r.value("species_id", ""), "brumousse");
    adults += r.value("life_stage", -1) == 4;
    young += r.value("life_stage", -1) == 1 && !r.value("parent_a_uuid", "").empty();
  }
  EXPECT_EQ(adults, 2);
  EXPECT_EQ(young, 1);  // the egg hatched
  EXPECT_EQ(first["breeding_log"].size(), 1u);
  EXPECT_EQ(first.value("player_location", ""), "refuge");
  // The round was played to its result; a scoring round is the game's first best. The taps
  // land by the clock, so a slow run (sanitizers) may score nothing.
  const std::string log = file_text(dir / "first.log");
  const std::string shown = "SCRIPT: Minigame_result = Score : ";
  const size_t at = log.find(shown);
  ASSERT_NE(at, std::string::npos) << log;
  const int score = std::atoi(log.c_str() + at + shown.size());
  if (score > 0) {
    EXPECT_EQ(first["minigames"]["best"].value("nenuphars", -1), score) << first["minigames"].dump();
  } else {
    EXPECT_FALSE(first["minigames"]["best"].contains("nenuphars")) << first["minigames"].dump();
  }
  EXPECT_NE(first.value("discovered_species", Json::array()).dump().find("brumousse"), std::string::npos);

  // The second start: the same household, the pet home open (the script waits for it).
  ASSERT_EQ(play(dir, "second", SECOND_RUN), 0) << file_text(dir / "second.log");
  const Json second = save_of(dir);
  ASSERT_FALSE(second.is_discarded());
  EXPECT_EQ(second["companion"].value("creature_uuid", "x"), first["companion"].value("creature_uuid", "y"));
  EXPECT_EQ(uuids(second), uuids(first));
  EXPECT_EQ(second["quests"], first["quests"]);
  EXPECT_EQ(second["team"], first["team"]);
  EXPECT_EQ(second["inventory"]["items"], first["inventory"]["items"]);
  EXPECT_EQ(second["minigames"]["best"], first["minigames"]["best"]);
  EXPECT_NE(file_text(dir / "second.log").find("lieu=refuge compagnon=mochi"), std::string::npos);
}

// A line that cannot be played ends the run with code 3 and says which line and why.
TEST(PlayThroughTest, AScriptLineThatCannotRunEndsTheRun) {
  const fs::path dir = fs::path(TOLVARY_TEST_OUTPUT) / "play_through_bad";
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(play(dir, "bad", "until Launch_play\n# a comment\n\ntap Nulle_part\nquit\n"), 3);
  EXPECT_NE(file_text(dir / "bad.log").find("SCRIPT: ligne 4 : « Nulle_part » introuvable"),
            std::string::npos)
      << file_text(dir / "bad.log");
}

}  // namespace
}  // namespace tolvary
