// The modal of an online trade between two players. It holds no trade state of its own: the
// player's choices go to the server at once as an offer, and every "trade" message of the
// server redraws it.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "client/ui/overlay_base.h"
#include "net/protocol/records.h"

namespace tolvary {

class ActSender;
class OptionButton;
struct EconomyBalance;

class TradePanel : public OverlayBase {
 public:
  explicit TradePanel(std::string name = "TradePanel");
  void setup(Hud& hud) override;
  // One "trade" message of the server.
  void update(const Json& msg);

  // "2 × Carotte, 1 × Remède" (the id when the table lacks the item).
  static std::string items_text(const WireItems& items, const EconomyBalance& economy);

  // Where the acts go; set by the main scene before a trade request and on every message.
  ActSender* session = nullptr;
  // The last "trade" message.
  Json info = Json::object();

 private:
  void fill_pickers();
  void send_offer();
  void set_quantity(int64_t n);
  int64_t bag_count(const std::string& item) const;

  Label* title_ = nullptr;
  OptionButton* mine_ = nullptr;
  OptionButton* item_ = nullptr;
  Label* quantity_label_ = nullptr;
  Label* theirs_ = nullptr;
  Label* status_ = nullptr;
  Button* accept_ = nullptr;
  std::vector<std::string> creature_rows_;
  std::vector<std::string> item_rows_;
  int64_t quantity_ = 0;
  bool filling_ = false;
};

}  // namespace tolvary
