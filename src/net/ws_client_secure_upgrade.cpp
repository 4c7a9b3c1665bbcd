// The secure stream's TLS handshake and WebSocket upgrade, instantiated apart (see
// ws_client_impl.h).
#include "net/ws_client_impl.h"

namespace tolvary {

namespace beast = ws_detail::beast;
namespace ssl = ws_detail::ssl;

void WsClient::Impl::secure_then_upgrade(Secure& ws) {
  auto& stream = ws.next_layer();
  // The server name travels in the first handshake message, so it must be set before the handshake
  // starts.
  if (!SSL_set_tlsext_host_name(stream.native_handle(), address.host.c_str())) {
    return fail("Connexion sécurisée refusée.");
  }
  // verify_peer, set in start(), checks the certificate chain; this adds that the certificate must
  // name this host.
  stream.set_verify_callback(ssl::host_name_verification(address.host));
  stream.async_handshake(ssl::stream_base::client, [this, &ws](beast::error_code ec) {
    if (state != WsState::Connecting) return;
    // The deadline set in connect() still runs here; upgrade() lifts it.
    if (ec == beast::error::timeout) return fail("Délai de connexion dépassé.");
    if (ec) return fail("Connexion sécurisée refusée.");
    upgrade(ws);
  });
}

template void WsClient::Impl::upgrade(Impl::Secure&);

}  // namespace tolvary
