// The 30 species in catalogue order, loaded once from the packaged resources and shared
// read-only by every game state (the server keeps one per player).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/paths.h"
#include "rules/creature/species_data.h"

namespace tolvary {

class SpeciesCatalog {
 public:
  // The catalogue order, and the only ids whose files are ever opened.
  static constexpr std::array<std::string_view, 30> SPECIES_IDS = {
      "lumeli",    "vulpyr",     "brumousse",   "axolune",   "mycelot",     "hulobraise",
      "lumirelle", "pyraile",    "champibrume", "coassin",   "libelune",    "gouttelin",
      "taupinet",  "bambouille", "kappou",      "carpillon", "ailefeu",     "carpelune",
      "mochi",     "bourgeon",   "mistigri",    "shibou",    "roussin",     "neigeon",
      "dorinet",   "piquinou",   "groinou",     "canetin",   "grenouillon", "carapon"};

  // Reads <resources>/species/<id>.json for every id of SPECIES_IDS on the first call for that
  // folder, and hands the same catalogue to every later call. A missing or unreadable file
  // leaves its species out, with a warning in load_errors() and the log.
  static std::shared_ptr<const SpeciesCatalog> load(const std::string& resources = resources_dir());

  // A catalogue of species already made (tests, tools), kept in the order given.
  explicit SpeciesCatalog(std::vector<SpeciesData> species,
                          std::vector<std::string> load_errors = {});

  // The species in catalogue order.
  const std::vector<SpeciesData> ALL;

  // The first species with that id, or nullptr: how every reader recognises an unknown id.
  const SpeciesData* by_id(std::string_view species_id) const;
  // Species with first_egg set, in catalogue order.
  std::vector<const SpeciesData*> first_eggs() const;
  // Species with is_starter set, in catalogue order.
  std::vector<const SpeciesData*> starters() const;

  // French texts of the problems met while loading ("" entries never).
  const std::vector<std::string>& load_errors() const { return load_errors_; }

 private:
  std::vector<std::string> load_errors_;
};

}  // namespace tolvary
