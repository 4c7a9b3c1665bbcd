/*
 * Builds the minigame table from JSON, with a default and bounds for each tuning number.
 * MinigameBalance::from_dict reads the games first, each through MinigameRecord::from_dict, then
 * the order list that is checked against them, then the multipliers and ratios. load leaves
 * reading the file to load_table_once.
 */
#include "rules/minigame/minigame_balance.h"

#include <array>

#include "rules/table_file.h"

namespace tolvary {

namespace {
constexpr size_t TEXT_MAX = 2000;
constexpr std::array<std::string_view, 4> CARE_ACTIONS = {"feed", "play", "clean", "soothe"};
}  // namespace

MinigameRecord MinigameRecord::from_dict(const Json& data) {
  MinigameRecord r;
  r.title = read_text(data, "title", "", 80);
  r.rules = read_text(data, "rules", "", TEXT_MAX);
  r.duration = read_real(data, "duration", r.duration, 1.0, 600.0);
  const std::string action = read_text(data, "action", r.action, 16);
  for (const auto a : CARE_ACTIONS) {
    // An action outside CARE_ACTIONS is ignored, which leaves the default "play".
    if (a == action) r.action = action;
  }
  for (const auto& [item, count] : read_object(data, "reward").items()) {
    const int64_t n = to_int(count, 0, 0, 999);
    // The 999 ceiling above makes this narrowing to int lossless.
    if (n > 0 && !item.empty()) r.reward[item] = static_cast<int>(n);
  }
  return r;
}

// The pointer refers into this table's map, so the caller must keep the table alive while using
// it.
const MinigameRecord* MinigameBalance::game(std::string_view id) const {
  const auto it = games.find(id);
  return it == games.end() ? nullptr : &it->second;
}

MinigameBalance MinigameBalance::from_dict(const Json& data) {
  MinigameBalance b;
  for (const auto& [id, entry] : read_object(data, "games").items()) {
    if (!entry.is_object() || id.empty()) continue;
    b.games[id] = MinigameRecord::from_dict(entry);
  }
  for (const auto& id : read_list(data, "order")) {
    const std::string s = to_text(id, 40);
    // Needs games to be filled already. Every id kept here is therefore found by game(); a game
    // absent from the order stays reachable by id.
    if (b.games.count(s)) b.order.push_back(s);
  }
  b.mult_min = read_real(data, "mult_min", b.mult_min, 0.0, 10.0);
  b.mult_max = read_real(data, "mult_max", b.mult_max, 0.0, 10.0);
  b.duo_bonus = read_real(data, "duo_bonus", b.duo_bonus, 0.0, 10.0);
  b.reward_ratio = read_real(data, "reward_ratio", b.reward_ratio, 0.0, 1.0);
  b.min_time_ratio = read_real(data, "min_time_ratio", b.min_time_ratio, 0.0, 1.0);
  return b;
}

std::shared_ptr<const MinigameBalance> MinigameBalance::load(const std::string& resources) {
  return load_table_once<MinigameBalance>(resources, "balance/minigames.json",
                                          "Table des mini-jeux", "valeurs par défaut");
}

}  // namespace tolvary
