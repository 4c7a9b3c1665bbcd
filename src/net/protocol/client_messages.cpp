#include "net/protocol/client_messages.h"

#include <cmath>

#include "net/protocol/limits.h"
#include "net/protocol/records.h"

namespace tolvary {

namespace {

constexpr int64_t TZ_LO = -720;
constexpr int64_t TZ_HI = 840;

}  // namespace

void put_motion(Json& j, double x, double z, double ry, double s) {
  j["x"] = round_wire(x, 100);
  j["z"] = round_wire(z, 100);
  j["ry"] = round_wire(ry, 100);
  j["s"] = round_wire(s, 10);
}

double round_wire(double value, double per_unit) {
  // Past 2^40 a double's step is close to a hundredth: rounding there would move the value by
  // a step on every write instead of settling, so such a value is written as it is.
  constexpr double UNROUNDED = 1099511627776.0;
  if (!(std::fabs(value) < UNROUNDED)) return value;
  return std::round(value * per_unit) / per_unit;
}

Json HelloMsg::to_json() const {
  Json j = {{"t", TYPE}, {"proto", proto}, {"token", token}, {"version", version}};
  if (tz) j["tz"] = *tz;
  return j;
}

HelloMsg HelloMsg::from_json(const Json& j) {
  HelloMsg m;
  m.proto = read_wire_int(j, "proto", 0);
  // Not cut: a token over the allowed length must stay too long to be refused.
  m.token = read_text(j, "token");
  m.version = read_text(j, "version");
  // INT_LO lies outside the clamped range, so it can only mean "not a number".
  const int64_t tz = read_int(j, "tz", INT_LO, TZ_LO, TZ_HI);
  if (has_key(j, "tz") && tz != INT_LO) m.tz = tz;
  return m;
}

Json PingMsg::to_json() const {
  return {{"t", TYPE}};
}
PingMsg PingMsg::from_json(const Json&) {
  return {};
}

Json MoveMsg::to_json() const {
  Json j = {{"t", TYPE}, {"loc", loc}};
  put_motion(j, x, z, ry, s);
  return j;
}

bool MoveMsg::operator==(const MoveMsg& other) const {
  return compact_text(to_json()) == compact_text(other.to_json());
}

MoveMsg MoveMsg::from_json(const Json& j) {
  return {read_text(j, "loc"), read_real(j, "x", 0, -MOVE_READ_LIMIT, MOVE_READ_LIMIT),
          read_real(j, "z", 0, -MOVE_READ_LIMIT, MOVE_READ_LIMIT), read_real(j, "ry", 0),
          read_real(j, "s", 0)};
}

Json CareMsg::to_json() const {
  return {{"t", TYPE}, {"op", op}, {"action", action}};
}

CareMsg CareMsg::from_json(const Json& j) {
  return {read_text(j, "op", "", OP_MAX_CHARS), read_text(j, "action")};
}

Json ActMsg::to_json() const {
  Json j = args.is_object() ? args : Json::object();
  j["t"] = TYPE;
  j["op"] = op;
  j["kind"] = kind;
  return j;
}

ActMsg ActMsg::from_json(const Json& j) {
  ActMsg m;
  m.op = read_text(j, "op", "", OP_MAX_CHARS);
  m.kind = read_text(j, "kind", "", ACT_KIND_CUT);
  m.args = wire_object_without(j, {"t", "op", "kind"});
  return m;
}

Json MgScoreMsg::to_json() const {
  return {{"t", TYPE}, {"score", score}};
}

MgScoreMsg MgScoreMsg::from_json(const Json& j) {
  return {read_int(j, "score", 0, 0, MG_SCORE_MAX)};
}

}  // namespace tolvary
