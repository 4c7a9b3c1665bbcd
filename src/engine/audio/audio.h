// The audio service the game talks to: the mixer behind the device lock, with every request
// also handed to the backend (the null backend keeps them). Called from the frame loop only;
// update(dt) once per frame moves the fades.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"

namespace tolvary {

class Audio {
 public:
  // The SDL device, or the null backend when `headless` or when no device opens (warned).
  static std::unique_ptr<Audio> open(bool headless);
  // A service on the null backend.
  static std::unique_ptr<Audio> null();

  explicit Audio(std::unique_ptr<AudioBackend> backend);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool has_device() const { return backend_->has_device(); }
  int output_rate() const { return mixer_->output_rate(); }
  // What was asked so far: the null backend's record (empty with a device).
  const std::vector<AudioCall>& calls() const { return backend_->calls(); }
  void clear_calls() { backend_->clear_calls(); }

  // A WAV file, or none (warned once per call) when it cannot be loaded.
  SoundRef load(const std::string& path);

  int add_bus(const std::string& name);
  int bus_index(const std::string& name) const;
  int bus_count() const;
  void set_bus_mute(int bus, bool mute);
  bool bus_mute(int bus) const;
  void set_bus_volume_db(int bus, double db);
  double bus_volume_db(int bus) const;

  VoiceId create_voice(int bus);
  void remove_voice(VoiceId id);
  void set_stream(VoiceId id, SoundRef sound);
  SoundRef stream(VoiceId id) const;
  void set_volume_db(VoiceId id, double db);
  double volume_db(VoiceId id) const;
  void set_pitch_scale(VoiceId id, double scale);
  double pitch_scale(VoiceId id) const;
  void set_looping(VoiceId id, bool loop);
  void play(VoiceId id, double from_seconds = 0.0);
  void stop(VoiceId id);
  bool is_playing(VoiceId id) const;
  double position(VoiceId id) const;

  void fade_volume_db(VoiceId id, double to_db, double seconds, FadeEnd end);
  void kill_fade(VoiceId id);
  bool is_fading(VoiceId id) const;
  void update(double dt);

 private:
  // Runs `f` on the mixer with the device's thread kept out.
  template <typename F>
  auto locked(F&& f) const;
  void note(AudioCall::Kind kind, VoiceId id, std::string text = "", double value = 0.0,
            double seconds = 0.0);

  // Declared first so it outlives the backend, whose device may still be mixing from it.
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace tolvary
