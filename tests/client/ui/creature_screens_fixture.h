// A game with its Hud and the creature screens, headless: creatures are made through the
// game's own operations where one exists (adopt, tame), else put in the household directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/ui/breeding_screen.h"
#include "client/ui/creature_list.h"
#include "client/ui/creature_sheet.h"
#include "client/ui/hud.h"
#include "client/ui/zone_dialog.h"
#include "engine/harness.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_catalog.h"

namespace tolvary::testing {

class CreatureScreensTest : public ::testing::Test {
 protected:
  static constexpr double NOW = 1767258000.0;

  void SetUp() override {
    clock.set_time_source([] { return NOW; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    h.set_view_size({720, 1280});
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(game.get())));
    collection = hud->add_child_screen(std::make_unique<CollectionScreen>());
    list = hud->add_child_screen(std::make_unique<CreatureList>());
    zone = hud->add_child_screen(std::make_unique<ZoneDialog>());
    breeding = hud->add_child_screen(std::make_unique<BreedingScreen>());
    sheet = hud->add_child_screen(std::make_unique<CreatureSheet>());
    hud->apply_theme();
    h.step_frames(1);
  }

  // A tamed adult resident (it joins the team while there is room), fit for breeding.
  CreaturePtr adult(const std::string& species, const std::string& name) {
    CreaturePtr c = game->tame(species);
    EXPECT_TRUE(c) << species;
    if (!c) return c;
    c->nickname = name;
    for (const char* need : {"health", "happiness", "trust", "hunger", "hygiene"}) {
      c->set_need(need, 100);
    }
    return c;
  }
  // A resident outside the team.
  CreaturePtr boarder(const std::string& species, const std::string& name) {
    CreaturePtr c = adult(species, name);
    if (c) game->remove_from_team(c->creature_uuid);
    return c;
  }
  // An egg laid now in the refuge.
  CreaturePtr egg(const std::string& species, const std::string& name) {
    const SpeciesData* sp = game->tables.species->by_id(species);
    auto c = std::make_shared<CreatureState>(CreatureState::create(*sp, "", NOW, false));
    c->nickname = name;
    game->residents.push_back(c);
    return c;
  }
  static std::string id8(const CreaturePtr& c) { return c->creature_uuid.substr(0, 8); }

  Clock clock;
  std::unique_ptr<GameState> game;
  Harness h;
  Hud* hud = nullptr;
  CollectionScreen* collection = nullptr;
  CreatureList* list = nullptr;
  ZoneDialog* zone = nullptr;
  BreedingScreen* breeding = nullptr;
  CreatureSheet* sheet = nullptr;
};

}  // namespace tolvary::testing
