/*
 * Turns the three visit relay messages into JSON and back, through fixed keys and bounds. Reading
 * picks out the known keys, bounds each value and drops the rest, so writing a message that was
 * just read gives a bounded copy of what the sender sent. The creature list has two readers:
 * from_relay() runs from_json() first and then only decides whether the ball stays. A gesture of
 * an unknown kind still reads; relayed() tells it apart afterwards.
 */
#include "net/protocol/visit_relay.h"

#include "net/protocol/limits.h"

namespace tolvary {

namespace {

// Bounds of relayed values, in room pixels: fingers and creatures may stand a little outside
// the scene; the ball and gestures stay inside it.
constexpr double PAW_X_LO = -20, PAW_X_HI = 340, PAW_Y_LO = -20, PAW_Y_HI = 130;
// SPEED_HI bounds vx and vy separately and in both directions, so a diagonal throw can reach about
// 354 (250 times the square root of 2).
constexpr double SCENE_W = 320, SCENE_H = 112, BALL_H_HI = 60, SPEED_HI = 250;
constexpr size_t MOOD_CUT = 12;
constexpr size_t TRICK_CUT = 16;
// Longer than every relayed kind, so that an unknown kind stays unknown once cut.
constexpr size_t KIND_CUT = 16;

}  // namespace

Json VisitPawMsg::to_json() const {
  return {{"t", TYPE}, {"x", x}, {"y", y}, {"down", down}};
}

VisitPawMsg VisitPawMsg::from_json(const Json& j) {
  // Values fill the fields by position. The order must follow the struct's declaration, since two
  // swapped doubles would still compile.
  return {read_real(j, "x", 0, PAW_X_LO, PAW_X_HI), read_real(j, "y", 0, PAW_Y_LO, PAW_Y_HI),
          read_bool(j, "down", false)};
}

Json VisitPetEntry::to_json() const {
  return {{"uuid", uuid}, {"x", x}, {"y", y}, {"mood", mood}, {"moving", moving}, {"love", love}};
}

VisitPetEntry VisitPetEntry::from_json(const Json& j) {
  return {read_text(j, "uuid", "", UUID_CUT),
          read_real(j, "x", 0, PAW_X_LO, PAW_X_HI),
          read_real(j, "y", 0, PAW_Y_LO, PAW_Y_HI),
          read_text(j, "mood", "", MOOD_CUT),
          read_bool(j, "moving", false),
          read_bool(j, "love", false)};
}

Json VisitPetsMsg::to_json() const {
  Json list = Json::array();
  for (const auto& p : pets) list.push_back(p.to_json());
  // Starts as an empty object, so a missing ball goes out as {} and the key is present either way.
  Json b = Json::object();
  if (ball) b = {{"x", ball->x}, {"y", ball->y}, {"h", ball->h}};
  return {{"t", TYPE}, {"pets", list}, {"ball", b}};
}

VisitPetsMsg VisitPetsMsg::from_json(const Json& j) {
  VisitPetsMsg m;
  for (const auto& entry : read_list(j, "pets")) {
    // Only objects count towards the cap: with a cap of 4, [1, A, B, C, D, E] keeps A to D.
    if (m.pets.size() >= VISIT_PETS_MAX) break;
    if (entry.is_object()) m.pets.push_back(VisitPetEntry::from_json(entry));
  }
  const Json* b = find_key(j, "ball");
  if (b && b->is_object()) {
    m.ball = VisitBall{read_real(*b, "x", 0, 0, SCENE_W), read_real(*b, "y", 0, 0, SCENE_H),
                       read_real(*b, "h", 0, 0, BALL_H_HI)};
  }
  return m;
}

VisitPetsMsg VisitPetsMsg::from_relay(const Json& j) {
  VisitPetsMsg m = from_json(j);
  // from_json() reads {} as a ball at 0, 0, 0, so emptiness has to be checked on the JSON itself.
  // A ball with a single key stays, its other values at 0.
  if (read_object(j, "ball").empty()) m.ball.reset();
  return m;
}

Json VisitGestureMsg::to_json() const {
  return {{"t", TYPE}, {"kind", kind}, {"uuid", uuid}, {"trick", trick},
          {"x", x},    {"y", y},       {"vx", vx},     {"vy", vy}};
}

VisitGestureMsg VisitGestureMsg::from_json(const Json& j) {
  return {read_text(j, "kind", "", KIND_CUT),        read_text(j, "uuid", "", UUID_CUT),
          read_text(j, "trick", "", TRICK_CUT),      read_real(j, "x", 0, 0, SCENE_W),
          read_real(j, "y", 0, 0, SCENE_H),          read_real(j, "vx", 0, -SPEED_HI, SPEED_HI),
          read_real(j, "vy", 0, -SPEED_HI, SPEED_HI)};
}

bool VisitGestureMsg::relayed() const {
  return kind == "soothe" || kind == "trick" || kind == "ball";
}

}  // namespace tolvary
