/*
 * Answers HTTP requests from a route table on one background thread, and adds two helpers that
 * build zip archives and hash files. The constructor binds a loopback socket and starts serve(),
 * which accepts one connection at a time and passes it to answer(). The test's thread changes
 * routes and reads hit counts under the same mutex that answer() takes for its lookup, so both can
 * happen while the server runs. An answer held in mid-body blocks later connections until
 * release() or the destructor wakes it.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/file_io.h"
#include "base/paths.h"

namespace tolvary::testing {

namespace {

// send() may take part of the buffer, so the loop advances until nothing is left; size 0 succeeds
// without a call. MSG_NOSIGNAL turns a peer that hung up into a false return instead of a SIGPIPE
// that could end the test process.
bool send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

TestHttpServer::TestHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname() reads back below.
  addr.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener_, 16);
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last: serve() polls listener_ at once.
  thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
  // Set before release(), so that a held answer wakes, sees the flag and returns. The listener is
  // closed after the join because serve() polls it until then.
  stop_ = true;
  release();
  thread_.join();
  ::close(listener_);
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::set(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

void TestHttpServer::set_body(const std::string& path, const std::string& body, int status) {
  Route r;
  r.status = status;
  r.body = body;
  set(path, r);
}

void TestHttpServer::set_file(const std::string& path, const std::string& file) {
  Route r;
  r.file = file;
  set(path, r);
}

void TestHttpServer::release() {
  std::lock_guard lock(mutex_);
  // A count, not a flag: with releases_ at 2, a hold starting now waits for 3, so earlier releases
  // don't let it through.
  ++releases_;
  released_cv_.notify_all();
}

int TestHttpServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void TestHttpServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout bounds how long a change of stop_ can go unnoticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    answer(fd);
    ::close(fd);
  }
}

void TestHttpServer::answer(int fd) {
  std::string request;
  char buf[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Headers may come in several pieces, so reading goes on to the blank line. The deadline keeps a
  // silent client from blocking the single server thread for good.
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline || stop_) return;
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, size_t(n));
  }
  std::istringstream line(request.substr(0, request.find("\r\n")));
  std::string method, path;
  line >> method >> path;
  Route route;
  bool found = false;
  {
    std::lock_guard lock(mutex_);
    // Counted before the lookup, so paths answered with 404 have hits too.
    ++hits_[path];
    if (auto it = routes_.find(path); it != routes_.end()) {
      route = it->second;
      found = true;
    }
  }
  if (!found) route = Route{404, "absent", "", "", -1, -1};
  std::string body = route.body;
  if (!route.file.empty() && !read_file(route.file, body)) body.clear();
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n";
  if (!route.location.empty()) head += "Location: " + route.location + "\r\n";
  head += "\r\n";
  if (!send_all(fd, head.data(), head.size())) return;
  size_t sent = 0;
  if (route.hold_after >= 0) {
    int seen;
    {
      std::lock_guard lock(mutex_);
      seen = releases_;  // before the bytes go: the test releases once it has them
    }
    sent = std::min(body.size(), size_t(route.hold_after));
    if (!send_all(fd, body.data(), sent)) return;
    std::unique_lock lock(mutex_);
    released_cv_.wait(lock, [this, seen] { return releases_ > seen || stop_.load(); });
    if (stop_) return;
  }
  // With a 10-byte body, hold_after 4 and cut_after 6, a GET gets bytes 0 to 3, waits, then gets
  // bytes 4 and 5.
  size_t end = body.size();
  if (route.cut_after >= 0) end = std::min(end, size_t(route.cut_after));
  if (method != "HEAD" && end > sent) send_all(fd, body.data() + sent, end - sent);
}

std::string make_zip(const std::string& zip_path, const std::map<std::string, std::string>& files) {
  remove_file(zip_path);
  int err = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return "zip_open";
  for (const auto& [name, content] : files) {
    // libzip frees the copy, except for an empty buffer, which needs none.
    void* copy = content.empty() ? nullptr : std::malloc(content.size());
    if (copy) std::memcpy(copy, content.data(), content.size());
    zip_source_t* src = zip_source_buffer(z, copy, content.size(), copy ? 1 : 0);
    // Raw names: tests also build archives with names a safe pack must refuse.
    if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) < 0) {
      // The archive takes over the source only when zip_file_add() succeeds, so on failure it is
      // freed here.
      zip_source_free(src);
      zip_discard(z);
      return "zip_file_add " + name;
    }
  }
  return zip_close(z) == 0 ? "" : "zip_close";
}

std::string sha256_of_file(const std::string& path) {
  std::string data;
  if (!read_file(path, data)) return "";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  std::string hex;
  static const char* H = "0123456789abcdef";
  for (unsigned i = 0; i < len; ++i) {
    // High half first: the byte 0xA7 gives "a7".
    hex += H[md[i] >> 4];
    hex += H[md[i] & 15];
  }
  return hex;
}

}  // namespace tolvary::testing
