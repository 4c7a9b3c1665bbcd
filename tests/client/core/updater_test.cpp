/*
 * Exercises the updater from the manifest rules to a pack in use, against a local HTTP server and
 * a throwaway user data folder. A test serves a manifest and perhaps a zip, calls start for a
 * fresh tree and updater, then check, which steps frames until check_done reports a final outcome.
 * A downloaded pack is only recorded in installed.json; the next start reads that record, verifies
 * the pack and mounts it. The server, the folder and the record last through a whole test, while
 * each start replaces the tree and the updater.
 */
#include "client/core/updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/random.h"
#include "client/support/test_http_server.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "rules/core/clock.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;
using testing::TestHttpServer;

// Well formed, with 64 hex digits, for the cases that end before a file is hashed.
const std::string DIGEST(64, 'a');

Json manifest(const std::string& version, const std::string& minimum, const Json& entry) {
  Json m = {{"version", version}, {"minimum_base", minimum}, {"page", "https://tolvary.fr/jeu/"}};
  // A null entry leaves "files" out altogether, which is how the cases without a pack are built.
  if (!entry.is_null()) m["files"] = {{"linux", entry}};
  return m;
}

// The size is passed as Json so that a case can hand over a fraction, a negative number or a text.
Json entry(const std::string& url, const std::string& digest = DIGEST, Json bytes = 1024) {
  return {{"url", url}, {"sha256", digest}, {"bytes", bytes}};
}

// The checks run in a fixed order and the first failure gives the reason: shape, versions,
// platform, address, digest, size. The entry whose url is the number 3 has neither digest nor
// size, yet it reports the address. A version equal to its own minimum_base needs no files,
// because no pack could serve an older base.
TEST(UpdaterManifestTest, ReasonsInOrder) {
  const std::string P = "https://tolvary.fr/wp-content/uploads/tolvary/";
  const std::string ok_url = P + "tolvary-1.1.0-linux.zip";
  const struct {
    const char* what;
    Json data;
    std::string prefix;
    std::string reason;
  } cases[] = {
      {"not an object", Json::array({1}), P, "manifeste illisible"},
      {"text", Json("1.1.0"), P, "manifeste illisible"},
      {"valid", manifest("1.1.0", "1.0.0", entry(ok_url)), P, ""},
      {"two-part version", manifest("1.1", "1.0.0", entry(ok_url)), P, "version invalide"},
      {"part above 9999", manifest("1.10000.0", "1.0.0", entry(ok_url)), P, "version invalide"},
      {"minimum not text", Json{{"version", "1.1.0"}, {"minimum_base", 1}}, P, "version invalide"},
      {"equal, no files", manifest("2.0.0", "2.0.0", Json()), P, ""},
      {"no files", manifest("1.1.0", "1.0.0", Json()), P, "plateforme absente"},
      {"other platform only",
       Json{{"version", "1.1.0"}, {"minimum_base", "1.0.0"}, {"files", {{"android", entry(ok_url)}}}},
       P, "plateforme absente"},
      {"outside the prefix", manifest("1.1.0", "1.0.0", entry("https://ailleurs.fr/p.zip")), P,
       "adresse refusée"},
      {"plain http", manifest("1.1.0", "1.0.0", entry("http://tolvary.fr/wp-content/uploads/tolvary/a.zip")),
       P, "adresse refusée"},
      {"dot-dot", manifest("1.1.0", "1.0.0", entry(P + "../../x.zip")), P, "adresse refusée"},
      {"wrong extension", manifest("1.1.0", "1.0.0", entry(P + "pack.exe")), P, "adresse refusée"},
      {"url not text", manifest("1.1.0", "1.0.0", Json{{"url", 3}}), P, "adresse refusée"},
      {"another directory under --update-url",
       manifest("1.1.0", "1.0.0", entry("http://127.0.0.1:9/b/p.zip")), "http://127.0.0.1:9/a/",
       "adresse refusée"},
      {"short digest", manifest("1.1.0", "1.0.0", entry(ok_url, std::string(63, 'a'))), P,
       "empreinte invalide"},
      {"prefixed digest", manifest("1.1.0", "1.0.0", entry(ok_url, "0x" + std::string(62, 'a'))),
       P, "empreinte invalide"},
      {"non-hex digest", manifest("1.1.0", "1.0.0", entry(ok_url, std::string(64, 'g'))), P,
       "empreinte invalide"},
      {"capital digest", manifest("1.1.0", "1.0.0", entry(ok_url, std::string(64, 'A'))), P, ""},
      {"bytes 1024.0", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, 1024.0)), P, ""},
      {"bytes 1024.5", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, 1024.5)), P,
       "taille invalide"},
      {"bytes 0", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, 0)), P, "taille invalide"},
      {"bytes -5", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, -5)), P, "taille invalide"},
      {"bytes at the limit", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, 314572800)), P, ""},
      {"bytes above the limit", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, 314572801)), P,
       "taille invalide"},
      {"bytes as text", manifest("1.1.0", "1.0.0", entry(ok_url, DIGEST, "1024")), P,
       "taille invalide"},
  };
  for (const auto& c : cases) {
    // The size limit is inclusive: 314572800 passes and 314572801 does not. A whole number written
    // as 1024.0 is accepted, 1024.5 is not. A digest in capitals also passes at this stage; it is
    // the comparison with the downloaded file that refuses it.
    EXPECT_EQ(Updater::validate_manifest(c.data, "linux", c.prefix), c.reason) << c.what;
  }
}

