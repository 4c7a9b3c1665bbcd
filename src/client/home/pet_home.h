// The pet home: the hub screen, two rooms side by side (bedroom 0..160, garden 160..320 room
// px) drawn at a whole-number scale, where the team lives. The Hud makes it with setup(hud);
// it changes the game only through its `care` signal and the home-action route (`actions`,
// else the local rules of home_action_local).
#pragma once

#include <functional>
#include <map>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/signal.h"
#include "base/task.h"
#include "client/home/home_pet.h"
#include "client/home/home_visit.h"
#include "client/ui/hud.h"
#include "engine/texture.h"
#include "net/act_result.h"
#include "rules/home/home_record.h"

namespace tolvary {

class ActSender;
class GameState;
class HomeFront;

// Where the rooms land on a screen of that size (see PetHome::layout).
struct HomeLayout {
  double k = 4;
  double scene_h = 112;
  double tray_top = 600;
  Vec2 origin;
};

class PetHome : public ChildScreen {
 public:
  static constexpr Vec2 SCENE_SIZE{320, 112};
  static constexpr double ROOM_W = 160;
  static constexpr double ZONE_W = 160;
  static constexpr double TOP_H = 92;
  static constexpr double TRAY_H = 124;
  static constexpr double SLOT = 96;
  static constexpr double GAP = 14;
  static constexpr double SWIPE = 70;
  static constexpr Color BACK{0.2f, 0.15f, 0.22f};
  static constexpr Color INK{0.16f, 0.11f, 0.2f};
  static constexpr Color PAPER{0.98f, 0.9f, 0.8f};
  static constexpr Vec2 CUSHION{132, 96};
  static constexpr Vec2 EGG_AT{132, 98};
  static constexpr Vec2 GIFT_AT{296, 100};
  static constexpr Vec2 BALL_START{40, 100};
  static constexpr double STROKE_NEEDED = 110;
  static constexpr double RUB_NEEDED = 140;
  static constexpr double CARE_COOLDOWN = 4;
  static constexpr double CARRY_MS = 350;
  static constexpr double HATCH_NEEDED = 70;
  static constexpr int HATCH_TAPS = 6;
  static constexpr double HATCH_AUTO = 20;
  static constexpr double VISIT_FIRST = 25;
  static constexpr double VISIT_STAY = 70;
  static constexpr double BALL_THROW_MAX = 220;
  static constexpr double PAW_EVERY = 0.1;    // tick-clock seconds between two paw motions
  static constexpr double PETS_EVERY = 0.2;   // frame seconds between two host reports
  static constexpr double PAW_SHOWN = 3;      // screen seconds a paw stays after its message
  static constexpr double OWN_THROW = 1.5;    // seconds a guest's ball runs on its own
  static constexpr const char* HATCHED_FILE = "hatched.json";
  static constexpr const char* ART = "assets/licensed/loomcrafts/";

  struct Ball {
    Vec2 p{40, 100};
    Vec2 v;
    double h = 0;
    double vh = 0;
  };
  struct FloorFood {
    std::string id;
    Vec2 p;
  };
  struct Particle {
    std::string kind;  // "heart", "zzz", "bubble", "text"
    Vec2 p;            // screen px
    Vec2 v;
    double life = 1;
    double max = 1;
    std::string text;
  };
  struct Visit {
    std::string role;  // "" none, "host" or "guest"
    std::string partner;
  };
  // The partner's finger, in room px, with the screen-clock second of its last message.
  struct Paw {
    Vec2 p{-100, -100};
    bool down = false;
    double seen = -10;
  };

  PetHome();
  ~PetHome() override;

  void setup(Hud& hud) override;
  void open() override;
  void close_home();
  void set_decorating(bool on);
  void show_zone(int z);
  void open_shop();

