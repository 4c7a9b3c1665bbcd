#include "rules/core/game_state.h"

namespace tolvary {

// No quest log yet: events count nothing.
void GameState::quest_event(const std::string&, const std::string&, int) {}

}  // namespace tolvary
