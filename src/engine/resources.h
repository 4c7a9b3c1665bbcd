// Finding and caching files. A resource path names a file the way the game's tables do:
// "assets/..." (generated art and sound), "resources/..." (packaged tables) or a bare path
// looked up in every root. Roots are tried in order: a content pack mounted at start first,
// then the generated assets (the build's assets/), then the packaged resources/.
// Paths with ".." segments are refused: a name from a table never escapes the roots.
// The rules' table files (resources/...) are read through the same packs (base/packed_files.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "engine/texture.h"

namespace tolvary {

// The extension of a downloaded content pack: a zip archive read in place, never extracted.
inline constexpr const char* PACK_EXTENSION = ".zip";

// Mounts a content pack over the built-in roots (its files win; the last mounted is tried
// first): a folder, or a zip archive (a path ending in PACK_EXTENSION). The pack holds the same
// tree as the game: "assets/...", "resources/...". An archive with an entry whose name is
// absolute, holds "..", or is not valid UTF-8 is refused whole. Answers "" or a French error.
std::string mount_pack(const std::string& path);
void unmount_packs();
// The file on disk for a resource path, or "" when no root has it as a file (a resource
// inside a mounted archive has no file of its own: read it with read_resource).
std::string resolve_resource(const std::string& path);
bool resource_exists(const std::string& path);
// Reads a resource whole (false when missing or unreadable).
bool read_resource(const std::string& path, std::string& out);

// A JSON table among the resources; nullopt (with the warning "Table illisible : <path>")
// when it is missing or malformed.
std::optional<Json> read_json_resource(const std::string& path);

// The picture cache: every path is loaded once per process and shared. A missing or broken
// picture gives a placeholder (drawn as a magenta block) and one warning for that path. A PNG
// file on disk is decoded when its pixels are first used; one whose header reads but whose
// pixels do not becomes a placeholder of its size then, with the warning.
TextureRef load_texture(const std::string& path);
// nullptr when the picture cannot be read (no placeholder, no warning).
TextureRef try_load_texture(const std::string& path);
void clear_texture_cache();

}  // namespace tolvary
