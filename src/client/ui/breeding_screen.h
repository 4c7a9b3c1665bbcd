// "Reproduction": two lists of adults, whether they may breed (the first refusal of the
// breeding rules), the egg's species and hatching time, and the chances of five visible traits
// for the offspring. "Confier un œuf" sends the request; the screen changes nothing itself.
#pragma once

#include <string>
#include <vector>

#include "base/signal.h"
#include "client/ui/overlay_base.h"

namespace tolvary {

class OptionButton;

class BreedingScreen : public OverlayBase {
 public:
  static constexpr const char* NODE_NAME = "BreedingPanel";

  BreedingScreen() : OverlayBase(NODE_NAME) {}
  void setup(Hud& hud) override;
  void open() override {
    if (!visible) toggle_breeding();
  }

  void toggle_breeding();
  // "Chances pour le petit :" and one line per visible locus; "" unless both genomes are valid.
  static std::string odds_text(const CreatureState& a, const CreatureState& b);

  const std::vector<std::string>& candidates() const { return candidates_; }

 private:
  void fill();
  void refresh();
  std::string selected_uuid(const OptionButton* list) const;

  std::vector<std::string> candidates_;
  OptionButton* first_ = nullptr;
  OptionButton* second_ = nullptr;
  Label* verdict_ = nullptr;
  Label* odds_ = nullptr;
  Button* confirm_ = nullptr;
};

}  // namespace tolvary
