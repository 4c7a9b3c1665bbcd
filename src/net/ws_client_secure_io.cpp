// The secure stream's reading, writing and closing, instantiated apart (see ws_client_impl.h).
#include "net/ws_client_impl.h"

namespace tolvary {

template void WsClient::Impl::read(Impl::Secure&);
template void WsClient::Impl::write(Impl::Secure&);
template void WsClient::Impl::begin_close(Impl::Secure&);

}  // namespace tolvary
