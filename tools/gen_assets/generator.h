// The whole assets tree in one call: creatures from every species file, characters, world
// sheets, pet-home and interface art, the interface font, sounds when that part is built, and
// the preview contact sheet.
#pragma once

#include <string>
#include <vector>

namespace tolvary::gen {

inline constexpr const char* FONT_PATH = "cc0/brickmoth/ninja-adventure/ui/NormalFont.ttf";
inline constexpr const char* ENGINE_FONT_PATH = "fonts/unifont.otf";
inline constexpr const char* CONTACT_SHEET = "preview/contact_sheet.png";
inline constexpr const char* BLIND_SHEET = "preview/contact_sheet_unlabelled.png";

struct GenerateResult {
  std::vector<std::string> written;  // paths relative to the assets root, in writing order
  std::vector<std::string> errors;   // French texts; empty when everything was written
};

// resources: the source tree's resources/ folder; out: the assets root; font: the font file to
// copy as the interface font ("" skips it, with an error).
GenerateResult generate_all(const std::string& resources, const std::string& out,
                            const std::string& font);

}  // namespace tolvary::gen
