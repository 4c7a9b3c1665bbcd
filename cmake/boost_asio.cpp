// Asio's and Beast's own non-template code, compiled once for every file that uses them (each
// of those is built with BOOST_ASIO_SEPARATE_COMPILATION and BOOST_BEAST_SEPARATE_COMPILATION).
#include <utility>  // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
