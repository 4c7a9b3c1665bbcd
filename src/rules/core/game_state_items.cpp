#include "rules/core/game_state.h"

namespace tolvary {

// The bag and garden are not kept yet: the kit has nowhere to go.
void GameState::_give_starter_kit() {}

}  // namespace tolvary
