// Helpers shared by the save tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/json.h"
#include "base/log.h"

namespace tolvary::testing {

inline const std::string GOLDEN = std::string(TOLVARY_SOURCE_TESTS) + "/rules/core/save_golden/";

// A whole file; a missing one fails the test.
inline std::string read_all(const std::string& path) {
  std::string text;
  EXPECT_TRUE(read_file(path, text)) << path;
  return text;
}

// The text is JSON laid out as the save writes it: writing it again with sorted keys and one
// tab per level gives the same bytes.
inline bool is_save_layout(const std::string& text) {
  const auto parsed = parse_json(text);
  return parsed && save_text(*parsed) == text && text.find("\n\t") != std::string::npos &&
         text.find("\n ") == std::string::npos;
}

// Collects the warnings logged while it lives.
struct WarningLog {
  std::vector<std::string> lines;
  LogSink previous;
  WarningLog() {
    previous = set_log_sink([this](LogLevel level, const std::string& text) {
      if (level == LogLevel::Warning) lines.push_back(text);
    });
  }
  ~WarningLog() { set_log_sink(previous); }
  WarningLog(const WarningLog&) = delete;
  WarningLog& operator=(const WarningLog&) = delete;
};

}  // namespace tolvary::testing
