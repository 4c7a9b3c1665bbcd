// Asio's TLS code, compiled once; apart from the rest so that only users of TLS pull it in.
#include <utility>  // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio/ssl/impl/src.hpp>
