/*
 * Turns finished images and raw data into files below one root folder. The three image methods
 * encode and then hand over to bytes(), which does the disk work and records either the relative
 * path as written or an error text. A failure does not stop the run, so the caller has to look at
 * errors() afterwards.
 */
#include "output.h"

#include <filesystem>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/strings.h"
#include "palette.h"

namespace tolvary::gen {

std::string asset_relative(const std::string& ref) {
  std::string s = ref;
  if (starts_with(s, "res://")) s = s.substr(6);
  if (starts_with(s, "assets/")) s = s.substr(7);
  if (s.empty() || s.size() > 200 || s[0] == '/' || !ends_with(s, ".png")) return "";
  if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./") !=
      std::string::npos)
    return "";
  // The character test lets dots through, so whole parts "." and ".." are refused here, while
  // "a..b.png" stays valid.
  for (const std::string& part : split(s, '/'))
    if (part.empty() || part == "." || part == "..") return "";
  return s;
}

bool valid_kit(const std::string& kit) {
  return !kit.empty() && kit.size() <= 64 &&
         kit.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
}

void Output::bytes(const std::string& rel, const std::string& data) {
  const std::string path = join_path(root_, rel);
  const std::string dir = std::filesystem::path(path).parent_path().string();
  if (!make_dirs(dir)) {
    errors_.push_back(strf("Impossible de créer le dossier %s.", dir.c_str()));
    return;
  }
  const std::string err = write_file_whole(path, data);
  if (!err.empty()) {
    errors_.push_back(err);
    return;
  }
  written_.push_back(rel);
}

void Output::png(const std::string& rel, const Image& img) {
  // The caller's image is const, so the palette is applied to a copy.
  Image shared = img;
  to_palette(shared);
  bytes(rel, encode_png(shared));
}

void Output::png_exact(const std::string& rel, const Image& img) {
  bytes(rel, encode_png(img));
}

void Output::png_preview(const std::string& rel, const Image& img) {
  Image shared = img;
  to_palette(shared);
  bytes(rel, encode_png(shared));
  previews_[rel] = shared;
}

}  // namespace tolvary::gen
