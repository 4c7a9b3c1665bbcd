// The Hud's world HUD: build order, modes, the action and encounter rows, the interact
// button, the observation gauge, the fade, the first-companion picker, the debug clock panel
// and the keys.
#include <cmath>

#include "base/strings.h"
#include "client/core/updater.h"
#include "client/creature/art_pickers.h"
#include "client/ui/hud.h"
#include "client/ui/account_screen.h"
#include "client/ui/battle_view.h"
#include "client/ui/creature_list.h"
#include "client/ui/creature_sheet.h"
#include "client/ui/garden_screen.h"
#include "client/ui/zone_dialog.h"
#include "client/ui/hud_screens.h"
#include "client/ui/taming_view.h"
#include "client/ui/touch_joystick.h"
#include "client/ui/ui_skin.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

Color rgb(const Rgb& c) {
  return {float(c.r), float(c.g), float(c.b)};
}

// Stage names in lower case (their capitals are ASCII or É).
std::string lower(const std::string& s) {
  // The ASCII pass handles single-byte letters, and the loop then handles the two-byte "É": "Élu"
  // becomes "élu".
  const std::string ascii = to_lower_ascii(s);
  std::string out;
  out.reserve(ascii.size());
  for (size_t i = 0; i < ascii.size(); ++i) {
    // "É" is 0xC3 0x89; "é" is 0xC3 0xA9.
    if (ascii[i] == '\xC3' && i + 1 < ascii.size() && ascii[i + 1] == '\x89') {
      out += "é";
      // Skips the second byte of the pair just replaced, which would otherwise be copied again as
      // a stray byte. A 0xC3 followed by another byte, or ending the string, goes through
      // unchanged.
      ++i;
    } else {
      out += ascii[i];
    }
  }
  return out;
}

}  // namespace

// Creation order matters twice here. The group below takes handles from widgets that
// build_world_frame creates, so that call comes first, and later siblings draw over earlier ones,
// so the picker follows the child screens and the fade comes last, over everything.
void Hud::build(const HudScreens& screens) {
  // The world HUD's box: margins from the safe area, touches pass to the world.
  world_hud_ = make_child<MarginContainer>("WorldHud");
  world_hud_->set_anchors_preset(Control::Preset::FullRect);
  world_hud_->mouse_filter = Control::MouseFilter::Ignore;
  world_hud_->set_margins(int(MARGIN), int(MARGIN), int(MARGIN), int(MARGIN));
  layer_ = world_hud_->make_child<Control>("Layer");
  layer_->set_anchors_preset(Control::Preset::FullRect);
  layer_->mouse_filter = Control::MouseFilter::Ignore;
  build_world_frame();
  build_messages();
  build_observation();
  // These are the widgets that _update_mode shows and hides together. They are kept as handles,
  // and the loop there tests each one before using it.
  world_hud_group_ = {header_card->handle<Control>(), joystick->handle<Control>(),
                      needs_panel->handle<Control>(), action_row->handle<Control>()};
  needs_panel_ = needs_panel->handle<Control>();
  right_column_ = right_column->handle<Control>();
  release_stick_ = [this] { joystick->release(); };
  // Hidden until the mode says a companion exists.
  for (auto& h : world_hud_group_) h->hide();
  battle_view = static_cast<BattleView*>(layer_->add_child(std::make_unique<BattleView>()));
  battle_view->setup(*this);

  // An empty factory gives a null screen pointer, so code that opens or toggles these screens has
  // to accept null.
  auto own = [&](const HudScreens::Make& make) -> ChildScreen* {
    return make ? add_child_screen(make()) : nullptr;
  };
  collection = own(screens.collection);
  creature_list = own(screens.creature_list);
  zone_dialog = own(screens.zone_dialog);
  breeding_panel = own(screens.breeding_panel);
  trade_panel = own(screens.trade_panel);
  minigame_panel = own(screens.minigame_panel);
  care_room = own(screens.care_room);
  pet_home = own(screens.pet_home);
  if (pet_home) {
    // The home was added after the world HUD and would cover it; index 0 puts it behind every
    // sibling made so far.
    move_child(pet_home, 0);  // below everything else
    set_pet_home_screen(pet_home);
  }
  sheet_screen = own(screens.sheet);
  bag_screen = own(screens.bag);
  garden_screen = own(screens.garden);
  account_screen = own(screens.account);
  build_picker();
  fade = make_child<ColorRect>("Fade");
  fade->set_anchors_preset(Control::Preset::FullRect);
  fade->color = Color(0.1f, 0.08f, 0.18f);
  // Transparency sits in modulate while the colour stays opaque, so fade_in only has to animate
  // the alpha. The rectangle is never hidden here, which is why it must also let touches through.
  fade->modulate.a = 0;
  fade->mouse_filter = Control::MouseFilter::Ignore;
}

