// The bag screen ("Sac"): the items held, cooking in the refuge and a remedy for the shown
// creature (the Hud's focus, else the companion). Changes leave as the Hud's signals
// `cook_requested` and `remedy_requested`; the screen refills on every inventory change.
#pragma once

#include <string>

#include "client/ui/overlay_base.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

class BagScreen : public OverlayBase {
 public:
  static constexpr const char* TREAT_RECIPE = "friandises";
  static constexpr const char* REMEDY_ITEM = "remede";

  explicit BagScreen(std::string name = "BagScreen");
  void setup(Hud& hud) override;
  void open() override;
  void close();
  // Opens or closes; opening refreshes.
  void toggle_bag();
  void refresh_bag();

  // "1 carotte + 1 citrouille".
  static std::string ingredients_text(const ItemCounts& in, const EconomyBalance& economy);

 private:
  VBoxContainer* items_ = nullptr;
  Button* cook_ = nullptr;
  VBoxContainer* recipes_ = nullptr;
  Button* remedy_ = nullptr;
  std::string remedy_uuid_;
};

}  // namespace tolvary
