// What a pet-home visit needs beside the screen itself: the relay budget that keeps both sides
// under the game server's frame gate.
#pragma once

#include <deque>

namespace tolvary {

// Counts the relay frames sent in the last second. The server closes a connection that sends
// more than 20 frames in any 1000 ms; the relays may take FRAMES of them, which leaves room
// for the acts (a host's care and trick practice) and moves that go out meanwhile, and for the
// jitter between the client's clock and the server's. The acts and cares the screen sends
// during a visit are counted too, so the relays give way to them. The paw may use only
// PAW_FRAMES, so a finger that drags and taps never crowds out the host's creatures or the
// guest's gestures.
class RelayBudget {
 public:
  static constexpr int FRAMES = 14;
  static constexpr int PAW_FRAMES = 10;
  static constexpr double WINDOW = 1.0;  // seconds

  // True, and counted, when fewer than `limit` (at most FRAMES) frames went out in the second
  // that ends at `now`.
  bool take(double now, int limit = FRAMES);
  // Counts a frame that goes out whatever the budget says (an act, a care).
  void note(double now);
  // Frames counted in the second that ends at `now`.
  int used(double now);
  void clear() { sent_.clear(); }

 private:
  void forget_before(double now);
  std::deque<double> sent_;
};

}  // namespace tolvary