// A user data folder of its own, a running test server and a tree to host the updater.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / ("tolvary_upd_" + random_hex(8))).string();
    make_dirs(dir);
    set_user_data_dir(dir);
    // Tests may change this address afterwards, but it reaches an updater only through the switch
    // built in start.
    manifest_url = server.url("/tolvary/update.json");
  }
  void TearDown() override {
    // The tree owns the updater, so it goes first; then the packs are unmounted, and only after
    // that are their files deleted.
    tree.reset();
    unmount_packs();
    fs::remove_all(dir);
  }

  UpdaterSettings settings(const std::string& base = "1.0.0") const {
    UpdaterSettings s;
    s.base_version = base;
    s.folder = join_path(dir, "updates");
    return s;
  }

  // A fresh start of the game: a new tree and a new updater over the same folder.
  Updater& start(const std::string& base = "1.0.0", std::vector<std::string> extra = {}) {
    // Mounted packs are process-wide. Without the unmount, content from the previous run would
    // still be visible and a pack that was not applied could look as if it were.
    tree.reset();
    unmount_packs();
    // The address is read at the moment of the call, so a test that wants another one sets
    // manifest_url before start.
    extra.push_back("--update-url=" + manifest_url);
    tree = std::make_unique<SceneTree>();
    auto u = std::make_unique<Updater>(Switches(extra), settings(base));
    // Leaves the timing of requests to the test, so that hit counts on the server come from its
    // own calls.
    u->auto_check = false;
    // Taken before ownership moves to the tree. The updater dies at the next start, so a reference
    // returned by an earlier start must not be used after it.
    updater = u.get();
    updater->check_done.connect([this](const std::string& s) { outcomes.push_back(s); });
    tree->root()->add_child(std::move(u));
    // Cleared last, so that an outcome reported while entering the tree would not be taken for a
    // later check's.
    outcomes.clear();
    return *updater;
  }

  // Steps frames (with real time for the server) until the check settles.
  std::string check() {
    // Emptied before the check and not after, since an outcome can arrive from inside check_now
    // itself.
    outcomes.clear();
    updater->check_now();
    return settle();
  }
  std::string settle() {
    // The limit is in real time because the server answers in real time; the frames only pretend
    // to last 1/60 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      // "downloading" is a stage and not an end, so the loop goes on past it. Looking before
      // stepping lets an outcome that is already there return without another frame.
      if (!outcomes.empty() && outcomes.back() != "downloading") return outcomes.back();
      tree->step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "timeout";
  }

  // A zip pack served at /tolvary/<name> with its true digest and size.
  Json serve_pack(const std::string& name, const std::map<std::string, std::string>& files) {
    // The zip is made outside the updates folder, so it cannot be mistaken for a download.
    const std::string zip = join_path(dir, name);
    EXPECT_EQ(testing::make_zip(zip, files), "");
    server.set_file("/tolvary/" + name, zip);
    // Digest and size are measured from the finished file. Tests that need a wrong value change
    // the returned entry before serving the manifest.
    return entry(server.url("/tolvary/" + name), testing::sha256_of_file(zip),
                 int64_t(fs::file_size(zip)));
  }
  void serve_manifest(const Json& m) { server.set_body("/tolvary/update.json", m.dump()); }

  std::string updates(const std::string& name) const {
    return join_path(join_path(dir, "updates"), name);
  }
  // Gives a null value when the record is absent or is not JSON. It is read from disk each time,
  // so it shows what a next start would find.
  Json record() const {
    std::string text;
    read_file(updates("installed.json"), text);
    auto doc = parse_json(text);
    return doc ? *doc : Json();
  }

  TestHttpServer server;
  std::string dir;
  std::string manifest_url;
  std::unique_ptr<SceneTree> tree;
  Updater* updater = nullptr;
  std::vector<std::string> outcomes;
};

