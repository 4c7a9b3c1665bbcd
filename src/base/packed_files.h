// Packaged files as every layer reads them. The resource layer mounts a downloaded content
// pack at start; the rules read their tables as plain files under resources_dir(), so this
// hook lets the mounted pack answer first for those files without the rules knowing of it.
#pragma once

#include <functional>
#include <string>

namespace tolvary {

// Answers a resource path ("resources/balance/economy.json") from the mounted packs: true
// with the bytes when a pack holds it.
using PackReader = std::function<bool(const std::string& resource_path, std::string& out)>;
void set_pack_reader(PackReader reader);

// read_file, except that a file under resources_dir() is first asked of the mounted packs.
bool read_packaged_file(const std::string& path, std::string& out);

}  // namespace tolvary