void Hud::build_world_frame() {
  joystick = static_cast<TouchJoystick*>(layer_->add_child(std::make_unique<TouchJoystick>()));
  // With the right anchor at one half and the bottom at 1, the stick's touch area ends at the
  // middle of the layer and reaches its lower edge.
  joystick->set_anchor(SIDE_RIGHT, 0.5);
  joystick->set_anchor(SIDE_BOTTOM, 1);
  // A tap on the stick's area that is not a steering gesture still belongs to the world, so its
  // position is passed on unchanged.
  joystick->tapped.connect([this](Vec2 at) { world_tapped.emit(at); });

  left_column = layer_->make_child<VBoxContainer>("LeftColumn");
  left_column->set_anchors_preset(Control::Preset::LeftWide);
  left_column->mouse_filter = Control::MouseFilter::Ignore;
  build_header_card();
  _spacer(left_column);
  build_right_column();
}

// Fills the column from top to bottom: the spacer keeps the debug panel at the top and pushes the
// needs, taming, encounter, interact and action widgets towards the bottom. The order of the calls
// is the order on screen.
void Hud::build_right_column() {
  right_column = layer_->make_child<VBoxContainer>("RightColumn");
  right_column->set_anchors_preset(Control::Preset::RightWide);
  right_column->mouse_filter = Control::MouseFilter::Ignore;
  right_column->set_alignment(BoxContainer::Alignment::End);
  right_column->add_theme_constant_override("separation", 12);
  build_debug_panel();
  _spacer(right_column);
  build_needs_panel();
  taming_panel = static_cast<TamingView*>(right_column->add_child(std::make_unique<TamingView>()));
  taming_panel->setup(*this);

  encounter_row = right_column->make_child<HBoxContainer>("EncounterRow");
  encounter_row->add_theme_constant_override("separation", 12);
  encounter_row->mouse_filter = Control::MouseFilter::Ignore;
  encounter_row->size_flags_horizontal = Control::SHRINK_END;
  tame_button_ = _action_button(encounter_row, "Apprivoiser", [this] { tame_requested.emit(); },
                                "TameButton");
  tame_button_->custom_minimum_size = {300, 72};
  challenge_button_ = _action_button(encounter_row, "Défier", [this] { challenge_requested.emit(); },
                                     "ChallengeButton");
  challenge_button_->custom_minimum_size = {150, 72};
  // Stays hidden until set_tame_target is given the creature chosen through open_encounter.
  encounter_row->hide();

  interact_button = _action_button(right_column, "Interagir", [this] { interact_requested.emit(); },
                                   "Interact_button");
  UiSkin::style_button(*interact_button, true);
  interact_button->custom_minimum_size = {380, 92};
  interact_button->set_font_size(24);
  interact_button->size_flags_horizontal = Control::SHRINK_END;
  interact_button->hide();

  action_row = right_column->make_child<FlowContainer>("ActionRow");
  action_row->set_alignment(BoxContainer::Alignment::End);
  action_row->add_theme_constant_override("h_separation", 12);
  action_row->add_theme_constant_override("v_separation", 12);
  action_row->mouse_filter = Control::MouseFilter::Ignore;
  // A flow container wraps at its own width. This minimum lets the buttons spread over the default
  // view, less a margin on both sides, before they break into a second row.
  action_row->custom_minimum_size.x = SceneTree::DEFAULT_VIEW_SIZE.x - 2 * MARGIN;
  // The buttons read the screen pointers through `this` when pressed, not now: build creates the
  // child screens after this row, so a pointer copied here would be taken too early. The test
  // covers a screen without a factory.
  auto open = [](ChildScreen* s) {
    if (s) s->open();
  };
  _action_button(action_row, "Maison", [this, open] { open(pet_home); }, "HomeButton");
  _action_button(action_row, "Soins", [this, open] { open(care_room); }, "CareButton");
  _action_button(action_row, "Mini-jeux", [this, open] { open(minigame_panel); }, "MinigamesButton");
  // The needs panel is refreshed when it opens, so it shows current values; closing it needs no
  // refresh.
  _action_button(action_row, "Besoins", [this] {
    needs_panel->visible = !needs_panel->visible;
    if (needs_panel->visible) _refresh();
  }, "Besoins");
  _action_button(action_row, "Sac", [this] { toggle_bag(); }, "Sac");
  _action_button(action_row, "Collection", [this] { toggle_collection(); }, "Collection");
  _action_button(action_row, "Mes créatures", [this] { toggle_creature_list(); }, "RefugeButton");
}

