// The one road of a care action from a screen (the care room, the pet home, the creature
// list): offline the game state's own `perform_action` (cooldown, effects, coins, signals,
// save); online the act "care" with the action and its target through the act sender, whose
// answer goes to `done`. Screens only emit `care(uuid, action)`; the main scene connects them
// here.
#pragma once

#include <functional>
#include <string>

#include "net/act_result.h"

namespace tolvary {

class ActSender;
class GameState;
class Node;

// `owner` keeps the online wait alive (it ends with the node); `online` null means offline.
void route_care(GameState& state, ActSender* online, Node& owner, const std::string& uuid,
                const std::string& action, std::function<void(const ActResult&)> done = {});

}  // namespace tolvary
