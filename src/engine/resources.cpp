/*
 * Turns resource paths into bytes, JSON tables and shared textures. Lookups go through locate,
 * which tries the mounted packs before the built-in folders and answers with a disk file or an
 * archive entry; read_from_packs is a separate route, handed to the pack reader, that stops at the
 * packs. The pack list and the texture cache are process-wide statics without a lock. Because a
 * mounted pack can change what a path means, mounting and unmounting both empty the cache.
 */
#include "engine/resources.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "base/file_io.h"
#include "base/log.h"
#include "base/packed_files.h"
#include "base/paths.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// Largest single file read out of an archive: far above any table or picture of the game.
constexpr zip_uint64_t MAX_ENTRY_BYTES = 64ull * 1024 * 1024;

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// One mounted pack: a folder on disk, or an archive with its index of file entries.
struct Pack {
  std::string path;
  // Null for a folder pack; lookups use this to choose between the entry index and the disk.
  std::unique_ptr<zip_t, ZipCloser> zip;
  std::map<std::string, zip_uint64_t, std::less<>> entries;
};

// The front is the pack mounted last and is searched first. Packs are held by pointer so that
// their addresses, which Found keeps, do not move when another is inserted.
std::vector<std::unique_ptr<Pack>>& packs() {
  static std::vector<std::unique_ptr<Pack>> p;
  return p;
}

// The size in a PNG file's header (its signature, then the IHDR chunk); false for anything
// else, which is then decoded at once.
bool png_header_size(const std::string& file, int& width, int& height) {
  static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Sides far beyond any picture of the game are left to the decoder to refuse.
  constexpr uint32_t MAX_SIDE = 16384;
  // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of "IHDR", then width
  // at 16 and height at 20.
  unsigned char head[24];
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got != sizeof head || std::memcmp(head, SIGNATURE, 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  // PNG numbers are big-endian: 00 00 01 40 reads as 320. The casts come before the shifts so that
  // a high first byte does not overflow a signed int.
  const auto be32 = [&](int at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
           uint32_t(head[at + 3]);
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > MAX_SIDE || h > MAX_SIDE) return false;
  width = int(w);
  height = int(h);
  return true;
}

// Keyed by the path as asked, not by the file found: "assets/a.png" and "a.png" may reach one file
// yet hold two textures.
std::map<std::string, TextureRef>& cache() {
  static std::map<std::string, TextureRef> c;
  return c;
}

// Only a whole ".." segment is refused, so "a..b" passes here, while safe_entry_name rejects ".."
// anywhere in a name.
bool safe_path(const std::string& path) {
  if (path.empty()) return false;
  for (const std::string& part : split(path, '/')) {
    if (part == "..") return false;
  }
  return path.find('\\') == std::string::npos;
}

// Names inside an archive come from a download: refuse anything that could point outside the
// pack or that no resource path can name.
bool safe_entry_name(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  if (name.find("..") != std::string::npos) return false;
  return utf8_sanitize(name) == name;
}

std::string open_archive(const std::string& path, Pack& pack) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) return strf("Paquet de contenu illisible : %s", path.c_str());
  // The pack owns the archive from here on, so the early returns below close it too.
  pack.zip.reset(z);
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // Raw asks for the stored bytes without conversion, so the UTF-8 test in safe_entry_name
    // judges the name as it is in the archive.
    const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    if (!raw) return strf("Paquet de contenu illisible : %s", path.c_str());
    const std::string name(raw);
    if (!safe_entry_name(name)) {
      return strf("Paquet de contenu refusé (%s) : nom d'entrée interdit « %s ».", path.c_str(),
                  utf8_sanitize(name).c_str());
    }
    if (name.back() == '/') continue;  // a folder entry
    // emplace keeps the first entry when a name occurs twice.
    pack.entries.emplace(name, zip_uint64_t(i));
  }
  return "";
}

