// The zone dialog of a refuge plot: choose the element of the plot's zone. Buttons are
// disabled for the current element and whenever the bag lacks the cost.
#pragma once

#include <string>

#include "base/signal.h"
#include "client/ui/overlay_base.h"

namespace tolvary {

class GameState;

class ZoneDialog : public OverlayBase {
 public:
  static constexpr const char* NODE_NAME = "ZoneDialog";

  ZoneDialog() : OverlayBase(NODE_NAME) {}
  void setup(Hud& hud) override;

  // Opens the dialog for a plot numbered from 0.
  void open_zone(int slot);
  int slot() const { return slot_; }

 private:
  int slot_ = -1;
  Label* title_ = nullptr;
  HBoxContainer* elements_ = nullptr;
};

// "Ma collection": every species, discovered or not, with the hybrids' parents, and the
// creatures lost for want of care. Filled each time it is shown.
class CollectionScreen : public OverlayBase {
 public:
  static constexpr const char* NODE_NAME = "Collection";

  CollectionScreen() : OverlayBase(NODE_NAME) {}
  void setup(Hud& hud) override;
  void open() override {
    if (!visible) toggle_collection();
  }

  void toggle_collection();
  void refresh_collection();
  // "a × b" from the first compatibility key giving the hybrid, "?" when none does.
  static std::string hybrid_parents(const GameState& game, const std::string& species_id);

 private:
  Label* summary_ = nullptr;
  VBoxContainer* rows_ = nullptr;
};

}  // namespace tolvary
