/*
 * Builds the species list by walking SPECIES_IDS, reading one JSON file per id and collecting a
 * message for each problem. The finished catalogue is kept in a static map keyed by folder, so the
 * disk is read once per folder text. The queries are plain scans over ALL and answer pointers into
 * it, which stay valid only as long as the catalogue itself is alive.
 */
#include "rules/creature/species_catalog.h"

#include <map>

#include "base/packed_files.h"
#include "base/log.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// Reads one species file; on failure answers the French reason in `error`.
bool read_species(const std::string& path, std::string_view id, SpeciesData& out,
                  std::string& error) {
  std::string text;
  if (!read_packaged_file(path, text)) {
    error = strf("Espèce « %.*s » : fichier introuvable ou illisible (%s).",
                 static_cast<int>(id.size()), id.data(), path.c_str());
    return false;
  }
  const auto doc = parse_json(text);
  if (!doc || !doc->is_object()) {
    error = strf("Espèce « %.*s » : le fichier n'est pas un objet JSON valide (%s).",
                 static_cast<int>(id.size()), id.data(), path.c_str());
    return false;
  }
  out = SpeciesData::from_dict(*doc);
  // The id asked for wins over the one in the file, so by_id() finds the species under its
  // catalogue id. A different id leaves a message in error, an absent one is filled in silently;
  // both still count as success.
  if (out.species_id != id) {
    if (!out.species_id.empty()) {
      error = strf("Espèce « %.*s » : le fichier annonce l'identifiant « %s », ignoré.",
                   static_cast<int>(id.size()), id.data(), out.species_id.c_str());
    }
    out.species_id = std::string(id);
  }
  return true;
}

}  // namespace

SpeciesCatalog::SpeciesCatalog(std::vector<SpeciesData> species,
                               std::vector<std::string> load_errors)
    : ALL(std::move(species)), load_errors_(std::move(load_errors)) {}

std::shared_ptr<const SpeciesCatalog> SpeciesCatalog::load(const std::string& resources) {
  static std::map<std::string, std::shared_ptr<const SpeciesCatalog>> loaded;
  if (auto it = loaded.find(resources); it != loaded.end()) return it->second;

  std::vector<SpeciesData> species;
  std::vector<std::string> errors;
  const std::string dir = join_path(resources, "species");
  for (const auto id : SPECIES_IDS) {
    SpeciesData s;
    std::string error;
    const bool ok = read_species(join_path(dir, std::string(id) + ".json"), id, s, error);
    // Tested apart from ok because a species with a mismatched id carries a message and is still
    // kept.
    if (!error.empty()) {
      log_warning(error);
      errors.push_back(error);
    }
    if (ok) species.push_back(std::move(s));
  }
  auto catalog = std::make_shared<const SpeciesCatalog>(std::move(species), std::move(errors));
  // A catalogue with species left out is cached too, so a file repaired later is not picked up by
  // another load() of the same folder.
  loaded.emplace(resources, catalog);
  return catalog;
}

const SpeciesData* SpeciesCatalog::by_id(std::string_view species_id) const {
  for (const auto& s : ALL) {
    if (s.species_id == species_id) return &s;
  }
  return nullptr;
}

std::vector<const SpeciesData*> SpeciesCatalog::first_eggs() const {
  std::vector<const SpeciesData*> out;
  for (const auto& s : ALL) {
    if (s.first_egg) out.push_back(&s);
  }
  return out;
}

std::vector<const SpeciesData*> SpeciesCatalog::starters() const {
  std::vector<const SpeciesData*> out;
  for (const auto& s : ALL) {
    if (s.is_starter) out.push_back(&s);
  }
  return out;
}

}  // namespace tolvary
