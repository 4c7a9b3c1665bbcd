// The game binary run headless in a data folder of its own, the way a device would start it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"

namespace tolvary {

// What a test's game runs in: no screen, no sound, its user data under dir/data and HOME at
// dir. The texts stay in `text`; `pointers` is the block posix_spawn takes.
struct GameEnvironment {
  std::vector<std::string> text;
  std::vector<char*> pointers;
  explicit GameEnvironment(const std::filesystem::path& dir)
      : text{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
             "XDG_DATA_HOME=" + (dir / "data").string(), "HOME=" + dir.string()} {
    for (auto& e : text) pointers.push_back(e.data());
    pointers.push_back(nullptr);
  }
  GameEnvironment(const GameEnvironment&) = delete;
  GameEnvironment& operator=(const GameEnvironment&) = delete;
};

// Runs the game with the switches, its user data under dir/data and HOME at dir, its output
// into `log` when one is named. Answers the exit code (-1 when it did not start or end).
inline int run_game_binary(const std::filesystem::path& dir, std::vector<std::string> args,
                           const std::string& log = "") {
  std::string program = TOLVARY_GAME_BINARY;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GameEnvironment env(dir);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&io, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&io, 1, 2);
  }
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &io, nullptr, argv.data(), env.pointers.data());
  posix_spawn_file_actions_destroy(&io);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The whole text of a file; "" when it cannot be read.
inline std::string file_text(const std::filesystem::path& path) {
  std::string text;
  if (!read_file(path.string(), text)) text.clear();
  return text;
}

}  // namespace tolvary
