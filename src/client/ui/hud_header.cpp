// The header card (top-left) and the needs panel of the world HUD.
#include <cmath>

#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/core/updater.h"
#include "client/creature/art_pickers.h"
#include "client/creature/creature_look.h"
#include "client/ui/hud.h"
#include "client/ui/ui_skin.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_sim.h"
#include "rules/world/day_cycle.h"
#include "rules/world/weather.h"

namespace tolvary {

// The position of a row here is also its index in need_bars_ and need_values_, so a new row means
// enlarging all three arrays. `key` is what get_need() is asked for and also ends the node names;
// `caption` is the text on screen.
const std::array<Hud::NeedRow, 6> Hud::NEED_ROWS = {{
    {"hunger", "Faim", Color(0.56f, 0.82f, 0.36f)},
    {"energy", "Énergie", Color(0.98f, 0.8f, 0.3f)},
    {"hygiene", "Hygiène", Color(0.35f, 0.82f, 0.82f)},
    {"happiness", "Bonheur", Color(0.96f, 0.45f, 0.62f)},
    {"trust", "Confiance", Color(0.72f, 0.52f, 0.98f)},
    {"health", "Santé", Color(0.92f, 0.38f, 0.38f)},
}};

// The pieces are joined into one string, so each line has to keep its trailing space. The length
// also sets how long the dialogue box stays open.
const char* const Hud::CREDITS_TEXT =
    "Tolvary. Toutes les images (créatures, personnages, lieux, décors et cultures, pièces de la "
    "maison, couveuse, animaux du jardin, cadres et icônes de l'interface) et tous les sons "
    "(bruitages et musiques) sont créés par les outils du projet lui-même, à la construction du "
    "jeu. Police : GNU Unifont (Roman Czyborra, Paul Hardy et les auteurs d'Unifont), sous "
    "licence GNU GPL version 2 ou ultérieure.";

namespace {

// The card toggles its details when a touch is released on it (its buttons keep theirs).
class HeaderCardPanel : public PanelContainer {
 public:
  using PanelContainer::PanelContainer;
  std::function<void()> on_release;
  void gui_input(const InputEvent& e) override {
    if (e.type != InputEvent::Type::Touch) return;
    // Both the press and the release are taken, so neither goes on to what lies behind the card.
    accept_event();
    // A finger that slides off the card before lifting changes nothing, which lets the player
    // cancel a press.
    if (!e.pressed && has_point(e.position) && on_release) on_release();
  }
};

// Prefers the version held by the updater and falls back to the one compiled in when there is no
// updater or its version is empty.
std::string running_version() {
  if (Updater* u = Updater::instance(); u && !u->running_version.empty()) return u->running_version;
  return TOLVARY_VERSION;
}

void set_shown_text(Label* l, const std::string& text) {
  l->set_text(text);
  l->visible = !text.empty();
}

}  // namespace

void Hud::build_header_card() {
  auto owned = std::make_unique<HeaderCardPanel>("HeaderCard");
  owned->add_theme_stylebox_override("panel", UiSkin::panel_box());
  owned->on_release = [this] { set_header_expanded(!header_expanded()); };
  header_card = static_cast<PanelContainer*>(left_column->add_child(std::move(owned)));
  header_card->size_flags_horizontal = Control::SHRINK_BEGIN;
  auto* box = header_card->make_child<VBoxContainer>("HeaderBox");
  box->add_theme_constant_override("separation", 6);
  auto* head = box->make_child<HBoxContainer>("HeaderHead");
  head->add_theme_constant_override("separation", 10);
  // The head row and its children let touches through; otherwise a press on the portrait or the
  // name wouldn't reach the card and couldn't toggle it.
  head->mouse_filter = Control::MouseFilter::Ignore;
  portrait_ = head->make_child<TextureRect>("Portrait");
  portrait_->custom_minimum_size = {44, 44};
  portrait_->set_expand(true);
  portrait_->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
  portrait_->mouse_filter = Control::MouseFilter::Ignore;
  portrait_->size_flags_vertical = Control::SHRINK_CENTER;
  auto* lines = head->make_child<VBoxContainer>("HeaderLines");
  lines->mouse_filter = Control::MouseFilter::Ignore;
  name_line_ = _label(lines, "", 20, TEXT, "NameLine");
  alert_line_ = _label(lines, "", 15, Color(1.0f, 0.6f, 0.5f), "AlertLine");
  alert_line_->hide();
  // The visible flag of this box is the card's expanded state; header_expanded() reads it and no
  // separate flag exists.
  details_ = box->make_child<VBoxContainer>("HeaderDetails");
  details_->add_theme_constant_override("separation", 4);
  details_->mouse_filter = Control::MouseFilter::Ignore;
  stage_line_ = _label(details_, "", 20, TEXT, "StageLine");
  next_line_ = _label(details_, "", 18, Color(0.85f, 0.82f, 0.98f), "NextStageLine");
  traits_line_ = _label(details_, "", 16, Color(0.75f, 0.95f, 0.85f), "TraitsLine");
  // Wrapped like the status line, so the open card stays clear of the right column.
  traits_line_->set_autowrap(true);
  traits_line_->custom_minimum_size = {420, 0};
  status_line_ = _label(details_, "", 18, Color(0.85f, 0.82f, 0.98f), "StatusLine");
  status_line_->set_autowrap(true);
  status_line_->custom_minimum_size = {420, 0};
  quest_line_ = _label(details_, "", 16, Color(1.0f, 0.85f, 0.55f), "QuestLabel");
  quest_line_->hide();
  auto* buttons = details_->make_child<HBoxContainer>("HeaderButtons");
  buttons->add_theme_constant_override("separation", 8);
  _debug_button(buttons, "Fiche", [this] { open_sheet(); }, "SheetButton");
  _debug_button(buttons, "Compte", [this] { toggle_account(); }, "AccountButton");
  // The lambda reads sound_button_ when pressed, by which time the member is set. The caption
  // comes from muted() after the change, so it shows the state the service really has.
  sound_button_ = _debug_button(buttons, "Son", [this] {
    GameAudio* audio = GameAudio::instance();
    if (!audio) return;
    audio->set_muted(!audio->muted());
    sound_button_->set_text(audio->muted() ? "Muet" : "Son");
  }, "SoundButton");
  _debug_button(buttons, "Crédits", [this] { show_dialogue("Crédits", CREDITS_TEXT); },
                "CreditsButton");
  // The card starts collapsed.
  details_->hide();
  // At the end of the first frame the sound button tells a muted service.
  call_deferred([this] {
    if (GameAudio* audio = GameAudio::instance(); audio && audio->muted()) {
      sound_button_->set_text("Muet");
    }
  });
}

void Hud::build_needs_panel() {
  needs_panel = _panel(right_column, PANEL_BG, "NeedsPanel");
  needs_panel->custom_minimum_size = {380, 0};
  needs_panel->size_flags_horizontal = Control::SHRINK_END;
  auto* box = needs_panel->make_child<VBoxContainer>("NeedsBox");
  box->add_theme_constant_override("separation", 6);
  needs_title_ = _label(box, "Besoins", 24, TEXT, "NeedsTitle");
  for (size_t i = 0; i < NEED_ROWS.size(); ++i) {
    const NeedRow& row = NEED_ROWS[i];
    auto* line = box->make_child<HBoxContainer>(std::string("NeedRow_") + row.key);
    line->add_theme_constant_override("separation", 8);
    line->mouse_filter = Control::MouseFilter::Ignore;
    // No name is given, so the caption keeps the kit's default name, unlike the bar and the value,
    // which can be found by their key.
    _label(line, row.caption, 20)->custom_minimum_size = {110, 0};
    ProgressBar* bar = _bar(line, row.color, {170, 18}, std::string("NeedBar_") + row.key);
    bar->size_flags_horizontal = Control::EXPAND_FILL;
    bar->size_flags_vertical = Control::SHRINK_CENTER;
    need_bars_[i] = bar;
    Label* value = _label(line, "", 20, TEXT, std::string("NeedValue_") + row.key);
    // A fixed width with right alignment keeps the bars the same length whether the value reads "5
    // %" or "100 %".
    value->custom_minimum_size = {58, 0};
    value->set_horizontal_alignment(Label::HAlign::Right);
    need_values_[i] = value;
  }
  needs_panel->hide();
}

bool Hud::header_expanded() const {
  // Answers false as long as the card hasn't been built.
  return details_ && details_->visible;
}

void Hud::set_header_expanded(bool on) {
  details_->visible = on;
  // The arrow on the name line and the alert both depend on the expanded state, so they have to be
  // rewritten at once instead of at the next periodic refresh.
  _refresh_header();
}

void Hud::_refresh() {
  const CreatureState* c = shown();
  // With no creature to show, the panel keeps its last texts and values.
  if (!c) return;
  needs_title_->set_text(strf("Besoins de %s", c->nickname.c_str()));
  for (size_t i = 0; i < NEED_ROWS.size(); ++i) {
    const double v = c->get_need(NEED_ROWS[i].key);
    need_bars_[i]->set_value(v);
    // The text is held to 0..100 and rounded to the nearest whole number: 42.4 reads "42 %", 99.6
    // reads "100 %".
    need_values_[i]->set_text(strf("%d %%", int(std::lround(std::clamp(v, 0.0, 100.0)))));
  }
  _refresh_header();
}

void Hud::_refresh_header() {
  const CreatureState* c = shown();
  // This runs periodically from process(), also when there is no companion or no game, so both
  // cases have to end here.
  if (!c || !state_) return;
  const double now = state_->now_utc();
  const double hour = DayCycle::local_hour(now, state_->clock().tz_offset_minutes());
  const bool expanded = header_expanded();
  const CreatureBalance& balance = *state_->tables.balance;
  // The species may be unknown; `sp` is then null, and the portrait and next-stage line below have
  // their own branch for it. The balance table, by contrast, has to be loaded.
  const SpeciesData* sp = state_->tables.species ? state_->tables.species->by_id(c->species_id) : nullptr;
  // 1. Name line.
  name_line_->set_text(strf("%s  Niv. %d%s  %s%s%s  %s", c->nickname.c_str(),
                            CreatureSim::level_for(c->experience, balance),
                            focus ? "  (refuge)" : "", DayCycle::format_hour(hour).c_str(),
                            DayCycle::is_night(hour) ? " nuit" : "",
                            Weather::is_raining(now) ? " · pluie" : "", expanded ? "▲" : "▼"));
  // 2. Portrait.
  if (sp) {
    const Picture p = portrait_for(*sp, c->life_stage);
    portrait_->set_texture(p.texture, p.region);
    portrait_->self_modulate = CreatureLook::tint_for(*c);
  } else {
    // Clears the picture, or the previous creature's portrait would remain beside the new name.
    portrait_->set_texture(nullptr);
  }
  // 3-5. Stage, next stage, traits.
  const bool egg = c->life_stage == Stage::EGG;
  // For an egg birth_utc lies ahead, so the difference is the time left; after hatching it is the
  // age. Once an egg's moment has passed the difference is negative, and _duration() shows "0
  // min".
  stage_line_->set_text(egg ? strf("Œuf · éclosion dans %s", _duration(c->birth_utc - now).c_str())
                            : strf("%s · %s", std::string(c->stage_name()).c_str(),
                                   _duration(now - c->birth_utc).c_str()));
  if (c->life_stage == Stage::ADULT) {
    next_line_->set_text("Forme adulte");
  } else if (sp) {
    // Adults were handled above, so there is a following stage to name. For an egg this is the
    // stage it hatches into.
    const auto next = Stage(stage_index(c->life_stage) + 1);
    next_line_->set_text(strf("%s dans %s", std::string(STAGE_NAMES[size_t(stage_index(next))]).c_str(),
                              _duration(CreatureSim::stage_start_utc(*c, *sp, next) - now).c_str()));
  } else {
    next_line_->set_text("");
  }
  traits_line_->set_text(traits_text(c->genome) + "  ·  v" + running_version());
  // 6. Status entries.
  std::vector<std::string> status;
  bool weak = false;
  // Sickness takes the place of the weakness warning, and an egg never gets the latter. The
  // warning begins 15 points above the sickness threshold: with a threshold of 20, a health of 34
  // warns and 35 doesn't.
  if (c->sick) {
    status.push_back("Malade ! Donne-lui un remède (Sac)");
  } else if (!egg && c->get_need("health") < balance.sick_below_health + 15) {
    status.push_back("Affaibli : nourris-le");
    weak = true;
  }
  // Sleep is added to whichever health message came before, so the line can hold several entries.
  if (c->is_sleeping) status.push_back("Dort… Zz");
  // The egg test comes first, so the incubation speed is asked for eggs alone. A speed of exactly
  // 1 adds no message.
  if (egg && state_->_incubation_speed(*c) < 1) {
    status.push_back("Un parent est loin du nid : l'œuf éclot plus lentement");
  }
  std::string joined;
  // The separator goes before each entry except the first, so one entry stands alone and an empty
  // list leaves "", which hides the line.
  for (size_t i = 0; i < status.size(); ++i) joined += (i ? " · " : "") + status[i];
  set_shown_text(status_line_, joined);
  status_line_->set_font_color(c->sick ? Color(1.0f, 0.55f, 0.5f) : Color(0.85f, 0.82f, 0.98f));
  // 7. Alert on the collapsed card.
  const std::string alert = c->sick ? "Malade !" : weak ? "Affaibli" : "";
  alert_line_->set_text(alert);
  // The expanded card already tells this in its status line, so the short alert is kept for the
  // collapsed one.
  alert_line_->visible = !alert.empty() && !expanded;
  // 8. Quests; 9. the debug clock line.
  _refresh_quest_label();
  const double offset = state_->clock().offset_seconds;
  // The strings made inside this call live until the whole statement ends, so their c_str()
  // pointers stay valid while strf reads them. An offset of 7500 s reads "+2 h 05 min"; zero or a
  // negative one reads "aucun".
  debug_clock_->set_text(strf("Décalage : %s · v%s",
                              offset > 0 ? ("+" + _duration(offset)).c_str() : "aucun",
                              running_version().c_str()));
}

void Hud::_refresh_quest_label() {
  if (!state_) return;
  std::vector<std::string> parts;
  for (const ActiveQuest& q : state_->quests.active) {
    // A quest without a record is still listed, under its id and with a goal of 1.
    const QuestRecord* rec = state_->tables.quest_defs ? state_->tables.quest_defs->find(q.id) : nullptr;
    const std::string title = rec && !rec->title.empty() ? rec->title : q.id;
    // A goal count below 1 is raised to 1, so the line never reads "0/0". With a goal of 3, a
    // progress of 2 gives "2/3" and 3 gives "3/3 ✔".
    const int count = rec ? std::max(1, rec->goal.count) : 1;
    parts.push_back(strf("%s %d/%d%s", title.c_str(), q.progress, count,
                         q.progress >= count ? " ✔" : ""));
  }
  std::string line;
  for (size_t i = 0; i < parts.size(); ++i) line += (i ? " · " : "") + parts[i];
  // With no active quest the prefix is left out as well, since an empty text is what makes
  // set_shown_text() hide the label.
  set_shown_text(quest_line_, parts.empty() ? "" : "Quêtes : " + line);
}

}  // namespace tolvary
