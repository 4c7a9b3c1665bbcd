// The species' pictures: the art-pack sheets and strips a species names, and the small cut
// pictures (portraits, fronts) that lists and cards show. Cut pictures live in one table shared
// by every species, so species with the same kit share them; a missing file is not remembered,
// so a later call looks again.
#pragma once

#include <string_view>

#include "engine/math.h"
#include "engine/texture.h"
#include "rules/creature/species_data.h"

namespace tolvary {

// A picture: a texture, or a region of one (an empty region size means the whole texture).
struct Picture {
  TextureRef texture;
  Rect2 region;
  explicit operator bool() const { return texture != nullptr; }
};

// The sheet of the stage's evolution form (the last one when there are fewer); none without.
TextureRef tux_sheet_for(const SpeciesData& species, Stage stage);
// The pet strip of that stage word and animation; none without a kit or a file.
TextureRef pet_strip(const SpeciesData& species, Stage stage, std::string_view animation);
// The row sheet of a garden visitor; none without a kit or a file.
TextureRef vost_sheet(const SpeciesData& species);
// The species' own fallback picture; none without one.
Picture portrait_picture(const SpeciesData& species);

// The idle-down cell of the row sheet, else the portrait.
Picture vost_frame(const SpeciesData& species);
// The first cell of the "idle" strip of the larger of stage and BABY, else the portrait.
Picture pet_frame(const SpeciesData& species, Stage stage);
// Row sheet, pet strip, then the 24 x 24 head of the two-pose sheet, then the portrait.
Picture portrait_for(const SpeciesData& species, Stage stage = Stage::ADULT);
// The same choice with the two-pose sheet's whole 64 x 64 front pose.
Picture front_for(const SpeciesData& species, Stage stage = Stage::ADULT);

}  // namespace tolvary