// A packed economy table: its harvest yield differs from the packaged one (2).
std::map<std::string, std::string> economy_pack(int harvest_yield) {
  return {{"resources/balance/economy.json",
           "{\"harvest_yield\": " + std::to_string(harvest_yield) + "}"},
          {"resources/species/mochi.json",
           "{\"species_id\": \"mochi\", \"display_name\": \"Mochi du paquet\"}"},
          {"assets/readme.txt", "paquet de test"}};
}

TEST_F(UpdaterTest, DownloadsVerifiesRecordsAndAppliesAtNextStart) {
  // The pack is served before its manifest, because the entry needs the digest and size of the
  // finished zip.
  serve_manifest(manifest("1.1.0", "1.0.0", serve_pack("p110.zip", economy_pack(7))));
  Updater& u = start();
  std::vector<std::string> ready;
  u.update_ready.connect([&](const std::string& v) { ready.push_back(v); });
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(check(), "ready");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("TOLVARY_UPDATE Téléchargement de la version 1.1.0…\n"), std::string::npos);
  EXPECT_NE(out.find("TOLVARY_UPDATE Version 1.1.0 téléchargée : elle s'appliquera au prochain "
                     "lancement.\n"),
            std::string::npos);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"downloading", "ready"}));
  EXPECT_EQ(ready, std::vector<std::string>{"1.1.0"});
  // Progress goes back to 0 of 0 once the download is over, not to the full size.
  EXPECT_EQ(u.progress(), (std::pair<int64_t, int64_t>{0, 0}));
  const std::string pack = updates("tolvary-1.1.0-linux.zip");
  EXPECT_TRUE(file_exists(pack));
  // Neither temporary name may remain: .part belongs to the download and .tmp to the record.
  EXPECT_FALSE(file_exists(pack + ".part"));
  EXPECT_FALSE(file_exists(updates("installed.json.tmp")));
  const Json rec = record();
  EXPECT_EQ(rec["version"], "1.1.0");
  EXPECT_EQ(rec["file"], pack);
  EXPECT_EQ(rec["base"], "1.0.0");
  // A manifest may give the size as a float such as 1024.0, but the record has to hold an integer.
  EXPECT_TRUE(rec["bytes"].is_number_integer());
  EXPECT_EQ(rec["sha256"], testing::sha256_of_file(pack));
  EXPECT_EQ(u.running_version, "1.0.0");  // a pack applies only at a start

  // The next start mounts it before the game state reads its tables.
  Updater& next = start();
  EXPECT_EQ(next.running_version, "1.1.0");
  EXPECT_EQ(next.applied_patch, pack);
  EXPECT_EQ(next.status, "Version 1.1.0 appliquée.");
  Clock clock;
  // The tables are loaded after the start, once the pack is mounted; loaded any earlier, they
  // would show the packaged yield of 2 instead of 7.
  GameState state(clock, GameTables::load());
  EXPECT_EQ(state.tables.economy->harvest_yield, 7);
  ASSERT_NE(state.tables.species->by_id("mochi"), nullptr);
  EXPECT_EQ(state.tables.species->by_id("mochi")->display_name, "Mochi du paquet");
  ASSERT_NE(state.tables.species->by_id("lumeli"), nullptr);  // the packaged ones stay
  std::string text;
  EXPECT_TRUE(read_resource("assets/readme.txt", text));
  EXPECT_EQ(text, "paquet de test");
  // Same manifest again: nothing newer than what runs.
  EXPECT_EQ(check(), "up_to_date");
  EXPECT_EQ(next.status, "Jeu à jour (1.1.0).");

  // A newer pack replaces the record; the one applied at this start stays on disk.
  serve_manifest(manifest("1.2.0", "1.0.0", serve_pack("p120.zip", economy_pack(9))));
  EXPECT_EQ(check(), "ready");
  // This run still has 1.1.0 mounted, so recording 1.2.0 must not take its file away.
  EXPECT_TRUE(file_exists(pack));
  EXPECT_EQ(record()["version"], "1.2.0");
  // Once a newer one is recorded, a previous download that is not in use is deleted.
  serve_manifest(manifest("1.3.0", "1.0.0", serve_pack("p130.zip", economy_pack(11))));
  EXPECT_EQ(check(), "ready");
  // There was no restart since 1.2.0 arrived, so that pack was never applied and nothing reads
  // from it.
  EXPECT_FALSE(file_exists(updates("tolvary-1.2.0-linux.zip")));
  EXPECT_TRUE(file_exists(updates("tolvary-1.3.0-linux.zip")));
  EXPECT_TRUE(file_exists(pack));
}

