/*
 * Runs a child process with its standard error on a pipe, so a test can wait for its ready line,
 * read what it wrote and collect its exit code. start() spawns the child and gives the read end to
 * a thread in read_lines(), which cuts the bytes into lines_ under mutex_ and signals changed_.
 * stop(), kill_hard() and wait_exit() go through reap(), which waits for the child and then joins
 * that thread, so lines() is complete afterwards.
 */
#include "accounts/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace tolvary {

ServiceProcess::~ServiceProcess() {
  stop();
}

bool ServiceProcess::start(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy, so the pipe reaches the child as descriptor 2 while
  // both originals close at exec.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::vector<std::string> argv_text{exe_};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, exe_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(fds[0]);
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    lines_.clear();
    ended_ = false;
  }
  reader_ = std::thread([this, fd = fds[0]] { read_lines(fd); });

  std::unique_lock lock(mutex_);
  size_t seen = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    for (; seen < lines_.size(); ++seen) {
      const std::string& line = lines_[seen];
      if (line.rfind(ready_, 0) != 0) continue;
      // The search for ':' runs backwards from the end of the address: "host:8080 x:1" after the
      // tag gives 8080, not 1. With no later space it starts from the end of the line.
      const size_t colon = line.rfind(':', line.find(' ', ready_.size()));
      port_ = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
      return true;
    }
    // Tested after the scan above, so a ready line still counts when the child has already ended.
    if (ended_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
  }
}

void ServiceProcess::read_lines(int fd) {
  std::string pending;
  char chunk[4096];
  while (true) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<size_t>(n));
    size_t end;
    std::lock_guard lock(mutex_);
    while ((end = pending.find('\n')) != std::string::npos) {
      lines_.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    changed_.notify_all();
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  if (!pending.empty()) lines_.push_back(pending);
  ended_ = true;
  changed_.notify_all();
}

int ServiceProcess::reap() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by a signal answers as a shell would: SIGKILL (9) gives 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int ServiceProcess::stop() {
  // Without this guard a pid_ of -1 would make kill() signal every process the user may signal.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  return reap();
}

int ServiceProcess::kill_hard() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGKILL);
  return reap();
}

int ServiceProcess::wait_exit() {
  if (pid_ <= 0) return -1;
  return reap();
}

std::vector<std::string> ServiceProcess::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace tolvary
