// The one palette the world, the interface and the fixed parts of the creatures (outlines,
// leaves, flames, beaks, eyes) are drawn in: ramps of a few hues, dark to light. Pictures other
// than the creatures' own colours are brought onto it before they are written, so a tile, a
// button and a creature's leaf are the same green.
#pragma once

#include <vector>

#include "image.h"

namespace tolvary::gen {

const std::vector<Rgba>& palette();
// The palette colour nearest to c (alpha kept; fully transparent pixels stay as they are).
Rgba on_palette(Rgba c);
void to_palette(Image& img);

}  // namespace tolvary::gen
