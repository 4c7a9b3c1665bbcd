/*
 * Plays the game's music and sound effects through an Audio object. The static play() and music()
 * calls reach whichever instance is live and do nothing when there is none. start() makes an
 * instance live, then creates its buses and voices, loads the effects and applies the saved mute;
 * leave() undoes the voices and effects. Effects share a ring of voices, while two music players
 * take turns so that one track fades out as the next fades in.
 */
#include "client/core/game_audio.h"

#include "base/file_io.h"
#include "base/json.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// The pointer does not own the instance: start() sets it and leave(), which the destructor also
// calls, clears it.
GameAudio*& live_instance() {
  static GameAudio* live = nullptr;
  return live;
}

}  // namespace

// Music files are loaded at each change of track, unlike the effects, which start() loads
// together.
const std::array<GameAudio::Track, 6> GameAudio::MUSIC = {{
    {"village", "saltmere/music/village.ogg"},
    {"foret", "saltmere/music/foret.ogg"},
    {"refuge", "saltmere/music/refuge.ogg"},
    {"combat", "saltmere/music/combat.ogg"},
    {"mare", "saltmere/music/mare.ogg"},
    {"nuit", "saltmere/music/nuit.ogg"},
}};

// The last field marks effects whose pitch varies at each play. Paths here end in .ogg, but
// resource_path() swaps the extension before the lookup.
const std::array<GameAudio::Effect, 23> GameAudio::SFX = {{
    {"click", "quillfen/interface-sounds/click.ogg", true},
    {"care", "quillfen/interface-sounds/care.ogg", true},
    {"heal", "quillfen/interface-sounds/heal.ogg", false},
    {"bonus", "quillfen/interface-sounds/bonus.ogg", false},
    {"success", "quillfen/interface-sounds/success.ogg", false},
    {"tame", "quillfen/interface-sounds/tame.ogg", false},
    {"hatch", "quillfen/interface-sounds/hatch.ogg", false},
    {"alert", "quillfen/interface-sounds/alert.ogg", false},
    {"defeat", "quillfen/interface-sounds/defeat.ogg", false},
    {"voice", "quillfen/interface-sounds/voice.ogg", true},
    {"fled", "quillfen/interface-sounds/fled.ogg", false},
    {"hit", "quillfen/rpg-audio/hit.ogg", true},
    {"hit_strong", "quillfen/rpg-audio/hit_strong.ogg", false},
    {"coin", "quillfen/rpg-audio/coin.ogg", false},
    {"fire", "quillfen/rpg-audio/fire.ogg", false},
    {"chomp", "quillfen/interface-sounds/chomp.ogg", false},
    {"combo", "quillfen/interface-sounds/combo.ogg", false},
    {"splash", "saltmere/sfx/splash_01.ogg", false},
    {"plop", "saltmere/sfx/plop_01.ogg", false},
    {"pop", "saltmere/sfx/plop_02.ogg", false},
    {"spring", "saltmere/sfx/spring_02.ogg", false},
    {"bell", "saltmere/sfx/bell_01.ogg", false},
    {"bubble", "saltmere/sfx/glass_02.ogg", false},
}};

// Returns a finder that owns its copy of the root. The leading "assets/" is removed because the
// root stands for that folder: with root "r", "assets/x/a.wav" is looked up as "x/a.wav" under
// "r".
GameAudio::SoundFinder GameAudio::files_under(std::string assets_root) {
  return [root = std::move(assets_root)](const std::string& resource) {
    const std::string prefix = "assets/";
    return join_path(root,
                     starts_with(resource, prefix) ? resource.substr(prefix.size()) : resource);
  };
}

// Replaces the extension and adds the asset folder: "saltmere/sfx/bell_01.ogg" ends in
// "saltmere/sfx/bell_01.wav". A name without a dot just gains ".wav".
std::string GameAudio::resource_path(const std::string& file) {
  const size_t dot = file.rfind('.');
  const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  return strf("assets/%s/%s.wav", ASSET_FOLDER, base.c_str());
}

// A null audio is replaced by Audio::null(), so the other methods use audio_ without checking it.
// The pitch generator has its own random seed and takes no draws from a shared game sequence.
GameAudio::GameAudio(std::unique_ptr<Audio> audio, bool headless, SoundFinder find)
    : audio_(audio ? std::move(audio) : Audio::null()),
      find_(std::move(find)),
      silent_(headless),
      pitch_rng_(random_seeded_rng()) {}

std::unique_ptr<GameAudio> GameAudio::make(bool headless, SoundFinder find) {
  return std::make_unique<GameAudio>(Audio::open(headless), headless, std::move(find));
}

GameAudio::~GameAudio() {
  leave();
}

GameAudio* GameAudio::instance() {
  return live_instance();
}

void GameAudio::play(const std::string& id) {
  if (GameAudio* live = instance()) live->play_effect(id);
}

void GameAudio::music(const std::string& track) {
  if (GameAudio* live = instance()) live->change_music(track);
}

