// The battle view of the world HUD: both fighters with health, the enemy's calm and the
// player's stamina, the turn, the last three event lines, the party line and a grid of action
// buttons shaped by the battle's rules version. It only shows and emits the Hud's
// `battle_action` (a battle action string or "forfeit"); the main scene plays the turns and
// closes it. The Hud makes it over its world HUD layer.
#pragma once

#include <string>
#include <vector>

#include "engine/control.h"

namespace tolvary {

class BattleEngine;
class Button;
class GridContainer;
class Hud;
class Label;
class ProgressBar;
struct Fighter;

class BattleView : public Control {
 public:
  explicit BattleView(std::string name = "BattleView");
  // Builds the view, hidden.
  void setup(Hud& hud);

  void open_battle(const BattleEngine& engine);
  void update_battle(const BattleEngine& engine, const std::vector<std::string>& events);
  void lock_battle(bool locked, const BattleEngine& engine, const std::string& note);
  void battle_note(const std::string& note);
  void close_battle();

  // The Hud's `battle_locked`: set while a player duel waits for the partner.
  bool locked() const;

  // The grid's actions for the battle's situation, in order.
  static std::vector<std::string> actions_for(const BattleEngine& engine);
  static std::string caption_for(const BattleEngine& engine, const std::string& action);
  // "  · brûlé, att. ↑" or "".
  static std::string status_text(const Fighter& fighter);
  static std::string node_name(const std::string& action);

 private:
  void make_buttons(const BattleEngine& engine);
  std::string grid_key(const BattleEngine& engine) const;

  Hud* hud_ = nullptr;
  Label* enemy_line_ = nullptr;
  ProgressBar* enemy_hp_ = nullptr;
  ProgressBar* enemy_calm_ = nullptr;
  Label* turn_ = nullptr;
  Label* log_ = nullptr;
  Control* player_card_ = nullptr;
  Label* player_line_ = nullptr;
  ProgressBar* player_hp_ = nullptr;
  ProgressBar* stamina_ = nullptr;
  Label* party_ = nullptr;
  GridContainer* grid_ = nullptr;
  std::vector<std::string> actions_;
  std::string key_;
};

}  // namespace tolvary
