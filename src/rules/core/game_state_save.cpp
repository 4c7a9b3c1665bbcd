#include "rules/core/game_state.h"

namespace tolvary {

// Until the save document is written, saving only counts and loading finds nothing.
bool GameState::save_game() {
  ++saves_done;
  return true;
}

bool GameState::load_game() { return false; }

}  // namespace tolvary
