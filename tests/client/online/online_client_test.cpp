#include "client/online/online_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "accounts/service_process.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "client/online/online_session.h"
#include "client/online/session_fixture.h"
#include "net/support/test_server.h"

namespace tolvary::testing {
namespace {

constexpr const char* PASSWORD = "correct horse battery";

class OnlineClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvary_online_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(dir_);
    clock.set_time_source([] { return 1767258000.0; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    ASSERT_TRUE(game->adopt("lumeli"));
  }
  void TearDown() override {
    tree.reset();
    if (service) {
      EXPECT_EQ(service->stop(), 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void start_service() {
    service = std::make_unique<ServiceProcess>();
    ASSERT_TRUE(service->start({"--port=0", "--db=" + (dir_ / "accounts.db").string(),
                                "--fast-hash", "--threads=2"}));
    api = "http://127.0.0.1:" + std::to_string(service->port()) + "/v1";
  }

  // A client on its own device folder ("a", "b"…).
  OnlineClient* device(const std::string& name, const std::string& api_url = "") {
    const std::string data = (dir_ / name).string();
    make_dirs(data);
    set_user_data_dir(data);
    OnlineClient::Options o;
    o.switches = {"--api-url=" + (api_url.empty() ? api : api_url),
                  "--server-url=" + fake.server.ws_url("/tolvary-ws")};
    o.use_secret_store = false;
    auto* c = tree->root()->make_child<OnlineClient>(*game, o);
    c->status_changed.connect([this](const std::string& s) { statuses.push_back(s); });
    c->clipboard = [this](const std::string& text) {
      clipboard = text;
      return true;
    };
    tree->step(0);
    return c;
  }

  void frame(double dt = 0) {
    fake.server.poll();
    web.poll();
    tree->step(dt);
  }
  template <class T>
  T run(Task<T> task) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.done() && std::chrono::steady_clock::now() < end) frame();
    EXPECT_TRUE(task.done()) << "the request never ended";
    if constexpr (!std::is_void_v<T>) return task.result().value_or(T{});
  }
  bool until(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
    }
    return true;
  }
  // A fresh account, logged in on this client.
  void signed_up(OnlineClient* c, const std::string& mail, const std::string& name = "Alix") {
    ASSERT_TRUE(run(c->register_account(mail, PASSWORD, name, true))) << c->last_status();
  }
  std::string file_of(const std::string& device_name, const std::string& file) {
    std::string text;
    read_file((dir_ / device_name / file).string(), text);
    return text;
  }

  std::filesystem::path dir_;
  Clock clock;
  std::unique_ptr<GameState> game;
  std::unique_ptr<ServiceProcess> service;
  std::string api;
  FakeGameServer fake;
  testing_net::TestServer web;  // a service that misbehaves
  std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
  std::vector<std::string> statuses;
  std::string clipboard;
};

TEST(RegistrationProblemTest, ChecksInOrderAndNamesTheFault) {
  const std::string bad_mail = "Adresse e-mail invalide (exemple : gardien@exemple.fr).";
  struct Case {
    std::string mail, password, name;
    bool consent;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a@b.fr", "0123456789", "", true, ""},
      {"  Alix@Exemple.FR  ", "0123456789", "  Alix  ", true, ""},
      {"a@.fr", "0123456789", "", true, bad_mail},
      {"a@bfr", "0123456789", "", true, bad_mail},
      {"a@b.fr.", "0123456789", "", true, bad_mail},
      {"a b@c.fr", "0123456789", "", true, bad_mail},
      {"@b.fr", "0123456789", "", true, bad_mail},
      {"ab.fr", "0123456789", "", true, bad_mail},
      {"a@b.fr", "012345678", "", true,
       "Mot de passe trop court : 10 caractères minimum (9 saisis)."},
      {"a@b.fr", "ééééééééé", "", true,
       "Mot de passe trop court : 10 caractères minimum (9 saisis)."},
      {"a@b.fr", "0123456789", std::string(33, 'x'), true,
       "Nom de gardien trop long (32 caractères maximum)."},
      {"a@b.fr", "0123456789", "  " + std::string(32, 'x') + "  ", true, ""},
      {"a@b.fr", "0123456789", "", false,
       "Coche la case « au moins 15 ans et politique acceptée »."},
      {"nope", "short", std::string(40, 'x'), false, bad_mail},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OnlineClient::registration_problem(c.mail, c.password, c.name, c.consent), c.problem)
        << c.mail << " / " << c.password;
  }
}

TEST_F(OnlineClientTest, RegisterLoginUploadDownloadExportDeleteEndToEnd) {
  start_service();
  OnlineClient* c = device("a");
  // A name of spaces registers as "Gardien"; the e-mail is kept trimmed and in lower case.
  ASSERT_TRUE(run(c->register_account("  Alix@Exemple.fr ", PASSWORD, "   ", true)));
  EXPECT_TRUE(c->is_logged_in());
  EXPECT_EQ(c->email, "alix@exemple.fr");
  EXPECT_EQ(c->revision, -1);
  EXPECT_EQ(c->last_status(), "Connecté : Gardien (révision en ligne 0).");
  EXPECT_FALSE(c->busy);

  // A device that knows no revision uploads to an account without a save: base 0.
  ASSERT_TRUE(run(c->upload()));
  EXPECT_EQ(c->revision, 1);
  EXPECT_EQ(c->last_status(), "Partie envoyée (révision 1).");
  ASSERT_TRUE(run(c->upload()));
  EXPECT_EQ(c->last_status(), "Partie envoyée (révision 2).");

  ASSERT_TRUE(run(c->download()));
  EXPECT_EQ(c->last_status(), "Partie récupérée (révision 2).");
  EXPECT_TRUE(game->has_companion());

  ASSERT_TRUE(run(c->export_to_clipboard()));
  const std::optional<Json> exported = parse_json(clipboard);
  ASSERT_TRUE(exported && exported->is_object());
  EXPECT_NE(clipboard.find("\n  \""), std::string::npos);  // indented by two spaces
  EXPECT_EQ(c->last_status(),
            "Tes données ont été copiées dans le presse-papiers (" +
                std::to_string(read_list(*exported, "creatures").size()) + " créatures).");

  // The token is nowhere in clear on the device; the files are the user's alone.
  const std::string account = file_of("a", "account.json");
  EXPECT_EQ(account.find(c->token), std::string::npos);
  EXPECT_NE(account.find("token_sealed"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "a" / "account.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "a" / "account.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& s : statuses) EXPECT_EQ(s.find(c->token), std::string::npos) << s;

  // The next start on this device is still logged in.
  const std::string token = c->token;
  OnlineClient* again = device("a");
  EXPECT_EQ(again->token, token);
  EXPECT_EQ(again->revision, 2);
  EXPECT_EQ(again->email, "alix@exemple.fr");

  EXPECT_FALSE(run(c->delete_account("not the password")));
  EXPECT_TRUE(c->is_logged_in());
  ASSERT_TRUE(run(c->delete_account(PASSWORD)));
  EXPECT_EQ(c->last_status(),
            "Compte et données en ligne supprimés. Ta partie reste sur cet appareil.");
  EXPECT_FALSE(c->is_logged_in());
  EXPECT_EQ(c->email, "");
  EXPECT_TRUE(game->has_companion());
  EXPECT_EQ(file_of("a", "account.json").find("token_sealed"), std::string::npos);
  EXPECT_FALSE(run(c->login("alix@exemple.fr", PASSWORD)));
}

TEST_F(OnlineClientTest, RevisionsDecideWhetherAnUploadMayReplaceTheOnlineSave) {
  start_service();
  OnlineClient* a = device("a");
  signed_up(a, "rev@exemple.fr");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run(a->upload()));
  ASSERT_EQ(a->revision, 3);

  // A new device knows no revision: refused, naming the online one; with force, base 3.
  OnlineClient* b = device("b");
  ASSERT_TRUE(run(b->login("rev@exemple.fr", PASSWORD)));
  EXPECT_FALSE(run(b->upload()));
  EXPECT_EQ(b->last_status(),
            "Une partie existe déjà en ligne (révision 3). Récupère-la, ou envoie quand même "
            "pour la remplacer.");
  EXPECT_EQ(b->revision, -1);
  ASSERT_TRUE(run(b->upload(true)));
  EXPECT_EQ(b->revision, 4);

  // The first device is now behind: the service refuses its base.
  EXPECT_FALSE(run(a->upload()));
  EXPECT_EQ(a->last_status(),
            "Un autre appareil a envoyé une version plus récente. Récupère-la, ou envoie quand "
            "même pour la remplacer.");
  EXPECT_EQ(a->revision, 3);
  EXPECT_FALSE(a->busy);
}

TEST_F(OnlineClientTest, BusyRequestsDoNotOverlap) {
  start_service();
  OnlineClient* c = device("a");
  signed_up(c, "busy@exemple.fr");
  Task<bool> first = c->upload();
  EXPECT_TRUE(c->busy);
  std::vector<Task<bool>> others;
  others.push_back(c->upload());
  others.push_back(c->download());
  others.push_back(c->export_to_clipboard());
  others.push_back(c->delete_account(PASSWORD));
  others.push_back(c->login("busy@exemple.fr", PASSWORD));
  others.push_back(c->register_account("x@y.fr", PASSWORD, "", true));
  for (const Task<bool>& t : others) {
    ASSERT_TRUE(t.done());
    EXPECT_FALSE(*t.result());
  }
  EXPECT_TRUE(run(std::move(first)));
}

TEST_F(OnlineClientTest, ADownOrBrokenServiceGivesItsTextAndLosesNothing) {
  // Nobody listens on a port another server just gave back.
  uint16_t dead = 0;
  {
    testing_net::TestServer gone;
    dead = gone.port();
  }
  OnlineClient* down = device("a", "http://127.0.0.1:" + std::to_string(dead) + "/v1");
  EXPECT_FALSE(run(down->login("a@b.fr", PASSWORD)));
  EXPECT_EQ(down->last_status(), "Serveur injoignable : vérifie ta connexion.");
  EXPECT_FALSE(down->is_logged_in());
  EXPECT_FALSE(down->busy);
  EXPECT_EQ(file_of("a", "account.json"), "");

  web.http = [](const testing_net::HttpExchange& ex) {
    if (ex.target == "/v1/sessions") {
      return testing_net::HttpReply{200, {}, "{\"token\":\"tok_abcdefghijklmnopqrstuvwxyz\"}"};
    }
    if (ex.target == "/v1/me") {
      return testing_net::HttpReply{200, {}, "{\"display_name\":\"Bo\",\"save_revision\":0}"};
    }
    if (ex.target == "/v1/save") return testing_net::HttpReply{502, {}, "<html>Bad gateway</html>"};
    if (ex.target == "/v1/export") {
      return testing_net::HttpReply{400, {}, "{\"message\":\"Export indisponible.\"}"};
    }
    return testing_net::HttpReply{200, {}, "not json"};
  };
  OnlineClient* broken = device("b", web.http_url("/v1"));
  ASSERT_TRUE(run(broken->login("a@b.fr", PASSWORD)));
  EXPECT_EQ(broken->last_status(), "Connecté : Bo (révision en ligne 0).");
  EXPECT_FALSE(run(broken->upload()));
  EXPECT_EQ(broken->last_status(), "Erreur 502.");
  EXPECT_EQ(broken->revision, -1);
  EXPECT_FALSE(run(broken->download()));
  EXPECT_EQ(broken->last_status(), "Erreur 502.");
  EXPECT_TRUE(game->has_companion());
  EXPECT_FALSE(run(broken->export_to_clipboard()));
  EXPECT_EQ(broken->last_status(), "Export indisponible.");
  EXPECT_EQ(clipboard, "");
  EXPECT_TRUE(broken->is_logged_in());

  // A login answered without a usable token is a failure, not a session.
  web.http = [](const testing_net::HttpExchange&) {
    return testing_net::HttpReply{200, {}, "{\"token\":\"short\"}"};
  };
  OnlineClient* odd = device("c", web.http_url("/v1"));
  EXPECT_FALSE(run(odd->login("a@b.fr", PASSWORD)));
  EXPECT_FALSE(odd->is_logged_in());
}

TEST_F(OnlineClientTest, TheTokenIsProtectedAtRest) {
  make_dirs((dir_ / "a").string());
  const std::string clear = "tok_0123456789abcdefghijklmnop";
  ASSERT_EQ(write_file_whole((dir_ / "a" / "account.json").string(),
                             compact_text(Json{{"email", "old@exemple.fr"},
                                               {"token", clear},
                                               {"revision", 2}})),
            "");
  OnlineClient* c = device("a", "http://127.0.0.1:1/v1");
  EXPECT_EQ(c->token, clear);
  EXPECT_EQ(c->revision, 2);
  // Re-protected at once.
  const std::string rewritten = file_of("a", "account.json");
  EXPECT_EQ(rewritten.find(clear), std::string::npos);
  EXPECT_NE(rewritten.find("token_sealed"), std::string::npos);

  // A sealed token altered on disk, or whose key is gone, is no token at all.
  Json doc = parse_json(rewritten).value();
  std::string sealed = doc["token_sealed"];
  sealed[sealed.size() - 3] = sealed[sealed.size() - 3] == 'a' ? 'b' : 'a';
  doc["token_sealed"] = sealed;
  ASSERT_EQ(write_file_whole((dir_ / "a" / "account.json").string(), compact_text(doc)), "");
  EXPECT_FALSE(device("a", "http://127.0.0.1:1/v1")->is_logged_in());

  std::filesystem::copy_file(dir_ / "a" / "account.json", dir_ / "b.json");
  make_dirs((dir_ / "b").string());
  std::filesystem::copy_file(dir_ / "b.json", dir_ / "b" / "account.json");
  EXPECT_FALSE(device("b", "http://127.0.0.1:1/v1")->is_logged_in());

  // Odd files read as defaults.
  for (const std::string text : {"", "[1]", "{\"email\":3,\"revision\":\"x\"}", "{bad"}) {
    make_dirs((dir_ / "c").string());
    ASSERT_EQ(write_file_whole((dir_ / "c" / "account.json").string(), text), "");
    OnlineClient* odd = device("c", "http://127.0.0.1:1/v1");
    EXPECT_FALSE(odd->is_logged_in()) << text;
    EXPECT_EQ(odd->revision, -1) << text;
  }
}

TEST_F(OnlineClientTest, NoAutomaticUploadWhileTheSessionWantsToBeOnline) {
  start_service();
  OnlineClient* c = device("a");
  signed_up(c, "auto@exemple.fr");
  ASSERT_TRUE(run(c->upload()));
  ASSERT_EQ(c->revision, 1);
  ASSERT_TRUE(c->join_game());
  ASSERT_TRUE(until([&] { return c->session()->connected; }));
  EXPECT_EQ(c->last_status(), "En ligne : connecté au serveur de jeu en tant que Alix.");
  // Online, and then reconnecting: the server owns the save, nothing goes up.
  fake.plans = {"silent", "silent", "silent", "silent", "silent", "silent", "silent"};
  fake.peer()->drop();
  ASSERT_TRUE(until([&] { return !c->session()->connected; }));
  for (int i = 0; i < 620; ++i) frame(0.5);
  EXPECT_TRUE(c->is_playing_online());
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Envoi de la partie…"), 1);
  // Once left, the 300 s upload resumes.
  c->session()->leave();
  ASSERT_TRUE(until([&] { return !c->session()->has_socket(); }));
  for (int i = 0; i < 600 && c->revision == 1; ++i) frame(0.5);
  ASSERT_TRUE(until([&] { return c->revision == 2; }));
}

TEST_F(OnlineClientTest, StartOverWhileLoggedInUploadsWithForceThenJoins) {
  start_service();
  OnlineClient* c = device("a");
  signed_up(c, "restart@exemple.fr");
  ASSERT_TRUE(run(c->upload()));
  run(c->start_over());
  EXPECT_FALSE(game->has_companion());
  EXPECT_EQ(fake.hellos, 0);
  ASSERT_TRUE(game->adopt("lumeli"));
  ASSERT_TRUE(until([&] { return fake.hellos == 1; }));
  EXPECT_TRUE(std::find(statuses.begin(), statuses.end(), "Partie envoyée (révision 2).") !=
              statuses.end());
  EXPECT_EQ(read_text(fake.of_type("hello")[0], "token"), c->token);

  // Without the flag, an adoption does nothing here.
  ASSERT_TRUE(until([&] { return c->session()->connected; }));
  game->companion_adopted.emit();
  frame();
  EXPECT_EQ(fake.hellos, 1);
}

TEST_F(OnlineClientTest, LogoutLeavesTheGameSessionFirst) {
  start_service();
  OnlineClient* c = device("a");
  signed_up(c, "bye@exemple.fr");
  ASSERT_TRUE(run(c->upload()));
  ASSERT_TRUE(run(c->play_online()));
  ASSERT_TRUE(until([&] { return c->session() && c->session()->connected; }));
  const std::string old_token = c->token;
  run(c->logout());
  EXPECT_FALSE(c->session()->wants_online());
  EXPECT_FALSE(c->is_logged_in());
  EXPECT_EQ(c->last_status(), "Déconnecté.");
  ASSERT_TRUE(until([&] { return !c->session()->has_socket(); }));
  // The service forgot the token too.
  c->token = old_token;
  const ApiReply me = run(c->refresh());
  EXPECT_EQ(me.status, 401);
  EXPECT_EQ(c->last_status(), "Session expirée : reconnecte-toi.");
  EXPECT_FALSE(c->is_logged_in());
}

TEST_F(OnlineClientTest, TheWindowClosesOnlyAfterTheLastUpload) {
  start_service();
  OnlineClient* c = device("a");
  signed_up(c, "close@exemple.fr");
  ASSERT_TRUE(run(c->upload()));
  tree->request_close();
  EXPECT_FALSE(tree->quit_requested());
  ASSERT_TRUE(until([&] { return tree->quit_requested(); }));
  EXPECT_EQ(c->revision, 2);
}

}  // namespace
}  // namespace tolvary::testing
