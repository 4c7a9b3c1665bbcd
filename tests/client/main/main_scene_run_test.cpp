// The tolvary binary in test mode: straight into the main scene, the picture at 2.5 s, then
// out by itself, leaving the test save behind; "--start-location=" frames that place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/json.h"
#include "engine/texture.h"
#include "game_run.h"

namespace tolvary {
namespace {

struct GameRun {
  int code = -1;
  std::string save;
};

// Runs the game with the switches in its own data folder; what it left as its test save.
GameRun run_game(const std::filesystem::path& dir, std::vector<std::string> args) {
  GameRun r;
  r.code = run_game_binary(dir, std::move(args));
  if (r.code >= 0) r.save = file_text(dir / "data" / "tolvary" / "tolvary_test_save.json");
  return r;
}

TEST(MainSceneRunTest, TestModeWritesTheShotAndTheTestSave) {
  const std::filesystem::path dir = std::filesystem::path(TOLVARY_TEST_OUTPUT) / "main_scene_run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data" / "tolvary");
  // An unreadable test save from before is deleted, not set aside.
  { std::ofstream(dir / "data" / "tolvary" / "tolvary_test_save.json") << "{ pas du json"; }
  const std::string shot = (dir / "shot.png").string();
  const GameRun r = run_game(dir, {"--test-mode", "--advance-hours=10", "--shot=" + shot});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(std::filesystem::exists(shot));
  const Json j = Json::parse(r.save, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << r.save.substr(0, 200);
  EXPECT_EQ(j.value("save_version", 0), 11);
  EXPECT_EQ(j.value("clock_offset_seconds", 0.0), 36000.0);
  EXPECT_NE(r.save.find("\"lumeli\""), std::string::npos);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "data" / "tolvary"))
    files += e.path().filename().string().find("tolvary_test_save") != std::string::npos;
  EXPECT_EQ(files, 1);
}

// The pond and the village differ on screen: the start place is what the picture shows.
TEST(MainSceneRunTest, TheStartLocationIsWhatThePictureShows) {
  const std::filesystem::path dir = std::filesystem::path(TOLVARY_TEST_OUTPUT) / "main_scene_places";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::map<std::string, Image> shots;
  for (const std::string place : {"mare", "village"}) {
    const std::string shot = (dir / (place + ".png")).string();
    const GameRun r = run_game(dir, {"--test-mode", "--start-location=" + place, "--shot=" + shot});
    ASSERT_EQ(r.code, 0) << place;
    EXPECT_NE(r.save.find("\"player_location\": \"" + place + "\""), std::string::npos) << place;
    Image im;
    ASSERT_EQ(im.load_png(shot), "") << place;
    shots[place] = std::move(im);
  }
  ASSERT_EQ(shots["mare"].width(), shots["village"].width());
  int differ = 0;
  for (int y = 0; y < shots["mare"].height(); y += 8)
    for (int x = 0; x < shots["mare"].width(); x += 8)
      differ += !(shots["mare"].get_pixel(x, y) == shots["village"].get_pixel(x, y));
  EXPECT_GT(differ, 500);
}

}  // namespace
}  // namespace tolvary