void Hud::build_debug_panel() {
  debug_panel = _panel(right_column, Color(0.25f, 0.1f, 0.1f, 0.85f), "DebugPanel");
  debug_panel->size_flags_horizontal = Control::SHRINK_END;
  auto* box = debug_panel->make_child<VBoxContainer>("DebugBox");
  box->add_theme_constant_override("separation", 6);
  _label(box, "DEBUG · horloge simulée", 18, Color(1.0f, 0.75f, 0.6f));
  debug_clock_ = _label(box, "", 16, TEXT, "DebugClockLabel");
  auto* row = box->make_child<HBoxContainer>("DebugAdvance");
  row->add_theme_constant_override("separation", 8);
  // Steps in seconds: 12 h is 12 × 3600 = 43200 and 3 days is 3 × 86400 = 259200.
  const std::pair<const char*, double> steps[] = {{"+1 h", 3600}, {"+12 h", 43200}, {"+3 j", 259200}};
  for (const auto& [caption, seconds] : steps) {
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20. The
    // handler outlives the loop, so it must own the value.
    const double s = seconds;
    _debug_button(row, caption, [this, s] {
      if (!state_) return;
      state_->clock().advance(s);
      _refresh_header();
    }, caption);
  }
  auto* row2 = box->make_child<HBoxContainer>("DebugReset");
  _debug_button(row2, "Nouvelle partie", [this] {
    if (state_) state_->reset_game();
  }, "NewGameButton");
  // _update_mode decides whether the panel appears.
  debug_panel->hide();
}

void Hud::build_observation() {
  observation = _panel(layer_, PANEL_BG, "ObservationGauge");
  observation->custom_minimum_size = {360, 0};
  observation->set_anchors_preset(Control::Preset::CenterTop);
  // The layer already lies MARGIN below the top of the world HUD's box, so with the margins set in
  // build the gauge starts at MARGIN + (120 - MARGIN) = 120 from that top.
  observation->set_offsets(0, 120 - MARGIN, 0, 120 - MARGIN);
  auto* box = observation->make_child<VBoxContainer>("ObservationBox");
  box->add_theme_constant_override("separation", 8);
  observation_title_ = _label(box, "", 22, TEXT, "ObservationTitle");
  observation_title_->set_horizontal_alignment(Label::HAlign::Center);
  observation_bar_ = _bar(box, Color(1.0f, 0.82f, 0.35f), {320, 16}, "ObservationBar");
  observation_bar_->size_flags_horizontal = Control::SHRINK_CENTER;
  _label(box, "Reste immobile pour observer", 16, Color(0.85f, 0.82f, 0.98f), "ObservationHint")
      ->set_horizontal_alignment(Label::HAlign::Center);
  observation->hide();
}

