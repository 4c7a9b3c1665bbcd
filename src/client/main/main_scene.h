// The main scene: the root of the game once "Jouer" is pressed. It owns the current place and
// swaps it on travel, places the player, the companion and the team's followers, shows the
// refuge's residents, scans five times a second for what the player can do next, turns taps
// on the world into interactions, opens the pet home as the hub, and picks for every flow
// between the local game state and the game server (`_online`).
//
// The flows live in three helpers it owns: RefugeLife (care, garden, quests, breeding, team),
// Encounters (taming, battles, duels) and HubFlows (the hub's menu, minigames, visits,
// trades). Each makes its own signal connections in `connect()`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "engine/canvas_item.h"
#include "engine/node.h"

namespace tolvary {

class BattleEngine;
class CameraRig;
class Clock;
class Companion;
class DayCycleView;
class Encounters;
class GameAudio;
class GameState;
class Hud;
class HubFlows;
class OnlineClient;
class OnlineSession;
struct InputEvent;
class PetHome;
class Player;
class RefugeLife;
class RemotePlayers;
class TamingSession;
class TeamFollower;
class Tutorial;
class WeatherView;
class WildCreature;
class WorldArea;

class MainScene : public Node2D {
 public:
  static constexpr double TAME_RANGE = 3.5;
  static constexpr double TALK_RANGE = 3.5;
  static constexpr double TAP_PICK = 1.6;
  static constexpr double TRADE_RANGE = 5.0;
  static constexpr int MAX_SHOWN_BOARDERS = 16;
  static constexpr double SCAN_PERIOD = 0.2;
  static constexpr double REST_REACH = 2.5;
  static constexpr double COMPUTER_REACH = 2.5;
  static constexpr double ZONE_REACH = 3.2;
  static constexpr double ZONE_SORT_EXTRA = 0.5;
  static constexpr double GARDEN_REACH = 3.0;
  static constexpr double SHOT_DELAY = 2.5;
  static constexpr double FADE_IN = 0.45;
  static constexpr Vec2 PORTRAIT_SIZE{720, 1280};

  struct Location {
    const char* id;
    const char* display_name;
  };
  static const std::vector<Location>& LOCATIONS();
  // The display name of a place id, "" for an unknown one.
  static std::string location_name(const std::string& id);

  // The window size the game opens with: none (keep the default) in test mode without
  // "--portrait", the portrait size with it, else 540 x 960. The canvas is always portrait.
  static Vec2 portrait_window(const std::vector<std::string>& switches);
  // The nest tile of the k-th egg: two columns, a new row every two eggs.
  static Vec2 nest_tile(int k);

  // With no game given the scene makes its own (clock and tables) and starts it with the
  // switches; a given game is already started and must outlive the scene.
  explicit MainScene(std::vector<std::string> switches, GameState* game = nullptr);
  ~MainScene() override;

  GameState& game() { return *game_; }
  const std::vector<std::string>& switches() const { return switches_; }

  // --- Nodes ---
  Player* player = nullptr;
  Companion* lumeli = nullptr;
  Hud* hud = nullptr;
  CameraRig* camera_rig = nullptr;
  WorldArea* world = nullptr;  // the current place, always the first child
  DayCycleView* day_cycle = nullptr;
  RemotePlayers* remote_players = nullptr;
  GameAudio* audio = nullptr;
  WeatherView* weather = nullptr;
  Tutorial* tutorial = nullptr;
  OnlineClient* online_client = nullptr;

  // --- Controller state ---
  std::shared_ptr<TamingSession> session;
  std::shared_ptr<BattleEngine> battle;
  Handle<WildCreature> battle_creature;
  Handle<WildCreature> taming_creature;
  Handle<WildCreature> _tame_candidate;
  int64_t _trade_target = -1;
  // The chosen interaction; an empty kind is none.
  struct Interaction {
    std::string kind;
    Handle<Node2D> node;
    std::string label;
    bool empty() const { return kind.empty(); }
  };
  Interaction _interaction;
  std::map<std::string, Handle<TeamFollower>> _followers;
  Vec2 _battle_spot;
  std::string _battle_active_uuid;
  bool _respawn_queued = false;
  std::string duel_id;
  Json _duel_reward = Json::object();
  int _pvp_side = -1;
  std::string _pvp_partner;
  double _scan_accum = 0;
  bool _traveling = false;
  // The duo round asked for or joined (its marks and seed are the minigame flow's).
  std::string _mg_game;
  std::string _mg_uuid;
  int64_t _mg_friend = -1;

  // --- Operations ---
  // Goes to another place; false while travelling, for an unknown or the current place.
  bool travel(const std::string& destination);
  // Acts on a tap at a screen position; true when the tap was used.
  bool tap_world(Vec2 screen_pos);
  // Runs the current interaction.
  void interact();
  // The resident the player stands by (in the refuge, nearer than the companion), or null.
  WildCreature* nearest_resident();
  bool near_garden();
  // The routing rule: online exactly while the account client plays online.
  bool _online() const;
  // The session of online play, or null.
  OnlineSession* online_session() const;
  void _rebuild_followers();
  void _respawn_residents();
  void _open_home_first();
  std::string _location_track() const;
  void place_companion();
  // The scan (tame candidate, trade target, garden, quest marks, interaction, music).
  void scan();
  void choose_interaction();

  // The Hud's pet home (null without one).
  PetHome* pet_home() const;
  // Shows the refuge's residents (boarders, eggs on their nests, nesting parents).
  void _spawn_residents();
  // Replaces the current place (an unknown id changes nothing) and puts the player on the
  // arrival marker for `origin`; false when nothing changed.
  bool swap_place(const std::string& destination, const std::string& origin);

  RefugeLife& refuge_life() { return *refuge_life_; }
  Encounters& encounters() { return *encounters_; }
  HubFlows& hub_flows() { return *hub_flows_; }

  void ready() override;
  void process(double dt) override;
  void unhandled_input(const InputEvent& event) override;

 private:
  void connect_signals();
  void bind_place();
  void wire_sessions();
  void wire_session(OnlineSession* session);
  void apply_test_switches();
  void apply_home_view(const std::string& view);
  struct Option {
    double sort;
    Interaction interaction;
  };
  std::vector<Option> gather_options();


  std::vector<std::string> switches_;
  std::unique_ptr<Clock> own_clock_;
  std::unique_ptr<GameState> own_game_;
  GameState* game_ = nullptr;
  std::unique_ptr<GameAudio> audio_;
  std::unique_ptr<RefugeLife> refuge_life_;
  std::unique_ptr<Encounters> encounters_;
  std::unique_ptr<HubFlows> hub_flows_;
  std::vector<Handle<OnlineSession>> wired_;
  std::vector<std::unique_ptr<Node>> leaving_;  // places swapped out this frame
  bool closed_ = false;
};

}  // namespace tolvary
