/*
 * Builds the game's main scene and runs it frame by frame. ready() makes the player, the
 * companion, the hud, a first place and the online client, connects their signals, then puts the
 * player where the game state says. One place is shown at a time, in world: swap_place() replaces
 * it and bind_place() hands the new one to whatever depends on it. Followers and residents are not
 * edited but removed and made again from the game state. Work that removes nodes is often
 * deferred, because the signal asking for it may come from one of them.
 */
#include "client/main/main_scene.h"

#include <cmath>
#include <numbers>

#include "base/strings.h"
#include "base/switches.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/home/pet_home.h"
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
#include "client/ui/trade_panel.h"
#include "client/ui/tutorial.h"
#include "client/world/day_cycle_view.h"
#include "client/world/locations.h"
#include "client/world/refuge.h"
#include "client/world/weather_view.h"
#include "client/world/world_area.h"
#include "engine/display.h"
#include "engine/scene_tree.h"
#include "rules/battle/battle_engine.h"
#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"
#include "rules/world/taming_session.h"

namespace tolvary {

namespace {

// The cushion under an egg on its nest, drawn beneath the egg.
class NestPillow : public Node2D {
 public:
  NestPillow() : Node2D("Pillow") {}
  void draw(Canvas& canvas) const override {
    const Color rim{0.42f, 0.25f, 0.33f};
    const Color body{0.89f, 0.5f, 0.65f};
    const Color top{0.95f, 0.66f, 0.78f};
    std::vector<Vec2> outer, inner, shine;
    // Three flattened ellipses of 20 points each, 18 degrees apart. They are drawn from the
    // largest to the smallest, so about one pixel of the rim stays visible around the body, and
    // the highlight sits one pixel higher.
    for (int i = 0; i < 20; ++i) {
      const double a = 2 * std::numbers::pi * i / 20;
      outer.push_back({std::cos(a) * 9.5, std::sin(a) * 4.5});
      inner.push_back({std::cos(a) * 8.5, std::sin(a) * 3.6});
      shine.push_back({std::cos(a) * 5.5, -1 + std::sin(a) * 1.8});
    }
    canvas.draw_polygon(outer, rim);
    canvas.draw_polygon(inner, body);
    canvas.draw_polygon(shine, top);
  }
};

}  // namespace

const std::vector<MainScene::Location>& MainScene::LOCATIONS() {
  static const std::vector<Location> table = {
      {"village", "Village"},           {"refuge", "Mon refuge"},
      {"foret", "Forêt d'Ambrelune"},   {"mare", "Mare aux Lucioles"},
      {"maison", "Maison de l'Ancien"}, {"plaine", "Plaines de Lunéa"}};
  return table;
}

// An unknown id gives an empty name, which swap_place() and travel() use as their test for a place
// that does not exist.
std::string MainScene::location_name(const std::string& id) {
  for (const Location& l : LOCATIONS())
    if (id == l.id) return l.display_name;
  return "";
}

// "--portrait" wins over "--test-mode". Test mode alone gives a zero size, which names no window
// size of its own.
Vec2 MainScene::portrait_window(const std::vector<std::string>& switches) {
  const Switches args(switches);
  if (args.has("--test-mode") && !args.has("--portrait")) return {};
  if (args.has("--portrait")) return PORTRAIT_SIZE;
  return {540, 960};
}

MainScene::MainScene(std::vector<std::string> switches, GameState* game)
    : Node2D("Main"), switches_(std::move(switches)), game_(game) {
  // A game passed in is borrowed and stays the caller's. Otherwise the scene makes its own, the
  // clock first because GameState is built on it.
  if (!game_) {
    own_clock_ = std::make_unique<Clock>();
    own_game_ = std::make_unique<GameState>(*own_clock_, GameTables::load());
    own_game_->start(switches_);
    game_ = own_game_.get();
  }
  // The helpers are only built here. Their connect() waits for connect_signals(), since the
  // screens and nodes they attach to do not exist before ready().
  refuge_life_ = std::make_unique<RefugeLife>(*this);
  encounters_ = std::make_unique<Encounters>(*this);
  hub_flows_ = std::make_unique<HubFlows>(*this);
}

// closed_ is set by a close request, which has its own final save, so the game is not saved a
// second time here. A borrowed game is left to its owner.
MainScene::~MainScene() {
  // A run that ends without a close request (a frame limit, a picture) still saves.
  if (own_game_ && !closed_) own_game_->on_close();
  if (audio_) audio_->leave();
}

PetHome* MainScene::pet_home() const { return hud ? dynamic_cast<PetHome*>(hud->pet_home) : nullptr; }

// --- Start-up ---

void MainScene::ready() {
  y_sort_enabled = true;
  // The scene's own nodes; the Hud builds every screen as it is made.
  player = make_child<Player>("Player");
  // The companion gets its game before it joins the tree, so the pointer is already set when the
  // node starts.
  lumeli = static_cast<Companion*>(add_child([this] {
    auto c = std::make_unique<Companion>("Lumeli");
    c->game = game_;
    return c;
  }()));
  camera_rig = make_child<CameraRig>("CameraRig");
  camera_rig->target = player->handle<Node2D>();
  hud = static_cast<Hud*>(add_child(std::make_unique<Hud>(game_, default_hud_screens())));
  // "Village" is where the scene starts.
  world = static_cast<WorldArea*>(add_child(Locations::make_place("village", game_)));
  // As the first child, the place comes before the player, the companion and the hud, which were
  // added earlier. swap_place() does the same for each new place.
  move_child(world, 0);

  // The runtime objects, in this order.
  day_cycle = make_child<DayCycleView>(game_->clock());
  remote_players = make_child<RemotePlayers>("RemotePlayers");
  audio_ = GameAudio::make(no_display());
  audio_->start();
  audio = audio_.get();
  weather = make_child<WeatherView>(game_->clock());
  tutorial = make_child<Tutorial>(game_->test_mode, switches_);
  // The tutorial needs the hud before its first hint, which is asked for on the next line.
  tutorial->hud = hud;
  tutorial->hint("welcome");
  OnlineClient::Options options;
  options.switches = switches_;
  online_client = make_child<OnlineClient>(*game_, options);
  hud->set_online(online_client);

  // Deferred until ready() is over, so the handlers for session messages find the remote players,
  // the hud and the flows in place.
  call_deferred([this] { wire_sessions(); });
  lumeli->target = player->handle<Node2D>();
  connect_signals();
  // The first place is bound even when the player is about to be moved elsewhere: swap_place()
  // then binds again with the right one.
  bind_place();
  // A start in the village stands on its default spawn point too, not at the map's centre
  // (inside the fountain).
  if (game_->player_location != world->location_id) {
    swap_place(game_->player_location, "");
  } else {
    player->position = world->spawn_position();
  }
  // In test mode the home does not open by itself; the switches decide what is shown, so a run
  // starts from a known view.
  if (!game_->test_mode) _open_home_first();
  if (game_->test_mode) apply_test_switches();
  // Repeated here because the branches and switches above may have moved the player. The camera
  // jumps to the player instead of gliding across the map.
  place_companion();
  camera_rig->snap();
}

void MainScene::connect_signals() {
  hud->interact_requested.connect_tracked(life(), [this] { interact(); });
  hud->world_tapped.connect_tracked(life(), [this](Vec2 at) { tap_world(at); });
  // The first companion also changes the team, so the followers are made again, deferred so that
  // the signal's sender has finished first.
  game_->companion_adopted.connect_tracked(life(), [this] {
    _open_home_first();
    call_deferred([this] { _rebuild_followers(); });
    place_companion();
  });
  game_->team_changed.connect_tracked(life(), [this] {
    _rebuild_followers();
    _respawn_residents();
  });
  game_->residents_changed.connect_tracked(life(), [this] { _respawn_residents(); });
  game_->location_changed.connect_tracked(life(), [this](const std::string& location) {
    // travel() sets the location itself, which can bring this signal back while it is still at
    // work. Without the _traveling test the place would be swapped here first, with no origin, and
    // the player would not arrive from the place just left.
    if (_traveling || !world || location == world->location_id) return;
    swap_place(location, "");
  });
  if (SceneTree* t = tree()) {
    t->close_requested.connect_tracked(life(), [this] {
      // The account client uploads, then closes the game (the final save).
      closed_ = true;
    });
    t->app_paused.connect_tracked(life(), [this] { game_->on_pause(); });
    t->app_resumed.connect_tracked(life(), [this] { game_->on_resume(); });
  }
  refuge_life_->connect();
  encounters_->connect();
  hub_flows_->connect();
}

// A session made by the account client gets its signals connected once.
void MainScene::wire_sessions() {
  // Listens for sessions still to come, then wires the one that may already exist. A session met
  // both ways is connected once, thanks to the list in wire_session().
  online_client->session_created.connect_tracked(life(), [this](OnlineSession* s) { wire_session(s); });
  wire_session(online_session());
}

void MainScene::wire_session(OnlineSession* s) {
  if (!s) return;
  // Each session is connected once; a second set of handlers would apply each message twice.
  // Handles are kept instead of bare pointers, so that a new session at a reused address does not
  // pass for one already wired.
  for (const Handle<OnlineSession>& done : wired_)
    if (done.get() == s) return;
  wired_.push_back(s->handle<OnlineSession>());
  s->players_updated.connect_tracked(life(), [this](const std::string& loc,
                                                    const std::vector<PlayersEntry>& list) {
    remote_players->update(loc, list);
  });
  // The handler keeps a handle and not s itself, and tests it before giving the session to the
  // panel.
  const Handle<OnlineSession> hs = s->handle<OnlineSession>();
  s->trade_updated.connect_tracked(life(), [this, hs](const Json& info) {
    auto* panel = dynamic_cast<TradePanel*>(hud->trade_panel);
    if (!panel || !hs) return;
    panel->session = hs.get();
    panel->update(info);
  });
  s->minigame_updated.connect_tracked(life(), [this](const Json& m) { hub_flows_->minigame_updated(m); });
  s->visit_updated.connect_tracked(life(), [this](const Json& m) { hub_flows_->visit_updated(m); });
  s->pvp_updated.connect_tracked(life(), [this](const Json& m) { encounters_->pvp_updated(m); });
  s->connected_changed.connect_tracked(life(), [this](bool on) {
    // Only the loss of the connection matters here: the other players would otherwise stay frozen
    // on the map and a trade would stay open with nobody behind it.
    if (on) return;
    remote_players->clear();
    if (hud->trade_panel) hud->trade_panel->hide();
  });
  // The server speaks in tiles and the scene in pixels, so the position goes through
  // WorldArea::at().
  s->position_corrected.connect_tracked(life(), [this](double x, double z) {
    player->position = WorldArea::at({x, z});
  });
  // The server's answer to a care act. A refusal shows its message, if it has one, and moves
  // nothing; the animations play only for an act that was accepted.
  s->care_result.connect_tracked(life(), [this](const std::string& action, bool ok,
                                                const std::string& message) {
    if (!ok) {
      if (!message.empty()) hud->toast(message);
      return;
    }
    lumeli->react(action);
    player->play_action(action);
    const std::string name = game_->companion ? game_->companion->nickname : "";
    // "feed" with a creature named Nuage gives "Nuage se régale !  (en ligne)". An action without
    // a sentence of its own shows the name alone.
    std::string text = action == "feed"    ? strf("%s se régale !", name.c_str())
                       : action == "play"  ? strf("%s s'amuse avec toi !", name.c_str())
                       : action == "clean" ? strf("%s est tout propre.", name.c_str())
                                           : name;
    hud->toast(text + "  (en ligne)");
  });
}

void MainScene::apply_test_switches() {
  const Switches args(switches_);
  if (args.has("--home")) {
    // Each species is tamed only when the game has none, so running again on the same saved game
    // adds no further creature.
    for (const char* id : {"mochi", "bourgeon"})
      if (game_->count_tamed(id) == 0) game_->tame(id);
    if (PetHome* home = pet_home()) home->open();
    if (args.has_value("--home-view=")) apply_home_view(args.value("--home-view="));
  }
  double zoom = 0;
  // A missing, unreadable, zero or negative zoom leaves the camera's own value.
  if (parse_real(args.value("--camera-zoom="), zoom) && zoom > 0) camera_rig->zoom = {zoom, zoom};
  const std::vector<std::string> spawn = split(args.value("--spawn="), ',');
  double x = 0, z = 0;
  // "--spawn=3,4" puts the player on tile (3, 4). Anything but two numbers is ignored. The
  // companion and the camera are moved along, or they would stay at the old spot.
  if (spawn.size() == 2 && parse_real(spawn[0], x) && parse_real(spawn[1], z)) {
    player->position = WorldArea::at({x, z});
    place_companion();
    camera_rig->snap();
  }
}

void MainScene::apply_home_view(const std::string& view) {
  PetHome* home = pet_home();
  if (!home) return;
  if (view == "shop") {
    // The coins are added before the shop opens, so that it shows a purse with something in it.
    game_->earn_coins(60, false);
    home->open_shop();
  } else if (view == "minigames" || view == "creatures" || view == "bag" || view == "account") {
    hub_flows_->menu_requested(view);
  } else if (view == "menu") {
    if (home->menu.root) home->menu.root->show();
  } else if (view == "garden") {
    // Leaves almost nothing of the visitor's countdown, so the garden need not be watched for long
    // before it runs out.
    home->visitor_countdown = 0.1;
    home->show_zone(1);
  } else if (view == "decor") {
    game_->place_decor("paquerettes", 190, 70);
    game_->place_decor("plante_verte", 30, 96);
    home->refresh_home();
    home->set_decorating(true);
  } else if (view == "visit") {
    // A guest visit of a fixed sample home, the host's paw pressed on the floor.
    CreatureState leafy;
    leafy.creature_uuid = "sample-feuillu";
    leafy.species_id = "bourgeon";
    leafy.nickname = "Feuillu";
    leafy.life_stage = Stage::JUVENILE;
    CreatureState hug;
    hug.creature_uuid = "sample-calin";
    hug.species_id = "mochi";
    hug.nickname = "Câlin";
    hug.life_stage = Stage::ADULT;
    const Json placed = Json::array({Json{{"id", "fontaine"}, {"x", 44}, {"y", 104}},
                                     Json{{"id", "cerisier"}, {"x", 140}, {"y", 106}},
                                     Json{{"id", "plante_rose"}, {"x", 24}, {"y", 80}}});
    // Goes through the same start_visit() as the server's "start" message, so the visit can be
    // shown with no other player connected.
    home->start_visit("guest", "Camille", Json{{"placed", placed}, {"pets", Json::array({leafy.to_dict(), hug.to_dict()})}});
    home->paw.p = {96, 92};
    home->paw.down = true;
    // Stamped with the home's own clock, so the paw counts as seen at this moment.
    home->paw.seen = home->clock;
  }
}

// --- Places ---

void MainScene::bind_place() {
  // Hands the new place to everything that keeps a pointer to it or its id. It has to run after
  // each change of world: ready() and swap_place() both do so.
  const std::string id = world->location_id;
  day_cycle->world = world->handle();
  day_cycle->apply_now();
  remote_players->clear();
  remote_players->location = id;
  hud->set_location(id);
  // A fight keeps its music; the place's own track starts only when no combat music is on.
  if (!encounters_->combat_music()) GameAudio::music(_location_track());
  weather->location = id;
  // Followers start from the player's position, which swap_place() sets only after this function
  // returns. Made right now, they would appear where the player stood in the old place.
  call_deferred([this] { _rebuild_followers(); });
  if (id == "foret" || id == "refuge" || id == "mare" || id == "plaine") tutorial->hint(id);
  // Done before the walk over the place's nodes at the end of this function, which binds the wild
  // creatures it finds.
  if (id == "refuge") _spawn_residents();
  camera_rig->set_bounds(world->bounds());
  Node2D* rest = world->rest_spot();
  // A place without a rest spot clears the handle, so the companion does not keep the one of the
  // place before.
  lumeli->rest_spot = rest ? rest->handle<Node2D>() : Handle<Node2D>();
  for (Gate* gate : world->gates()) {
    // These connections are tied to the gate's life and not to the scene's, because gates come and
    // go with their place.
    gate->travel_requested.connect_tracked(gate->life(), [this](const std::string& dest) {
      // travel() takes away the place that holds this gate, so it waits until the gate's signal
      // has finished. dest is copied, since the reference may be gone by then.
      call_deferred([this, dest] { travel(dest); });
    });
  }
  // Held in a std::function because it calls itself for each child and so needs a name it can
  // capture.
  const std::function<void(Node*)> bind = [&](Node* n) {
    if (auto* w = dynamic_cast<WildCreature*>(n)) {
      w->player = player->handle<Node2D>();
      refuge_life_->bind_wild(w);
    } else if (auto* v = dynamic_cast<Villager*>(n)) {
      v->player = player->handle<Node2D>();
    }
    for (const auto& c : n->children()) bind(c.get());
  };
  bind(world);
}

bool MainScene::swap_place(const std::string& destination, const std::string& origin) {
  if (location_name(destination).empty()) return false;
  // The next place is made before the current one is removed, so an unknown destination returns
  // false and leaves the world as it was.
  std::unique_ptr<WorldArea> next = Locations::make_place(destination, game_);
  if (!next) return false;
  if (world) {
    // Freed at the end of the frame (a gate or a creature of it may be the caller), or with
    // the scene when no frame ends first.
    leaving_.push_back(remove_child(world));
    world = nullptr;
    // The deferred call is what finally frees the old place. Until then leaving_ owns it, and code
    // still running in one of its nodes stays valid.
    call_deferred([this] { leaving_.clear(); });
  }
  world = static_cast<WorldArea*>(add_child(std::move(next)));
  move_child(world, 0);
  // Both may refer to something in the place just left, so they are emptied before the next scan
  // fills them again.
  _interaction = {};
  _tame_candidate = {};
  bind_place();
  // The player moves only once the place is bound, and the companion and the camera follow from
  // that new position, so this order matters.
  player->position = world->spawn_position(origin);
  player->velocity = {};
  place_companion();
  camera_rig->snap();
  return true;
}

bool MainScene::travel(const std::string& destination) {
  if (_traveling || location_name(destination).empty()) return false;
  // Two requests from one gate may be queued in the same frame. The second finds the player
  // already at the destination and stops here.
  if (world && destination == world->location_id) return false;
  _traveling = true;
  // The origin is read before the swap replaces world; it picks the spawn point for a player
  // coming from there.
  const std::string origin = world ? world->location_id : "";
  // Set while _traveling is true, so that the location_changed handler leaves the swap to this
  // function.
  game_->set_location(destination);
  swap_place(destination, origin);
  hud->fade_in(FADE_IN);
  hud->toast(location_name(destination));
  _traveling = false;
  return true;
}

// --- Placement and the hub ---

void MainScene::place_companion() {
  if (!lumeli || !player) return;
  // The companion stands 1.2 tiles right of the player and 0.6 below, and its old speed is dropped
  // so that it does not drift away from there.
  lumeli->position = player->position + WorldArea::at({1.2, 0.6});
  lumeli->velocity = {};
}

void MainScene::_open_home_first() {
  if (!game_->has_companion() || game_->test_mode) return;
  // The trip is queued before the opening of the home, so the home opens over the refuge and
  // closing it leaves the player there.
  if (!world || world->location_id != "refuge") call_deferred([this] { travel("refuge"); });
  call_deferred([this] {
    if (PetHome* home = pet_home()) home->open();
  });
}

void MainScene::_rebuild_followers() {
  for (auto& [uuid, f] : _followers)
    if (TeamFollower* node = f.get()) remove_child(node).reset();
  _followers.clear();
  // Tested after the old followers are gone: during a battle, or without a place, they are removed
  // and no new ones are made.
  if (!world || battle) return;
  // Followers walk in a line: the first one follows the companion and each later one the follower
  // made before it.
  Node2D* follow = lumeli;
  int k = 0;
  for (const CreaturePtr& c : game_->team_members()) {
    // lumeli already shows the companion, so it gets no second node.
    if (c == game_->companion) continue;
    auto f = std::make_unique<TeamFollower>(strf("Follower%d", k));
    f->game = game_;
    f->setup(c, follow);
    // From the player to its spot, sliding along walls: a spot inside a wall (the house's
    // doormat lies by its bottom wall) leaves the follower at the wall instead.
    f->position = player->position;
    auto* node = static_cast<TeamFollower*>(add_child(std::move(f)));
    // Each follower starts one tile further left than the last: (-1, 1.2) from the player for the
    // first, (-2, 1.2) for the second.
    node->move_with_slide(WorldArea::at({-1.0 - k, 1.2}));
    _followers[c->creature_uuid] = node->handle<TeamFollower>();
    follow = node;
    ++k;
  }
}

// A track carries the name of its place, with two exceptions: the forest and the pond share "nuit"
// at night, and the elder's house uses the refuge's music.
std::string MainScene::_location_track() const {
  const std::string id = world ? world->location_id : "village";
  if (id == "foret" || id == "mare") {
    const double hour = DayCycle::local_hour(game_->now_utc(), game_->clock().tz_offset_minutes());
    if (DayCycle::is_night(hour)) return "nuit";
  }
  if (id == "maison") return "refuge";
  return id;
}

// --- Residents ---

Vec2 MainScene::nest_tile(int k) { return {5.0 + (k % 2) * 4.0, -2.0 + (k / 2) * 3.0}; }

void MainScene::_spawn_residents() {
  // Residents are added under the place's entities and need the species table, so without either
  // of them nothing is made.
  if (!world || !world->entities || !game_->tables.species) return;
  const std::vector<CreaturePtr>& all = game_->residents;
  // Nest positions by egg index, and each egg's parents.
  std::map<const CreatureState*, Vec2> nests;
  int eggs = 0;
  // Eggs get nests in the order of the residents list, two to a row: the first three lie on tiles
  // (5, -2), (9, -2) and (5, 1). An egg that is skipped below still keeps its number, so the
  // others do not shift.
  for (const CreaturePtr& r : all)
    if (r && r->life_stage == Stage::EGG) nests[r.get()] = nest_tile(eggs++);
  // Finds the first egg that names this creature as a parent and tells through first which of the
  // two parents it is. A creature without a uuid is turned away at once, or it would match an egg
  // whose parent fields are empty.
  const auto nest_of_parent = [&](const CreatureState& c, bool& first) -> const CreatureState* {
    if (c.creature_uuid.empty()) return nullptr;
    for (const CreaturePtr& r : all) {
      if (!r || r->life_stage != Stage::EGG) continue;
      if (r->parent_a_uuid == c.creature_uuid || r->parent_b_uuid == c.creature_uuid) {
        first = r->parent_a_uuid == c.creature_uuid;
        return r.get();
      }
    }
    return nullptr;
  };
  auto* refuge = dynamic_cast<RefugeArea*>(world);
  // At least 1, so that the angle below does not divide by zero.
  const double count = double(std::max<size_t>(all.size(), 1));
  int i = 0;
  int boarders = 0;
  for (const CreaturePtr& r : all) {
    if (!r) continue;
    const SpeciesData* species = game_->tables.species->by_id(r->species_id);
    if (!species || game_->in_team(r->creature_uuid)) continue;
    const bool egg = r->life_stage == Stage::EGG;
    bool first_parent = false;
    const CreatureState* nest_egg = egg ? nullptr : nest_of_parent(*r, first_parent);
    // Only ordinary boarders count against the limit. Eggs and the parents beside them are shown
    // whatever their number.
    if (!egg && !nest_egg) {
      if (boarders >= MAX_SHOWN_BOARDERS) continue;
      ++boarders;
    }
    auto node = std::make_unique<WildCreature>(strf("Resident%d", i));
    node->species = species;
    node->game = game_;
    node->resident = true;
    node->state = r;
    node->curious = true;
    node->home_radius = 3.0;
    // The default spot lies on an ellipse around tile (0, 1). With four residents, the one with i
    // = 1 has an angle of a quarter turn and stands on (0, 3.5).
    const double a = 2 * std::numbers::pi * i / count;
    node->position = WorldArea::at({std::cos(a) * 4.0, 1.0 + std::sin(a) * 2.5});
    if (refuge) {
      // A creature whose habitat has a zone moves to that zone's centre, spread by the same angle,
      // and roams less far. A negative slot means no zone and keeps the default spot.
      const int slot = game_->zone_slot_of(game_->habitat_of(*r));
      if (slot >= 0) {
        node->position = RefugeArea::zone_center(slot) +
                         Vec2{std::cos(a) * 20, std::sin(a) * 12 + 16};
        node->home_radius = 1.8;
      }
    }
    // The nest comes last and so overrides the zone. For an egg on tile (5, -2) the first parent
    // stands on (3.6, -1.6) and the other on (6.4, -1.6), with a short radius that keeps them
    // close to it.
    if (nest_egg) {
      node->position = WorldArea::at(nests[nest_egg] + Vec2{first_parent ? -1.4 : 1.4, 0.4});
      node->home_radius = 0.8;
    } else if (egg) {
      node->position = WorldArea::at(nests[r.get()]);
    }
    node->player = player->handle<Node2D>();
    auto* made = static_cast<WildCreature*>(world->entities->add_child(std::move(node)));
    if (egg) {
      auto* pillow = static_cast<Node2D*>(made->add_child(std::make_unique<NestPillow>()));
      pillow->position = {0, -3};
      pillow->z_index = -1;
    }
    ++i;
  }
}

void MainScene::_respawn_residents() {
  // One change can raise both team_changed and residents_changed. The flag merges the requests
  // made before the deferred call runs into a single rebuild.
  if (!world || world->location_id != "refuge" || _respawn_queued) return;
  _respawn_queued = true;
  call_deferred([this] {
    _respawn_queued = false;
    // Tested again because the player may have left the refuge between the request and this call.
    if (!world || world->location_id != "refuge") return;
    if (auto* refuge = dynamic_cast<RefugeArea*>(world)) refuge->refresh_zones();
    for (Node* n : tree()->nodes_in_group("residents")) {
      // Leaves the group before it is freed. remove_child() hands the node over, and reset()
      // destroys it at once, so the new residents do not stand beside the old ones.
      n->remove_from_group("residents");
      if (Node* p = n->parent()) p->remove_child(n).reset();
    }
    _spawn_residents();
  });
}

// --- Per frame ---

bool MainScene::_online() const { return online_client && online_client->is_playing_online(); }

OnlineSession* MainScene::online_session() const {
  return online_client ? online_client->session() : nullptr;
}

void MainScene::process(double dt) {
  game_->frame(dt);
  // The open pet home covers the whole view: the place beneath it is not drawn.
  if (world) {
    const PetHome* home = pet_home();
    // Set on each frame from the home's real visibility, so the place comes back however the home
    // was closed.
    world->visible = !(home && home->is_visible_in_tree());
  }
  if (audio_) audio_->process(dt);
  if (_online() && world) {
    if (OnlineSession* s = online_session()) {
      // The position is sent in tiles, the unit in which the server's corrections come back.
      s->send_move(world->location_id, player->position / double(WorldArea::TILE),
                   player->facing_angle(), player->speed_tiles(), dt);
    }
  }
  _scan_accum += dt;
  if (_scan_accum < SCAN_PERIOD) return;
  // Starts again from zero and does not carry the excess over, so one long frame leads to a single
  // scan and not to several in a row.
  _scan_accum = 0;
  scan();
}

void MainScene::unhandled_input(const InputEvent& e) {
  // A tap acts when the finger lifts; presses and other events are left alone. The event is marked
  // as handled only when tap_world() found a use for it.
  if (e.type != InputEvent::Type::Touch || e.pressed) return;
  if (tap_world(e.position) && tree()) tree()->set_input_as_handled();
}

}  // namespace tolvary
