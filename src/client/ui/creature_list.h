// "Mes créatures": the player's team and the boarders of the refuge, with a detail pane from
// which the player cares for team members, gives the remedy, opens a creature's sheet and, at
// the refuge computer or from the home menu, changes which creatures form the team. Every
// change leaves as a signal; the list is rebuilt from the game state at each refresh.
#pragma once

#include <string>

#include "base/signal.h"
#include "client/ui/overlay_base.h"

namespace tolvary {

class GameState;

class CreatureList : public OverlayBase {
 public:
  static constexpr const char* NODE_NAME = "CreatureList";
  static constexpr int REFUGE_PAGE = 10;
  static constexpr Color SELECTED_BG{0.36f, 0.3f, 0.52f, 0.98f};
  static constexpr Color SELECTED_BORDER{1.0f, 0.8f, 0.35f};
  static constexpr Color TILE_BG{0.22f, 0.18f, 0.34f, 0.95f};
  static constexpr Color TILE_BORDER{0.45f, 0.38f, 0.6f};

  CreatureList() : OverlayBase(NODE_NAME) {}
  void setup(Hud& hud) override;
  void open() override { open_refuge(false); }

  // Hides the list when shown, else opens it in plain mode.
  void toggle_refuge();
  // Team changes are offered only in computer mode.
  void open_refuge(bool computer = false);
  void select_refuge(const std::string& uuid);
  // Refills when shown.
  void refresh_refuge();

  bool computer_mode() const { return computer_; }
  const std::string& selected() const { return selected_; }
  int page() const { return page_; }

 private:
  void fill();
  void fill_detail(GameState& game, const CreatureState* c, bool member);
  void add_tile(Node* parent, GameState& game, const CreatureState& c, Vec2 size);
  void refill_later();

  bool computer_ = false;
  std::string selected_;
  int page_ = 0;
  bool refill_queued_ = false;
  Label* summary_ = nullptr;
  Button* breed_button_ = nullptr;
  VBoxContainer* list_ = nullptr;
  VBoxContainer* detail_ = nullptr;
};

}  // namespace tolvary
