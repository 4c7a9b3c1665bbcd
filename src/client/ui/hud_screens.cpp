#include "client/ui/hud_screens.h"

#include "client/ui/account_screen.h"
#include "client/ui/breeding_screen.h"
#include "client/ui/creature_list.h"
#include "client/ui/creature_sheet.h"
#include "client/ui/zone_dialog.h"

#include "client/home/pet_home.h"
#include "client/minigame/minigame_panel.h"
#include "client/ui/bag_screen.h"
#include "client/ui/care_room.h"
#include "client/ui/garden_screen.h"
#include "client/ui/trade_panel.h"

namespace tolvary {

PlaceholderScreen::PlaceholderScreen(std::string name, std::string title, double panel_width,
                                     bool hides_world_hud)
    : OverlayBase(std::move(name)),
      title_(std::move(title)),
      panel_width_(panel_width),
      hides_world_hud_(hides_world_hud) {}

// hud_ is null until setup has run build_frame, so before that opening changes visibility alone.
void PlaceholderScreen::open() {
  show();
  if (hides_world_hud_ && hud_) hud_->set_map_ui(false);
}

void PlaceholderScreen::close() {
  hide();
  if (hides_world_hud_ && hud_) hud_->set_map_ui(true);
}

// build_frame must come first: it sets hud_ and creates box_, which receives the title and button.
// The button's node name derives from the screen's, so "PetHome" gives "PetHome_close".
void PlaceholderScreen::setup(Hud& hud) {
  build_frame(hud, Frame(panel_width_));
  hud._label(box_, title_, 30)->set_horizontal_alignment(Label::HAlign::Center);
  hud._action_button(
         box_, "Fermer", [this] { close(); }, name() + "_close")
      ->size_flags_horizontal = SHRINK_CENTER;
}

namespace {

HudScreens::Make placeholder(const char* name, const char* title, double width,
                             bool hides_world_hud = false) {
  // The capture copies the pointers, not the text, so both strings must outlive the factory; the
  // literals passed below do.
  return [=] { return std::make_unique<PlaceholderScreen>(name, title, width, hides_world_hud); };
}

}  // namespace

HudScreens placeholder_hud_screens() {
  HudScreens s;
  s.trade_panel = placeholder("TradePanel", "Échange", 620);
  s.minigame_panel = placeholder("MinigamePanel", "Mini-jeux", 620);
  s.care_room = placeholder("CareRoom", "Salle de soins", 620);
  s.pet_home = placeholder("PetHome", "Maison", 620, true);
  s.collection = [] { return std::make_unique<CollectionScreen>(); };
  s.creature_list = [] { return std::make_unique<CreatureList>(); };
  s.zone_dialog = [] { return std::make_unique<ZoneDialog>(); };
  s.breeding_panel = [] { return std::make_unique<BreedingScreen>(); };
  s.sheet = [] { return std::make_unique<CreatureSheet>(); };
  s.bag = placeholder("BagScreen", "Sac", 520);
  s.garden = placeholder("GardenScreen", "Potager", 760);
  s.account = [] { return std::make_unique<AccountScreen>(); };
  return s;
}

HudScreens default_hud_screens() {
  HudScreens s = placeholder_hud_screens();
  s.pet_home = [] { return std::make_unique<PetHome>(); };
  s.trade_panel = [] { return std::make_unique<TradePanel>(); };
  s.bag = [] { return std::make_unique<BagScreen>(); };
  s.garden = [] { return std::make_unique<GardenScreen>(); };
  s.care_room = [] { return std::make_unique<CareRoom>(); };
  s.minigame_panel = [] { return std::make_unique<MinigamePanel>(); };
  return s;
}

}  // namespace tolvary
