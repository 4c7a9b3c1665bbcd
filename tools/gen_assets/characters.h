// The people of the game: the player, the villagers, the other players' shared sheet, and the
// shadow every character stands on. Four-direction sheets of 16 px cells: columns down, up,
// left, right; rows are the four walk frames.
#pragma once

#include "base/json.h"
#include "output.h"

namespace tolvary::gen {

inline constexpr int CHARACTER_CELL = 16;
inline constexpr const char* CHARACTER_DIR = "cc0/brickmoth/ninja-adventure/characters/";

void write_characters(Output& out, const Json& table);

}  // namespace tolvary::gen
