// The floor that the account service's benchmarks are measured against, built in the same
// run: a trivial Beast server on one thread that, for each PUT, parses the body with
// nlohmann, writes its "data" back out compact and upserts it into SQLite (WAL, full sync,
// as the service's store). No routing, no token, no revision check, no retry protection.
#pragma once

#include <cstdint>
#include <memory>

namespace tolvary {

class FloorServer {
 public:
  FloorServer();
  FloorServer(const FloorServer&) = delete;
  FloorServer& operator=(const FloorServer&) = delete;
  ~FloorServer();

  // 0 when it could not start.
  uint16_t port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvary
