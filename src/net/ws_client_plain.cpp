// Every step of the plain stream, instantiated apart (see ws_client_impl.h).
#include "net/ws_client_impl.h"

namespace tolvary {

void WsClient::Impl::secure_then_upgrade(Plain& ws) { upgrade(ws); }

template void WsClient::Impl::upgrade(Impl::Plain&);
template void WsClient::Impl::read(Impl::Plain&);
template void WsClient::Impl::write(Impl::Plain&);
template void WsClient::Impl::begin_close(Impl::Plain&);

}  // namespace tolvary
