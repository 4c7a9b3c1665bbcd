// Life in the refuge and around it: care, the garden, quests, breeding, the team, and the
// notices of the game state's creature signals.
#pragma once

#include <string>

namespace tolvary {

class MainScene;
class Villager;
class WildCreature;

class RefugeLife {
 public:
  explicit RefugeLife(MainScene& scene);

  // The signal connections of these flows (made once at start-up).
  void connect();
  // The dialogue of a villager (quests, talk).
  void villager_dialogue(Villager* villager);
  // Heals the team at the refuge's rest spot.
  void rest_team();
  // A wild creature of the current place: its observation gauge and discovery.
  void bind_wild(WildCreature* creature);

 private:
  MainScene& scene_;
};

}  // namespace tolvary
