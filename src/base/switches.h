// The program's user switches ("--name" flags and "--name=value" settings), read one way
// everywhere: the game state, the updater, the launch screen, the server, the account service.
// A switch's value is the text after its "="; when a setting is given twice, the last wins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvary {

class Switches {
 public:
  Switches() = default;
  explicit Switches(std::vector<std::string> args) : args_(std::move(args)) {}
  // The arguments after the program's name.
  static Switches from_argv(int argc, char** argv);

  // A flag given exactly ("--test-mode").
  bool has(std::string_view flag) const;
  // Whether "<name>" (ending in "=") was given at all, even with an empty value.
  bool has_value(std::string_view name) const;
  // The text after "<name>" of the last switch starting with it, or fallback when none.
  // `name` includes its "=": value("--port=").
  std::string value(std::string_view name, std::string_view fallback = "") const;

  const std::vector<std::string>& args() const { return args_; }

 private:
  std::vector<std::string> args_;
};

}  // namespace tolvary