  // --- signals and what the main scene hands in ---
  Signal<const std::string&, const std::string&> care;  // uuid, action
  Signal<const std::string&> menu_requested;
  // The main scene fills these three at start-up; the screen never reaches the online layer
  // any other way.
  // `actions(kind, args)`: runs a home action (decor_*, rename, trick, home_gift,
  //   adopt_visitor, visit_list, visit_request, visit_end) and answers its ActResult: online
  //   the act's result, offline home_action_local. Unset, the screen runs home_action_local.
  std::function<Task<ActResult>(std::string, Json)> actions;
  // `can_visit()`: whether the player plays online (the main scene's routing rule); polled
  //   every 0.5 s of the screen clock and at each visit start and end to show "Visiter".
  std::function<bool()> can_visit;
  // `send_visit(type, data)`: sends one relay ("visit_paw", "visit_pets", "visit_gesture")
  //   with its data, fire and forget; the main scene passes it to the session only while
  //   online. Called only during a visit, at most RelayBudget::FRAMES times a second.
  std::function<void(const std::string&, const Json&)> send_visit;
  // Fills `actions` from an act sender (the online route); null clears it.
  void use_act_sender(ActSender* sender);

  // --- the local rules of the home actions ---
  static ActResult home_action_local(GameState& game, const std::string& kind, const Json& args);

  // --- visits (the main scene calls these on the server's "visit" messages) ---
  // The "Visiter" button: shows the list of players who can be visited.
  void open_visit_list();
  // Asks the server for a visit to that player.
  void request_visit(int64_t id);
  // The server's "start": role "guest" (home is the host's VisitPayload) or "host" (home {}).
  void start_visit(const std::string& role, const std::string& partner, const Json& home);
  // local: the screen's own "Fin de la visite"; else the server's "end" with its message.
  void end_visit(bool local, const std::string& message);
  // Every relayed "visit_paw", "visit_pets" and "visit_gesture" (the whole message, with "t").
  void on_visit_message(const Json& message);
  bool visit_on() const { return !visit.role.empty(); }
  // The partner's paw is drawn: a visit is on and its last message is under 3 s old.
  bool paw_shown() const;

  // --- first egg ---
  static bool needs_hatch(const GameState& game, const CreatureState& record);
  static void mark_hatched(const GameState& game, const std::string& uuid);
  // Forgets the loaded hatched set (tests).
  static void reset_hatched();

  // --- geometry ---
  static HomeLayout compute_layout(Vec2 view, double top_h, double safe_bottom, double camera_x);
  void layout();
  Vec2 to_screen(Vec2 p) const { return origin + p * k; }
  Vec2 to_room(Vec2 s) const { return (s - origin) * (1.0 / k); }
  std::vector<Rect2> floors() const;
  Rect2 ball_area() const;
  Rect2 zone_rect() const;
  std::vector<std::string> tray() const;
  Rect2 slot_rect(int i, int n) const;
  int tray_capacity() const;
  double view_w() const;
  bool is_guest() const { return visit.role == "guest"; }
  std::vector<PlacedDecor> placed_list() const;
  std::vector<Vec2> nap_spots() const;
  bool ball_moving() const;
  std::vector<std::string> learned_tricks(const HomePet& pet) const;

  // --- behaviour ---
  void rebuild();
  void rebuild_from(const std::vector<std::shared_ptr<CreatureState>>& records);
  void refresh_home();
  void refresh_hint();
  void refresh_card();
  void refresh_visit_buttons();
  void select(HomePet* pet);
  void open_name(HomePet* pet);
  void open_name_for(const std::string& uuid);
  void confirm_name();
  void give_care(HomePet& pet, const std::string& action);
  void start_hatch(HomePet& pet);
  void adopt_selected();
  void open_gift();
  void step_ball(double dt);
  void step_visitor(double dt);
  void step_pet(HomePet& pet, double dt);
  void drop_carried();
  // Runs a home action; `then` gets the answer after the toast and the refresh.
  void home_action(const std::string& kind, Json args,
                   std::function<void(const ActResult&)> then = {});

  // --- input ---
  void press(Vec2 at);
  void move(Vec2 at);
  void release(Vec2 at);
  void follow_host(HomePet& pet, double dt);
  void step_visit(double dt);
  void gui_input(const InputEvent& event) override;
  void process(double dt) override;
  void draw(Canvas& canvas) const override;
  void draw_front(Canvas& canvas) const;

