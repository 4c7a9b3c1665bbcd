#include "gen_assets/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvary::sound_gen {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// Band-limited step correction: takes the sharp corners off pulse and saw edges.
double poly_blep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

void put_u16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

void put_u32(std::string& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

}  // namespace

double midi_hz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

Buffer::Buffer(double seconds, bool looping)
    : looping_(looping), data_(size_t(std::max(1.0, std::round(seconds * SOUND_RATE))), 0.0) {}

void Buffer::put(int64_t index, double value) {
  const auto n = int64_t(data_.size());
  if (looping_) {
    index %= n;
    if (index < 0) index += n;
  } else if (index < 0 || index >= n) {
    return;
  }
  data_[size_t(index)] += value;
}

void Buffer::add(const Tone& tone, Rng& noise) {
  const int64_t first = int64_t(std::round(tone.start * SOUND_RATE));
  const int64_t count = int64_t(std::round(tone.length * SOUND_RATE));
  if (count <= 0 || tone.hz <= 0.0) return;
  const double glide = tone.to_hz > 0.0 ? tone.to_hz / tone.hz : 1.0;
  double phase = 0.0;
  double held = noise.randf() * 2.0 - 1.0;
  for (int64_t i = 0; i < count; ++i) {
    const double t = double(i) / SOUND_RATE;
    double hz = tone.hz * (glide != 1.0 ? std::pow(glide, t / tone.length) : 1.0);
    if (tone.vibrato != 0.0) {
      hz *= std::pow(2.0, tone.vibrato * std::sin(TAU * tone.vibrato_hz * t) / 12.0);
    }
    const double dt = std::min(hz / SOUND_RATE, 0.5);
    double v = 0.0;
    switch (tone.wave) {
      case Wave::Pulse:
        v = phase < tone.duty ? 1.0 : -1.0;
        v += poly_blep(phase, dt);
        v -= poly_blep(std::fmod(phase + 1.0 - tone.duty, 1.0), dt);
        v -= 2.0 * tone.duty - 1.0;  // centred on zero whatever the width
        break;
      case Wave::Saw:
        v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
        break;
      case Wave::Triangle:
        v = 1.0 - 4.0 * std::fabs(phase - 0.5);
        break;
      case Wave::Sine:
        v = std::sin(TAU * phase);
        break;
      case Wave::Noise:
        v = held;
        break;
    }
    phase += dt;
    if (phase >= 1.0) {
      phase -= 1.0;
      if (tone.wave == Wave::Noise) held = noise.randf() * 2.0 - 1.0;
    }
    const double rise = tone.attack > 0.0 ? std::min(1.0, t / tone.attack) : 1.0;
    const double left = tone.length - t;
    const double fall = tone.release > 0.0 ? std::clamp(left / tone.release, 0.0, 1.0) : 1.0;
    const double level = rise * fall * (tone.decay > 0.0 ? std::exp(-tone.decay * t) : 1.0);
    put(first + i, v * tone.volume * level);
  }
}

void Buffer::low_pass(double hz) {
  const double a = 1.0 - std::exp(-TAU * hz / SOUND_RATE);
  double y = 0.0;
  if (looping_) {
    for (double x : data_) y += a * (x - y);
  }
  for (double& x : data_) {
    y += a * (x - y);
    x = y;
  }
}

void Buffer::echo(double delay_seconds, double feedback, double mix) {
  const auto n = int64_t(data_.size());
  const int64_t d = std::max<int64_t>(1, int64_t(std::round(delay_seconds * SOUND_RATE)));
  std::vector<double> wet(data_.size(), 0.0);
  // Round a loop the repeats of the end carry into the start: a second pass picks them up.
  const int passes = looping_ ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int64_t i = 0; i < n; ++i) {
      int64_t j = i - d;
      if (j < 0) {
        if (!looping_) continue;
        j = ((j % n) + n) % n;
      }
      wet[size_t(i)] = data_[size_t(j)] + feedback * wet[size_t(j)];
    }
  }
  for (size_t i = 0; i < data_.size(); ++i) data_[i] += mix * wet[i];
}

void Buffer::fade_out(double seconds) {
  const auto n = int64_t(data_.size());
  const int64_t count = std::min<int64_t>(n, int64_t(std::round(seconds * SOUND_RATE)));
  for (int64_t i = 0; i < count; ++i) data_[size_t(n - 1 - i)] *= double(i) / double(count);
}

void Buffer::normalise(double peak) {
  double loudest = 0.0;
  for (double x : data_) loudest = std::max(loudest, std::fabs(x));
  if (loudest <= 0.0) return;
  const double k = peak / loudest;
  for (double& x : data_) x *= k;
}

std::string Buffer::wav_bytes() const {
  const auto data_bytes = uint32_t(data_.size() * 2);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, SOUND_RATE);
  put_u32(out, SOUND_RATE * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  out += "data";
  put_u32(out, data_bytes);
  for (double x : data_) {
    const auto s = int32_t(std::round(std::clamp(x, -1.0, 1.0) * 32767.0));
    put_u16(out, uint32_t(uint16_t(int16_t(s))));
  }
  return out;
}

}  // namespace tolvary::sound_gen
