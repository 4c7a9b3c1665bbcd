// Gameplay hints, each shown once per device as a dialogue of the Hud (speaker "Guide"):
// requests queue without duplicates, at most one hint shows every 3 s and never over a shown
// dialogue, and the hints already shown are kept in "tutorial.json" of the user data folder.
// Off in test mode unless "--tutorial" is given.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "engine/node.h"

namespace tolvary {

class Hud;

class Tutorial : public Node {
 public:
  static constexpr const char* FILE_NAME = "tutorial.json";
  static constexpr const char* SPEAKER = "Guide";
  static constexpr double COOLDOWN = 3.0;
  struct Hint {
    const char* id;
    const char* text;
  };
  static const std::vector<Hint>& hints();

  // Reads the file of hints already shown.
  Tutorial(bool test_mode, const std::vector<std::string>& switches);

  Hud* hud = nullptr;  // set by the creator; hints wait until then
  bool enabled() const { return enabled_; }
  const Json& seen() const { return seen_; }
  const std::vector<std::string>& queue() const { return queue_; }

  // Asks for a hint (an unknown, seen or queued id does nothing).
  void hint(const std::string& id);
  void process(double dt) override;

  static std::string file_path();

 private:
  bool enabled_;
  Json seen_ = Json::object();
  std::vector<std::string> queue_;
  double cooldown_ = 0;
};

}  // namespace tolvary
