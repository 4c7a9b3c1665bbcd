// The interface layer of the main scene ("Hud"): a canvas layer above the world holding the
// world HUD, the toast and the dialogue box, the game's own screens and the child screens.
//
// Every screen is built in code from the widget kit below (the `_`-prefixed factories, kept
// with their leading underscore because every screen calls them). Each factory makes the
// control, adds it to `parent` (named `name` when given) and answers it.
//
// Overlay screens all have one shape (`_overlay`): a full-screen dimming rectangle that
// takes every touch, a centring container in it, one panel in that, and a vertical box with
// the content. A screen opens and closes by showing and hiding the rectangle (or itself, when
// the screen is that layer: OverlayBase, overlay_base.h); `fit_panels` scales the centring
// container down when the panel would not fit the view.
//
// Child screens (`ChildScreen`) are made by their constructor, then `setup(hud)` builds them
// hidden from the kit; the Hud adds them as its children and gives them the theme once
// everything is built.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/canvas_item.h"
#include "engine/containers.h"
#include "engine/label.h"
#include "engine/line_edit.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "rules/creature/creature_state.h"
#include "rules/genetics/genome.h"

namespace tolvary {

class GameState;
class Hud;
class TouchJoystick;
class TamingView;
class BattleView;
class Updater;
class OnlineClient;
struct HudScreens;

class ChildScreen : public Control {
 public:
  using Control::Control;
  // Keeps the Hud, builds the screen hidden from the kit and connects its own signals.
  virtual void setup(Hud& hud) = 0;
  // Shows the screen (screens that open from the world HUD's buttons).
  virtual void open() {}
};

// The dialogue box: a press on it outside its buttons hides it.
class DialoguePanel : public PanelContainer {
 public:
  using PanelContainer::PanelContainer;
  void gui_input(const InputEvent& event) override;
};

class Hud : public CanvasLayer {
 public:
  static constexpr Color PANEL_BG{0.17f, 0.13f, 0.29f, 0.9f};
  static constexpr Color TEXT{0.98f, 0.96f, 1.0f};
  static constexpr Color DIM{0.1f, 0.08f, 0.2f, 0.6f};
  static constexpr Color TOAST_OUTLINE{0.17f, 0.13f, 0.29f};
  static constexpr double TOAST_HOLD = 1.8;
  static constexpr double TOAST_FADE = 0.6;
  // The toast's top below the safe area; over the pet home, this far below its top bar.
  static constexpr double TOAST_TOP = 70;
  static constexpr double HOME_TOAST_GAP = 10;
  static constexpr double FIT_INTERVAL = 0.15;
  static constexpr double MARGIN = 16;

  // `state` may be null (no companion then): the kit alone needs no game. The game's Hud
  // takes every screen from `screens` (default_hud_screens()); without it the Hud holds the
  // world HUD and its messages only, and a test adds the one screen it drives.
  explicit Hud(GameState* state = nullptr);
  Hud(GameState* state, const HudScreens& screens);
  ~Hud() override;

  GameState* game() const { return state_; }

  // --- Intents for the main scene ---
  Signal<> tame_requested;
  Signal<const std::string&> taming_action;  // "treat", "play", "soothe" or "observe"
  Signal<> taming_left;
  Signal<> challenge_requested;
  Signal<const std::string&> battle_action;  // a battle action string or "forfeit"
  Signal<> harvest_requested;
  Signal<const std::string&> cook_requested;  // recipe id
  Signal<const std::string&, const std::string&> breed_requested;  // uuid a, uuid b
  Signal<> interact_requested;
  Signal<Vec2> world_tapped;
  Signal<int, const std::string&> plant_requested;  // plot index, crop id
  Signal<const std::string&, const std::string&> refuge_care;     // uuid, action
  Signal<const std::string&, const std::string&> team_requested;  // "lead"/"remove"/"add", uuid
  Signal<int, const std::string&> zone_requested;                 // slot, element
  Signal<const std::string&> release_requested;                   // uuid
  Signal<const std::string&> remedy_requested;                    // uuid, "" for the companion

  // --- World HUD operations (the main scene calls these) ---
  void set_interaction(const std::string& label);
  void open_encounter(const std::string& creature_name);
  void set_tame_target(const std::string& creature_name);
  void show_observation(const std::string& creature_name, double value);
  void fade_in(double duration = 0.45);
  void set_focus(std::shared_ptr<CreatureState> creature);
  void set_location(const std::string& place);
  void set_trade_target(const std::string&) {}
  // Forwarded to the screens (nothing when the screen is missing).
  void open_garden();
  std::string garden_label() const;
  void open_sheet(std::shared_ptr<CreatureState> creature);
  void open_refuge(bool computer = false);
  void open_zone(int slot);
  void set_online(OnlineClient* client);
  void toggle_bag();
  void toggle_account();
  void toggle_collection();
  void toggle_creature_list();
  void open_sheet();
  // Shows the picker, the world HUD group and the needs panel for the situation.
  void _update_mode();
  // The creature the header and needs show: the focus, else the companion (null for none).
  const CreatureState* shown() const;
  // Updater toasts.
  void connect_updater(Updater& updater);
  void unhandled_input(const InputEvent& event) override;

