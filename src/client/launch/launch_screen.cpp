/*
 * Shows the start screen, lets the updater answer, then swaps itself for the scene that make_main_
 * builds. ready() picks the path: straight to enter_main(), or build() followed by a check whose
 * answers arrive in on_check_done(). process() runs beside it, filling the bar during a download
 * and revealing the play button when no answer comes. done_ silences these late updates, and
 * entered_ limits the swap to one. A finished update leaves its restart request in a static flag,
 * which outlives the screen.
 */
#include "client/launch/launch_screen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>

#include "base/strings.h"
#include "client/core/updater.h"
#include "client/creature/art_pickers.h"
#include "client/ui/ui_skin.h"
#include "engine/button.h"
#include "engine/containers.h"
#include "engine/label.h"
#include "engine/scene_tree.h"
#include "engine/widgets.h"
#include "rules/creature/species_catalog.h"

extern char** environ;

namespace tolvary {

namespace {

constexpr Color BACKGROUND = Color::rgba8(0x1d, 0x17, 0x2b);
constexpr Color GOLD = Color::rgba8(0xff, 0xc8, 0x4a);
constexpr double COLUMN_WIDTH = 560;
constexpr Vec2 LOGICAL_SIZE{720, 1280};

bool& restart_flag() {
  static bool flag = false;
  return flag;
}

// Empty until a test sets it; as long as it is empty, open_web_page() starts the desktop's opener.
std::function<void(const std::string&)>& page_opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

Label* add_label(Node* parent, const std::string& name, const std::string& text, int size,
                 Color color = UiSkin::TEXT) {
  auto* label = parent->make_child<Label>(name, text);
  label->set_font_size(size);
  label->set_font_color(color);
  label->set_horizontal_alignment(Label::HAlign::Center);
  label->size_flags_horizontal = Control::SHRINK_CENTER;
  return label;
}

}  // namespace

LaunchScreen::LaunchScreen(const Switches& switches, Updater* updater, MakeMain make_main)
    : Control("LaunchScreen"),
      switches_(switches),
      updater_(updater),
      make_main_(std::move(make_main)) {}

LaunchScreen::~LaunchScreen() = default;

bool LaunchScreen::restart_requested() {
  return restart_flag();
}

void LaunchScreen::clear_restart_request() {
  restart_flag() = false;
}

void LaunchScreen::set_page_opener_for_tests(std::function<void(const std::string&)> opener) {
  page_opener() = std::move(opener);
}

bool LaunchScreen::open_web_page(const std::string& url) {
  if (!starts_with(url, "https://") || url.size() <= 8) return false;
  // Read as unsigned bytes: the UTF-8 bytes of accented letters are 0x80 and above, and as
  // negative signed chars they would fall under 0x21 and be refused.
  for (const unsigned char c : url) {
    if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
  }
  if (page_opener()) {
    page_opener()(url);
    return true;
  }
  // The opener gets the address as its one argument: nothing of it reaches a shell.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the page to the browser and ends; reap it so no zombie stays.
  int status = 0;
  waitpid(pid, &status, WNOHANG);
  return true;
}

// The view size is set before either path, so the main scene starts with it as well. Test mode
// keeps the tree's own size unless --portrait is given.
void LaunchScreen::ready() {
  set_anchors_preset(Preset::FullRect);
  const bool test_mode = switches_.has("--test-mode");
  if (!test_mode || switches_.has("--portrait")) {
    // Portrait at the logical 720 x 1280 (the orientation lock is a mobile matter).
    tree()->set_view_size(LOGICAL_SIZE);
  }
  if (test_mode || switches_.has("--server")) {
    enter_main();
    return;
  }
  build();
  if (!updater_ || !updater_->enabled) {
    play_with("");
    return;
  }
  // Order matters from here on: the slot is connected and the waiting text set before check_now(),
  // so an answer given during that call is neither missed nor overwritten.
  updater_->auto_check = false;
  check_connection_ = updater_->check_done.connect_tracked(
      life(), [this](const std::string& state) { on_check_done(state); });
  set_status("Recherche de mise à jour…");
  updater_->check_now();
}

void LaunchScreen::build() {
  auto* background = make_child<ColorRect>("Launch_background");
  background->color = BACKGROUND;
  background->set_anchors_preset(Preset::FullRect);
  background->mouse_filter = MouseFilter::Ignore;

  auto* center = make_child<CenterContainer>("Launch_center");
  center->set_anchors_preset(Preset::FullRect);
  center->mouse_filter = MouseFilter::Ignore;
  auto* column = center->make_child<VBoxContainer>("Launch_column");
  column->add_theme_constant_override("separation", 24);
  column->mouse_filter = MouseFilter::Ignore;

  Label* title = add_label(column, "Launch_title", "TOLVARY", 64, GOLD);
  title->add_theme_font_override("font", &UiSkin::font());
  add_label(column, "Launch_subtitle", "Ta petite maison de compagnons", 22);

  auto* picture = column->make_child<TextureRect>("Launch_picture");
  picture->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
  picture->set_expand(true);
  picture->custom_minimum_size = {256, 256};
  picture->size_flags_horizontal = SHRINK_CENTER;
  picture->mouse_filter = MouseFilter::Ignore;
  if (const SpeciesData* mochi = SpeciesCatalog::load()->by_id("mochi")) {
    if (const Picture frame = pet_frame(*mochi, Stage::ADULT)) {
      picture->set_texture(frame.texture, frame.region);
      // A region without a width stands for the whole texture. The height stays 256 and the width
      // follows the shape: a 96 x 128 frame gets round(256 * 96 / 128) = 192. Without the species
      // or a frame, the square set above remains.
      const Vec2 size = frame.region.size.x > 0 ? frame.region.size : frame.texture->size();
      if (size.y > 0) picture->custom_minimum_size = {std::round(256 * size.x / size.y), 256};
    }
  }

  status_ = add_label(column, "Launch_status", "", 22);
  status_->set_autowrap(true);
  status_->custom_minimum_size = {COLUMN_WIDTH, 0};

  bar_ = column->make_child<ProgressBar>("Launch_progress");
  bar_->custom_minimum_size = {COLUMN_WIDTH, 28};
  bar_->size_flags_horizontal = SHRINK_CENTER;
  bar_->set_range(0, 100);
  bar_->visible = false;

  play_ = column->make_child<Button>("Launch_play", "Jouer");
  play_->custom_minimum_size = {360, 96};
  play_->size_flags_horizontal = SHRINK_CENTER;
  UiSkin::style_button(*play_, true);
  play_->set_font_size(36);
  play_->visible = false;
  play_->pressed.connect_tracked(life(), [this] { enter_main(); });

  page_button_ = column->make_child<Button>("Launch_page", "Télécharger la nouvelle version");
  page_button_->custom_minimum_size = {480, 84};
  page_button_->size_flags_horizontal = SHRINK_CENTER;
  UiSkin::style_button(*page_button_, true);
  page_button_->visible = false;
  page_button_->pressed.connect_tracked(life(), [this] {
    if (updater_ && !updater_->page.empty()) open_web_page(updater_->page);
  });

  const std::string version = TOLVARY_VERSION;
  add_label(column, "Launch_version", strf("Version %s", version.empty() ? "?" : version.c_str()),
            16, Color(1, 1, 1, 0.5));
}

void LaunchScreen::set_status(const std::string& text) {
  if (status_) status_->set_text(text);
}

// Does nothing before build() or once done_ is set. A visible bar means that a download is
// running: the method then returns before waited_ grows, so a slow download does not count as a
// lack of answer.
void LaunchScreen::process(double dt) {
  if (done_ || !updater_ || !updater_->enabled || !bar_) return;
  if (bar_->visible) {
    const auto [received, expected] = updater_->progress();
    // An expected size of 0 would divide by zero, so the bar and text then stay as they were. With
    // 30 received of 120 the bar goes to 25.
    if (expected > 0) {
      bar_->set_value(100.0 * double(received) / double(expected));
      set_status(strf("Téléchargement de la mise à jour… %d %%", int(bar_->value())));
    }
    return;
  }
  waited_ += dt;
  if (waited_ >= NO_ANSWER_DELAY && !play_->visible) {
    play_->visible = true;
    set_status("Pas de réponse du serveur de mise à jour.");
  }
}

// The last branch takes a state not named before it as up to date. Before build() there is no bar,
// and the answer is ignored.
void LaunchScreen::on_check_done(const std::string& state) {
  if (!bar_) return;
  if (state == "downloading") {
    bar_->set_value(0);
    bar_->visible = true;
  } else if (state == "ready") {
    bar_->visible = false;
    // Set before the timer starts, so neither play_with() nor process() brings up the play button
    // during the 1.5 seconds of RESTART_DELAY.
    done_ = true;
    set_status("Mise à jour installée ! Le jeu redémarre…\n(S'il se ferme, rouvre-le.)");
    auto timer = tree()->create_timer(RESTART_DELAY);
    timer->timeout.connect_tracked(life(), [this] {
      restart_flag() = true;
      tree()->quit();
    });
  } else if (state == "reinstall") {
    bar_->visible = false;
    page_button_->visible = true;
    play_with("Une nouvelle version du jeu est disponible : installe-la depuis le site.");
  } else if (state == "offline") {
    play_with("Hors ligne : la mise à jour sera vérifiée au prochain lancement.");
  } else if (state == "failed") {
    bar_->visible = false;
    play_with("Le téléchargement n'a pas abouti : il reprendra au prochain lancement.");
  } else {
    play_with("Ton jeu est à jour.");
  }
}

// Called only after build(), which makes play_. Once done_ is set, the restart message on screen
// must not be replaced.
void LaunchScreen::play_with(const std::string& text) {
  if (done_) return;
  set_status(text);
  play_->visible = true;
}

// Reached from ready() without widgets, or from the play button. entered_ stops a second press
// before the screen is gone from adding a second main scene.
void LaunchScreen::enter_main() {
  if (entered_) return;
  entered_ = true;
  done_ = true;
  // The swap happens at the end of the frame: the pressed button's handlers finish first.
  call_deferred([this] {
    Node* parent = this->parent();
    if (!parent) return;
    if (make_main_) parent->add_child(make_main_());
    queue_free();
  });
}

}  // namespace tolvary