TEST_F(UpdaterTest, RecordedPackIsReadyWithoutDownloadUnlessFromAnotherBase) {
  serve_manifest(manifest("1.1.0", "1.0.0", serve_pack("p.zip", economy_pack(7))));
  start();
  ASSERT_EQ(check(), "ready");
  EXPECT_EQ(server.hits("/tolvary/p.zip"), 1);
  // The pack is on disk but this run still plays 1.0.0: a second check needs no download.
  EXPECT_EQ(check(), "ready");
  EXPECT_EQ(outcomes, std::vector<std::string>{"ready"});
  // The count stays at 1: a second check finds the recorded pack and goes straight to "ready",
  // with no "downloading" before it.
  EXPECT_EQ(server.hits("/tolvary/p.zip"), 1);

  // A new installation of build 1.0.5 neither applies the 1.0.0 record nor takes it as ready.
  Updater& reinstalled = start("1.0.5");
  EXPECT_EQ(reinstalled.running_version, "1.0.5");
  EXPECT_EQ(reinstalled.applied_patch, "");
  EXPECT_EQ(check(), "ready");
  EXPECT_EQ(outcomes, (std::vector<std::string>{"downloading", "ready"}));
  // Downloaded a second time although the same version is already on disk, because the record
  // names base 1.0.0 and this build is 1.0.5. The new record then carries the new base.
  EXPECT_EQ(server.hits("/tolvary/p.zip"), 2);
  EXPECT_EQ(record()["base"], "1.0.5");
}

