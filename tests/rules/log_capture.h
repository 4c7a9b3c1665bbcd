// Collects the warnings logged while it lives.
#pragma once

#include <string>
#include <vector>

#include "base/log.h"

namespace tolvary::testing {

struct LogCapture {
  std::vector<std::string> lines;
  LogSink previous;
  LogCapture() {
    previous = set_log_sink([this](LogLevel, const std::string& t) { lines.push_back(t); });
  }
  ~LogCapture() { set_log_sink(previous); }
};

}  // namespace tolvary::testing