  // --- Header card and needs panel ---
  struct NeedRow {
    const char* key;
    const char* caption;
    Color color;
  };
  static const std::array<NeedRow, 6> NEED_ROWS;
  static const char* const CREDITS_TEXT;
  void set_header_expanded(bool on);
  bool header_expanded() const;
  void _refresh();
  void _refresh_header();
  void _refresh_quest_label();

  // Child screens and the Hud's own screens.
  ChildScreen* pet_home = nullptr;
  ChildScreen* care_room = nullptr;
  ChildScreen* minigame_panel = nullptr;
  ChildScreen* trade_panel = nullptr;
  ChildScreen* collection = nullptr;
  ChildScreen* creature_list = nullptr;
  ChildScreen* zone_dialog = nullptr;
  ChildScreen* breeding_panel = nullptr;
  ChildScreen* sheet_screen = nullptr;
  ChildScreen* bag_screen = nullptr;
  ChildScreen* garden_screen = nullptr;
  ChildScreen* account_screen = nullptr;
  // The encounter views (taming_view.h, battle_view.h).
  TamingView* taming_panel = nullptr;
  BattleView* battle_view = nullptr;
  bool battle_locked = false;
  PanelContainer* debug_panel = nullptr;
  ColorRect* starter_picker = nullptr;
  TouchJoystick* joystick = nullptr;
  std::shared_ptr<CreatureState> focus;
  std::string location = "village";
  // The debug clock panel shows (debug builds off a phone; tests turn it on).
  bool debug_allowed = false;

  // --- Widget kit ---
  // A panel framed with the skin's panel box; a background other than PANEL_BG tints the
  // frame (the background itself is never painted).
  PanelContainer* _panel(Node* parent, Color background = PANEL_BG, const std::string& name = "");
  // A label of that size and colour that lets touches through.
  Label* _label(Node* parent, const std::string& text, int size, Color color = TEXT,
                const std::string& name = "");
  // A skinned button (124 x 84, font 22, never focused) calling `callback` when pressed.
  Button* _action_button(Node* parent, const std::string& text, std::function<void()> callback,
                         const std::string& name = "");
  // The small one: 88 x 52, font 18.
  Button* _debug_button(Node* parent, const std::string& text, std::function<void()> callback,
                        const std::string& name = "");
  // A skinned bar of that minimum size, range 0..100, no text.
  ProgressBar* _bar(Node* parent, Color color, Vec2 size, const std::string& name = "");
  // A one-line field, 520 x 54, font 20, showing the placeholder while empty.
  LineEdit* _field(Node* parent, const std::string& placeholder, bool secret = false,
                   const std::string& name = "");
  // Takes all free height of a vertical box; lets touches through.
  Control* _spacer(Node* parent);
  // The overlay-screen shape, hidden; `root` is what opens and closes the screen.
  struct Overlay {
    ColorRect* root;
    CenterContainer* center;
    PanelContainer* panel;
    VBoxContainer* box;
  };
  Overlay _overlay(Node* parent, const std::string& name, double panel_min_width, int gap = 10);
  // The same shape inside `root` itself (the rectangle above, or a screen that draws its own
  // dimming): it fills its parent, takes every touch and is hidden. The panel is named
  // `panel_name` (the kit's "Panel" when empty); without a gap the box keeps the theme's
  // separation. Answers the parts, `root` left null.
  Overlay _overlay_frame(Control& root, double panel_min_width, std::optional<int> gap = 10,
                         const std::string& panel_name = "");
  // The tint of `_panel`'s frame for a background colour.
  static Color panel_tint(Color background);

  // --- Messages ---
  void toast(const std::string& text);
  // Shows the dialogue box; empty captions hide their button. It hides by itself after
  // 12 s with a first button, else 4 s, plus 0.05 s per character.
  void show_dialogue(const std::string& speaker, const std::string& text,
                     const std::string& action_text = "", std::function<void()> action = {},
                     const std::string& action2_text = "", std::function<void()> action2 = {});
  bool dialogue_shown() const { return dialogue_panel && dialogue_panel->visible; }
  void hide_dialogue();
  double dialogue_time_left() const { return dialogue_left_; }
  PanelContainer* dialogue_panel = nullptr;
  Label* toast_label() const { return toast_; }

