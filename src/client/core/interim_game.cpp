/*
 * Ties the game state and the sound to the screens. ready() starts the state before the Hud
 * receives a pointer to it, then sends the pet home's care signals back into the game as actions.
 * process() advances the state first and the sound second. The close signal and the destructor
 * both lead to close_game(), where closed_ lets on_close() run once and ends the frames.
 */
#include "client/core/interim_game.h"

#include "client/core/game_audio.h"
#include "client/home/pet_home.h"
#include "client/ui/hud.h"
#include "client/ui/hud_screens.h"
#include "engine/display.h"
#include "engine/scene_tree.h"
#include "rules/core/clock.h"
#include "rules/core/game_state.h"

namespace tolvary {

InterimGame::InterimGame(std::vector<std::string> switches)
    : Node("Main"), switches_(std::move(switches)) {
  clock_ = std::make_unique<Clock>();
  game_ = std::make_unique<GameState>(*clock_, GameTables::load());
}

InterimGame::~InterimGame() {
  close_game();
  if (audio_) audio_->leave();
}

void InterimGame::close_game() {
  if (closed_ || !game_) return;
  closed_ = true;
  game_->on_close();
}

void InterimGame::ready() {
  game_->start(switches_);
  audio_ = GameAudio::make(no_display());
  audio_->start();
  // The Hud makes every screen from its table, the pet home first of its children; the
  // first-companion picker is its own and shows while there is no companion.
  hud_ = static_cast<Hud*>(add_child(std::make_unique<Hud>(game_.get(), default_hud_screens())));
  home_ = dynamic_cast<PetHome*>(hud_->pet_home);
  if (!home_) return;
  home_->care.connect_tracked(life(), [this](const std::string& uuid, const std::string& action) {
    game_->perform_action(action, uuid);
  });
  // Without a companion the has_companion() test at the end of ready() leaves the home shut, so
  // this signal opens it after the adoption; a home already visible is left alone.
  game_->companion_adopted.connect_tracked(life(), [this] {
    if (home_ && !home_->visible) home_->open();
  });
  if (SceneTree* t = tree()) {
    t->close_requested.connect_tracked(life(), [this] { close_game(); });
    t->app_paused.connect_tracked(life(), [this] { game_->on_pause(); });
    t->app_resumed.connect_tracked(life(), [this] { game_->on_resume(); });
  }
  if (game_->has_companion()) home_->open();
}

void InterimGame::process(double dt) {
  if (closed_) return;
  game_->frame(dt);
  if (audio_) audio_->process(dt);
}

}  // namespace tolvary
