#include "engine/resources.h"

#include <map>
#include <set>

#include "base/file_io.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/strings.h"

namespace tolvary {

namespace {

std::vector<std::string>& packs() {
  static std::vector<std::string> p;
  return p;
}

std::map<std::string, TextureRef>& cache() {
  static std::map<std::string, TextureRef> c;
  return c;
}

bool safe_path(const std::string& path) {
  if (path.empty()) return false;
  for (const std::string& part : split(path, '/')) {
    if (part == "..") return false;
  }
  return path.find('\\') == std::string::npos;
}

}  // namespace

std::string mount_pack(const std::string& folder) {
  if (!file_exists(folder)) return strf("Paquet de contenu introuvable : %s", folder.c_str());
  packs().insert(packs().begin(), folder);
  clear_texture_cache();
  return "";
}

void unmount_packs() {
  packs().clear();
  clear_texture_cache();
}

std::string resolve_resource(const std::string& path) {
  if (!safe_path(path)) return "";
  if (path.front() == '/') return file_exists(path) ? path : "";
  std::vector<std::string> candidates;
  for (const std::string& pack : packs()) candidates.push_back(join_path(pack, path));
  if (starts_with(path, "assets/")) {
    candidates.push_back(join_path(assets_dir(), path.substr(7)));
  } else if (starts_with(path, "resources/")) {
    candidates.push_back(join_path(resources_dir(), path.substr(10)));
  } else {
    candidates.push_back(join_path(assets_dir(), path));
    candidates.push_back(join_path(resources_dir(), path));
  }
  for (const std::string& c : candidates) {
    if (file_exists(c)) return c;
  }
  return "";
}

bool resource_exists(const std::string& path) {
  return !resolve_resource(path).empty();
}

bool read_resource(const std::string& path, std::string& out) {
  const std::string file = resolve_resource(path);
  return !file.empty() && read_file(file, out);
}

std::optional<Json> read_json_resource(const std::string& path) {
  std::string text;
  std::optional<Json> doc;
  if (read_resource(path, text)) doc = parse_json(text);
  if (!doc || !doc->is_object()) {
    log_warning(strf("Table illisible : %s", path.c_str()));
    return std::nullopt;
  }
  return doc;
}

TextureRef try_load_texture(const std::string& path) {
  auto it = cache().find(path);
  if (it != cache().end()) return it->second->is_placeholder() ? nullptr : it->second;
  const std::string file = resolve_resource(path);
  if (file.empty()) return nullptr;
  Image img;
  if (!img.load_png(file).empty()) return nullptr;
  auto tex = std::make_shared<Texture>(std::move(img), path);
  cache()[path] = tex;
  return tex;
}

TextureRef load_texture(const std::string& path) {
  if (TextureRef t = try_load_texture(path)) return t;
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
