/*
 * Runs the launch screen frame by frame in a simulated tree and checks what it lets the player do
 * for each result of the update check. Most tests keep the updater out of the tree and emit its
 * check_done signal by hand, so the outcome and its moment are exact; the last one downloads from
 * a local HTTP server, which needs real time as well as frames. Controls are found by node name,
 * and a node named Main in the tree means that the game was entered. The restart request, the page
 * opener and the mounted packs outlive a screen, so the fixture resets them around the tests.
 */
#include "client/launch/launch_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/random.h"
#include "client/core/updater.h"
#include "client/support/test_http_server.h"
#include "engine/button.h"
#include "engine/harness.h"
#include "engine/label.h"
#include "engine/resources.h"
#include "engine/widgets.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;
using testing::TestHttpServer;

// Screenshots stay in the build folder (the tests run there) to be looked at.
std::string shot_path(const std::string& name) {
  const fs::path dir = fs::current_path() / "shots";
  fs::create_directories(dir);
  return (dir / name).string();
}

class LaunchScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / ("tolvary_launch_" + random_hex(8))).string();
    make_dirs(dir);
    set_user_data_dir(dir);
    LaunchScreen::clear_restart_request();
  }
  void TearDown() override {
    LaunchScreen::clear_restart_request();
    // A test's opener may capture its local variables by reference, so it must not stay set for
    // the next test.
    LaunchScreen::set_page_opener_for_tests({});
    // Packs are mounted from the updates folder inside dir, so they are released before that
    // folder is deleted.
    unmount_packs();
    fs::remove_all(dir);
  }

  // An updater for the screen; in the tree (it then really checks) or not (it never answers).
  Updater* make_updater(bool in_tree, const std::string& url = "http://127.0.0.1:9/x/update.json") {
    UpdaterSettings s;
    s.base_version = "1.0.0";
    s.folder = join_path(dir, "updates");
    auto u = std::make_unique<Updater>(Switches({"--force-update", "--update-url=" + url}), s);
    Updater* raw = u.get();
    if (in_tree) {
      h.root()->add_child(std::move(u));
    } else {
      // The fixture keeps ownership here and callers get a plain pointer. There is one slot: a
      // second detached updater would destroy the first.
      detached = std::move(u);
    }
    return raw;
  }
  LaunchScreen* show(Updater* updater, std::vector<std::string> args = {}) {
    auto screen = std::make_unique<LaunchScreen>(Switches(std::move(args)), updater, [] {
      return std::make_unique<Node>("Main");
    });
    LaunchScreen* raw = screen.get();
    h.root()->add_child(std::move(screen));
    // One frame lets the screen enter the tree and settle before a test looks for its controls.
    h.step_frames(1);
    return raw;
  }
  std::string status() const {
    auto* l = dynamic_cast<Label*>(h.find("Launch_status"));
    // A missing label gives a text of its own, since an empty status is a valid result when there
    // is no updater.
    return l ? l->text() : "<none>";
  }
  bool shown(const std::string& name) const {
    auto* c = dynamic_cast<CanvasItem*>(h.find(name));
    // Reads the item's own flag and not its parents'. A missing item counts as not shown, so a
    // false result alone does not prove that the control exists.
    return c && c->visible;
  }
  // Frames with real time in between, for a server on its own thread.
  bool step_until(const std::function<bool()>& done, int seconds = 10) {
    // The limit is in real time, while each step counts as 1/60 s for the screen and sleeps only 2
    // ms. Simulated time can therefore run well ahead of the server's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      h.step_frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  std::string shot(const std::string& name) {
    const std::string path = shot_path(name);
    EXPECT_EQ(h.screenshot(path), "");
    return path;
  }

  std::string dir;
  Harness h;
  std::unique_ptr<Updater> detached;
};

