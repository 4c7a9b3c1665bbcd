// Minigame results on the game state: who may play, best scores, the daily reward.
#include <algorithm>

#include "base/strings.h"
#include "rules/core/game_state.h"
#include "rules/minigame/minigame_sim.h"

namespace tolvary {

const MinigameBalance& GameState::_mdefs() {
  if (!tables.minigame_defs) tables.minigame_defs = MinigameBalance::load(tables.resources);
  return *tables.minigame_defs;
}

// Returns why this creature cannot play, or an empty string. The creature is looked up on both
// sides of the simulation, as it may flee in between.
std::string GameState::minigame_block_reason(const std::string& game, const std::string& uuid) {
  const MinigameRecord* record = _mdefs().game(game);
  if (!record) return "Mini-jeu inconnu.";
  if (!find_creature(uuid)) return "Créature inconnue.";
  const bool lead = companion && companion->creature_uuid == uuid;
  if (!lead && !in_team(uuid)) return "On ne joue qu'avec son équipe.";
  simulate_now();
  const CreaturePtr c = find_creature(uuid);
  if (!c) return "Créature inconnue.";
  return CreatureSim::action_block_reason(*c, record->action, *tables.balance);
}

int64_t GameState::minigame_best(const std::string& game) const {
  // A game without a stored score counts as 0, so a first result of 0 is not a record.
  return to_int(read_object(minigames, "best").value(game, Json()), 0, 0, INT_HI);
}

bool GameState::minigame_reward_available(const std::string& game) const {
  const Json& days = read_object(minigames, "day");
  const Json* day = find_key(days, game);
  return !day || to_int(*day, 0) != today();
}

Json GameState::finish_minigame(const std::string& game, const std::string& uuid, int64_t score,
                                uint32_t seed, bool duo) {
  // This call also runs the simulation. An empty reason means the game exists and the creature is
  // still there, so both are used below without another check.
  const std::string reason = minigame_block_reason(game, uuid);
  if (!reason.empty()) return {{"ok", false}, {"message", reason}};
  const MinigameBalance& defs = _mdefs();
  const MinigameRecord& record = *defs.game(game);
  const CreaturePtr c = find_creature(uuid);

  const int64_t maximum = MinigameSim::max_score(game, seed, record.duration);
  // The ceiling is computed again from the game, seed and duration; with a maximum of 200, a
  // reported 250 counts as 200.
  score = std::clamp<int64_t>(score, 0, maximum);
  const double mult = MinigameSim::multiplier(static_cast<double>(score),
                                              static_cast<double>(maximum), defs, duo);
  CreatureSim::apply_action(*c, record.action, *tables.balance, mult);

  // Writing by key needs objects here, whatever a load has left in these places.
  if (!minigames.is_object()) minigames = Json::object();
  if (!minigames["best"].is_object()) minigames["best"] = Json::object();
  if (!minigames["day"].is_object()) minigames["day"] = Json::object();
  // Compared before the new best is stored, otherwise the score would be compared with itself.
  const bool is_record = score > minigame_best(game);
  if (is_record) minigames["best"][game] = score;

  Json reward = Json::object();
  // With a ratio of 0.6 and a maximum of 200, the reward needs 120 points. The day is marked only
  // when it is given, so a weaker result leaves it open for another try.
  if (static_cast<double>(score) >= defs.reward_ratio * static_cast<double>(maximum) &&
      minigame_reward_available(game)) {
    for (const auto& [item, count] : record.reward) {
      inventory.add(item, count);
      reward[item] = count;
    }
    minigames["day"][game] = today();
    inventory_changed.emit();
  }
  quest_event("minigame", game);
  // A game whose action is "feed" also advances the ordinary feeding quests.
  if (record.action == "feed") quest_event("feed");
  companion_changed.emit();
  save_game();
  return {{"ok", true},
          {"message", strf("%s : %lld / %lld — soin ×%.1f", record.title.c_str(),
                           static_cast<long long>(score), static_cast<long long>(maximum), mult)},
          {"score", score},
          {"max", maximum},
          {"mult", mult},
          {"record", is_record},
          {"reward", reward}};
}

}  // namespace tolvary
