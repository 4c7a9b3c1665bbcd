// The pet home on the software renderer at 720 x 1280: a frame with four creatures, twenty
// placed decor items, a garden visitor, the rolling ball and care particles (target <= 4 ms);
// and the start-up of the game to its first frame (target <= 300 ms), beside a bare window
// opened and drawn once the same way.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "client/home/pet_home.h"
#include "client/ui/hud.h"
#include "engine/display.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

struct HomeScene {
  Clock clock;
  std::unique_ptr<GameState> game;
  SceneTree tree;
  std::unique_ptr<Display> display;
  PetHome* home = nullptr;

  HomeScene() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Display::Options o;
    o.headless = true;
    display = Display::open(o);
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    game->test_mode = true;
    game->adopt("lumeli");
    for (int i = 0; i < 3; ++i) game->tame("lumeli");
    HomeRecord& rec = game->_home();
    const auto& decor = game->_hdefs().decor;
    for (int i = 0; i < 20; ++i) {
      const std::string& id = decor[static_cast<size_t>(i) % decor.size()].first;
      rec.owned[id] += 1;
      const bool garden = i % 2 == 1;
      rec.placed.push_back({id, (garden ? 180.0 : 20.0) + (i / 2) * 12.0, 100.0 + (i % 5) * 20.0});
    }
    auto* hud = static_cast<Hud*>(tree.root()->add_child(std::make_unique<Hud>(game.get())));
    home = hud->add_child_screen(std::make_unique<PetHome>());
    hud->move_child(home, 0);
    hud->apply_theme();
    home->open();
    home->visitor_countdown = 0;
    frame();
    frame();
    home->show_zone(1);
  }
  void frame() {
    tree.step(1.0 / 60);
    if (display) display->render(tree);
  }
};

void BM_PetHomeFrame(benchmark::State& state) {
  HomeScene s;
  int n = 0;
  for (auto _ : state) {
    // The ball keeps rolling and hearts keep rising.
    if (!s.home->ball_moving()) s.home->ball.v = {90, 30};
    if (++n % 6 == 0 && !s.home->pets.empty()) s.home->give_care(*s.home->pets[0], "soothe");
    if (s.home->particles.size() < 12)
      s.home->particles.push_back({"heart", {360, 700}, {0, -40}, 1.0, 1.0, ""});
    s.frame();
  }
  state.counters["pets"] = static_cast<double>(s.home->pets.size());
  state.counters["visitor"] = s.home->visitor ? 1 : 0;
}
BENCHMARK(BM_PetHomeFrame)->Unit(benchmark::kMillisecond);

std::string game_binary() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  const auto path = std::filesystem::path(self).parent_path().parent_path() / "tolvary";
  return std::filesystem::exists(path) ? path.string() : "";
}

// The whole binary in test mode, one frame, then out: process start, tables, save, Hud, hub.
void BM_GameStartToFirstFrame(benchmark::State& state) {
  const std::string program = game_binary();
  if (program.empty()) {
    state.SkipWithError("tolvary binary not built");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "tolvary_home_bench";
  std::filesystem::create_directories(dir);
  std::vector<std::string> env_text = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                       "XDG_DATA_HOME=" + dir.string(), "HOME=" + dir.string()};
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> args = {program, "--test-mode", "--no-update", "--frames=1"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) {
      state.SkipWithError("spawn failed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reference: a bare headless window opened and drawn once, in-process.
void BM_BareWindowFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  for (auto _ : state) {
    Display::Options o;
    o.headless = true;
    auto d = Display::open(o);
    SceneTree tree;
    tree.step(1.0 / 60);
    if (d) d->render(tree);
  }
}
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);


}  // namespace
}  // namespace tolvary