TEST_F(LaunchScreenTest, TestModeAndServerGoStraightIn) {
  for (const auto& args : {std::vector<std::string>{"--test-mode"},
                           std::vector<std::string>{"--server"},
                           std::vector<std::string>{"--test-mode", "--portrait"}}) {
    // A fresh tree for each case, so that the Main of one cannot satisfy the check of the next.
    Harness local;
    auto screen = std::make_unique<LaunchScreen>(Switches(args), nullptr, [] {
      return std::make_unique<Node>("Main");
    });
    local.root()->add_child(std::move(screen));
    EXPECT_EQ(local.find("Launch_play"), nullptr);  // nothing is built
    local.step_frames(1);
    EXPECT_NE(local.find("Main"), nullptr) << args.back();
    EXPECT_EQ(local.find("LaunchScreen"), nullptr) << args.back();
    // The portrait size holds in all three cases, with or without --portrait.
    EXPECT_EQ(local.tree().view_size(), (Vec2{720, 1280}));
  }
}

TEST_F(LaunchScreenTest, WithoutAnUpdaterPlayAtOnce) {
  show(nullptr);
  EXPECT_TRUE(shown("Launch_play"));
  EXPECT_EQ(status(), "");
  UpdaterSettings s;
  s.folder = join_path(dir, "updates");
  Updater disabled(Switches({"--no-update"}), s);
  Harness other;
  other.root()->add_child(std::make_unique<LaunchScreen>(Switches(), &disabled, nullptr));
  other.step_frames(1);
  auto* play = dynamic_cast<CanvasItem*>(other.find("Launch_play"));
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->visible);
  // With --no-update the screen leaves this flag alone; with an enabled updater, as in the next
  // test, it is false after the first frame.
  EXPECT_TRUE(disabled.auto_check);
}

