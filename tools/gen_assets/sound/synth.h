// A small synthesiser: band-limited tones (pulse, triangle, sine, saw) and smoothed noise, with
// glides, vibrato and click-free envelopes, added into a mono buffer; a few effects over the
// whole buffer; loudness measurement and levelling; 16-bit WAV output. Every step is plain double
// arithmetic in a fixed order, so a recipe gives the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rng.h"

namespace tolvary::sound_gen {

constexpr int SOUND_RATE = 22050;
// Harmonics stop below this share of the sample rate, so nothing folds back from above Nyquist.
constexpr double BAND_LIMIT = 0.45;
// Shortest rise and fall of any tone: a shorter edge is heard as a click.
constexpr double MIN_ATTACK = 0.003;
constexpr double MIN_RELEASE = 0.006;

// Loudness targets (gated RMS, dB of full scale): every effect sits at EFFECT_LOUDNESS_DB, the
// music MUSIC_STEP_DB below it; nothing peaks above PEAK_CEILING_DB.
constexpr double EFFECT_LOUDNESS_DB = -8.0;
constexpr double MUSIC_STEP_DB = 5.0;
constexpr double PEAK_CEILING_DB = -1.5;

enum class Wave { Pulse, Triangle, Sine, Saw, Noise };

// The frequency of a MIDI note number (69 is A 440 Hz).
double midi_hz(double note);

struct Tone {
  Wave wave = Wave::Pulse;
  double hz = 440.0;
  double to_hz = 0.0;  // glide target over the tone's length (exponential); 0 for none
  double duty = 0.5;   // pulse width
  double start = 0.0;  // seconds
  double length = 0.1;
  double volume = 0.5;
  double attack = 0.004;  // smooth rise, seconds (at least MIN_ATTACK)
  double release = 0.03;  // smooth fall at the end, seconds (at least MIN_RELEASE)
  double decay = 0.0;     // exponential fall: the level is e^(-decay * t)
  double vibrato_hz = 0.0;
  double vibrato = 0.0;  // depth in semitones
  double brightness = 1.0;  // share of the harmonics kept (0..1]: lower is softer
};

// Gated loudness in dB of full scale: the mean power of the 50 ms blocks that lie within 20 dB of
// the loudest block (the whole sound when it is shorter than a block). -120 for silence.
double loudness_db(const std::vector<double>& samples);
double peak_db(const std::vector<double>& samples);

class Buffer {
 public:
  // `looping`: what runs past the end wraps to the start, so the buffer loops seamlessly.
  Buffer(double seconds, bool looping);

  size_t size() const { return data_.size(); }
  bool looping() const { return looping_; }
  const std::vector<double>& data() const { return data_; }
  // Sample index of every tone's start, in the order they were added.
  const std::vector<int64_t>& onsets() const { return onsets_; }

  // Noise tones draw from `noise`, in order.
  void add(const Tone& tone, Rng& noise);
  // One-pole low-pass at `hz` (twice round a looping buffer, so the seam matches).
  void low_pass(double hz);
  // Feedback echo: each repeat `feedback` times the last, mixed in at `mix`.
  void echo(double delay_seconds, double feedback, double mix);
  // Brings the last `seconds` down to silence (an echo's tail ends without a click).
  void fade_out(double seconds);
  // Scales to the loudness `target_db`; peaks above the ceiling are rounded off by a smooth
  // limiter, then the level is set again.
  void level(double target_db, double ceiling_db);

  // RIFF/WAVE bytes: PCM 16-bit, mono, SOUND_RATE.
  std::string wav_bytes() const;

 private:
  void put(int64_t index, double value);

  bool looping_;
  std::vector<double> data_;
  std::vector<int64_t> onsets_;
};

}  // namespace tolvary::sound_gen
