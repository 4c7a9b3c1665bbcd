#include "client/main/hub_flows.h"

#include "client/main/main_scene.h"

namespace tolvary {

HubFlows::HubFlows(MainScene& scene) : scene_(scene) {}

void HubFlows::connect() {}

void HubFlows::meet_player(int64_t) {}

void HubFlows::minigame_updated(const Json&) {}

void HubFlows::visit_updated(const Json&) {}

void HubFlows::menu_requested(const std::string&) {}

}  // namespace tolvary
