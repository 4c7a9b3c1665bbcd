/*
 * Asks the installed reader for paths under the resources folder, then falls back to the disk.
 */
#include "base/packed_files.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "base/strings.h"

namespace tolvary {

namespace {

PackReader& reader() {
  static PackReader r;
  return r;
}

}  // namespace

void set_pack_reader(PackReader r) {
  reader() = std::move(r);
}

bool read_packaged_file(const std::string& path, std::string& out) {
  if (reader()) {
    // Joining with "" ends the root in a slash, so a sibling such as "resources_old" does not
    // match.
    const std::string root = join_path(resources_dir(), "");
    if (starts_with(path, root) && path.size() > root.size() &&
        reader()("resources/" + path.substr(root.size()), out)) {
      return true;
    }
  }
  return read_file(path, out);
}

}  // namespace tolvary
