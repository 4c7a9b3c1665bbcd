// The account screen against the real account service on a loopback port (and a scripted
// game server for "Jouer en ligne"), driven by taps and typing: register, login, upload,
// forced upload, download, export, failed and successful deletion, and the status line.
#include "client/ui/account_screen.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "accounts/service_process.h"
#include "base/paths.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/online/session_fixture.h"
#include "engine/harness.h"

namespace tolvary::testing {
namespace {

constexpr const char* PASSWORD = "correct horse battery";

// Gives each test its own data directory, account service process and scripted game server, with
// the screen and the client in one headless tree. Tests act through press() and type_into(), and
// wait through until(), which keeps both the tree and the scripted server moving.
class AccountScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at the same time, and the counter separates
    // tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvary_account_screen_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(dir_ / "device");
    set_user_data_dir((dir_ / "device").string());
    // Time and zone are constants, so nothing in a test depends on the machine's clock.
    clock.set_time_source([] { return 1767258000.0; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    ASSERT_TRUE(game->adopt("lumeli"));
    service = std::make_unique<ServiceProcess>();
    // The service must be up before the client's options are built, because port 0 leaves the
    // choice of port to the service and the URL below needs the result of port().
    ASSERT_TRUE(service->start({"--port=0", "--db=" + (dir_ / "accounts.db").string(),
                                "--fast-hash", "--threads=2"}));
    h.set_view_size({720, 1280});
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(game.get())));
    screen = hud->add_child_screen(std::make_unique<AccountScreen>());
    hud->apply_theme();
    OnlineClient::Options o;
    o.switches = {"--api-url=http://127.0.0.1:" + std::to_string(service->port()) + "/v1",
                  "--server-url=" + fake.server.ws_url("/tolvary-ws")};
    o.use_secret_store = false;
    client = h.root()->make_child<OnlineClient>(*game, o);
    // The clipboard and page hooks record what they are given, so a test can check an export or an
    // opened link without leaving the process.
    client->clipboard = [this](const std::string& text) {
      clipboard = text;
      return true;
    };
    screen->open_page = [this](const std::string& url) { opened = url; };
    screen->reload_requested.connect([this] { ++reloads; });
    h.step_frames(1);
    screen->set_online(client);
  }
  void TearDown() override {
    // The client leaves the tree while the service is still running, then the service is expected
    // to stop with 0. The directory goes last, since it holds the service's database.
    h.root()->remove_child(client);
    EXPECT_EQ(service->stop(), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The scripted game server moves when polled here. A bare h.step_frames() doesn't advance it, so
  // waits that involve the server must go through frame().
  void frame() {
    fake.server.poll();
    h.step_frames(1);
  }
  // The condition is tested before the clock and before any frame, so one that already holds
  // returns at once. After 15 seconds the answer is false and the caller reports the failure.
  bool until(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
    }
    return true;
  }
  // Taps, then waits for the account client to finish what the tap started.
  void press(const std::string& name) {
    // A failed ASSERT returns from this helper, not from the test that called it: the failure is
    // recorded and the test goes on. It also requires the helper to return void.
    ASSERT_TRUE(h.tap(name)) << name << ": " << h.last_error();
    // Both conditions are needed for idleness: the client's busy flag is down and the scheduler
    // has no spawned task left. The extra frame afterwards lets the tree run once more before the
    // test looks at it.
    ASSERT_TRUE(until([&] { return !client->busy && h.tree().scheduler().spawned_count() == 0; }))
        << name;
    frame();
  }
  void type_into(const std::string& field, const std::string& text) {
    ASSERT_TRUE(h.tap(field)) << h.last_error();
    h.type_text(text);
  }
  // Needs the screen open and logged out, as its steps tap the controls of that form by name.
  void sign_up(const std::string& mail) {
    type_into("Account_email", mail);
    type_into("Account_password", PASSWORD);
    type_into("Account_name", "Alix");
    ASSERT_TRUE(h.tap("Account_consent")) << h.last_error();
    press("Account_register");
  }

  // Declaration order matters: members are destroyed in reverse, so the harness and its tree go
  // before the game that the Hud points to. The hud, screen and client pointers below don't own
  // their nodes.
  std::filesystem::path dir_;
  Clock clock;
  std::unique_ptr<GameState> game;
  std::unique_ptr<ServiceProcess> service;
  FakeGameServer fake;
  Harness h;
  Hud* hud = nullptr;
  AccountScreen* screen = nullptr;
  OnlineClient* client = nullptr;
  std::string clipboard, opened;
  int reloads = 0;
};

TEST_F(AccountScreenTest, LoggedOutPartInvitesAndStatusWhileClosedIsNotToasted) {
  screen->toggle_account();
  h.step_frames(1);
  EXPECT_TRUE(h.is_visible("Account_logged_out"));
  EXPECT_FALSE(h.is_visible("Account_logged_in"));
  EXPECT_EQ(h.text("Account_status"), AccountScreen::INVITATION);
  EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/screen_account_logged_out.png"), "");
  ASSERT_TRUE(h.tap("Account_privacy")) << h.last_error();
  EXPECT_EQ(opened, OnlineClient::PRIVACY_URL);
  // Registration refused by the client's own checks: the field is emptied all the same.
  type_into("Account_email", "pas-une-adresse");
  type_into("Account_password", "court");
  press("Account_register");
  EXPECT_EQ(h.text("Account_password"), "");
  EXPECT_EQ(h.text("Account_status"), client->last_status());
  EXPECT_EQ(h.text("Toast"), client->last_status());
  // Closed: the line changes, no toast.
  screen->toggle_account();
  // Blanks the toast left by the refused registration; otherwise the last check couldn't tell an
  // old toast from a new one.
  hud->toast("");
  client->status_changed.emit("Connexion perdue.");
  EXPECT_EQ(h.text("Account_status"), "Connexion perdue.");
  EXPECT_EQ(h.text("Toast"), "");
}

TEST_F(AccountScreenTest, RegisterUploadForceDownloadExportAndDelete) {
  screen->toggle_account();
  frame();
  // Spaces and capitals are typed on purpose: the connected line below must show the address
  // trimmed and in lower case.
  sign_up("  Alix@Exemple.FR ");
  EXPECT_EQ(h.text("Account_password"), "");
  ASSERT_TRUE(client->is_logged_in()) << client->last_status();
  EXPECT_TRUE(h.is_visible("Account_logged_in"));
  EXPECT_FALSE(h.is_visible("Account_logged_out"));
  EXPECT_EQ(h.text("Account_connected"), "Connecté : alix@exemple.fr");
  EXPECT_FALSE(h.is_visible("Account_force_upload"));

  press("Account_upload");
  ASSERT_EQ(client->revision, 1) << client->last_status();
  EXPECT_FALSE(h.is_visible("Account_force_upload"));
  client->revision = -1;  // as a device that never saw the online save
  press("Account_upload");
  EXPECT_TRUE(h.is_visible("Account_force_upload")) << client->last_status();
  press("Account_force_upload");
  EXPECT_FALSE(h.is_visible("Account_force_upload")) << client->last_status();
  // The refused upload didn't count: the first made revision 1, the forced one makes 2.
  EXPECT_EQ(client->revision, 2);
  // Closing and reopening hides the forced upload too.
  client->revision = -1;
  press("Account_upload");
  ASSERT_TRUE(h.is_visible("Account_force_upload"));
  // The first call closes the screen, the second opens it again.
  screen->toggle_account();
  screen->toggle_account();
  frame();
  EXPECT_FALSE(h.is_visible("Account_force_upload"));

  press("Account_download");
  EXPECT_TRUE(until([&] { return reloads == 1; })) << client->last_status();

  press("Account_export");
  EXPECT_NE(clipboard.find("alix@exemple.fr"), std::string::npos);

  ASSERT_TRUE(h.tap("Account_delete")) << h.last_error();
  h.step_frames(1);
  ASSERT_TRUE(h.is_visible("Account_deletion"));
  h.step_frames(12);
  EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/screen_account_logged_in.png"), "");
  // A wrong password must leave the deletion panel open, the account logged in and the field
  // empty, which lets the second attempt type the right one straight away.
  type_into("Account_delete_password", "mauvais mot de passe");
  press("Account_delete_confirm");
  EXPECT_TRUE(h.is_visible("Account_deletion"));
  EXPECT_EQ(h.text("Account_delete_password"), "");
  EXPECT_TRUE(client->is_logged_in());
  type_into("Account_delete_password", PASSWORD);
  press("Account_delete_confirm");
  EXPECT_FALSE(client->is_logged_in()) << client->last_status();
  EXPECT_TRUE(h.is_visible("Account_logged_out"));
}

TEST_F(AccountScreenTest, LoginThenPlayOnlineTwiceJoinsThenLeaves) {
  // The account is created through the client, not the form. The lambda turns the outcome into one
  // bool, false on a timeout or a missing result, and keeps the task alive while until() runs
  // frames.
  ASSERT_TRUE([&] {
    Task<bool> t = client->register_account("duo@exemple.fr", PASSWORD, "", true);
    return until([&] { return t.done(); }) && t.result().value_or(false);
  }());
  {
    // Logging out brings back the form, so the login button can be tested with an account that
    // exists.
    Task<void> t = client->logout();
    ASSERT_TRUE(until([&] { return t.done(); }));
  }
  screen->toggle_account();
  frame();
  EXPECT_TRUE(h.is_visible("Account_logged_out"));
  type_into("Account_email", "duo@exemple.fr");
  type_into("Account_password", PASSWORD);
  press("Account_login");
  EXPECT_EQ(h.text("Account_password"), "");
  ASSERT_TRUE(client->is_logged_in()) << client->last_status();
  press("Account_upload");
  press("Account_play_online");
  // press() returns once the client is idle, but the connection may complete later, so it is
  // awaited here. session() is tested first because it can be null.
  ASSERT_TRUE(until([&] { return client->session() && client->session()->connected; }))
      << client->last_status();
  EXPECT_TRUE(client->is_playing_online());
  EXPECT_EQ(h.text("Account_play_online"), "Jouer en ligne");
  // The same button, with its label unchanged, now leaves the game.
  press("Account_play_online");
  EXPECT_FALSE(client->is_playing_online());
}

}  // namespace
}  // namespace tolvary::testing
