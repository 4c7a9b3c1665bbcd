// World pictures: ground and water atlases, trees, props, houses, crops, soil, interiors and the
// rain strip. Which picture goes where is data (resources/art/world_sheets.json): each sheet
// lists its regions with the painter that draws the kind the game cuts there.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/json.h"
#include "image.h"
#include "output.h"

namespace tolvary::gen {

using Painter = std::function<void(Image&, Rect, const Json& item)>;

// The fixed table of painters, by the name that the sheet table uses.
const std::map<std::string, Painter>& painters();

// Draws every sheet of the table into `out`.
void write_world_sheets(Output& out, const Json& table);

// Colour i of the item's "colors" list ("#rrggbb"), else def.
Rgba item_colour(const Json& item, size_t i, Rgba def);

}  // namespace tolvary::gen
