// The tolvary binary as it stands: test mode starts the hub, takes the picture at 2.5 s and
// quits by itself, leaving the test save behind.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/paths.h"
#include "client/core/interim_game.h"
#include "client/home/pet_home.h"
#include "engine/harness.h"
#include "rules/core/game_state.h"

extern char** environ;

namespace tolvary {
namespace {

TEST(InterimGameTest, TestModeRunWritesShotAndTestSave) {
  const std::filesystem::path dir =
      std::filesystem::path(TOLVARY_TEST_OUTPUT) / "interim_game_run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data" / "tolvary");
  // An unreadable test save from before is deleted, not set aside.
  { std::ofstream(dir / "data" / "tolvary" / "tolvary_test_save.json") << "{ pas du json"; }
  const std::string shot = (dir / "shot.png").string();
  std::string program = TOLVARY_GAME_BINARY;
  std::vector<std::string> args = {program, "--test-mode", "--advance-hours=10", "--shot=" + shot};
  // posix_spawn takes arrays of char pointers ended by a null. The pointers lead into the strings
  // of args, so args must not change or go away before the call.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // This replaces the whole environment of the child. SDL's dummy drivers let it run without a
  // display or a sound card, and the two paths keep its save inside the test folder.
  std::vector<std::string> env_text = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                       "XDG_DATA_HOME=" + (dir / "data").string(),
                                       "HOME=" + dir.string()};
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code has a meaning only after a normal exit, so death by a signal is ruled out first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(shot));
  const auto save = dir / "data" / "tolvary" / "tolvary_test_save.json";
  std::ifstream f(save);
  std::stringstream text;
  text << f.rdbuf();
  // The last argument turns exceptions off: a broken save becomes a discarded value, and the
  // assertion can then print the start of the text.
  const Json j = Json::parse(text.str(), nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << text.str().substr(0, 200);
  EXPECT_EQ(j.value("save_version", 0), 11);
  // The ten hours given on the command line, in seconds: 10 * 3600 = 36000.
  EXPECT_EQ(j.value("clock_offset_seconds", 0.0), 36000.0);
  EXPECT_NE(text.str().find("\"lumeli\""), std::string::npos);
  // Nothing set aside next to it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "data" / "tolvary"))
    files += e.path().filename().string().find("tolvary_test_save") != std::string::npos;
  EXPECT_EQ(files, 1);
}

// Without a companion the Hud's picker shows; the adoption opens the hub over the egg.
TEST(InterimGameTest, PickerFirstThenTheHub) {
  const std::filesystem::path dir =
      std::filesystem::path(TOLVARY_TEST_OUTPUT) / "interim_game_inproc";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The data folder and the hatched state are process-wide and would leak into other tests, so the
  // folder is restored and the state reset at the end.
  const std::string kept = user_data_dir();
  set_user_data_dir(dir.string());
  PetHome::reset_hatched();
  {
    Harness h;
    // The tree owns the game, so this pointer is good only inside the block. The harness also ends
    // there, before the data folder is switched back.
    auto* game = static_cast<InterimGame*>(h.root()->add_child(
        std::make_unique<InterimGame>(std::vector<std::string>{"--test-mode", "--pick-starter"})));
    h.step_frames(2);
    // The hub already exists behind the picker and is merely hidden; adoption changes what is
    // visible.
    ASSERT_NE(game->home(), nullptr);
    EXPECT_TRUE(h.is_visible("StarterPicker"));
    EXPECT_FALSE(h.is_visible("PetHome"));
    ASSERT_TRUE(game->game()->adopt("mochi"));
    h.step_frames(2);
    EXPECT_FALSE(h.is_visible("StarterPicker"));
    EXPECT_TRUE(h.is_visible("PetHome"));
    ASSERT_EQ(game->home()->pets.size(), 1u);
    EXPECT_EQ(game->home()->pets[0]->mode, "egg");
    // Care from the hub reaches the game state.
    const double before = game->game()->companion->need(Need::HUNGER);
    game->home()->give_care(*game->home()->pets[0], "feed");
    EXPECT_GT(game->game()->companion->need(Need::HUNGER), before);
  }
  PetHome::reset_hatched();
  set_user_data_dir(kept);
}

}  // namespace
}  // namespace tolvary
