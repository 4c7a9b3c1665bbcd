// Operation ids and seeds drawn from the cryptographic source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvary {

// An act's operation id: the kind, "-", 16 lower-case hexadecimal digits (8 random bytes).
std::string make_act_op_id(std::string_view kind);
// A legacy companion care: "care-" and 16 digits.
std::string make_care_op_id();
// A save upload of the account client: "save-" and 24 digits.
std::string make_save_op_id();
// A save write of the game server: "srv-" and 20 digits.
std::string make_server_save_op_id();
// A trade commit: "trade-" and 20 digits.
std::string make_trade_op_id();

// Seed of a battle, trainer duel, breeding or player duel: 4 random bytes masked with
// 0x7FFFFFFF, at least 1, so it fits every signed 32-bit reader.
uint32_t make_server_seed();
// Seed of a minigame: the full unsigned 32-bit range.
uint32_t make_minigame_seed();

}  // namespace tolvary
