#include "client/main/refuge_life.h"

#include "client/main/main_scene.h"

namespace tolvary {

RefugeLife::RefugeLife(MainScene& scene) : scene_(scene) {}

void RefugeLife::connect() {}

void RefugeLife::villager_dialogue(Villager*) {}

void RefugeLife::rest_team() {}

void RefugeLife::bind_wild(WildCreature*) {}

}  // namespace tolvary
