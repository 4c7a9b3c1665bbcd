// The screens the Hud makes but other parts of the game build: one factory per screen, so a
// screen lands by replacing its entry in `default_hud_screens` (hud_screens.cpp). Until
// then a placeholder of the same node name and overlay shape stands in: it opens, shows its
// title and closes with "Fermer".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ui/overlay_base.h"

namespace tolvary {

// Stands in for a screen not built yet: the overlay shape with a title and "Fermer". One
// that stands for the hub (`hides_world_hud`) turns the world HUD off while open, as the
// pet home does.
class PlaceholderScreen : public OverlayBase {
 public:
  PlaceholderScreen(std::string name, std::string title, double panel_width,
                    bool hides_world_hud = false);
  void setup(Hud& hud) override;
  void open() override;
  void close();

 private:
  std::string title_;
  double panel_width_;
  bool hides_world_hud_;
};

struct HudScreens {
  using Make = std::function<std::unique_ptr<ChildScreen>()>;
  // Child screens (Part of the subsystems that own them), in the order the Hud adds them.
  Make trade_panel, minigame_panel, care_room, pet_home;
  // The Hud's own screens built elsewhere.
  Make collection, creature_list, zone_dialog, breeding_panel, sheet, bag, garden, account;
};

// Every screen of the game, placeholders where the real one has not landed.
HudScreens default_hud_screens();
// Placeholders only (tests of the Hud's own behaviour).
HudScreens placeholder_hud_screens();

}  // namespace tolvary
