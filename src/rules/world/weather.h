// Rain: one schedule of two-hour UTC blocks, the same for every player and the game server.
#pragma once

#include <array>
#include <string_view>

namespace tolvary {

class Weather {
 public:
  static constexpr double BLOCK_HOURS = 2.0;
  // Chance of a rainy block, out of 100.
  static constexpr int RAIN_CHANCE = 20;
  // Place ids where the rain is never shown.
  static constexpr std::array<std::string_view, 1> INDOORS = {"maison"};

  // Whether it rains at a UTC moment (seconds). Only the moment enters, so every device agrees.
  static bool is_raining(double utc);
};

}  // namespace tolvary