// Builds the cards once, from the species tables present at that moment. Without state or species
// the picker keeps its backdrop and title but gets no cards. If the tables offer first eggs, those
// are the choice; otherwise the starters are, with a different card layout.
void Hud::build_picker() {
  starter_picker = make_child<ColorRect>("StarterPicker");
  starter_picker->set_anchors_preset(Control::Preset::FullRect);
  starter_picker->color = Color(0.1f, 0.08f, 0.2f, 0.75f);
  auto* center = starter_picker->make_child<CenterContainer>("PickerCenter");
  center->set_anchors_preset(Control::Preset::FullRect);
  auto* box = center->make_child<VBoxContainer>("PickerBox");
  box->add_theme_constant_override("separation", 20);
  Label* title = _label(box, "Choisis ton premier compagnon", 34, TEXT, "PickerTitle");
  title->set_horizontal_alignment(Label::HAlign::Center);
  auto* cards = box->make_child<HBoxContainer>("Cards");
  cards->add_theme_constant_override("separation", 20);
  cards->set_alignment(BoxContainer::Alignment::Center);
  cards->mouse_filter = Control::MouseFilter::Ignore;
  if (!state_ || !state_->tables.species) return;
  const auto eggs = state_->tables.species->first_eggs();
  const bool egg_cards = !eggs.empty();
  if (egg_cards) title->set_text("Choisis ton œuf");
  const auto species = egg_cards ? eggs : state_->tables.species->starters();
  for (const SpeciesData* sp : species) {
    // The handler keeps a copy of the id, so it does not depend on the species pointer or the
    // loop. Nothing here closes the picker: _update_mode does, called by the companion_adopted
    // listener, once has_companion() is true.
    const std::string id = sp->species_id;
    auto adopt = [this, id] {
      if (state_) state_->adopt(id);
    };
    PanelContainer* card = _panel(cards, PANEL_BG, "Card_" + id);
    auto* col = card->make_child<VBoxContainer>("CardBox");
    if (egg_cards) {
      card->custom_minimum_size = {340, 0};
      col->add_theme_constant_override("separation", 12);
      auto* pic = col->make_child<TextureRect>("EggPicture");
      pic->custom_minimum_size = {0, 192};
      pic->set_expand(true);
      pic->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
      // Shows the top-left 32 × 32 region of the idle strip rather than the whole strip. Without a
      // strip it falls back to the single frame with that picture's own region; without either,
      // the 192-high space stays empty and the card keeps its layout.
      if (TextureRef strip = pet_strip(*sp, Stage::EGG, "idle")) {
        pic->set_texture(strip, Rect2(0, 0, 32, 32));
      } else if (Picture p = pet_frame(*sp, Stage::EGG)) {
        pic->set_texture(p.texture, p.region);
      }
      Label* hint = _label(col, sp->egg_hint, 20, Color(0.92f, 0.9f, 1.0f));
      hint->set_autowrap(true);
      // Wrapped text needs a width to wrap at. The minimum height keeps a short hint from pulling
      // the button up, so cards with hints of different lengths still line up.
      hint->custom_minimum_size = {300, 90};
      _action_button(col, "Choisir cet œuf", adopt, "Adopt_" + id);
    } else {
      card->custom_minimum_size = {300, 0};
      col->add_theme_constant_override("separation", 10);
      auto* swatch = col->make_child<ColorRect>("Swatch");
      swatch->color = rgb(sp->body_color);
      swatch->custom_minimum_size = {0, 90};
      swatch->mouse_filter = Control::MouseFilter::Ignore;
      auto* strip = col->make_child<ColorRect>("Accent");
      strip->color = rgb(sp->accent_color);
      strip->custom_minimum_size = {0, 12};
      strip->mouse_filter = Control::MouseFilter::Ignore;
      _label(col, sp->display_name, 30);
      // Two affinities "A" and "B" read "A · B"; a single one has no separator.
      _label(col, join(sp->affinities, " · "), 20, Color(1.0f, 0.85f, 0.55f));
      Label* about = _label(col, sp->description, 18, Color(0.88f, 0.85f, 0.98f));
      about->set_autowrap(true);
      about->custom_minimum_size = {270, 80};
      _action_button(col, "Adopter", adopt, "Adopt_" + id);
    }
  }
}

// Connects the signals once, since a second round would show each toast twice. The flag is set
// before state_ is tested, so state_ has to be in place before the first call: later calls return
// at the top. The updater does not depend on the state and is connected either way.
void Hud::connect_game() {
  if (connected_) return;
  connected_ = true;
  if (Updater* u = Updater::instance()) connect_updater(*u);
  if (!state_) return;
  // The listeners capture a bare `this`, so each is registered with this lifetime token.
  auto me = life();
  state_->companion_changed.connect_tracked(me, [this] { _refresh(); });
  // Reaching BABY is announced as hatching, without a name. Other stages use the companion's
  // nickname and the stage name in lower case, and show no toast when there is no companion. The
  // refresh comes first, so the HUD already shows the new stage.
  state_->companion_stage_changed.connect_tracked(me, [this](Stage, Stage now) {
    _refresh();
    if (now == Stage::BABY) {
      toast("L'œuf a éclos !");
    } else if (state_->companion) {
      // The temporary strings behind c_str() live until the end of the full expression, so the
      // pointers stay valid while strf formats.
      toast(strf("%s devient %s !", state_->companion->nickname.c_str(),
                 lower(std::string(STAGE_NAMES[size_t(stage_index(now))])).c_str()));
    }
  });
  state_->action_result.connect_tracked(
      me, [this](const std::string&, bool, const std::string& message) {
        // An action without a message stays silent, whether it succeeded or failed.
        if (!message.empty()) toast(message);
      });
  // Both signals recompute the mode from the current state instead of switching it, so their order
  // or repetition does no harm.
  state_->starter_required.connect_tracked(me, [this] { _update_mode(); });
  state_->companion_adopted.connect_tracked(me, [this] { _update_mode(); });
  state_->quests_changed.connect_tracked(me, [this] { _refresh_quest_label(); });
}

