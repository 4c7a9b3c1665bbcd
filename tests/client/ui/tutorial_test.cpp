// Tutorial hints: once per device, queued without duplicates, 3 s apart, never over a
// dialogue, remembered in "tutorial.json", off in test mode unless asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/random.h"
#include "client/ui/hud.h"
#include "client/ui/tutorial.h"
#include "engine/harness.h"

namespace tolvary {
namespace {

struct TutorialFixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tolvary_tut_" + random_hex(8));
  Harness h;
  Hud* hud = nullptr;
  TutorialFixture() {
    std::filesystem::create_directories(dir);
    set_user_data_dir(dir.string());
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>()));
  }
  ~TutorialFixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Tutorial* make(bool test_mode, std::vector<std::string> args) {
    auto* t = static_cast<Tutorial*>(h.root()->add_child(std::make_unique<Tutorial>(test_mode, args)));
    t->hud = hud;
    return t;
  }
  std::string file() {
    std::string s;
    read_file(Tutorial::file_path(), s);
    return s;
  }
  void wait(double s) { h.step_frames(int(std::lround(s * 60))); }
};

TEST(TutorialTest, OneRunWithTheSwitchRemembersTheHint) {
  TutorialFixture f;
  Tutorial* t = f.make(true, {"--tutorial"});
  t->hint("welcome");
  t->hint("welcome");
  t->hint("nope");
  EXPECT_EQ(t->queue(), std::vector<std::string>{"welcome"});
  f.wait(0.05);
  EXPECT_TRUE(f.hud->dialogue_shown());
  EXPECT_EQ(f.h.text("Dialogue_speaker"), "Guide");
  EXPECT_EQ(Json::parse(f.file()), Json::parse(R"({"welcome": true})"));
  // After a restart the hint is known: asking again does nothing.
  Tutorial* again = f.make(false, {});
  again->hint("welcome");
  EXPECT_TRUE(again->queue().empty());
}

TEST(TutorialTest, OffInTestModeWithoutTheSwitch) {
  TutorialFixture f;
  Tutorial* t = f.make(true, {"--test-mode"});
  t->hint("welcome");
  f.wait(1);
  EXPECT_FALSE(f.hud->dialogue_shown());
  EXPECT_FALSE(file_exists(Tutorial::file_path()));
}

TEST(TutorialTest, WaitsForADialogueAndKeepsThreeSecondsBetweenHints) {
  TutorialFixture f;
  Tutorial* t = f.make(false, {});
  f.hud->show_dialogue("Ancien", "Bonjour !");  // 4.45 s
  t->hint("foret");
  f.wait(1);
  t->hint("mare");
  f.wait(3.0);
  EXPECT_EQ(f.h.text("Dialogue_speaker"), "Ancien");  // the villager's box still shows
  f.wait(0.5);
  EXPECT_EQ(f.h.text("Dialogue_speaker"), "Guide");
  EXPECT_EQ(t->queue(), std::vector<std::string>{"mare"});
  // The hint's box is dismissed at once: the next still waits for the 3 s.
  f.hud->hide_dialogue();
  f.wait(2.9);
  EXPECT_FALSE(f.hud->dialogue_shown());
  f.wait(0.2);
  EXPECT_TRUE(f.hud->dialogue_shown());
  EXPECT_TRUE(t->queue().empty());
  EXPECT_EQ(Json::parse(f.file()), Json::parse(R"({"foret": true, "mare": true})"));
}

TEST(TutorialTest, AMalformedFileCountsAsNothingSeen) {
  TutorialFixture f;
  ASSERT_EQ(write_file_whole(Tutorial::file_path(), "[1, 2"), "");
  Tutorial* t = f.make(false, {});
  EXPECT_TRUE(t->seen().empty());
  t->hint("sick");
  EXPECT_EQ(t->queue().size(), 1u);
}

}  // namespace
}  // namespace tolvary