TEST_F(LaunchScreenTest, EachOutcomeTextAndButtons) {
  const struct {
    const char* state;
    std::string text;
    bool play, page;
  } cases[] = {
      {"reinstall", "Une nouvelle version du jeu est disponible : installe-la depuis le site.",
       true, true},
      {"offline", "Hors ligne : la mise à jour sera vérifiée au prochain lancement.", true, false},
      {"failed", "Le téléchargement n'a pas abouti : il reprendra au prochain lancement.", true,
       false},
      {"up_to_date", "Ton jeu est à jour.", true, false},
      {"invalid", "Ton jeu est à jour.", true, false},
      {"downloading", "Recherche de mise à jour…", false, false},
      {"ready", "Mise à jour installée ! Le jeu redémarre…\n(S'il se ferme, rouvre-le.)", false,
       false},
  };
  // Each row gets its own screen and updater, so no outcome builds on an earlier one. An invalid
  // manifest reads as up to date and still lets the player in; only downloading and ready withhold
  // Play.
  for (const auto& c : cases) {
    Harness local;
    UpdaterSettings s;
    s.folder = join_path(dir, "updates");
    Updater u(Switches({"--force-update"}), s);
    local.root()->add_child(std::make_unique<LaunchScreen>(Switches(), &u, nullptr));
    local.step_frames(1);
    EXPECT_FALSE(u.auto_check);
    auto* status = dynamic_cast<Label*>(local.find("Launch_status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Recherche de mise à jour…");
    // The signal takes effect at once, with no frame before the checks. That is why the
    // downloading row still has the search text; the percentage is covered by the last test.
    u.check_done.emit(c.state);
    EXPECT_EQ(status->text(), c.text) << c.state;
    EXPECT_EQ(dynamic_cast<CanvasItem*>(local.find("Launch_play"))->visible, c.play) << c.state;
    EXPECT_EQ(dynamic_cast<CanvasItem*>(local.find("Launch_page"))->visible, c.page) << c.state;
    EXPECT_EQ(dynamic_cast<CanvasItem*>(local.find("Launch_progress"))->visible,
              std::string(c.state) == "downloading")
        << c.state;
  }
}

TEST_F(LaunchScreenTest, NoAnswerForTenSeconds) {
  Updater* u = make_updater(false);
  show(u);
  h.step_frames(9 * 60);
  EXPECT_FALSE(shown("Launch_play"));
  // With the frame from show(), 1 + 540 = 541 frames are about 9.02 s, still waiting; 61 more make
  // 602, about 10.03 s, just past the limit.
  h.step_frames(61);
  EXPECT_TRUE(shown("Launch_play"));
  EXPECT_EQ(status(), "Pas de réponse du serveur de mise à jour.");
}

TEST_F(LaunchScreenTest, AnswerAfterTwoSecondsThenTheRuleHasNoEffect) {
  Updater* u = make_updater(false);
  show(u);
  h.step_frames(120);
  u->check_done.emit("up_to_date");
  // This ends near 13 s, so a wait still running would have replaced the status text.
  h.step_frames(11 * 60);
  EXPECT_EQ(status(), "Ton jeu est à jour.");
  EXPECT_TRUE(shown("Launch_play"));
}

TEST_F(LaunchScreenTest, DownloadStartingAtNineSecondsStopsTheWait) {
  Updater* u = make_updater(false);
  show(u);
  h.step_frames(9 * 60);
  u->check_done.emit("downloading");
  // About 14 s in all: once a download has begun, the ten-second limit no longer brings Play back.
  h.step_frames(5 * 60);
  EXPECT_FALSE(shown("Launch_play"));
  u->check_done.emit("failed");
  EXPECT_TRUE(shown("Launch_play"));
  EXPECT_FALSE(shown("Launch_progress"));
}

TEST_F(LaunchScreenTest, ReadyAfterPlayHasNoEffect) {
  Updater* u = make_updater(false);
  show(u);
  u->check_done.emit("offline");
  ASSERT_TRUE(h.tap("Launch_play"));
  h.step_frames(1);
  EXPECT_NE(h.find("Main"), nullptr);
  EXPECT_EQ(h.find("LaunchScreen"), nullptr);
  u->check_done.emit("ready");  // the screen is gone: nothing listens
  // Two seconds, longer than the 1.5 s between ready and the restart, so a restart still pending
  // would show up here.
  h.step_frames(120);
  EXPECT_FALSE(LaunchScreen::restart_requested());
  EXPECT_FALSE(h.tree().quit_requested());
}

TEST_F(LaunchScreenTest, PageButtonOpensOnlyHttpsPages) {
  std::vector<std::string> opened;
  LaunchScreen::set_page_opener_for_tests([&](const std::string& url) { opened.push_back(url); });
  Updater* u = make_updater(false);
  show(u);
  u->page = "https://tolvary.fr/jeu/";
  u->check_done.emit("reinstall");
  ASSERT_TRUE(h.tap("Launch_page"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://tolvary.fr/jeu/"});
  // The page is read at the tap: changing it needs no new signal. Starting with https is not
  // enough either, as the next address, with a space in it, is refused too.
  u->page = "file:///etc/passwd";
  ASSERT_TRUE(h.tap("Launch_page"));
  u->page = "https://x.fr/ --flag";
  ASSERT_TRUE(h.tap("Launch_page"));
  EXPECT_EQ(opened.size(), 1u);
}

// The whole start against a real server: checking, a download at 40 %, the restart; then the
// next start, up to date, enters the game. Screenshots of the three screens are kept.
TEST_F(LaunchScreenTest, CheckDownloadRestartThenUpToDate) {
  TestHttpServer server;
  const std::string zip = join_path(dir, "p.zip");
  ASSERT_EQ(testing::make_zip(zip, {{"resources/big.txt", random_hex(200'000)}}), "");
  const int64_t total = int64_t(fs::file_size(zip));
  const Json manifest = {{"version", "1.1.0"},
                         {"minimum_base", "1.0.0"},
                         {"files",
                          {{"linux",
                            {{"url", server.url("/tolvary/p.zip")},
                             {"sha256", testing::sha256_of_file(zip)},
                             {"bytes", total}}}}}};
  TestHttpServer::Route held_manifest;
  held_manifest.body = manifest.dump();
  // Not one byte of the body leaves before release(), which holds the screen in its checking
  // state.
  held_manifest.hold_after = 0;
  server.set("/tolvary/update.json", held_manifest);
  TestHttpServer::Route pack;
  pack.file = zip;
  // Two fifths rounded up, so the share never falls below 40 %. For 101 bytes this gives 206 / 5 =
  // 41, or 40.6 %; rounding down would give 40 bytes, or 39.6 %.
  pack.hold_after = (total * 2 + 4) / 5;
  server.set("/tolvary/p.zip", pack);

  Updater* u = make_updater(true, server.url("/tolvary/update.json"));
  show(u);
  ASSERT_TRUE(step_until([&] { return server.hits("/tolvary/update.json") == 1; }));
  h.step_frames(10);
  EXPECT_EQ(status(), "Recherche de mise à jour…");
  EXPECT_FALSE(shown("Launch_play"));
  shot("launch_checking.png");

  server.release();  // the manifest; the pack then stops at 40 %
  ASSERT_TRUE(step_until([&] { return u->progress().first >= (total * 2 + 4) / 5; }));
  // The progress may have moved since the last frame, so the screen gets one more to show it.
  h.step_frames(1);
  EXPECT_EQ(status(), "Téléchargement de la mise à jour… 40 %");
  EXPECT_TRUE(shown("Launch_progress"));
  EXPECT_FALSE(shown("Launch_play"));
  auto* bar = dynamic_cast<ProgressBar*>(h.find("Launch_progress"));
  EXPECT_NEAR(bar->value(), 40.0, 0.1);
  shot("launch_download_40.png");

  server.release();
  ASSERT_TRUE(step_until([&] { return u->status.find("téléchargée") != std::string::npos; }));
  EXPECT_EQ(status(), "Mise à jour installée ! Le jeu redémarre…\n(S'il se ferme, rouvre-le.)");
  // The message stays up for a moment first; the restart request and the quit are both there after
  // 95 frames, about 1.58 s.
  EXPECT_FALSE(LaunchScreen::restart_requested());
  h.step_frames(95);  // 1.5 s
  EXPECT_TRUE(LaunchScreen::restart_requested());
  EXPECT_TRUE(h.tree().quit_requested());

  // The restarted game runs 1.1.0 and finds nothing newer.
  LaunchScreen::clear_restart_request();
  // A second tree plays the restarted game. The request and the mounted packs are cleared by hand,
  // as a new process would start without them, while the updates folder is kept.
  Harness next;
  UpdaterSettings s;
  s.base_version = "1.0.0";
  s.folder = join_path(dir, "updates");
  unmount_packs();
  auto updater = std::make_unique<Updater>(
      Switches({"--force-update", "--update-url=" + server.url("/tolvary/update.json")}), s);
  Updater* restarted = updater.get();
  // The base is still 1.0.0: the higher version comes from the pack kept in the folder, and is
  // known before the updater joins the tree or contacts the server.
  EXPECT_EQ(restarted->running_version, "1.1.0");
  next.root()->add_child(std::move(updater));
  server.set_body("/tolvary/update.json", manifest.dump());
  next.root()->add_child(std::make_unique<LaunchScreen>(Switches(), restarted, [] {
    return std::make_unique<Node>("Main");
  }));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto* play = dynamic_cast<CanvasItem*>(next.find("Launch_play"));
  // step_until() drives the fixture's own tree, so this one needs its own loop. The button is
  // looked up again after each frame and may be null.
  while (!(play && play->visible) && std::chrono::steady_clock::now() < deadline) {
    next.step_frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    play = dynamic_cast<CanvasItem*>(next.find("Launch_play"));
  }
  auto* status_label = dynamic_cast<Label*>(next.find("Launch_status"));
  ASSERT_NE(status_label, nullptr);
  EXPECT_EQ(status_label->text(), "Ton jeu est à jour.");
  next.step_frames(2);
  EXPECT_EQ(next.screenshot(shot_path("launch_up_to_date.png")), "");
  ASSERT_TRUE(next.tap("Launch_play"));
  next.step_frames(1);
  EXPECT_NE(next.find("Main"), nullptr);
}

}  // namespace
}  // namespace tolvary
