#include "client/main/encounters.h"

#include "client/main/main_scene.h"

namespace tolvary {

Encounters::Encounters(MainScene& scene) : scene_(scene) {}

void Encounters::connect() {}

void Encounters::pvp_updated(const Json&) {}

bool Encounters::start_duel(const std::string&) { return false; }

bool Encounters::combat_music() const { return false; }

}  // namespace tolvary
