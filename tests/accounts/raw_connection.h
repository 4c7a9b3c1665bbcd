// A raw loopback connection for the service's tests, for bytes that no well-behaved client
// would send, and a reader of the answers it gets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "base/json.h"

namespace tolvary {

// A raw loopback connection, for bytes that no well-behaved client would send. Reads give up
// after a bound, so a service that hangs fails the test instead of blocking it.
class RawConnection {
 public:
  explicit RawConnection(uint16_t port, int read_bound_s = 10)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval bound{read_bound_s, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() { ::close(fd_); }

  bool send(const std::string& bytes) {
    return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                             static_cast<ssize_t>(bytes.size());
  }
  void half_close() { ::shutdown(fd_, SHUT_WR); }
  // Everything the service sends until it closes the connection.
  std::string read_all() {
    std::string in;
    char chunk[4096];
    ssize_t n;
    while ((n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) in.append(chunk, static_cast<size_t>(n));
    return in;
  }

  // What the service sends until marker has come (or it closes, or the bound passes).
  std::string read_until(const std::string& marker) {
    std::string in;
    char chunk[4096];
    ssize_t n;
    while (in.find(marker) == std::string::npos &&
           (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) {
      in.append(chunk, static_cast<size_t>(n));
    }
    return in;
  }
  // True when the service closed the connection within the bound (without sending more).
  bool closed_by_service() {
    char c;
    const ssize_t n = ::recv(fd_, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The status of a raw answer (0 when none came) and its "error".
inline std::pair<int, std::string> status_and_error(const std::string& answer) {
  int status = 0;
  if (std::sscanf(answer.c_str(), "HTTP/1.1 %d", &status) != 1) return {0, ""};
  const size_t body = answer.find("\r\n\r\n");
  const std::optional<Json> parsed =
      parse_json(body == std::string::npos ? "" : answer.substr(body + 4));
  return {status, parsed ? read_text(*parsed, "error") : ""};
}

}  // namespace tolvary
