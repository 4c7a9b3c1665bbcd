// The warning log: internal problems as French texts. Goes to the error stream unless a sink
// is installed (tests install one to read the warnings).
#pragma once

#include <functional>
#include <string>

namespace tolvary {

enum class LogLevel { Info, Warning, Error };

void log_warning(const std::string& text);
void log_error(const std::string& text);
void log_info(const std::string& text);

using LogSink = std::function<void(LogLevel, const std::string&)>;
// Installs a sink (an empty one restores the error stream); answers the previous sink.
LogSink set_log_sink(LogSink sink);

}  // namespace tolvary
