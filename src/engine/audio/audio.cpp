/*
 * Runs requests on a Mixer under the backend's lock, so the device thread cannot mix from
 * half-changed state. A request that changes something is recorded by the backend first and then
 * applied; create_voice() reverses this because the slot is known only afterwards. Queries,
 * update() and load() leave no record. The null backend never pulls samples, so under it cursors
 * do not advance and a one-shot voice does not run out by itself.
 */
#include "engine/audio/audio.h"

#include "base/log.h"

namespace tolvary {

using Kind = AudioCall::Kind;

// Trims before appending, so the list never exceeds MAX_CALLS: call 8193 finds 8192 entries, drops
// the oldest 4096 and leaves 4097. Dropping half at once keeps the costly erase at the front rare.
void NullAudioBackend::record(const AudioCall& call) {
  if (calls_.size() >= MAX_CALLS) {
    calls_.erase(calls_.begin(), calls_.begin() + std::ptrdiff_t(MAX_CALLS / 2));
  }
  calls_.push_back(call);
}

std::unique_ptr<Audio> Audio::open(bool headless) {
  if (!headless) {
    std::string error;
    if (auto device = open_sdl_audio_backend(error)) {
      return std::make_unique<Audio>(std::move(device));
    }
    log_warning(error);
  }
  return null();
}

std::unique_ptr<Audio> Audio::null() {
  return std::make_unique<Audio>(std::make_unique<NullAudioBackend>());
}

// mixer_ is declared first and so built first, while the parameter can still be asked for its
// rate; only then does backend_ take it over. attach() comes last because a device may start
// calling mix() at once.
Audio::Audio(std::unique_ptr<AudioBackend> backend)
    : mixer_(std::make_unique<Mixer>(backend ? backend->output_rate() : 44100)),
      backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
  backend_->attach(mixer_.get());
}

Audio::~Audio() {
  backend_.reset();
}

template <typename F>
auto Audio::locked(F&& f) const {
  // The guard unlocks after the return value is built, so a returned SoundRef is copied while the
  // device thread is still out. The plain auto return type also drops references: callers get
  // copies, never a view into the mixer.
  struct Guard {
    AudioBackend& b;
    explicit Guard(AudioBackend& backend) : b(backend) { b.lock(); }
    ~Guard() { b.unlock(); }
  } guard(*backend_);
  return f(*mixer_);
}

// Records the slot without its generation, so two voices that used one slot in turn look alike. A
// default VoiceId has slot UINT32_MAX, recorded as -1. Stale handles are recorded too.
void Audio::note(Kind kind, VoiceId id, std::string text, double value, double seconds) {
  backend_->record(AudioCall{kind, int(id.slot), std::move(text), value, seconds});
}

SoundRef Audio::load(const std::string& path) {
  SoundRef sound;
  const std::string error = load_wav(path, sound);
  if (!error.empty()) log_warning(error);
  return sound;
}

// --- buses -------------------------------------------------------------------------------

int Audio::add_bus(const std::string& name) {
  backend_->record(AudioCall{Kind::AddBus, -1, name, 0.0, 0.0});
  return locked([&](Mixer& m) { return m.add_bus(name); });
}

int Audio::bus_index(const std::string& name) const {
  return locked([&](Mixer& m) { return m.bus_index(name); });
}

int Audio::bus_count() const {
  return locked([&](Mixer& m) { return m.bus_count(); });
}

void Audio::set_bus_mute(int bus, bool mute) {
  // The name is read outside the lock: buses are added from the frame loop, and mixing only reads
  // them. An unknown index is recorded with an empty name.
  backend_->record(AudioCall{Kind::BusMute, -1, mixer_->bus_name(bus), mute ? 1.0 : 0.0, 0.0});
  locked([&](Mixer& m) { m.set_bus_mute(bus, mute); });
}

bool Audio::bus_mute(int bus) const {
  return locked([&](Mixer& m) { return m.bus_mute(bus); });
}

void Audio::set_bus_volume_db(int bus, double db) {
  backend_->record(AudioCall{Kind::BusVolume, -1, mixer_->bus_name(bus), db, 0.0});
  locked([&](Mixer& m) { m.set_bus_volume_db(bus, db); });
}

double Audio::bus_volume_db(int bus) const {
  return locked([&](Mixer& m) { return m.bus_volume_db(bus); });
}

// --- voices ------------------------------------------------------------------------------

VoiceId Audio::create_voice(int bus) {
  const VoiceId id = locked([&](Mixer& m) { return m.create_voice(bus); });
  note(Kind::CreateVoice, id, mixer_->bus_name(bus));
  return id;
}

void Audio::remove_voice(VoiceId id) {
  note(Kind::RemoveVoice, id);
  // The sound may be freed here, on the frame loop's side of the lock.
  locked([&](Mixer& m) { m.remove_voice(id); });
}

void Audio::set_stream(VoiceId id, SoundRef sound) {
  // The name must be read before the next line moves the sound away.
  note(Kind::Stream, id, sound ? sound->name : "");
  locked([&](Mixer& m) { m.set_stream(id, std::move(sound)); });
}

SoundRef Audio::stream(VoiceId id) const {
  return locked([&](Mixer& m) { return m.stream(id); });
}

void Audio::set_volume_db(VoiceId id, double db) {
  note(Kind::Volume, id, "", db);
  locked([&](Mixer& m) { m.set_volume_db(id, db); });
}

double Audio::volume_db(VoiceId id) const {
  return locked([&](Mixer& m) { return m.volume_db(id); });
}

void Audio::set_pitch_scale(VoiceId id, double scale) {
  note(Kind::Pitch, id, "", scale);
  locked([&](Mixer& m) { m.set_pitch_scale(id, scale); });
}

double Audio::pitch_scale(VoiceId id) const {
  return locked([&](Mixer& m) { return m.pitch_scale(id); });
}

void Audio::set_looping(VoiceId id, bool loop) {
  note(Kind::Loop, id, "", loop ? 1.0 : 0.0);
  locked([&](Mixer& m) { m.set_looping(id, loop); });
}

void Audio::play(VoiceId id, double from_seconds) {
  note(Kind::Play, id, "", from_seconds);
  locked([&](Mixer& m) { m.play(id, from_seconds); });
}

void Audio::stop(VoiceId id) {
  note(Kind::Stop, id);
  locked([&](Mixer& m) { m.stop(id); });
}

bool Audio::is_playing(VoiceId id) const {
  return locked([&](Mixer& m) { return m.is_playing(id); });
}

double Audio::position(VoiceId id) const {
  return locked([&](Mixer& m) { return m.position(id); });
}

// --- fades -------------------------------------------------------------------------------

void Audio::fade_volume_db(VoiceId id, double to_db, double seconds, FadeEnd end) {
  note(Kind::Fade, id, end == FadeEnd::Stop ? "stop" : "", to_db, seconds);
  locked([&](Mixer& m) { m.fade_volume_db(id, to_db, seconds, end); });
}

void Audio::kill_fade(VoiceId id) {
  note(Kind::KillFade, id);
  locked([&](Mixer& m) { m.kill_fade(id); });
}

bool Audio::is_fading(VoiceId id) const {
  return locked([&](Mixer& m) { return m.is_fading(id); });
}

void Audio::update(double dt) {
  locked([&](Mixer& m) { m.update(dt); });
}

}  // namespace tolvary
