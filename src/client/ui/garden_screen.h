// The garden screen ("Potager"): the refuge garden's plots with their crop and growth, sowing
// another crop on a growing plot and harvesting the ripe ones. Changes leave as the Hud's
// signals `plant_requested` and `harvest_requested`.
#pragma once

#include <string>

#include "client/ui/overlay_base.h"

namespace tolvary {

class GardenScreen : public OverlayBase {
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
  VBoxContainer* plots_ = nullptr;
  Button* harvest_ = nullptr;
};

}  // namespace tolvary
