// The minigame table: the five games (title, help text, duration, care action, daily reward)
// and the multiplier and reward tuning. Loaded on first use, shared read-only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"

namespace tolvary {

struct MinigameRecord {
  std::string title;
  std::string rules;
  double duration = 30.0;
  std::string action = "play";
  std::map<std::string, int> reward;  // item id -> count

  static MinigameRecord from_dict(const Json& data);
};

struct MinigameBalance {
  std::map<std::string, MinigameRecord, std::less<>> games;
  std::vector<std::string> order;
  double mult_min = 0.6;
  double mult_max = 1.6;
  double duo_bonus = 0.15;
  double reward_ratio = 0.5;
  double min_time_ratio = 0.9;

  const MinigameRecord* game(std::string_view id) const;

  static MinigameBalance from_dict(const Json& data);
  // Reads <resources>/balance/minigames.json once per folder; defaults when unreadable.
  static std::shared_ptr<const MinigameBalance> load(const std::string& resources = resources_dir());
};

}  // namespace tolvary
