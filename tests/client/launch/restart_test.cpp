// The game itself, started on a free loopback server: it downloads a pack, restarts with its
// own switches once the frame loop has closed, and the new run applies the pack.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <poll.h>

#include "base/json.h"
#include "base/paths.h"
#include "base/random.h"
#include "client/main/game_run.h"
#include "client/support/test_http_server.h"

extern char** environ;

namespace tolvary {
namespace {

namespace fs = std::filesystem;

TEST(GameRestartTest, DownloadedPackAppliesAfterTheRestart) {
  testing::TestHttpServer server;
  // The random suffix gives each run its own directory, so parallel or aborted runs don't share
  // files.
  const fs::path dir = fs::temp_directory_path() / ("tolvary_restart_" + random_hex(8));
  fs::create_directories(dir);
  const std::string zip = (dir / "p.zip").string();
  ASSERT_EQ(testing::make_zip(zip, {{"resources/balance/economy.json", "{\"harvest_yield\": 7}"}}),
            "");
  // The hash and byte count are read from the archive on disk, so this must come after the zip is
  // written.
  const Json manifest = {{"version", "9999.0.0"},
                         {"minimum_base", "0.0.0"},
                         {"files",
                          {{"linux",
                            {{"url", server.url("/tolvary/p.zip")},
                             {"sha256", testing::sha256_of_file(zip)},
                             {"bytes", int64_t(fs::file_size(zip))}}}}}};
  server.set_body("/tolvary/update.json", manifest.dump());
  server.set_file("/tolvary/p.zip", zip);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end, so what the game prints can be
  // read here.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string url = "--update-url=" + server.url("/tolvary/update.json");
  std::string program = TOLVARY_GAME_BINARY;
  std::string force = "--force-update";
  // posix_spawn takes an array of mutable char pointers ended by a null; the strings behind them
  // must outlive the call.
  char* argv[] = {program.data(), force.data(), const_cast<char*>(url.c_str()), nullptr};
  GameEnvironment env(dir);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.pointers.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  // Reads the status lines until the restarted run has checked again (or 30 s pass).
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (text.find("Jeu à jour") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waiting at most 100 ms keeps the deadline checked even when the game prints nothing; a
    // timeout (0) or an error (-1) just goes round again.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    // Zero means end of file, which can only come because the parent closed its own copy of the
    // write end after the spawn.
    if (n <= 0) break;
    // The buffer has no terminator, so the count sets the length; accumulating also finds a marker
    // split across two reads.
    text.append(buf, size_t(n));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(out[0]);
  fs::remove_all(dir);

  const std::vector<std::string> lines = {
      "TOLVARY_UPDATE Téléchargement de la version 9999.0.0…\n",
      "TOLVARY_UPDATE Version 9999.0.0 téléchargée : elle s'appliquera au prochain lancement.\n",
      "TOLVARY_UPDATE Version 9999.0.0 appliquée.\n",
      "TOLVARY_UPDATE Jeu à jour (9999.0.0).\n"};
  // Each search starts after the previous match: a 40-byte line found at 100 moves the next search
  // to 140. Other output may come between, but the order must hold.
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "in:\n" << text;
    at = found + line.size();
  }
  // One hit over both runs shows that the restarted game did not fetch the pack again.
  EXPECT_EQ(server.hits("/tolvary/p.zip"), 1);
  EXPECT_EQ(server.hits("/tolvary/update.json"), 2);  // the same switches after the restart
}

}  // namespace
}  // namespace tolvary
