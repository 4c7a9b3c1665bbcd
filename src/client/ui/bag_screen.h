// The bag screen ("Sac"): the items held, cooking in the refuge and a remedy for the shown
// creature. Changes leave as signals; the screen refills on every inventory change.
#pragma once

#include <functional>
#include <string>

#include "base/signal.h"
#include "client/ui/screen_util.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

struct CreatureState;

class BagScreen : public OverlayScreen {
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

  // The creature the Hud shows (its focus, else the companion) and the current place; the
  // Hud fills them. Without them: the companion, and the village.
  std::function<const CreatureState*()> shown;
  std::function<std::string()> place;

  Signal<const std::string&> cook_requested;    // recipe id
  Signal<const std::string&> remedy_requested;  // uuid, "" for the companion

  // "1 carotte + 1 citrouille".
  static std::string ingredients_text(const ItemCounts& in, const EconomyBalance& economy);

 private:
  const CreatureState* shown_creature() const;

  Hud* hud_ = nullptr;
  VBoxContainer* items_ = nullptr;
  Button* cook_ = nullptr;
  VBoxContainer* recipes_ = nullptr;
  Button* remedy_ = nullptr;
  std::string remedy_uuid_;
};

}  // namespace tolvary
