// The game's sound service: the music with its cross-fades, the short effects on six voices
// used in turn, and the player's mute switch kept in "settings.json". One lives in the main
// scene; while it runs, any screen reaches it through GameAudio::play, GameAudio::music and
// GameAudio::instance() without holding it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/paths.h"
#include "base/rng.h"
#include "engine/audio/audio.h"

namespace tolvary {

class GameAudio {
 public:
  static constexpr double MUSIC_DB = -18.0;
  static constexpr double SFX_DB = -10.0;
  static constexpr double FADE = 1.2;
  static constexpr int VOICES = 6;
  static constexpr double SILENCE_DB = -80.0;
  static constexpr const char* SETTINGS_FILE = "settings.json";
  // Every sound path below is relative to this folder of the assets tree.
  static constexpr const char* ASSET_FOLDER = "cc0";
  static constexpr const char* MUSIC_BUS = "Musique";
  static constexpr const char* EFFECTS_BUS = "Effets";

  struct Track {
    const char* id;
    const char* file;
  };
  struct Effect {
    const char* id;
    const char* file;
    bool random_pitch;  // 0.95..1.05 at each play, else exactly 1
  };
  static const std::array<Track, 6> MUSIC;
  static const std::array<Effect, 23> SFX;

  // Turns a resource path ("assets/cc0/....wav") into a file on disk; "" when there is none.
  using SoundFinder = std::function<std::string(const std::string& resource_path)>;
  // Looks "assets/..." up below one folder.
  static SoundFinder files_under(std::string assets_root);
  // What is loaded for a table entry: the generated WAV of the same base name,
  // "assets/cc0/<folder>/<name>.wav".
  static std::string resource_path(const std::string& file);

  // `audio`: the mixer it plays on (owned from now on); `headless`: the process has no display,
  // so nothing is ever played; `find`: where the sound files are.
  GameAudio(std::unique_ptr<Audio> audio, bool headless, SoundFinder find);
  // The service of a running client: the audio device unless headless.
  static std::unique_ptr<GameAudio> make(bool headless,
                                         SoundFinder find = files_under(assets_dir()));
  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // Entering the scene: becomes the instance, sets up buses and players, loads the effects,
  // reads the mute switch. Leaving: stops and empties every player, clears the instance.
  void start();
  void leave();
  // Once per frame: moves the fades. The one caller of the mixer's update.
  void process(double dt);

  // The live service, or nullptr before start() and after leave().
  static GameAudio* instance();
  // Plays an effect once; nothing without an instance, when muted or silent, or unknown id.
  static void play(const std::string& id);
  // Makes `track` the current music; nothing without an instance or when already current.
  static void music(const std::string& track);

  void play_effect(const std::string& id);
  void change_music(const std::string& track);
  void set_muted(bool on);

  bool muted() const { return muted_; }
  bool silent() const { return silent_; }
  const std::string& current_track() const { return track_; }
  // Index (0 or 1) of the music player that carries the current track.
  int current_player() const { return current_player_; }
  int next_voice() const { return next_voice_; }
  VoiceId music_player(int index) const { return music_players_[size_t(index & 1)]; }
  VoiceId effect_voice(int index) const { return voices_[size_t(index % VOICES)]; }
  Audio& audio() { return *audio_; }

 private:
  SoundRef load_sound(const std::string& file);
  std::string settings_path() const;
  void read_settings();
  void apply_mute();

  std::unique_ptr<Audio> audio_;
  SoundFinder find_;
  bool started_ = false;
  bool muted_ = false;
  bool silent_ = false;
  std::array<VoiceId, 2> music_players_{};
  int current_player_ = 0;
  std::string track_;
  std::array<VoiceId, VOICES> voices_{};
  int next_voice_ = 0;
  std::map<std::string, SoundRef> effects_;
  Rng pitch_rng_;
};

}  // namespace tolvary