TEST_F(UpdaterTest, OutcomesWithoutDownload) {
  // An acceptable address with nothing served behind it. The hit count at the end proves that no
  // case went as far as asking for it.
  const Json pack = entry(server.url("/tolvary/p.zip"));
  // The base decides between a pack and a reinstall. Base 1.0.0 is below a minimum of 1.5.0, so no
  // pack can help. The malformed base "1.0" ranks below any readable version, so even a minimum of
  // 0.0.1 asks for a reinstall. Base 1.2.0 is above the offered 1.1.0 and counts as up to date.
  const struct {
    const char* what;
    std::string base;
    std::function<void()> serve;
    std::string outcome;
    std::string status;
  } cases[] = {
      {"reinstall", "1.0.0", [&] { serve_manifest(manifest("2.0.0", "1.5.0", pack)); },
       "reinstall", "Nouvelle installation nécessaire (2.0.0)."},
      {"equal, base at it", "2.0.0", [&] { serve_manifest(manifest("2.0.0", "2.0.0", Json())); },
       "up_to_date", "Jeu à jour (2.0.0)."},
      {"equal, base below", "1.0.0", [&] { serve_manifest(manifest("2.0.0", "2.0.0", Json())); },
       "reinstall", "Nouvelle installation nécessaire (2.0.0)."},
      {"malformed base", "1.0", [&] { serve_manifest(manifest("1.1.0", "0.0.1", pack)); },
       "reinstall", "Nouvelle installation nécessaire (1.1.0)."},
      {"older target", "1.2.0", [&] { serve_manifest(manifest("1.1.0", "1.0.0", pack)); },
       "up_to_date", "Jeu à jour (1.2.0)."},
      {"bad manifest", "1.0.0", [&] { server.set_body("/tolvary/update.json", "{pas du json"); },
       "invalid", "Mise à jour ignorée (manifeste illisible)."},
      {"outside --update-url's folder", "1.0.0",
       [&] { serve_manifest(manifest("1.1.0", "1.0.0", entry(server.url("/ailleurs/p.zip")))); },
       "invalid", "Mise à jour ignorée (adresse refusée)."},
      {"not found", "1.0.0", [&] { server.set_body("/tolvary/update.json", "{}", 404); },
       "offline", "Serveur de mise à jour injoignable."},
      {"redirect outside the prefix", "1.0.0",
       [&] {
         // The redirect target holds a usable manifest that would lead to "reinstall". Getting
         // "offline", with no hit on the target, shows that the redirect was not followed.
         TestHttpServer::Route r;
         r.status = 302;
         r.location = server.url("/ailleurs/update.json");
         server.set("/tolvary/update.json", r);
         server.set_body("/ailleurs/update.json", manifest("2.0.0", "2.0.0", Json()).dump());
       },
       "offline", "Serveur de mise à jour injoignable."},
  };
  for (const auto& c : cases) {
    c.serve();
    Updater& u = start(c.base);
    std::vector<std::string> pages;
    u.reinstall_required.connect(
        [&](const std::string& v, const std::string& p) { pages.push_back(v + " " + p); });
    EXPECT_EQ(check(), c.outcome) << c.what;
    EXPECT_EQ(u.status, c.status) << c.what;
    if (c.outcome == "reinstall") {
      EXPECT_EQ(u.page, "https://tolvary.fr/jeu/");
      // The signal must come once per check; the text pairs the version with the page to open.
      ASSERT_EQ(pages.size(), 1u) << c.what;
    }
  }
  EXPECT_EQ(server.hits("/tolvary/p.zip"), 0);
  EXPECT_EQ(server.hits("/ailleurs/update.json"), 0);
}

