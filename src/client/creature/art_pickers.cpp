/*
 * Chooses the still picture that stands for a species at a stage, and loads its animation sheets.
 * portrait_for() and front_for() share pick(), which goes by the kind of art the species has and
 * falls back to its plain portrait. Cut pictures go through cached(), so a repeated request skips
 * the file lookup; the key has to name whatever changes the cut.
 */
#include "client/creature/art_pickers.h"

#include <map>
#include <string>

#include "engine/resources.h"

namespace tolvary {

namespace {

std::map<std::string, Picture>& cut_cache() {
  static std::map<std::string, Picture> cache;
  // Lives until the process ends, so a stored picture keeps its texture loaded between screens.
  return cache;
}

// Loads a picture only when its file exists (no placeholder for art a species may lack).
TextureRef load_if_present(const std::string& path) {
  if (path.empty() || !resource_exists(path)) return nullptr;
  return try_load_texture(path);
}

// Cuts once per key; a picture that cannot be cut is not kept.
template <typename Cut>
Picture cached(const std::string& key, Cut&& cut) {
  auto& cache = cut_cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Picture p = cut();
  if (p) cache[key] = p;
  return p;
}

}  // namespace

TextureRef tux_sheet_for(const SpeciesData& species, Stage stage) {
  return load_if_present(species.tux_sheet_for(stage));
}

TextureRef pet_strip(const SpeciesData& species, Stage stage, std::string_view animation) {
  return load_if_present(species.pet_strip_path(stage, animation));
}

TextureRef vost_sheet(const SpeciesData& species) {
  return load_if_present(species.vost_sheet_path());
}

Picture portrait_picture(const SpeciesData& species) {
  return {load_if_present(species.portrait), {}};
}

Picture vost_frame(const SpeciesData& species) {
  if (!species.vost_kit.empty()) {
    Picture p = cached("vost|" + species.vost_kit, [&] {
      // The cell lies 128 pixels down, which is four 32-pixel rows below the top one.
      return Picture{vost_sheet(species), Rect2{{0, 128}, {32, 32}}};
    });
    if (p) return p;
  }
  return portrait_picture(species);
}

Picture pet_frame(const SpeciesData& species, Stage stage) {
  // An egg shows the baby picture.
  const Stage shown = static_cast<int>(stage) < static_cast<int>(Stage::BABY) ? Stage::BABY : stage;
  if (!species.pet_kit.empty()) {
    // Built from the replaced stage, so an egg and a baby share one entry.
    const std::string key =
        "pet|" + species.pet_kit + "|" + std::string(SpeciesData::pet_stage(shown));
    Picture p = cached(key, [&] {
      return Picture{pet_strip(species, shown, "idle"), Rect2{{0, 0}, {32, 32}}};
    });
    if (p) return p;
  }
  return portrait_picture(species);
}

namespace {

Picture pick(const SpeciesData& species, Stage stage, bool front) {
  // The first kit named decides. When its file is missing, vost_frame() falls back to the
  // portrait, and the pet and tux art are not tried.
  if (!species.vost_kit.empty()) return vost_frame(species);
  if (!species.pet_kit.empty()) return pet_frame(species, stage);
  const std::string sheet = species.tux_sheet_for(stage);
  if (!sheet.empty()) {
    // One sheet yields two cuts, 64x64 at the top or 24x24 just below it, so the prefix keeps them
    // apart in the cache.
    Picture p = cached((front ? "tux-front|" : "tux-portrait|") + sheet, [&] {
      return Picture{load_if_present(sheet),
                     front ? Rect2{{0, 0}, {64, 64}} : Rect2{{0, 64}, {24, 24}}};
    });
    if (p) return p;
  }
  return portrait_picture(species);
}

}  // namespace

Picture portrait_for(const SpeciesData& species, Stage stage) {
  return pick(species, stage, false);
}

Picture front_for(const SpeciesData& species, Stage stage) {
  return pick(species, stage, true);
}

}  // namespace tolvary