void Hud::connect_updater(Updater& u) {
  u.update_ready.connect_tracked(life(), [this](std::string version) {
    toast(strf("Mise à jour %s prête : relance le jeu pour l'appliquer.", version.c_str()));
  });
  u.reinstall_required.connect_tracked(life(), [this](std::string version, std::string) {
    toast(strf("Version %s disponible : réinstalle le jeu depuis le site.", version.c_str()));
  });
}

// --- Modes ---

void Hud::_update_mode() {
  // Every visibility here follows from the current state. The picker and the world group are never
  // shown together, and with the pet home open over an existing companion neither is.
  const bool has = has_companion();
  starter_picker->visible = !has;
  const bool home_open = pet_home && pet_home->visible;
  for (auto& h : world_hud_group_) {
    if (Control* c = h.get()) c->visible = has && !home_open;
  }
  // The needs panel belongs to the group the loop has just shown, so this must come after it. The
  // panel therefore starts closed after each mode change and is reopened from its button.
  needs_panel->hide();
  // The stick is hidden at this point; releasing it keeps a finger that was still down from
  // steering on.
  if (!has) joystick->release();
  // Without a tree the screen counts as not mobile, leaving debug_allowed to decide.
  const bool mobile = tree() && tree()->screen().mobile;
  debug_panel->visible = debug_allowed && !mobile;
  _refresh();
}

// The focused creature takes precedence over the companion. The result is a borrowed pointer, null
// when there is neither, and should not be kept across a change of focus or companion.
const CreatureState* Hud::shown() const {
  if (focus) return focus.get();
  return state_ && state_->companion ? state_->companion.get() : nullptr;
}

// An empty label leaves the button visible but disabled, with its default text; a label enables
// it. The button is hidden while one of the listed screens or the encounter row is open, or
// without a companion. That is worked out only on a call, so opening a screen does not hide it by
// itself.
void Hud::set_interaction(const std::string& label) {
  auto open = [](const Control* c) { return c && c->visible; };
  const bool blocked = open(trade_panel) || open(minigame_panel) || open(care_room) ||
                       open(pet_home) || open(taming_panel) || open(battle_view) ||
                       open(encounter_row);
  interact_button->visible = !blocked && has_companion();
  interact_button->set_text(label.empty() ? "Interagir" : label);
  interact_button->set_disabled(label.empty());
}

void Hud::open_encounter(const std::string& name) {
  // The choice must be stored first, because set_tame_target shows the row only for the chosen
  // name.
  chosen_creature_ = name;
  set_tame_target(name);
}

// Shows the row while the target is the chosen creature. After open_encounter("Lumi"), a target
// "Nox" hides the row but keeps the choice, so "Lumi" brings it back; an empty name forgets the
// choice and a new open_encounter is needed. During taming or battle the row is hidden and the
// choice is left untouched.
void Hud::set_tame_target(const std::string& name) {
  if (taming_panel->visible || battle_view->visible || !has_companion()) {
    encounter_row->hide();
    return;
  }
  if (name.empty() || name != chosen_creature_) {
    if (name.empty()) chosen_creature_.clear();
    encounter_row->hide();
    return;
  }
  encounter_row->show();
  challenge_button_->visible = state_ && state_->combat;
  tame_button_->set_text(strf("Apprivoiser %s", name.c_str()));
}

