// A trade between two players, shared by both players' records while it is open. Side 0 is
// the player who asked, side 1 the player asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rules/items/economy_balance.h"

namespace tolvary {

struct PeerRecord;

struct TradeRoom {
  int64_t id = 0;
  int64_t a = 0;  // peer id of the player who asked
  int64_t b = 0;  // peer id of the player asked
  std::weak_ptr<PeerRecord> pa;
  std::weak_ptr<PeerRecord> pb;
  std::string give[2];  // the creature each side offers ("" = none)
  ItemCounts items[2];  // the items each side offers
  bool ok[2] = {false, false};
  bool busy = false;  // the commit is under way
  // The peer whose save is being written just before the commit: its acts and that write
  // are not held back by the commit (0 = none).
  int64_t writing = 0;

  int side_of(int64_t peer_id) const { return peer_id == a ? 0 : 1; }
  bool offers_something() const {
    return !give[0].empty() || !give[1].empty() || !items[0].empty() || !items[1].empty();
  }
};

}  // namespace tolvary
