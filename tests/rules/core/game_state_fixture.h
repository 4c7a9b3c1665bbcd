// A game state on a stepped clock with two small species and a private data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/paths.h"
#include "base/random.h"
#include "rules/core/game_state.h"

namespace tolvary::testing {

inline SpeciesData test_species(const std::string& id, bool starter) {
  SpeciesData s;
  s.species_id = id;
  s.display_name = id == "lumeli" ? "Lumeli" : "Bulle";
  s.affinities = {"Lumière"};
  s.is_starter = starter;
  s.incubation_hours = 2.0;
  return s;
}

struct GameFixture {
  // 2026-01-01 09:00:00 UTC, with a time-zone offset of 0: local hour 9.
  double t = 1767258000.0;
  std::filesystem::path dir;
  Clock clock;
  std::shared_ptr<CreatureBalance> balance = std::make_shared<CreatureBalance>();
  std::unique_ptr<GameState> game;

  GameFixture() {
    dir = std::filesystem::temp_directory_path() / ("tolvary_gs_" + random_hex(10));
    std::filesystem::create_directories(dir);
    set_user_data_dir(dir.string());
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    rebuild();
  }
  ~GameFixture() {
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void rebuild() {
    GameTables tables;
    tables.species = std::make_shared<SpeciesCatalog>(std::vector<SpeciesData>{
        test_species("lumeli", true), test_species("bulle", false)});
    tables.balance = balance;
    game = std::make_unique<GameState>(clock, tables);
  }

  const SpeciesData& lumeli() const { return *game->tables.species->by_id("lumeli"); }

  // A resident of species "bulle" added straight to the household.
  CreaturePtr add_resident(bool hatched = true) {
    auto c = std::make_shared<CreatureState>(
        CreatureState::create(*game->tables.species->by_id("bulle"), "local", t, hatched));
    c->location = "refuge";
    game->residents.push_back(c);
    return c;
  }
};

}  // namespace tolvary::testing
