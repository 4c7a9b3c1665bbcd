// The accents the panel screens share: gold for titles and values, lavender for what is said
// beside them.
#pragma once

#include "engine/math.h"

namespace tolvary::panel_colors {

inline constexpr Color GOLD{1.0f, 0.85f, 0.55f};
inline constexpr Color LAVENDER{0.85f, 0.82f, 0.98f};

}  // namespace tolvary::panel_colors
