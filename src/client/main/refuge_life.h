// Life in the refuge and around it: care, the garden, quests, breeding, the team, release and
// remedy, discovery by observation, and the answers to the game state's creature notices.
//
// Every flow is one request that ends with its toast. Each has two branches, picked by the
// scene's routing rule (`_online`): offline it calls an operation of the game state, online it
// sends an act to the game server and answers when the server does. An awaiting flow keeps
// only its arguments and re-finds every node it touches when the answer comes: the world may
// have moved on meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/task.h"
#include "net/act_result.h"
#include "rules/creature/creature_state.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

class MainScene;
class Villager;
class WildCreature;

class RefugeLife {
 public:
  explicit RefugeLife(MainScene& scene);

  // The signal connections of these flows (made once at start-up).
  void connect();

  // --- Care ---
  // A care action ("feed", "play", "clean", "soothe") on the companion or a resident.
  void care_from_list(const std::string& uuid, const std::string& action);

  // --- Garden and cooking ---
  void plant(int plot, const std::string& crop);
  // The items got offline; empty online (the toast follows the server's answer).
  ItemCounts harvest();
  void cook(const std::string& recipe_id);

  // --- Villagers and quests ---
  // The dialogue of a villager (the interaction "talk" and taps).
  void _talk(Villager* villager);
  void villager_dialogue(Villager* villager) { _talk(villager); }
  void accept_quest(const std::string& id);
  void claim_quest(const std::string& id);

  // --- Breeding ---
  // Online {"ok": true, "pending": true} at once; offline the breeding answer.
  Json request_breeding(const std::string& uuid_a, const std::string& uuid_b);

  // --- Team, rest and zones ---
  // what: "add", "remove" or "lead".
  void team_action(const std::string& what, const std::string& uuid);
  // Heals the team at the refuge's rest spot.
  void rest_team();
  void build_zone(int slot, const std::string& element);

  // --- Release and remedy ---
  void release_creature(const std::string& uuid);
  // An empty uuid is the companion.
  void give_remedy(const std::string& uuid);

  // --- Discovery ---
  // A wild creature of the current place: its observation gauge and discovery.
  void bind_wild(WildCreature* creature);
  void observation_changed(WildCreature* creature, double value);
  void observed(WildCreature* creature);

  // --- Texts shared with the other flows ---
  // "2 herbes médicinales, 1 remède": every word of a name gets its "s" above one.
  static std::string reward_text(const EconomyBalance& economy, const ItemCounts& reward);
  std::string reward_text(const ItemCounts& reward) const;
  std::string reward_text(const Json& reward) const;
  // "4 carottes, 2 herbe médicinales": the whole name gets one "s" above one.
  static std::string harvest_text(const EconomyBalance& economy, const ItemCounts& got);
  // The villager's shown name for a giver id (the id itself when nobody has it).
  std::string giver_name(const std::string& giver) const;

 private:
  // The notices of the game state.
  void on_fell_sick(const std::shared_ptr<CreatureState>& c);
  void on_leveled(const std::shared_ptr<CreatureState>& c, int level,
                  const std::vector<std::string>& learned);
  void on_hungry(const std::shared_ptr<CreatureState>& c);
  void on_fled(const std::shared_ptr<CreatureState>& c);
  void on_hatched(const std::shared_ptr<CreatureState>& c);
  void on_action_result(const std::string& action, bool ok, const std::string& message);
  void on_quest_completed(const std::string& id);

  // Awaits an act of the game server (a refusal when no session is there).
  Task<ActResult> act(std::string kind, Json args = Json::object());
  // Keeps an awaiting flow running with the scene.
  void run(Task<void> task);

  void react_to_care(const std::string& uuid, const std::string& action, bool is_companion);
  Task<void> plant_online(int plot, std::string crop);
  Task<void> harvest_online();
  Task<void> cook_online(std::string recipe_id);
  Task<void> accept_online(std::string id);
  Task<void> claim_online(std::string id);
  Task<void> breed_online(std::string uuid_a, std::string uuid_b);
  Task<void> team_online(std::string kind, std::string uuid);
  Task<void> rest_online();
  Task<void> zone_online(int slot, std::string element);
  Task<void> release_online(std::string uuid, std::string name);
  Task<void> remedy_online(std::string uuid, std::string name);
  Task<void> discover_online(std::string species_id, std::string shown);

  void show_harvest(const ItemCounts& got);
  void give_reward(const ItemCounts& reward);
  void after_rest(const std::string& refusal);
  void discovery_toast(bool is_new, const std::string& shown);
  void quest_accepted(bool ok, const std::string& refusal);
  // The resident node showing that creature, or null.
  WildCreature* resident_node(const std::string& uuid) const;
  void refresh_refuge();
  void refresh_garden();
  void hide_breeding();
  // A toast of a non-empty text.
  void toast(const std::string& text);
  static void sound(const std::string& id);

  MainScene& scene_;
  // Listeners of the game state and of the world's creatures stop with this object.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tolvary
