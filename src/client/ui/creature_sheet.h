// The creature sheet: identity, level, generation, origin and mutation, battle types and
// moves, every trait of the genome with the carried (hidden) ones marked, and three
// generations of the family tree. A resident can be released, with a second press to confirm.
#pragma once

#include <memory>
#include <string>

#include "base/signal.h"
#include "client/ui/overlay_base.h"
#include "rules/genetics/breeding.h"

namespace tolvary {

class CreatureSheet : public OverlayBase {
 public:
  static constexpr const char* NODE_NAME = "CreatureSheet";
  static constexpr Color SWATCH_NONE{0.35f, 0.32f, 0.45f};
  static constexpr Color BOX_BG{0.24f, 0.2f, 0.38f, 0.95f};

  CreatureSheet() : OverlayBase(NODE_NAME) {}
  void setup(Hud& hud) override;
  // The sheet of the creature the header shows.
  void open() override;

  // Shows that creature's sheet; none does nothing.
  void open_sheet(std::shared_ptr<CreatureState> creature);
  void close_sheet();
  const std::shared_ptr<CreatureState>& creature() const { return creature_; }
  bool armed() const { return armed_; }
  // Set by the creature list before it opens the sheet: closing then returns to the list.
  bool from_list = false;

  // The "  (porte un trait caché)" mark of one locus, "" when nothing recessive is carried.
  static std::string hidden_mark(const Json& genome, const std::string& locus);

 private:
  void release_pressed();
  void tree_row(const std::string& title, const std::vector<FamilyNode>& nodes, int row);
  void back_to_list();

  std::shared_ptr<CreatureState> creature_;
  bool armed_ = false;
  TextureRect* portrait_ = nullptr;
  Label* title_ = nullptr;
  Label* info_ = nullptr;
  VBoxContainer* traits_ = nullptr;
  VBoxContainer* family_ = nullptr;
  Button* release_ = nullptr;
};

}  // namespace tolvary
