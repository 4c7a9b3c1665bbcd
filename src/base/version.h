// Version texts ("1.10.0"): three whole numbers of digits only, each 0..9999. Every layer
// compares versions through these two functions, so the game, the updater and the server
// agree on which content is newer.
#pragma once

#include <array>
#include <string_view>

namespace tolvary {

using VersionParts = std::array<int, 3>;

// The three parts, or (-1, -1, -1) for any other text, which sorts below every valid version.
VersionParts version_parts(std::string_view text);
bool is_valid_version(std::string_view text);
// -1, 0 or 1: part by part, numerically, from the first ("1.10.0" is above "1.9.9").
int compare(std::string_view a, std::string_view b);

}  // namespace tolvary
