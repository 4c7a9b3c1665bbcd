// A world tile in pixels, written out here rather than taken from the code under test.
#pragma once

namespace tolvary::test {

inline constexpr double T = 16;

}  // namespace tolvary::test
