// What the loopback tests ask of the system: a fresh folder, a process's memory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tolvary {

// A fresh folder under /tmp named after `what`; empty when none could be made.
inline std::filesystem::path make_test_folder(const std::string& what) {
  std::string pattern = "/tmp/tolvary-" + what + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// The process's resident memory in KiB (0 when it cannot be read).
inline long process_rss_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

}  // namespace tolvary
