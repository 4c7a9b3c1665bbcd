/*
 * Sends the three log calls through one writer, which hands the text to the installed sink or else
 * prints it to stderr.
 */
#include "base/log.h"

#include <cstdio>

namespace tolvary {

namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}

void write(LogLevel level, const std::string& text) {
  if (sink()) {
    sink()(level, text);
    return;
  }
  const char* tag = level == LogLevel::Error ? "ERREUR: " : (level == LogLevel::Warning ? "AVERTISSEMENT: " : "");
  std::fprintf(stderr, "%s%s\n", tag, text.c_str());
}
}  // namespace

void log_warning(const std::string& text) { write(LogLevel::Warning, text); }
void log_error(const std::string& text) { write(LogLevel::Error, text); }
void log_info(const std::string& text) { write(LogLevel::Info, text); }

LogSink set_log_sink(LogSink s) {
  // Moving from a std::function leaves its content unspecified, so the next line must assign it
  // before it is used again.
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace tolvary
