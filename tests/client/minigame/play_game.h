// A game on a fixed clock with the packaged tables and a Lumeli companion, and a Hud in a
// headless tree: what the minigame screens and the care room are built on in tests.
#pragma once

#include <memory>
#include <string>

#include "../world/world_game.h"
#include "client/ui/hud.h"
#include "engine/harness.h"
#include "rules/creature/species_catalog.h"

namespace tolvary::testing {

struct PlayGame {
  WorldGame g;  // outlives the tree below
  Harness h;
  Hud* hud = nullptr;

  explicit PlayGame(Vec2 view = {1200, 1400}) {
    g.game->adopt("lumeli");
    h.set_view_size(view);
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(g.game.get())));
  }
  GameState& game() { return *g.game; }
  CreaturePtr lead() { return g.game->companion; }
  // A resident of that species, hatched or still an egg, put in the team when asked.
  CreaturePtr add_member(const std::string& species, bool hatched = true, bool in_team = true) {
    auto c = std::make_shared<CreatureState>(CreatureState::create(
        *g.game->tables.species->by_id(species), "local", g.t, hatched));
    c->location = "refuge";
    g.game->residents.push_back(c);
    if (in_team) g.game->team.push_back(c->creature_uuid);
    return c;
  }
};

}  // namespace tolvary::testing
