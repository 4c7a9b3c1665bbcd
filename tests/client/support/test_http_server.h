// A small HTTP/1.1 server for tests, on a free loopback port, answering from a table of
// routes on its own thread (the client under test stays on its frame loop). One request per
// connection; every answer closes the connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvary::testing {

class TestHttpServer {
 public:
  struct Route {
    int status = 200;
    std::string body;          // the answer's body, or
    std::string file;          // a file streamed from disk
    std::string location;      // a Location header (redirects)
    int64_t cut_after = -1;    // close after this many body bytes (full length announced)
    int64_t hold_after = -1;   // send this many body bytes, then wait for release()
  };

  TestHttpServer();
  ~TestHttpServer();

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  void set(const std::string& path, Route route);
  void set_body(const std::string& path, const std::string& body, int status = 200);
  void set_file(const std::string& path, const std::string& file);
  // Lets the answer held at that moment send the rest of its body (each hold waits for a
  // release that comes after it started).
  void release();
  // How many requests asked for that path.
  int hits(const std::string& path) const;

 private:
  void serve();
  void answer(int fd);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  int releases_ = 0;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::thread thread_;
};

// A zip archive made with the system's zip tool from {entry name -> content}; "" or an error.
std::string make_zip(const std::string& zip_path, const std::map<std::string, std::string>& files);
std::string sha256_of_file(const std::string& path);

}  // namespace tolvary::testing
