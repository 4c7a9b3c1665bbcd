/*
 * Puts new content in place by filling a temporary sibling and renaming it over the target, so
 * someone opening the path meets the old bytes or the new ones, not a mix. The fault hook is
 * consulted inside the same write loop, and its refusal takes the same clean-up route as a failed
 * system call. The remaining helpers turn system results into plain booleans.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace tolvary {

namespace {
std::function<bool(size_t)>& write_fault() {
  static std::function<bool(size_t)> fault;
  return fault;
}
constexpr size_t kChunk = 64 * 1024;
}  // namespace

void set_write_fault_for_tests(std::function<bool(size_t written)> fault) {
  write_fault() = std::move(fault);
}

std::string write_file_whole(const std::string& path, std::string_view data) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "Impossible d'ouvrir " + tmp + " en écriture.";
  size_t written = 0;
  bool ok = true;
  while (written < data.size()) {
    if (write_fault() && !write_fault()(written)) {
      ok = false;
      break;
    }
    // 150000 bytes go out as 65536, 65536 and 18928. write() may accept fewer than asked, so the
    // next round starts from what was really taken.
    const size_t n = std::min(kChunk, data.size() - written);
    const ssize_t w = ::write(fd, data.data() + written, n);
    if (w < 0) {
      // An interrupted call wrote nothing, so the same chunk is tried again, and the hook is asked
      // again with the same count.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<size_t>(w);
  }
  // Must come before the rename: otherwise a power cut could leave the final name on data that
  // never reached the disk.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return "Écriture de " + path + " impossible.";
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return "Impossible de remplacer " + path + ".";
  }
  // The rename itself lives in the folder: flush it too, so a power cut keeps the new file.
  const std::string dir = std::filesystem::path(path).parent_path().string();
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return "";
}

bool read_file(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  const bool err = std::ferror(f) != 0;
  std::fclose(f);
  if (err) return false;
  // Assigned last, so a failed read leaves the caller's string as it was.
  out = std::move(data);
  return true;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool make_dirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The answer comes from this check because create_directories also returns false for a folder
  // that already exists.
  return std::filesystem::is_directory(path, ec);
}

}  // namespace tolvary
