/*
 * Turns tones into samples and the finished samples into a WAV. Adding a tone picks a harmonic
 * count from its highest pitch, walks a phase through a one-period table (or a sine, or noise),
 * shapes it with an envelope and sums it into the buffer. The filter, echo, fade and levelling
 * rewrite those same samples in place, so the order of calls matters: tones first, levelling after
 * the effects that change loudness, and the WAV last. Wave tables are cached across buffers.
 */
#include "gen_assets/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <tuple>

namespace tolvary::sound_gen {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr int TABLE = 2048;

// One period of a wave built from its first `harmonics` partials, each rolled off by
// brightness^(k-1) and by the Lanczos factor that keeps the edges from ringing.
struct Table {
  std::vector<double> v;  // TABLE + 1 values, the last repeating the first
  double start = 0.0;     // phase of the rising zero crossing: a tone begins there, at rest
};

Table build_table(Wave wave, double duty, int harmonics, double brightness) {
  std::vector<double> t(TABLE + 1, 0.0);
  for (int k = 1; k <= harmonics; ++k) {
    double a = 0.0, shift = 0.0;
    bool cosine = false;
    switch (wave) {
      case Wave::Pulse:
        // The constant term 2 * duty - 1 is left out, so the wave carries no offset: at duty 0.25
        // it swings between about 1.5 and -0.5. The shift places the high part between phase 0 and
        // duty.
        a = 4.0 / (std::numbers::pi * k) * std::sin(std::numbers::pi * k * duty);
        shift = duty / 2.0;
        cosine = true;
        break;
      case Wave::Saw:
        a = -2.0 / (std::numbers::pi * k);
        break;
      case Wave::Triangle:
        if (k % 2 == 0) continue;
        a = 8.0 / (std::numbers::pi * std::numbers::pi * k * k) * ((k / 2) % 2 ? -1.0 : 1.0);
        break;
      default:
        a = k == 1 ? 1.0 : 0.0;
        break;
    }
    if (a == 0.0) continue;
    const double x = std::numbers::pi * k / (harmonics + 1);
    // The fundamental is exempt from the Lanczos factor and keeps full strength. With 9 harmonics,
    // partial 5 has x = pi / 2 and keeps sin(x) / x, about 0.64.
    a *= (k == 1 ? 1.0 : std::sin(x) / x) * std::pow(brightness, k - 1);
    for (int i = 0; i <= TABLE; ++i) {
      const double ph = TAU * k * (double(i) / TABLE - shift);
      t[size_t(i)] += a * (cosine ? std::cos(ph) : std::sin(ph));
    }
  }
  Table table{t, 0.0};
  // Finds the first step from at or below zero to above it and places the crossing by a straight
  // line: values -1 and 3 cross a quarter of the way along.
  for (int i = 0; i < TABLE; ++i)
    if (t[size_t(i)] <= 0.0 && t[size_t(i) + 1] > 0.0) {
      table.start = (i + t[size_t(i)] / (t[size_t(i)] - t[size_t(i) + 1])) / TABLE;
      break;
    }
  return table;
}

// Duty and brightness are rounded to thousandths both in the key and in the table built, so a
// table never depends on which caller asked first. The reference stays valid because std::map does
// not move its entries.
const Table& table_for(Wave wave, double duty, int harmonics, double brightness) {
  using Key = std::tuple<int, int, int, int>;
  static std::map<Key, Table> cache;
  const int d = int(std::lround(duty * 1000)), b = int(std::lround(brightness * 1000));
  const Key key{int(wave), wave == Wave::Pulse ? d : 0, harmonics, b};
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, build_table(wave, d / 1000.0, harmonics, b / 1000.0)).first;
  return it->second;
}

double lookup(const std::vector<double>& t, double phase) {
  const double x = phase * TABLE;
  const int i = std::clamp(int(x), 0, TABLE - 1);
  const double f = x - i;
  return t[size_t(i)] + (t[size_t(i) + 1] - t[size_t(i)]) * f;
}

