// The real main scene over a game on a clock the test moves, saving nothing, in a headless
// tree: what every test of the main scene and its flows drives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
#include "client/main/main_scene.h"
#include "client/ui/hud.h"
#include "engine/label.h"
#include "engine/harness.h"
#include "rules/core/game_state.h"

namespace tolvary::testing {

struct MainFixture : ::testing::Test {
  // 2026-01-01 09:00:00 UTC, time-zone offset 0.
  static constexpr double MORNING = 1767258000.0;
  double t = MORNING;
  Clock clock;
  std::unique_ptr<GameState> game;
  Harness h;
  MainScene* scene = nullptr;
  std::string kept_data_dir;

  // The user data folder of the test (tutorial, account and settings files).
  std::filesystem::path data_dir() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(TOLVARY_TEST_OUTPUT) / "main_scene" /
           (std::string(info->test_suite_name()) + "." + info->name());
  }

  void SetUp() override {
    std::filesystem::remove_all(data_dir());
    std::filesystem::create_directories(data_dir());
    kept_data_dir = user_data_dir();
    set_user_data_dir(data_dir().string());
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    h.set_view_size({720, 1280});
  }

  void TearDown() override {
    h.root()->remove_child(scene).reset();
    scene = nullptr;
    set_user_data_dir(kept_data_dir);
  }

  // Starts the game with the switches ("--test-mode" makes it a test game); `prepare` may
  // change the started game before the scene is made.
  void start_game(const std::vector<std::string>& switches) {
    game->start(switches);
    game->persist = false;
  }
  // Makes the scene over the started game, without stepping a frame.
  MainScene* enter(const std::vector<std::string>& switches = {"--test-mode"}) {
    scene = static_cast<MainScene*>(
        h.root()->add_child(std::make_unique<MainScene>(switches, game.get())));
    return scene;
  }
  // Both, then two frames.
  MainScene* start(const std::vector<std::string>& switches = {"--test-mode"}) {
    start_game(switches);
    enter(switches);
    h.step_frames(2);
    return scene;
  }

  // A creature record of the refuge (no genome: the species' look).
  CreaturePtr resident(const std::string& species, const std::string& uuid, Stage stage = Stage::ADULT) {
    auto c = std::make_shared<CreatureState>();
    c->species_id = species;
    c->creature_uuid = uuid;
    c->nickname = uuid;
    c->life_stage = stage;
    c->location = "refuge";
    game->residents.push_back(c);
    return c;
  }

  // The canvas point where a world point shows.
  Vec2 on_screen(Vec2 world) const { return h_view().xform(world); }
  Transform2D h_view() const { return const_cast<Harness&>(h).tree().view_transform(); }

  std::string toast() { return scene->hud->toast_label() ? scene->hud->toast_label()->text() : ""; }
};

}  // namespace tolvary::testing
