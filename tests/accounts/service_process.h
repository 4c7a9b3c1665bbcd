// Runs the real tolvary-accounts binary for a test: started with switches, its error stream
// captured line by line, stopped with SIGTERM.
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

  uint16_t port() const { return port_; }
  std::vector<std::string> lines() const;

 private:
  void read_lines(int fd);
  int reap();

  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

}  // namespace tolvary