  // --- screen state ---
  double k = 4;
  Vec2 origin;
  double scene_h = 112;
  double top_h = TOP_H;
  double tray_top = 600;
  int view = 0;
  double camera_x = 0;
  bool decorating = false;
  int decor_page = 0;
  std::vector<HomePet*> pets;
  HomePet* visitor = nullptr;
  HomePet* selected = nullptr;
  Ball ball;
  std::vector<FloorFood> floor_food;
  std::vector<Particle> particles;
  Visit visit;
  Paw paw;
  std::vector<PlacedDecor> host_placed;  // the host's decor, shown during a guest visit
  double clock = 0;        // advances only while shown
  double ticks = 0;        // the tick clock (seconds), always running
  bool busy = false;
  double visitor_countdown = VISIT_FIRST;
  std::string name_uuid;  // the creature being named

  // Press state.
  bool pressed = false;
  Vec2 pointer;
  Vec2 press_point;
  double press_time = 0;
  double moved = 0;
  Vec2 velocity;
  double turn = 0;
  std::string dragging;
  HomePet* touched = nullptr;
  HomePet* carried = nullptr;

  // Named parts.
  Hud* hud = nullptr;
  Node2D* pets_layer = nullptr;
  HomeFront* front = nullptr;
  VBoxContainer* top = nullptr;
  Label* coins_label = nullptr;
  Label* hint_label = nullptr;
  Button* visit_button = nullptr;
  Button* shop_button = nullptr;
  Button* decor_button = nullptr;
  Button* menu_button = nullptr;
  PanelContainer* card = nullptr;
  Label* card_text = nullptr;
  Button* rename_button = nullptr;
  Button* adopt_button = nullptr;
  Hud::Overlay shop{};
  Label* shop_coins = nullptr;
  GridContainer* shop_grid = nullptr;
  Hud::Overlay naming{};
  LineEdit* name_edit = nullptr;
  Hud::Overlay visit_panel{};
  VBoxContainer* visit_list = nullptr;
  Hud::Overlay menu{};

 private:
  GameState* game() const;
  HomePet* pet_at(Vec2 screen) const;
  int placed_at(Vec2 room) const;
  void spawn(const std::string& kind, Vec2 screen, Vec2 v, double life,
             const std::string& text = "");
  void hearts_from(const HomePet& pet, double speed, double life);
  void burst(Vec2 screen, int n, double sx, double vy0, double vy1, double life);
  void release_drag(const std::string& id, Vec2 at, Vec2 room);
  std::string trick_gesture(Vec2 at) const;
  void do_trick(HomePet& pet, const std::string& trick);
  void fill_shop();
  void build_shop_cells();
  void relay_paw(Vec2 room, bool down);
  void relay_gesture(Json data);
  void flush_relays();
  void draw_paw(Canvas& canvas) const;
  void clear_visit_list();
  void fill_visit_list(const ActResult& r);
  Task<void> send_and_forget(std::string kind, Json args);
  void remove_visitor();
  void refresh_decor();
  void place_pictures();
  void arrive(HomePet& pet);
  void decide(HomePet& pet);
  double rnd(double a, double b);
  Task<void> route_task(std::string kind, Json args, std::function<void(const ActResult&)> then);
  void finish_action(const ActResult& r, const std::function<void(const ActResult&)>& then);
  TextureRef decor_picture(const std::string& id, Rect2* region) const;
  const Texture* item_texture(const std::string& id) const;
  TextureRef scene_picture(bool night) const;
  mutable TextureRef scene_tex_;
  mutable double scene_tex_h_ = -1;
  mutable double scene_tex_k_ = -1;
  mutable int scene_tex_night_ = -1;

  std::mt19937 rng_{std::random_device{}()};
  int64_t last_coins_ = -1;
  double card_accum_ = 0;
  std::vector<Sprite2D*> decor_nodes_;
  std::vector<int> decor_index_;  // placed index of each picture node
  std::vector<int> flat_index_;   // placed indices of flat decor
  TextureRef bedroom_, nature_, bubble_hungry_, bubble_love_, heart_, zzz_;
  std::map<std::string, TextureRef> items_;
  mutable std::map<std::string, TextureRef> sheets_;
  std::vector<Handle<Node>> connections_owner_;
  // Visit relays.
  RelayBudget relay_budget_;
  double pets_accum_ = 0;
  double last_paw_at_ = -1e9;  // tick clock
  double own_throw_ = 0;       // guest: seconds left of its own ball throw
  std::optional<Json> pending_paw_;
  std::deque<Json> pending_gestures_;
  size_t team_conn_ = 0, home_conn_ = 0;
};

}  // namespace tolvary
