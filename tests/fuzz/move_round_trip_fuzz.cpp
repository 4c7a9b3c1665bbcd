// A client's frame read by the server as a move, written and read again, must be the same move:
// the wire text of the second reading equals the first one's.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "net/protocol/wire.h"

using namespace tolvary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  const ClientMessage first = read_client_message(frame);
  const auto* move = std::get_if<MoveMsg>(&first);
  if (!move) return 0;
  const std::string once = write_message(*move);
  const ClientMessage second = read_client_message(once);
  const auto* again = std::get_if<MoveMsg>(&second);
  if (!again || write_message(*again) != once) std::abort();
  return 0;
}