  // --- World HUD and screens ---
  // Shows (on, with a companion) or hides the world HUD group; the right column follows.
  void set_map_ui(bool on);
  // Scales overlay screens down to fit the view (run every 0.15 s).
  void fit_panels();
  // The margins of the world HUD from the safe area (at start and on every size change).
  void apply_safe_area();
  double safe_top = 0;
  double safe_bottom = 0;
  MarginContainer* world_hud() const { return world_hud_; }
  // The plain layer inside the world HUD's margins.
  Control* hud_layer() const { return layer_; }

  // Adds a child screen: setup(*this), then it becomes the Hud's child (a theme follows at
  // `apply_theme`).
  template <class T>
  T* add_child_screen(std::unique_ptr<T> screen) {
    T* raw = screen.get();
    raw->setup(*this);
    add_child(std::move(screen));
    child_screens_.push_back(raw->template handle<ChildScreen>());
    return raw;
  }
  // The pet home's children are fitted too.
  void set_pet_home_screen(Control* screen) { pet_home_screen_ = screen ? screen->handle<Control>() : Handle<Control>(); }
  // Puts the skin's theme on each direct child control.
  void apply_theme();

  // --- Texts ---
  // "%d j %d h", "%d h %02d min" or "%d min".
  static std::string _duration(double seconds);
  // "Pelage … · oreilles … · queue … · taille …[ · lueur rare ✦]"; "" for an invalid genome.
  static std::string traits_text(const Genome& genome);

  void process(double dt) override;
  void ready() override;

 protected:
  // The world HUD group (shown with a companion), the needs panel, the right column and
  // what releases the touch stick: filled as the world HUD is built.
  std::vector<Handle<Control>> world_hud_group_;
  Handle<Control> needs_panel_;
  Handle<Control> right_column_;
  std::function<void()> release_stick_;

 public:
  // The world HUD's frame: the stick, the left column with the header card, the right
  // column (bottom-aligned, growing leftward) with the needs panel and the action row.
  VBoxContainer* left_column = nullptr;
  PanelContainer* header_card = nullptr;
  VBoxContainer* right_column = nullptr;
  PanelContainer* needs_panel = nullptr;
  FlowContainer* action_row = nullptr;
  HBoxContainer* encounter_row = nullptr;
  Button* interact_button = nullptr;
  PanelContainer* observation = nullptr;
  ColorRect* fade = nullptr;

 private:
  void build(const HudScreens& screens);
  void build_world_frame();
  void build_right_column();
  void build_header_card();
  void build_needs_panel();
  void build_debug_panel();
  void build_observation();
  void build_picker();
  void build_messages();
  void connect_game();
  void toggle(Control* screen);
  bool has_companion() const;

  GameState* state_;
  MarginContainer* world_hud_ = nullptr;
  Control* layer_ = nullptr;
  Label* toast_ = nullptr;
  std::shared_ptr<Tween> toast_tween_;
  Label* dialogue_speaker_ = nullptr;
  Label* dialogue_text_ = nullptr;
  Button* dialogue_action_ = nullptr;
  Button* dialogue_action2_ = nullptr;
  std::function<void()> action_;
  std::function<void()> action2_;
  double dialogue_left_ = 0;
  double fit_accum_ = 0;
  std::vector<Handle<ChildScreen>> child_screens_;
  Handle<Control> pet_home_screen_;
  // Encounter row, observation gauge and fade.
  std::string chosen_creature_;
  Button* tame_button_ = nullptr;
  Button* challenge_button_ = nullptr;
  Label* observation_title_ = nullptr;
  ProgressBar* observation_bar_ = nullptr;
  int64_t observation_until_ms_ = -1;
  std::shared_ptr<Tween> fade_tween_;
  // Header card and needs panel parts.
  TextureRect* portrait_ = nullptr;
  Label* name_line_ = nullptr;
  Label* alert_line_ = nullptr;
  VBoxContainer* details_ = nullptr;
  Label* stage_line_ = nullptr;
  Label* next_line_ = nullptr;
  Label* traits_line_ = nullptr;
  Label* status_line_ = nullptr;
  Label* quest_line_ = nullptr;
  Button* sound_button_ = nullptr;
  Label* debug_clock_ = nullptr;
  Label* needs_title_ = nullptr;
  std::array<ProgressBar*, 6> need_bars_{};
  std::array<Label*, 6> need_values_{};
  bool connected_ = false;
};

}  // namespace tolvary