void GameAudio::start() {
  // Set before the started_ check, so calling start() again on a running instance makes it the
  // live one without creating voices twice.
  live_instance() = this;
  if (started_) return;
  started_ = true;
  for (const char* bus : {MUSIC_BUS, EFFECTS_BUS}) {
    // A bus that already exists in this Audio is reused, so starting again after leave() adds no
    // duplicate.
    if (audio_->bus_index(bus) < 0) audio_->add_bus(bus);
  }
  const int music_bus = audio_->bus_index(MUSIC_BUS);
  for (VoiceId& player : music_players_) {
    player = audio_->create_voice(music_bus);
    // Players begin at silence because change_music() raises the volume by a fade.
    audio_->set_volume_db(player, SILENCE_DB);
    audio_->set_looping(player, true);
  }
  const int effects_bus = audio_->bus_index(EFFECTS_BUS);
  for (VoiceId& voice : voices_) {
    voice = audio_->create_voice(effects_bus);
    audio_->set_volume_db(voice, SFX_DB);
  }
  for (const Effect& effect : SFX) {
    effects_[effect.id] = load_sound(effect.file);
  }
  // Must come before apply_mute(), which copies muted_ to the buses created above.
  read_settings();
  apply_mute();
}

void GameAudio::leave() {
  if (started_) {
    for (VoiceId player : music_players_) audio_->remove_voice(player);
    for (VoiceId voice : voices_) audio_->remove_voice(voice);
    music_players_ = {};
    voices_ = {};
    effects_.clear();
    started_ = false;
  }
  // Only the live instance clears the pointer, so destroying an older one does not cut off a newer
  // one that has taken over.
  if (live_instance() == this) live_instance() = nullptr;
}

void GameAudio::process(double dt) {
  audio_->update(dt);
}

void GameAudio::play_effect(const std::string& id) {
  // Returning here leaves next_voice_ alone, so effects skipped while muted do not use up a turn.
  if (!started_ || muted_ || silent_) return;
  const auto effect = effects_.find(id);
  if (effect == effects_.end()) return;
  bool random_pitch = false;
  for (const Effect& e : SFX) {
    if (id == e.id) random_pitch = e.random_pitch;
  }
  // Strictly in turn: a seventh sound cuts the oldest even if another voice is idle.
  const VoiceId voice = voices_[size_t(next_voice_)];
  next_voice_ = (next_voice_ + 1) % VOICES;
  audio_->set_stream(voice, effect->second);
  audio_->set_pitch_scale(voice, random_pitch ? pitch_rng_.randf_range(0.95, 1.05) : 1.0);
  audio_->play(voice);
}

void GameAudio::change_music(const std::string& track) {
  // Asking again for the current track neither restarts it nor disturbs its fade.
  if (track == track_) return;
  track_ = track;
  if (silent_ || !started_) return;
  // Each new fade replaces the player's running one, so a fade-out begun by an earlier change
  // can never stop a track that has just been brought back.
  audio_->fade_volume_db(music_players_[size_t(current_player_)], SILENCE_DB, FADE, FadeEnd::Stop);
  // Flips between 0 and 1: the player just told to fade out stays behind while the other takes the
  // new track. Muting is not tested here, because it acts on the bus; tracks keep changing under
  // mute and the right one is heard once it is lifted.
  current_player_ = 1 - current_player_;
  const VoiceId next = music_players_[size_t(current_player_)];
  audio_->kill_fade(next);
  const char* file = nullptr;
  for (const Track& t : MUSIC) {
    if (track == t.id) file = t.file;
  }
  if (file == nullptr) {
    // No such track: the music fades to silence.
    audio_->set_stream(next, nullptr);
    audio_->set_volume_db(next, SILENCE_DB);
    return;
  }
  audio_->set_stream(next, load_sound(file));
  // The player may still hold the volume of an interrupted fade, so it is put back to silence
  // before play() to avoid a loud start.
  audio_->set_volume_db(next, SILENCE_DB);
  audio_->play(next);
  audio_->fade_volume_db(next, MUSIC_DB, FADE, FadeEnd::Keep);
}

void GameAudio::set_muted(bool on) {
  muted_ = on;
  apply_mute();
  Json doc = Json::object();
  doc["muted"] = on;
  // A failed write is silent: the switch still holds for this run.
  (void)write_file_whole(settings_path(), compact_text(doc));
}

SoundRef GameAudio::load_sound(const std::string& file) {
  const std::string resource = resource_path(file);
  // An instance built without a finder gets an empty path and takes the same route as a sound not
  // found: a warning and a null sound.
  const std::string path = find_ ? find_(resource) : "";
  if (path.empty()) {
    log_warning(strf("Son introuvable : %s", resource.c_str()));
    return nullptr;
  }
  return audio_->load(path);
}

std::string GameAudio::settings_path() const {
  return join_path(user_data_dir(), SETTINGS_FILE);
}

void GameAudio::read_settings() {
  // Sound stays on when the file is missing, does not parse or is not an object.
  muted_ = false;
  std::string text;
  if (!read_file(settings_path(), text)) return;
  const std::optional<Json> doc = parse_json(text);
  if (doc && doc->is_object()) muted_ = read_bool(*doc, "muted", false);
}

void GameAudio::apply_mute() {
  for (const char* name : {MUSIC_BUS, EFFECTS_BUS}) {
    const int bus = audio_->bus_index(name);
    // A negative index means the bus does not exist yet, as when set_muted() is called before
    // start().
    if (bus >= 0) audio_->set_bus_mute(bus, muted_);
  }
}

}  // namespace tolvary