bool read_entry(const Pack& pack, zip_uint64_t index, std::string& out) {
  zip_stat_t st;
  zip_stat_init(&st);
  // The declared size is checked before the buffer is allocated, so an entry over 64 MiB costs no
  // memory; one of exactly 64 MiB is accepted.
  if (zip_stat_index(pack.zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > MAX_ENTRY_BYTES) {
    return false;
  }
  zip_file_t* f = zip_fopen_index(pack.zip.get(), index, 0);
  if (!f) return false;
  std::string data(size_t(st.size), '\0');
  const zip_int64_t n = data.empty() ? 0 : zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  // A short read counts as a failure. out is assigned only after this test, so a failed call
  // leaves it unchanged.
  if (n < 0 || zip_uint64_t(n) != st.size) return false;
  out = std::move(data);
  return true;
}

// Where a resource path is found: a file on disk, or an entry of an archive.
struct Found {
  std::string file;
  const Pack* archive = nullptr;
  zip_uint64_t entry = 0;
  bool ok() const { return archive || !file.empty(); }
};

// Packs are asked for the full path, prefix included, since they hold the same tree as the game.
// For the built-in folders the prefix is cut: "assets/a.png" becomes "a.png" under assets_dir(). A
// bare path tries assets before resources. Nothing found gives an empty Found, whose ok() is
// false.
Found locate(const std::string& path) {
  if (!safe_path(path)) return {};
  if (path.front() == '/') return file_exists(path) ? Found{path} : Found{};
  for (const auto& pack : packs()) {
    if (pack->zip) {
      if (auto it = pack->entries.find(path); it != pack->entries.end()) {
        return Found{"", pack.get(), it->second};
      }
    } else if (const std::string c = join_path(pack->path, path); file_exists(c)) {
      return Found{c};
    }
  }
  std::vector<std::string> candidates;
  if (starts_with(path, "assets/")) {
    candidates.push_back(join_path(assets_dir(), path.substr(7)));
  } else if (starts_with(path, "resources/")) {
    candidates.push_back(join_path(resources_dir(), path.substr(10)));
  } else {
    candidates.push_back(join_path(assets_dir(), path));
    candidates.push_back(join_path(resources_dir(), path));
  }
  for (const std::string& c : candidates) {
    if (file_exists(c)) return Found{c};
  }
  return {};
}

bool read_found(const Found& found, std::string& out) {
  if (found.archive) return read_entry(*found.archive, found.entry, out);
  return !found.file.empty() && read_file(found.file, out);
}

// The rules read resources/... through the packs only; the packaged folder answers otherwise.
bool read_from_packs(const std::string& path, std::string& out) {
  if (!safe_path(path)) return false;
  for (const auto& pack : packs()) {
    if (pack->zip) {
      if (auto it = pack->entries.find(path); it != pack->entries.end()) {
        // The first pack that has the name decides: if its entry cannot be read, the packs mounted
        // earlier are not tried.
        return read_entry(*pack, it->second, out);
      }
    } else if (const std::string c = join_path(pack->path, path); file_exists(c)) {
      return read_file(c, out);
    }
  }
  return false;
}

}  // namespace

std::string mount_pack(const std::string& path) {
  if (!file_exists(path)) return strf("Paquet de contenu introuvable : %s", path.c_str());
  auto pack = std::make_unique<Pack>();
  pack->path = path;
  if (ends_with(path, PACK_EXTENSION)) {
    // A refused archive returns before anything is registered, so the mounted packs and the cache
    // stay as they were.
    if (std::string error = open_archive(path, *pack); !error.empty()) return error;
  }
  packs().insert(packs().begin(), std::move(pack));
  set_pack_reader(read_from_packs);
  clear_texture_cache();
  return "";
}

void unmount_packs() {
  packs().clear();
  set_pack_reader({});
  clear_texture_cache();
}

std::string resolve_resource(const std::string& path) {
  return locate(path).file;
}

bool resource_exists(const std::string& path) {
  return locate(path).ok();
}

bool read_resource(const std::string& path, std::string& out) {
  return read_found(locate(path), out);
}

std::optional<Json> read_json_resource(const std::string& path) {
  std::string text;
  std::optional<Json> doc;
  if (read_resource(path, text)) doc = parse_json(text);
  // Valid JSON whose top level is not an object, such as [1], is refused as well.
  if (!doc || !doc->is_object()) {
    log_warning(strf("Table illisible : %s", path.c_str()));
    return std::nullopt;
  }
  return doc;
}

TextureRef try_load_texture(const std::string& path) {
  auto it = cache().find(path);
  // A cached placeholder answers nullptr without another look at the disk. Other failures below
  // are not cached here, so the next call tries again.
  if (it != cache().end()) return it->second->is_placeholder() ? nullptr : it->second;
  const Found found = locate(path);
  if (!found.ok()) return nullptr;
  Image img;
  if (found.archive) {
    std::string data;
    if (!read_found(found, data) || !img.load_png_data(data, path).empty()) return nullptr;
  } else if (int w = 0, h = 0; png_header_size(found.file, w, h)) {
    auto tex = std::make_shared<Texture>(found.file, w, h, path);
    cache()[path] = tex;
    return tex;
  } else if (!img.load_png(found.file).empty()) {
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(std::move(img), path);
  cache()[path] = tex;
  return tex;
}

TextureRef load_texture(const std::string& path) {
  if (TextureRef t = try_load_texture(path)) return t;
  // A hit here is a placeholder that try_load_texture hid behind nullptr; returning it avoids a
  // second warning for the same path.
  auto it = cache().find(path);
  if (it != cache().end()) return it->second;
  log_warning(strf("Image introuvable : %s", path.c_str()));
  auto placeholder = std::make_shared<Texture>(Image(16, 16, Color(1, 0, 1, 1)), path, true);
  cache()[path] = placeholder;
  return placeholder;
}

void clear_texture_cache() {
  cache().clear();
}

}  // namespace tolvary
