// Application versions ("0.26.5"): the one comparison, shared by the game server's save
// down-conversion, the version gates of duels and visits, and the updater.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tolvary {

// The first three dot-separated parts as whole numbers; a missing or non-numeric part is 0.
std::array<int64_t, 3> version_parts(std::string_view version);
// Whether `version` comes before `reference`. An empty version is never before anything (an
// unknown client gets everything); equal versions are not before.
bool version_before(std::string_view version, std::string_view reference);

}  // namespace tolvary
