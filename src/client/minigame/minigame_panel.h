// The minigame screen: a menu to choose the game and the creature (alone, or with a nearby
// online player), the countdown and the round in the one MinigameView, then the result it is
// handed. It decides nothing about scores or rewards: it asks for a start with
// `start_requested`, reports the final score with `played`, and shows what it is given; its
// child MinigameFlow answers those signals.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/signal.h"
#include "client/ui/overlay_base.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

class MinigameFlow;
class MinigameView;
class OptionButton;

class MinigamePanel : public OverlayBase {
 public:
  static constexpr Color DIM{0.08f, 0.06f, 0.14f, 0.7f};
  static constexpr Color TITLE{1.0f, 0.88f, 0.55f};
  static constexpr Color PARTNER{0.75f, 0.9f, 1.0f};
  static constexpr Color FLASH{1.0f, 0.85f, 0.3f};
  static constexpr Color OFF{0.7f, 0.7f, 0.75f};

  MinigamePanel() : OverlayBase("MinigamePanel") {}

  Hud* hud = nullptr;
  MinigameView* view = nullptr;
  std::string game;
  std::string friend_name;

  Signal<const std::string&, const std::string&, bool> start_requested;  // game, uuid, duo
  Signal<int> played;
  Signal<int> live_score;
  Signal<> closed;

  void setup(Hud& hud) override;
  void open() override { open(""); }
  // Selects the game (the given one when listed, else the current, else the first) and shows
  // the menu; while a round runs only the friend name changes.
  void open(const std::string& game_id, std::optional<std::string> friend_name = std::nullopt);
  std::string selected_uuid() const;
  void waiting(const std::string& text);
  void begin(const std::string& game_id, const std::string& uuid, uint32_t seed,
             double countdown = 3.0, const std::string& partner = "");
  void partner_score(int score);
  void show_result(const Json& result);
  void show_duo(const Json& message);
  void close_panel();
  // What answers the panel's signals (made by `setup` when the Hud has a game).
  MinigameFlow* flow() const;

  // The reward line, as the trade screen writes items.
  static std::string items_text(const ItemCounts& items, const EconomyBalance& economy);

  void process(double dt) override;

 private:
  void request_start(bool duo);
  void show_section(Control* section);
  const EconomyBalance& economy() const;

  VBoxContainer* menu_ = nullptr;
  VBoxContainer* play_ = nullptr;
  VBoxContainer* result_ = nullptr;
  VBoxContainer* wait_ = nullptr;
  std::vector<std::pair<std::string, Button*>> game_buttons_;
  Label* title_ = nullptr;
  Label* rules_ = nullptr;
  OptionButton* picker_ = nullptr;
  std::vector<std::string> uuids_;
  Button* duo_ = nullptr;
  Label* play_title_ = nullptr;
  Label* partner_line_ = nullptr;
  Label* score_ = nullptr;
  Label* time_left_ = nullptr;
  Label* countdown_ = nullptr;
  Label* result_text_ = nullptr;
  Label* compare_ = nullptr;
  Label* wait_text_ = nullptr;
  double count_left_ = 0;
  bool counting_ = false;
  double flash_ = 0;
  std::string partner_;
};

}  // namespace tolvary
