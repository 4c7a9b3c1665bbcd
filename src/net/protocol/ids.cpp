/*
 * Builds ids from a prefix, a hyphen and random hexadecimal digits, and draws seeds from
 * random_u32.
 */
#include "net/protocol/ids.h"

#include "base/random.h"

namespace tolvary {

namespace {

std::string prefixed(std::string_view prefix, size_t digits) {
  std::string id(prefix);
  id += '-';
  id += random_hex(digits);
  return id;
}

}  // namespace

std::string make_act_op_id(std::string_view kind) {
  return prefixed(kind, 16);
}
std::string make_care_op_id() {
  return prefixed("care", 16);
}
std::string make_save_op_id() {
  return prefixed("save", 24);
}
std::string make_server_save_op_id() {
  return prefixed("srv", 20);
}
std::string make_trade_op_id() {
  return prefixed("trade", 20);
}

uint32_t make_server_seed() {
  const uint32_t seed = random_u32() & 0x7FFFFFFFu;
  // The mask clears the top bit, so draws of 0 and 0x80000000 both give 0 and become 1.
  return seed < 1 ? 1 : seed;
}

uint32_t make_minigame_seed() {
  return random_u32();
}

}  // namespace tolvary
