// Every creature layout a species file can name, drawn from its design.
#pragma once

#include <array>

#include "base/json.h"
#include "image.h"
#include "output.h"

namespace tolvary::gen {

// Cell sizes the sprite code cuts these files by.
inline constexpr int PET_CELL = 32;
inline constexpr int VOST_CELL = 32;
inline constexpr int VOST_COLUMNS = 8;
inline constexpr int STRIP_W = 40, STRIP_H = 48;
inline constexpr int TUX_POSE = 64;
inline constexpr int TUX_HEAD = 24;
inline constexpr int PORTRAIT = 32;

// Frames per pet-strip animation (the egg has its own two).
int pet_frames(const std::string& stage_word, const std::string& anim);

// What the preview shows of a species: one picture per life stage (egg, baby, juvenile,
// adolescent, adult), then the adult seen from the side and from the back (empty when the
// species' art has no such view).
struct SpeciesPreview {
  std::string id;
  std::array<Image, 7> cells;
};

// Writes the species' art and answers its preview.
SpeciesPreview write_species_art(Output& out, const Json& species, const Json& looks);

}  // namespace tolvary::gen
