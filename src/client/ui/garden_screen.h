// The garden screen ("Potager"): the refuge garden's plots with their crop and growth, sowing
// another crop on a growing plot and harvesting the ripe ones. Changes leave as the Hud's
// signals `plant_requested` and `harvest_requested`.
#pragma once

#include <string>

#include "client/ui/screen_util.h"

namespace tolvary {

class GardenScreen : public OverlayScreen {
 public:
  explicit GardenScreen(std::string name = "GardenScreen");
  void setup(Hud& hud) override;
  // Shows the screen and refreshes it.
  void open() override;
  void close();
  // Rebuilds the plot list from the bag (nothing while hidden).
  void refresh_garden();
  // The interaction label near the garden.
  std::string garden_label() const;

 private:
  Hud* hud_ = nullptr;
  VBoxContainer* plots_ = nullptr;
  Button* harvest_ = nullptr;
};

}  // namespace tolvary
