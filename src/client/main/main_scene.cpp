#include "client/main/main_scene.h"

#include <cmath>

#include "base/strings.h"
#include "base/switches.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/main/encounters.h"
#include "client/main/hub_flows.h"
#include "client/main/refuge_life.h"
#include "client/npc/villager.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/online/remote_players.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "client/ui/hud_screens.h"
#include "client/ui/tutorial.h"
#include "client/world/day_cycle_view.h"
#include "client/world/locations.h"
#include "client/world/weather_view.h"
#include "client/world/world_area.h"
#include "engine/display.h"
#include "engine/scene_tree.h"
#include "rules/battle/battle_engine.h"
#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"
#include "rules/world/taming_session.h"

namespace tolvary {

const std::vector<MainScene::Location>& MainScene::LOCATIONS() {
  static const std::vector<Location> table = {
      {"village", "Village"},           {"refuge", "Mon refuge"},
      {"foret", "Forêt d'Ambrelune"},   {"mare", "Mare aux Lucioles"},
      {"maison", "Maison de l'Ancien"}, {"plaine", "Plaines de Lunéa"}};
  return table;
}

std::string MainScene::location_name(const std::string& id) {
  for (const Location& l : LOCATIONS())
    if (id == l.id) return l.display_name;
  return "";
}

MainScene::MainScene(std::vector<std::string> switches, GameState* game)
    : Node2D("Main"), switches_(std::move(switches)), game_(game) {
  if (!game_) {
    own_clock_ = std::make_unique<Clock>();
    own_game_ = std::make_unique<GameState>(*own_clock_, GameTables::load());
    own_game_->start(switches_);
    game_ = own_game_.get();
  }
  refuge_life_ = std::make_unique<RefugeLife>(*this);
  encounters_ = std::make_unique<Encounters>(*this);
  hub_flows_ = std::make_unique<HubFlows>(*this);
}

MainScene::~MainScene() {
  if (audio_) audio_->leave();
}

void MainScene::ready() {
  y_sort_enabled = true;
  player = make_child<Player>("Player");
  lumeli = static_cast<Companion*>(add_child([this] {
    auto c = std::make_unique<Companion>("Lumeli");
    c->game = game_;
    return c;
  }()));
  camera_rig = make_child<CameraRig>("CameraRig");
  camera_rig->target = player->handle<Node2D>();
  hud = static_cast<Hud*>(add_child(std::make_unique<Hud>(game_, default_hud_screens())));

  day_cycle = make_child<DayCycleView>(game_->clock());
  remote_players = make_child<RemotePlayers>("RemotePlayers");
  audio_ = GameAudio::make(no_display());
  audio_->start();
  audio = audio_.get();
  weather = make_child<WeatherView>(game_->clock());
  tutorial = make_child<Tutorial>(game_->test_mode, switches_);
  tutorial->hud = hud;
  tutorial->hint("welcome");
  OnlineClient::Options options;
  options.switches = switches_;
  online_client = make_child<OnlineClient>(*game_, options);

  lumeli->target = player->handle<Node2D>();
  refuge_life_->connect();
  encounters_->connect();
  hub_flows_->connect();

  std::string start = game_->player_location;
  if (location_name(start).empty()) start = "village";
  auto place = Locations::make_place(start, game_);
  world = static_cast<WorldArea*>(add_child(std::move(place)));
  move_child(world, 0);
  day_cycle->world = world->handle();
  day_cycle->apply_now();
  weather->location = start;
  camera_rig->set_bounds(world->bounds());
  player->position = world->spawn_position();
  place_companion();
  camera_rig->snap();
}

void MainScene::process(double dt) {
  game_->frame(dt);
  if (audio_) audio_->process(dt);
}

bool MainScene::travel(const std::string&) { return false; }

bool MainScene::tap_world(Vec2) { return false; }

void MainScene::interact() {}

WildCreature* MainScene::nearest_resident() { return nullptr; }

bool MainScene::near_garden() { return false; }

bool MainScene::_online() const { return online_client && online_client->is_playing_online(); }

OnlineSession* MainScene::online_session() const {
  return online_client ? online_client->session() : nullptr;
}

void MainScene::_rebuild_followers() {}

void MainScene::_respawn_residents() {}

void MainScene::_open_home_first() {}

std::string MainScene::_location_track() const {
  const std::string id = world ? world->location_id : "village";
  if (id == "foret" || id == "mare") {
    const double hour = DayCycle::local_hour(game_->now_utc(), game_->clock().tz_offset_minutes());
    if (DayCycle::is_night(hour)) return "nuit";
  }
  if (id == "maison") return "refuge";
  return id;
}

void MainScene::place_companion() {
  if (!lumeli || !player) return;
  lumeli->position = player->position + WorldArea::at({1.2, 0.6});
  lumeli->velocity = {};
}

void MainScene::scan() {}

void MainScene::choose_interaction() {}

}  // namespace tolvary