// A smooth step from 0 to 1 over u in [0, 1].
double ease(double u) {
  u = std::clamp(u, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * u);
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

double loudness_db(const std::vector<double>& x) {
  const size_t block = SOUND_RATE / 20;
  std::vector<double> power;
  for (size_t at = 0; at < x.size(); at += block / 2) {
    const size_t end = std::min(x.size(), at + block);
    // A short tail is dropped once one block has been measured, so it cannot skew the result; a
    // sound shorter than 1102 samples is measured whole.
    if (end - at < block && !power.empty()) break;
    double sum = 0.0;
    for (size_t i = at; i < end; ++i) sum += x[i] * x[i];
    power.push_back(sum / double(std::max<size_t>(1, end - at)));
  }
  const double loudest = power.empty() ? 0.0 : *std::max_element(power.begin(), power.end());
  if (loudest <= 1e-12) return -120.0;
  double sum = 0.0;
  int n = 0;
  for (double p : power)
    if (p >= loudest * 0.01) sum += p, ++n;
  return 10.0 * std::log10(sum / n);
}

double peak_db(const std::vector<double>& x) {
  double loudest = 0.0;
  for (double v : x) loudest = std::max(loudest, std::fabs(v));
  return loudest > 0.0 ? 20.0 * std::log10(loudest) : -120.0;
}

// At least one sample is kept, because put and echo take indices modulo the size.
Buffer::Buffer(double seconds, bool looping)
    : looping_(looping), data_(size_t(std::max(1.0, std::round(seconds * SOUND_RATE))), 0.0) {}

// In a loop of 100 samples index 105 lands on 5 and -3 on 97 (the % of a negative number can be
// negative, hence the correction). Without looping, samples outside the buffer are dropped.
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
  onsets_.push_back(first);
  const double glide = tone.to_hz > 0.0 ? tone.to_hz / tone.hz : 1.0;
  // The table keeps every harmonic the tone's highest pitch leaves below the band limit.
  const double top_hz = std::max(tone.hz, tone.hz * glide) * std::pow(2.0, std::fabs(tone.vibrato) / 12.0);
  // At 440 Hz, 0.45 * 22050 / 440 gives 22 harmonics, the highest at 9680 Hz.
  const int harmonics = std::clamp(int(BAND_LIMIT * SOUND_RATE / top_hz), 1, 256);
  const Table* table = nullptr;
  if (tone.wave != Wave::Noise && tone.wave != Wave::Sine)
    table = &table_for(tone.wave, tone.duty, harmonics, std::clamp(tone.brightness, 0.05, 1.0));
  const double attack = std::max(tone.attack, MIN_ATTACK);
  // The fall takes at most half the tone, so a 0.1 s tone asking for a 0.3 s release gets 0.05 s.
  const double release = std::min(std::max(tone.release, MIN_RELEASE), tone.length * 0.5);
  double phase = table ? table->start : 0.0;
  // Two values are drawn whatever the wave, so adding or removing a tone that gets this far
  // changes the noise of later tones sharing the generator.
  double held = noise.randf() * 2.0 - 1.0, next = noise.randf() * 2.0 - 1.0;
  for (int64_t i = 0; i < count; ++i) {
    const double t = double(i) / SOUND_RATE;
    double hz = tone.hz * (glide != 1.0 ? std::pow(glide, t / tone.length) : 1.0);
    if (tone.vibrato != 0.0) {
      hz *= std::pow(2.0, tone.vibrato * std::sin(TAU * tone.vibrato_hz * t) / 12.0);
    }
    // A step of at most half a period means one subtraction below is enough to bring phase back
    // under 1.
    const double dt = std::min(hz / SOUND_RATE, 0.5);
    double v = 0.0;
    if (tone.wave == Wave::Sine) {
      v = std::sin(TAU * phase);
    } else if (tone.wave == Wave::Noise) {
      v = held + (next - held) * phase;  // joined, not stepped: no edge at each new value
    } else {
      v = lookup(table->v, phase);
    }
    phase += dt;
    if (phase >= 1.0) {
      phase -= 1.0;
      if (tone.wave == Wave::Noise) held = next, next = noise.randf() * 2.0 - 1.0;
    }
    const double rise = ease(t / attack);
    const double fall = ease((tone.length - t) / release);
    const double level = rise * fall * (tone.decay > 0.0 ? std::exp(-tone.decay * t) : 1.0);
    put(first + i, v * tone.volume * level);
  }
}

