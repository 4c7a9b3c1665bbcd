// Runs the real tolvary-accounts binary (or another of the project's services: the game
// server) for a test: started with switches, its error stream captured line by line, stopped
// with SIGTERM.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvary {

class ServiceProcess {
 public:
  ServiceProcess() = default;
  // Another binary, ready once it writes a line starting with ready_tag and naming its
  // "address:port" after it.
  ServiceProcess(std::string exe, std::string ready_tag)
      : exe_(std::move(exe)), ready_(std::move(ready_tag)) {}
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;
  ~ServiceProcess();

  // Starts the binary; true once its ready line has been read (port() then tells the port).
  // False when it ended or printed nothing ready within 30 s.
  bool start(const std::vector<std::string>& args);
  // SIGTERM, then waits for the process and its last lines; answers its exit code.
  int stop();
  // Waits for a process that ends by itself; answers its exit code.
  int wait_exit();
  // SIGKILL: the process ends at once, without a word; answers its exit code.
  int kill_hard();

  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::vector<std::string> lines() const;

 private:
  void read_lines(int fd);
  int reap();

  std::string exe_ = TOLVARY_ACCOUNTS_EXE;
  std::string ready_ = "TOLVARY_ACCOUNTS_READY ";
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

}  // namespace tolvary