void Hud::show_observation(const std::string& name, double value) {
  observation->show();
  observation_title_->set_text(strf("Observation : %s", name.c_str()));
  observation_bar_->set_value(value);
  const int64_t now = tree() ? tree()->ticks_msec() : 0;
  // Each call moves the deadline on: a value of 60 at time 10000 gives 11500, while a full gauge
  // gives 12500 so that the completed bar can be seen longer.
  observation_until_ms_ = now + (value >= 100 ? 2500 : 1500);
}

void Hud::fade_in(double duration) {
  // A fade still running would keep writing the same property, so it is stopped before the new one
  // starts from full opacity.
  if (fade_tween_) fade_tween_->kill();
  fade->modulate.a = 1;
  fade_tween_ = create_tween(fade);
  if (!fade_tween_) return;
  // The cast makes the object's type match the class of the member pointer. Only alpha changes,
  // from 1 to 0, and a negative duration counts as 0.
  fade_tween_->tween_property(static_cast<CanvasItem*>(fade), &CanvasItem::modulate,
                              Color(1, 1, 1, 0), std::max(0.0, duration));
}

void Hud::set_focus(std::shared_ptr<CreatureState> c) {
  // Compares pointers, so setting the same creature again does not refresh, even if its values
  // have changed. A null focus returns the HUD to the companion through shown().
  if (c == focus) return;
  focus = std::move(c);
  _refresh();
}

void Hud::set_location(const std::string& place) {
  // Stored before the list is refreshed, so that anything reading the location then sees the new
  // place.
  location = place;
  if (place != "refuge" && breeding_panel) breeding_panel->hide();
  // The list offers breeding only in the refuge: a shown list follows the place.
  if (auto* l = dynamic_cast<CreatureList*>(creature_list)) l->refresh_refuge();
}

void Hud::toggle(Control* screen) {
  if (!screen) return;
  if (screen->visible) {
    // Opening a child screen goes through its own open(), because a bare show() would skip the
    // work an override does there.
    screen->hide();
  } else if (auto* child = dynamic_cast<ChildScreen*>(screen)) {
    child->open();
  } else {
    screen->show();
  }
}

void Hud::toggle_bag() { toggle(bag_screen); }
void Hud::toggle_account() { toggle(account_screen); }
void Hud::toggle_collection() { toggle(collection); }
void Hud::toggle_creature_list() { toggle(creature_list); }
void Hud::open_sheet() {
  if (sheet_screen) sheet_screen->open();
}

// The cast matches only the real garden. With a placeholder or no screen this does nothing, and
// garden_label falls back to its fixed text. The sheet, refuge, zone and account calls below
// follow the same pattern.
void Hud::open_garden() {
  if (auto* g = dynamic_cast<GardenScreen*>(garden_screen)) g->open();
}

std::string Hud::garden_label() const {
  if (auto* g = dynamic_cast<GardenScreen*>(garden_screen)) return g->garden_label();
  return "Potager";
}

void Hud::open_sheet(std::shared_ptr<CreatureState> creature) {
  if (auto* s = dynamic_cast<CreatureSheet*>(sheet_screen)) s->open_sheet(std::move(creature));
}

void Hud::open_refuge(bool computer) {
  if (auto* l = dynamic_cast<CreatureList*>(creature_list)) l->open_refuge(computer);
}

void Hud::open_zone(int slot) {
  if (auto* z = dynamic_cast<ZoneDialog*>(zone_dialog)) z->open_zone(slot);
}

void Hud::set_online(OnlineClient* client) {
  if (auto* a = dynamic_cast<AccountScreen*>(account_screen)) a->set_online(client);
}

void Hud::unhandled_input(const InputEvent& e) {
  // Echoes are dropped so that holding the key acts once.
  if (e.type != InputEvent::Type::Key || !e.pressed || e.echo) return;
  if (e.key != Key::E && e.key != Key::Space) return;
  // A shown dialogue takes the press and the function returns, so the same press cannot also
  // trigger an interaction behind it.
  if (dialogue_shown()) {
    hide_dialogue();
    tree()->set_input_as_handled();
    return;
  }
  // Checks the ancestors' visibility as well as the button's own, and the disabled state, since
  // set_interaction leaves a visible but disabled button when there is no target.
  if (interact_button->is_visible_in_tree() && !interact_button->disabled()) {
    tree()->set_input_as_handled();
    interact_requested.emit();
  }
}

}  // namespace tolvary