void Buffer::low_pass(double hz) {
  const double a = 1.0 - std::exp(-TAU * hz / SOUND_RATE);
  double y = 0.0;
  // The first trip round a loop writes nothing; it only brings y to the value it should have at
  // the seam.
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
      // With feedback 0.5 and mix 0.4, a lone sample of 1 comes back as 0.4, 0.2, 0.1. The dry
      // samples stay unchanged until this loop is done, so no repeat is counted twice.
      wet[size_t(i)] = data_[size_t(j)] + feedback * wet[size_t(j)];
    }
  }
  for (size_t i = 0; i < data_.size(); ++i) data_[i] += mix * wet[i];
}

void Buffer::fade_out(double seconds) {
  const auto n = int64_t(data_.size());
  const int64_t count = std::min<int64_t>(n, int64_t(std::round(seconds * SOUND_RATE)));
  for (int64_t i = 0; i < count; ++i) data_[size_t(n - 1 - i)] *= ease(double(i) / double(count));
}

void Buffer::level(double target_db, double ceiling_db) {
  const double ceiling = std::pow(10.0, ceiling_db / 20.0);
  const auto n = int64_t(data_.size());
  const int64_t w = SOUND_RATE / 400;  // 2.5 ms either side of a peak
  auto at = [&](int64_t i) -> int64_t {
    if (looping_) return ((i % n) + n) % n;
    return std::clamp<int64_t>(i, 0, n - 1);
  };
  // Values of v around i, reaching w past either end: wrapped round a loop, else held.
  auto widened = [&](const std::vector<double>& v) {
    std::vector<double> e(size_t(n + 2 * w));
    for (int64_t i = 0; i < n + 2 * w; ++i) e[size_t(i)] = v[size_t(at(i - w))];
    return e;
  };
  // Limiting lowers the loudness, so each pass scales back to the target and limits again until
  // the peaks fit or 16 passes are spent.
  for (int pass = 0; pass < 16; ++pass) {
    const double now = loudness_db(data_);
    if (now <= -119.0) return;
    const double k = std::pow(10.0, (target_db - now) / 20.0);
    for (double& x : data_) x *= k;
    if (peak_db(data_) <= ceiling_db) return;
    // The gain each sample needs, spread to its neighbours (a running minimum), then smoothed
    // (a running mean): the gain curve never rises above what a peak within reach needs, and
    // has no corners of its own.
    std::vector<double> need(data_.size());
    for (int64_t i = 0; i < n; ++i)
      need[size_t(i)] =
          std::min(1.0, ceiling * 0.995 / std::max(1e-9, std::fabs(data_[size_t(i)])));
    const std::vector<double> e = widened(need);
    std::vector<double> spread(data_.size());
    std::deque<int64_t> window;  // indices of e with rising values
    // Sliding minimum in one sweep: the front of window is the smallest of the last 2 * w + 1
    // values, so spread[i] is the least need from i - w to i + w.
    for (int64_t j = 0; j < n + 2 * w; ++j) {
      while (!window.empty() && e[size_t(window.back())] >= e[size_t(j)]) window.pop_back();
      window.push_back(j);
      if (window.front() <= j - 2 * w - 1) window.pop_front();
      if (j >= 2 * w) spread[size_t(j - 2 * w)] = e[size_t(window.front())];
    }
    const std::vector<double> s2 = widened(spread);
    double sum = 0.0;
    for (int64_t j = 0; j < 2 * w; ++j) sum += s2[size_t(j)];
    // Every spread value averaged here covers sample i, so none exceeds need[i] and neither does
    // their mean; that keeps the limited peak under the ceiling.
    for (int64_t i = 0; i < n; ++i) {
      sum += s2[size_t(i + 2 * w)];
      data_[size_t(i)] *= sum / double(2 * w + 1);
      sum -= s2[size_t(i)];
    }
  }
  // Whatever the passes left: scale down so the ceiling always holds.
  const double p = peak_db(data_);
  if (p > ceiling_db) {
    const double k = std::pow(10.0, (ceiling_db - p) / 20.0);
    for (double& x : data_) x *= k;
  }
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
    // Clamping first keeps the cast in range; full scale is 32767 on both sides, so -32768 is
    // never written.
    const auto s = int32_t(std::round(std::clamp(x, -1.0, 1.0) * 32767.0));
    put_u16(out, uint32_t(uint16_t(int16_t(s))));
  }
  return out;
}

}  // namespace tolvary::sound_gen
