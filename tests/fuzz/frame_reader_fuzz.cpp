// Arbitrary bytes as a frame, read by the server (a client's frame) or by a client (the
// server's frame), chosen at build time by FUZZ_SERVER_FRAMES. Whatever reads as a message
// must write again as one object of the same type.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <variant>

#include "net/protocol/wire.h"

using namespace tolvary;

namespace {

template <typename Message>
void check_rewrite(const Message& m) {
  if constexpr (std::is_same_v<Message, NoMessage> || std::is_same_v<Message, UnknownMessage>) {
    (void)m;
  } else {
    const Json j = m.to_json();
    if (!j.is_object() || read_text(j, "t") != Message::TYPE) std::abort();
    if (!frame_object(compact_text(j))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_SERVER_FRAMES
  const ServerMessage m = read_server_message(frame);
#else
  const ClientMessage m = read_client_message(frame);
#endif
  std::visit([](const auto& v) { check_rewrite(v); }, m);
  return 0;
}
