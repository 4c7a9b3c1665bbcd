// The whole game through the real binary, headless, played by a script of a player's input
// ("--script="): a new player picks a starter, feeds it in the pet home, goes out through the
// refuge to the village and the forest, takes the elder's quest, tames two creatures, finishes
// and hands in the quest, breeds an egg in the refuge that hatches, plays a minigame, and quits. A second start
// finds everything as it was left, the pet home open over the refuge.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/json.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;

const char* const FIRST_RUN = R"(# A new player picks a starter and feeds it in the pet home.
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
tap TameButton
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
walk 4,0 10 0.3
wait 7
tap? Dialogue
tap? Interact_button
tap TameButton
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
# Meals in the pet home (opened from the world) for the elder's quest.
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
int play(const fs::path& dir, const std::string& name, const char* script) {
  const fs::path file = dir / (name + ".txt");
  { std::ofstream(file) << script; }
  std::string program = TOLVARY_GAME_BINARY;
  // Day, whatever the hour the test runs at: the forest's day creatures are out.
  std::vector<std::string> args = {program, "--no-update", "--hour=11", "--seconds=300",
                                   "--script=" + file.string()};
  if (name != "first") args.erase(args.begin() + 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                       "XDG_DATA_HOME=" + (dir / "data").string(),
                                       "HOME=" + dir.string()};
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  const std::string log = (dir / (name + ".log")).string();
  posix_spawn_file_actions_addopen(&io, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&io, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &io, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&io);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string read_all(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

Json save_of(const fs::path& dir) {
  return Json::parse(read_all(dir / "data" / "tolvary" / "tolvary_save.json"), nullptr, false);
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
  ASSERT_EQ(play(dir, "first", FIRST_RUN), 0) << read_all(dir / "first.log");
  const Json first = save_of(dir);
  ASSERT_FALSE(first.is_discarded());
  // The starter, the quest handed in with its reward, two tamed adults and their hatched young.
  EXPECT_EQ(first["companion"].value("species_id", ""), "mochi");
  EXPECT_EQ(first["quests"]["done"], Json::array({"premiers_soins"}));
  EXPECT_GE(first["inventory"]["items"].value("friandise", 0), 2);
  const Json& residents = first["residents"];
  ASSERT_EQ(residents.size(), 3u) << read_all(dir / "first.log");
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
  const std::string log = read_all(dir / "first.log");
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
  ASSERT_EQ(play(dir, "second", SECOND_RUN), 0) << read_all(dir / "second.log");
  const Json second = save_of(dir);
  ASSERT_FALSE(second.is_discarded());
  EXPECT_EQ(second["companion"].value("creature_uuid", "x"), first["companion"].value("creature_uuid", "y"));
  EXPECT_EQ(uuids(second), uuids(first));
  EXPECT_EQ(second["quests"], first["quests"]);
  EXPECT_EQ(second["team"], first["team"]);
  EXPECT_EQ(second["inventory"]["items"], first["inventory"]["items"]);
  EXPECT_EQ(second["minigames"]["best"], first["minigames"]["best"]);
  EXPECT_NE(read_all(dir / "second.log").find("lieu=refuge compagnon=mochi"), std::string::npos);
}

// A line that cannot be played ends the run with code 3 and says which line and why.
TEST(PlayThroughTest, AScriptLineThatCannotRunEndsTheRun) {
  const fs::path dir = fs::path(TOLVARY_TEST_OUTPUT) / "play_through_bad";
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(play(dir, "bad", "until Launch_play\n# a comment\n\ntap Nulle_part\nquit\n"), 3);
  EXPECT_NE(read_all(dir / "bad.log").find("SCRIPT: ligne 4 : « Nulle_part » introuvable"), std::string::npos)
      << read_all(dir / "bad.log");
}

}  // namespace
}  // namespace tolvary
