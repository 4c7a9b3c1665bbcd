// The mixer's state and its sample loop, with no device attached: buses routed to "Master",
// voices playing sounds at a volume in dB and a pitch (by resampling), and volume fades moved
// by update(). The audio device calls mix() from its own thread; everything else is called from
// the frame loop. The owner keeps the two apart (the device lock): the mixer itself takes none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound.h"

namespace tolvary {

// A voice, as a slot and the generation it was made in: a handle to a removed voice is stale
// and every call with it does nothing.
struct VoiceId {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool operator==(const VoiceId&) const = default;
};

// What happens when a fade reaches its volume.
enum class FadeEnd { Keep, Stop };

constexpr int MASTER_BUS = 0;
constexpr double SILENT_DB = -80.0;

// 10^(dB / 20): 0 dB is 1, −6.02 dB is one half.
double db_to_gain(double db);

class Mixer {
 public:
  // `output_rate`: frames per second of the buffers given to mix().
  explicit Mixer(int output_rate);

  int output_rate() const { return output_rate_; }

  // --- buses: index 0 is "Master"; the others are routed to it ----------------------------
  // Appends a bus routed to "Master", or answers the index of the bus already of that name.
  int add_bus(const std::string& name);
  // -1 when there is no such bus.
  int bus_index(const std::string& name) const;
  int bus_count() const { return int(buses_.size()); }
  std::string bus_name(int bus) const;
  void set_bus_mute(int bus, bool mute);
  bool bus_mute(int bus) const;
  void set_bus_volume_db(int bus, double db);
  double bus_volume_db(int bus) const;

  // --- voices ------------------------------------------------------------------------------
  // A stopped voice on `bus` (an unknown bus means "Master"), at 0 dB, pitch 1, no sound.
  VoiceId create_voice(int bus);
  void remove_voice(VoiceId id);
  bool alive(VoiceId id) const;
  // Stops the voice and gives it this sound (none: playing it is silent).
  void set_stream(VoiceId id, SoundRef sound);
  SoundRef stream(VoiceId id) const;
  void set_volume_db(VoiceId id, double db);
  double volume_db(VoiceId id) const;
  // Speed of playback, 1 for the sound's own pitch; kept within [1/64, 64].
  void set_pitch_scale(VoiceId id, double scale);
  double pitch_scale(VoiceId id) const;
  void set_looping(VoiceId id, bool loop);
  // Starts from `from_seconds` into the sound (clamped to its length).
  void play(VoiceId id, double from_seconds = 0.0);
  void stop(VoiceId id);
  bool is_playing(VoiceId id) const;
  // Seconds into the sound, for a playing or paused voice.
  double position(VoiceId id) const;

  // --- fades: straight lines in dB, moved by update() --------------------------------------
  // Replaces any fade the voice had (its end action is dropped with it).
  void fade_volume_db(VoiceId id, double to_db, double seconds, FadeEnd end);
  void kill_fade(VoiceId id);
  bool is_fading(VoiceId id) const;
  // Moves every fade by dt seconds; a fade ending with FadeEnd::Stop stops its voice.
  void update(double dt);

  // Adds every playing voice into `out` (interleaved stereo, `frames` pairs), after clearing
  // it; results are clipped to [-1, 1]. Advances the voices.
  void mix(float* out, int frames);

 private:
  struct Bus {
    std::string name;
    double volume_db = 0.0;
    bool mute = false;
  };
  struct Fade {
    bool active = false;
    double from_db = 0.0;
    double to_db = 0.0;
    double seconds = 0.0;
    double elapsed = 0.0;
    FadeEnd end = FadeEnd::Keep;
  };
  struct Voice {
    uint32_t generation = 0;
    bool used = false;
    int bus = MASTER_BUS;
    SoundRef sound;
    double volume_db = 0.0;
    double pitch = 1.0;
    bool loop = false;
    bool playing = false;
    double cursor = 0.0;      // in source frames
    double last_gain = -1.0;  // gain reached at the end of the last buffer; < 0 before any
    Fade fade;
  };

  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  double bus_gain(int bus) const;
  void mix_voice(Voice& v, float* out, int frames);

  int output_rate_;
  std::vector<Bus> buses_;
  std::vector<Voice> voices_;
};

}  // namespace tolvary
