// A small chiptune synthesiser: tones (pulse, triangle, sine, saw, noise) with glides, vibrato
// and envelopes, added into a mono buffer; a few effects over the whole buffer; 16-bit WAV
// output. Every step is plain double arithmetic in a fixed order, so a recipe gives the same
// bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rng.h"

namespace tolvary::sound_gen {

constexpr int SOUND_RATE = 22050;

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
  double attack = 0.004;  // linear rise, seconds
  double release = 0.03;  // linear fall at the end, seconds
  double decay = 0.0;     // exponential fall: the level is e^(-decay * t)
  double vibrato_hz = 0.0;
  double vibrato = 0.0;  // depth in semitones
};

class Buffer {
 public:
  // `looping`: what runs past the end wraps to the start, so the buffer loops seamlessly.
  Buffer(double seconds, bool looping);

  size_t size() const { return data_.size(); }
  const std::vector<double>& data() const { return data_; }

  // Noise tones draw from `noise`, in order.
  void add(const Tone& tone, Rng& noise);
  // One-pole low-pass at `hz` (twice round a looping buffer, so the seam matches).
  void low_pass(double hz);
  // Feedback echo: each repeat `feedback` times the last, mixed in at `mix`.
  void echo(double delay_seconds, double feedback, double mix);
  // Brings the last `seconds` down to silence (an echo's tail ends without a click).
  void fade_out(double seconds);
  // Scales so the loudest sample reaches `peak` (of full scale).
  void normalise(double peak);

  // RIFF/WAVE bytes: PCM 16-bit, mono, SOUND_RATE.
  std::string wav_bytes() const;

 private:
  void put(int64_t index, double value);

  bool looping_;
  std::vector<double> data_;
};

}  // namespace tolvary::sound_gen
