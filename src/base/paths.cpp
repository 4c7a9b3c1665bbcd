/*
 * Finds folders relative to the running executable, with compiled-in fallbacks for resources and
 * assets. Those two are settled on the first call and kept, while the user folder is worked out
 * anew each time, so an override set later still takes effect.
 */
#include "base/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/file_io.h"

namespace tolvary {

namespace {

std::string exe_dir() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink adds no terminator; the size passed to it leaves room for this one.
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

std::string& data_override() {
  static std::string path;
  return path;
}

std::string first_dir(const std::string& near_exe, const std::string& fallback) {
  std::error_code ec;
  if (std::filesystem::is_directory(near_exe, ec)) return near_exe;
  return fallback;
}

}  // namespace

std::string join_path(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  // "a/" and "a" joined with "b" both give "a/b"; an empty first piece adds no slash, which would
  // make the path absolute.
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::string resources_dir() {
  static const std::string dir = first_dir(join_path(exe_dir(), "resources"), TOLVARY_RESOURCE_DIR);
  return dir;
}

std::string assets_dir() {
  static const std::string dir = first_dir(join_path(exe_dir(), "assets"), TOLVARY_ASSET_DIR);
  return dir;
}

std::string user_data_dir() {
  std::string dir = data_override();
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as it would depend on the current folder.
    if (xdg && xdg[0] == '/') {
      dir = join_path(xdg, "tolvary");
    } else {
      const char* home = std::getenv("HOME");
      dir = join_path(home && home[0] ? home : "/tmp", ".local/share/tolvary");
    }
  }
  make_dirs(dir);
  return dir;
}

void set_user_data_dir(const std::string& path) { data_override() = path; }

}  // namespace tolvary