TEST_F(UpdaterTest, ChecksByItselfThreeSecondsAfterEntering) {
  serve_manifest(manifest("1.0.0", "1.0.0", Json()));
  Updater& u = start();
  // Switched on after the updater has entered the tree, so the flag has to be looked at while the
  // delay runs and not only on entry.
  u.auto_check = true;
  // 170 frames of 1/60 s make about 2.83 s, just short of the three seconds; settle then steps
  // past the limit.
  for (int i = 0; i < 170; ++i) tree->step(1.0 / 60);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(settle(), "up_to_date");
  EXPECT_EQ(server.hits("/tolvary/update.json"), 1);
  // The launch screen clears auto_check: then nothing is asked.
  Updater& quiet = start();
  // 400 frames are about 6.7 s, more than twice the delay. The short sleeps give a request sent by
  // mistake the time to reach the server and be counted.
  for (int i = 0; i < 400; ++i) {
    tree->step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(quiet.auto_check);
  EXPECT_EQ(server.hits("/tolvary/update.json"), 1);
}

TEST_F(UpdaterTest, UnreachableHostIsOffline) {
  int closed_port;
  {
    // Borrows a port from a server that is closed at the end of the block, so the address is well
    // formed but nobody listens there.
    TestHttpServer gone;
    closed_port = gone.port();
  }
  manifest_url = "http://127.0.0.1:" + std::to_string(closed_port) + "/tolvary/update.json";
  Updater& u = start();
  EXPECT_EQ(check(), "offline");
  EXPECT_EQ(u.status, "Serveur de mise à jour injoignable.");
  // An address no request can be made for.
  manifest_url = "ftp://127.0.0.1/tolvary/update.json";
  Updater& v = start();
  EXPECT_EQ(check(), "offline");
  EXPECT_EQ(v.status, "Vérification impossible (hors ligne).");
  // Once answered, the request is free for the next check.
  EXPECT_EQ(check(), "offline");
}

TEST_F(UpdaterTest, FailedDownloadsLeaveNothingBehind) {
  // Runs one bad download from a fresh start and checks that no partial file, no pack and no
  // record remain. All cases share one folder and one version, so anything left by one of them
  // would also disturb the next.
  const auto failing = [&](const char* what, std::function<Json()> serve) {
    serve_manifest(manifest("1.1.0", "1.0.0", serve()));
    Updater& u = start();
    EXPECT_EQ(check(), "failed") << what;
    EXPECT_EQ(u.status, "Téléchargement de 1.1.0 incomplet : réessai au prochain lancement.")
        << what;
    EXPECT_FALSE(file_exists(updates("tolvary-1.1.0-linux.zip.part"))) << what;
    EXPECT_FALSE(file_exists(updates("tolvary-1.1.0-linux.zip"))) << what;
    EXPECT_FALSE(file_exists(updates("installed.json"))) << what;
  };
  failing("cut", [&] {
    Json e = serve_pack("cut.zip", economy_pack(7));
    TestHttpServer::Route r;
    r.file = join_path(dir, "cut.zip");
    // The entry keeps the true size and digest of the whole zip, while the server stops after 40
    // bytes.
    r.cut_after = 40;
    server.set("/tolvary/cut.zip", r);
    return e;
  });
  failing("wrong digest", [&] {
    Json e = serve_pack("w.zip", economy_pack(7));
    e["sha256"] = std::string(64, '0');
    return e;
  });
  // These capitals pass the manifest rules but do not match the digest computed from the file, so
  // the refusal comes only after the full download.
  failing("capital digest", [&] {
    Json e = serve_pack("c.zip", economy_pack(7));
    std::string d = e["sha256"];
    for (char& ch : d) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    e["sha256"] = d;
    return e;
  });
  failing("wrong size", [&] {
    Json e = serve_pack("s.zip", economy_pack(7));
    // One byte too many with the right digest: the size has to match on its own.
    e["bytes"] = e["bytes"].get<int64_t>() + 1;
    return e;
  });
  failing("longer than announced", [&] {
    // Random text cannot be compressed to anywhere near 1000 bytes, so the body is sure to exceed
    // the announced size.
    Json e = serve_pack("l.zip", {{"resources/big.txt", random_hex(300'000)}});
    e["bytes"] = 1000;
    return e;
  });
  failing("not found", [&] {
    Json e = serve_pack("n.zip", economy_pack(7));
    // The address stays under the accepted prefix, so the failure comes from the server's answer
    // and not from the manifest rules.
    e["url"] = server.url("/tolvary/absent.zip");
    return e;
  });
}

TEST_F(UpdaterTest, FailedRecordKeepsTheOldOne) {
  make_dirs(join_path(dir, "updates"));
  // A record with no pack behind it, at the base version: start has nothing to apply, and the
  // exact text can be compared afterwards.
  const std::string old = R"({"version":"1.0.0","file":"","sha256":"","bytes":0,"base":"1.0.0"})";
  ASSERT_EQ(write_file_whole(updates("installed.json"), old), "");
  serve_manifest(manifest("1.1.0", "1.0.0", serve_pack("p.zip", economy_pack(7))));
  Updater& u = start();
  // Set after the fixture's own writes and removed before the first expectation, so that only the
  // check sees the fault. The download itself gets through: the status speaks of recording the
  // patch, not of an incomplete download.
  set_write_fault_for_tests([](size_t) { return false; });
  const std::string outcome = check();
  set_write_fault_for_tests({});
  EXPECT_EQ(outcome, "failed");
  EXPECT_EQ(u.status, "Patch 1.1.0 impossible à enregistrer.");
  std::string text;
  ASSERT_TRUE(read_file(updates("installed.json"), text));
  EXPECT_EQ(text, old);
  // A pack that no record names would never be applied, so it is removed again.
  EXPECT_FALSE(file_exists(updates("tolvary-1.1.0-linux.zip")));
}

TEST_F(UpdaterTest, ProgressWhileDownloading) {
  Json e = serve_pack("big.zip", {{"resources/big.txt", random_hex(100'000)}});
  const int64_t total = e["bytes"];
  TestHttpServer::Route r;
  r.file = join_path(dir, "big.zip");
  // The server stops at two fifths of the file and waits. The received count then settles on an
  // exact value, and the test can compare it without racing the transfer.
  r.hold_after = total * 2 / 5;
  server.set("/tolvary/big.zip", r);
  serve_manifest(manifest("1.1.0", "1.0.0", e));
  Updater& u = start();
  u.check_now();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The manifest has to be answered before the pack is even requested, so the count stays below
  // the mark for the first frames; the deadline keeps a stalled transfer from hanging the test.
  while (u.progress().first < total * 2 / 5 && std::chrono::steady_clock::now() < deadline) {
    tree->step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(outcomes, std::vector<std::string>{"downloading"});
  EXPECT_EQ(u.progress(), (std::pair<int64_t, int64_t>{total * 2 / 5, total}));
  // One request at a time: a check asked meanwhile is ignored.
  u.check_now();
  EXPECT_EQ(server.hits("/tolvary/update.json"), 1);
  // Lets the held response go on; until then the check could not reach a final outcome.
  server.release();
  EXPECT_EQ(settle(), "ready");
}

TEST_F(UpdaterTest, BrokenInstalledPacksRunTheBaseContent) {
  serve_manifest(manifest("1.1.0", "1.0.0", serve_pack("p.zip", economy_pack(7))));
  start();
  ASSERT_EQ(check(), "ready");
  const std::string pack = updates("tolvary-1.1.0-linux.zip");
  std::string bytes;
  ASSERT_TRUE(read_file(pack, bytes));
  // Changes one byte and keeps the length, so only the digest can reveal the damage.
  bytes[bytes.size() / 2] ^= 0x55;
  ASSERT_EQ(write_file_whole(pack, bytes), "");

  Updater& u = start();
  EXPECT_EQ(u.status, "Patch 1.1.0 invalide sur l'appareil : ignoré.");
  EXPECT_EQ(u.running_version, "1.0.0");
  EXPECT_EQ(u.applied_patch, "");
  std::string text;
  // The table must still be readable, now from the packaged content, and must not show the pack's
  // yield of 7.
  ASSERT_TRUE(read_resource("resources/balance/economy.json", text));
  EXPECT_EQ(text.find("\"harvest_yield\": 7"), std::string::npos);
}

TEST_F(UpdaterTest, VerifiedPackWithARefusedEntryFailsWithoutRestartLoop) {
  // Each pack pairs a good entry with a refused name: one climbing out with "..", one absolute,
  // one holding a byte that is not valid UTF-8. The good entry shows whether such a pack is turned
  // down as a whole.
  const std::map<std::string, std::string> refused[] = {
      {{"resources/balance/economy.json", "{\"harvest_yield\": 7}"}, {"../evil.json", "{}"}},
      {{"resources/balance/economy.json", "{\"harvest_yield\": 7}"}, {"/etc/evil.json", "{}"}},
      {{"resources/balance/economy.json", "{\"harvest_yield\": 7}"}, {"resources/\xff.json", "{}"}},
  };
  for (const auto& files : refused) {
    // Without this, the record of the previous case would still be there and the version would not
    // be downloaded again.
    fs::remove_all(join_path(dir, "updates"));
    serve_manifest(manifest("1.1.0", "1.0.0", serve_pack("bad.zip", files)));
    start();
    // Digest and size are correct, so the download counts as ready; the entry names are judged
    // only when the next start tries to mount the pack.
    ASSERT_EQ(check(), "ready");
    Updater& u = start();
    EXPECT_EQ(u.status, "Patch 1.1.0 illisible : ignoré.");
    EXPECT_EQ(u.running_version, "1.0.0");
    std::string text;
    ASSERT_TRUE(read_resource("resources/balance/economy.json", text));
    EXPECT_EQ(text.find("\"harvest_yield\": 7"), std::string::npos);  // nothing of it mounted
    // The same manifest must not give "ready" again, or the player would be told to restart for a
    // pack that each start refuses.
    EXPECT_EQ(check(), "failed");
    EXPECT_EQ(u.status, "Patch 1.1.0 illisible : ignoré.");
  }
}

TEST_F(UpdaterTest, StartWithRecordNotAboveBaseIsSilent) {
  make_dirs(join_path(dir, "updates"));
  ASSERT_EQ(write_file_whole(updates("installed.json"),
                             R"({"version":"1.0.0","file":"x.zip","sha256":"","bytes":1,"base":"1.0.0"})"),
            "");
  ::testing::internal::CaptureStdout();
  // The recorded version equals the base, so there is nothing to apply. The file x.zip does not
  // exist, yet no line is printed, which shows the record is put aside before its file matters.
  Updater& u = start();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(u.running_version, "1.0.0");
}

TEST(UpdaterSwitchesTest, EnabledAndAddress) {
  // Test mode, --no-update and the lack of a display each turn the updater off, and --force-update
  // outweighs all three.
  const struct {
    std::vector<std::string> args;
    bool has_display;
    bool enabled;
  } cases[] = {
      {{}, true, true},
      {{"--test-mode"}, true, false},
      {{"--no-update"}, true, false},
      {{}, false, false},
      {{"--test-mode", "--force-update"}, true, true},
      {{"--no-update", "--force-update"}, false, true},
  };
  for (const auto& c : cases) {
    UpdaterSettings s;
    s.has_display = c.has_display;
    s.folder = ::testing::TempDir() + "tolvary_upd_switches";
    Updater u{Switches(c.args), s};
    EXPECT_EQ(u.enabled, c.enabled) << c.args.size();
    EXPECT_EQ(u.manifest_url, "https://tolvary.fr/wp-content/uploads/tolvary/update.json");
    EXPECT_EQ(u.trusted_prefix(), "https://tolvary.fr/wp-content/uploads/tolvary/");
  }
  UpdaterSettings s;
  s.folder = ::testing::TempDir() + "tolvary_upd_switches";
  s.base_version = "";
  Updater u{Switches({"--update-url=http://127.0.0.1:8/a/b/update.json?x=1"}), s};
  EXPECT_EQ(u.manifest_url, "http://127.0.0.1:8/a/b/update.json?x");
  // The trusted prefix is the address up to and including its last slash, so packs must sit in the
  // manifest's folder or below it.
  EXPECT_EQ(u.trusted_prefix(), "http://127.0.0.1:8/a/b/");
  // An empty base version is read as 0.0.0, the lowest valid one.
  EXPECT_EQ(u.base_version, "0.0.0");
  EXPECT_EQ(u.pack_path("1.2.3"), s.folder + "/tolvary-1.2.3-linux.zip");
  // The constructor alone registers the instance; neither a tree nor a check is needed.
  EXPECT_EQ(Updater::instance(), &u);
  Updater bare{Switches({"--update-url=http://127.0.0.1:8"}), s};
  // An address without a path gets a closing slash, so that another host or port merely beginning
  // with the same characters cannot match.
  EXPECT_EQ(bare.trusted_prefix(), "http://127.0.0.1:8/");
}

TEST(UpdaterVerifyTest, DigestAndSize) {
  const std::string path = ::testing::TempDir() + "tolvary_verify.bin";
  std::string data;
  // Steps of 7 run through all 256 byte values, zero included, so reading the file as text would
  // spoil the digest.
  for (int i = 0; i < 200'000; ++i) data += char(i * 7);  // more than three blocks
  ASSERT_EQ(write_file_whole(path, data), "");
  const std::string digest = testing::sha256_of_file(path);
  std::string upper = digest;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const int64_t size = int64_t(data.size());
  EXPECT_TRUE(Updater::verify(path, digest, size));
  // The computed digest is in lowercase and compared as it stands, so the same digest in capitals
  // does not match.
  EXPECT_FALSE(Updater::verify(path, upper, size));
  EXPECT_FALSE(Updater::verify(path, digest, size - 1));
  EXPECT_FALSE(Updater::verify(path, std::string(64, '0'), size));
  // A path that is empty, absent or a folder gives a plain false, so a caller needs no check of
  // its own before asking.
  EXPECT_FALSE(Updater::verify("", digest, size));
  EXPECT_FALSE(Updater::verify(path + ".absent", digest, size));
  EXPECT_FALSE(Updater::verify(::testing::TempDir(), digest, size));  // a folder
  remove_file(path);
}

}  // namespace
}  // namespace tolvary
