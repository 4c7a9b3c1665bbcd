// The pet home's pictures (bedroom, thought bubbles, tray items, effects), the care room's
// foods, and the interface's nine-slice frames.
#pragma once

#include "output.h"

namespace tolvary::gen {

inline constexpr const char* PET_ART_DIR = "licensed/loomcrafts/";
inline constexpr const char* UI_DIR = "cc0/brickmoth/ninja-adventure/ui/";
inline constexpr const char* ITEM_DIR = "cc0/brickmoth/ninja-adventure/items/";

void write_home_art(Output& out);
void write_ui_frames(Output& out);

}  // namespace tolvary::gen
