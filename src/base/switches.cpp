/*
 * Keeps the arguments as plain texts and scans them on each query, by whole text for flags and by
 * prefix for settings.
 */
#include "base/switches.h"

#include <algorithm>

namespace tolvary {

Switches Switches::from_argv(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return Switches(std::move(args));
}

bool Switches::has(std::string_view flag) const {
  return std::find(args_.begin(), args_.end(), flag) != args_.end();
}

bool Switches::has_value(std::string_view name) const {
  return std::any_of(args_.begin(), args_.end(),
                     [&](const std::string& a) { return a.compare(0, name.size(), name) == 0; });
}

std::string Switches::value(std::string_view name, std::string_view fallback) const {
  std::string found(fallback);
  for (const auto& a : args_) {
    // No early exit, so a later match overwrites an earlier one: "--port=1 --port=2" gives "2",
    // and "--port=" gives an empty text rather than the fallback.
    if (a.compare(0, name.size(), name) == 0) found = a.substr(name.size());
  }
  return found;
}

}  // namespace tolvary
