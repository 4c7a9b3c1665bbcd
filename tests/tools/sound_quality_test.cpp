// Measures the generated sounds the way a listener would judge them: level, headroom, clicks at
// note onsets, seams of the music loops, and the oscillators' freedom from aliasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "gen_assets/sound/sound_parts.h"

namespace tolvary::sound_gen {
namespace {

// The samples as the WAV file holds them (16-bit), back in -1..1.
std::vector<double> as_written(const Buffer& b) {
  const std::string bytes = b.wav_bytes();
  std::vector<double> x;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const auto v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
    x.push_back(v / 32767.0);
  }
  return x;
}

// Gated loudness, written out again here: mean power of the 50 ms blocks (half overlapping)
// within 20 dB of the loudest one.
double gated_db(const std::vector<double>& x) {
  const size_t block = 1102;
  std::vector<double> p;
  for (size_t at = 0; at < x.size(); at += block / 2) {
    const size_t end = std::min(x.size(), at + block);
    if (end - at < block && !p.empty()) break;
    double s = 0;
    for (size_t i = at; i < end; ++i) s += x[i] * x[i];
    p.push_back(s / double(end - at));
  }
  const double top = *std::max_element(p.begin(), p.end());
  double s = 0;
  int n = 0;
  for (double v : p)
    if (v >= top / 100) s += v, ++n;
  return 10 * std::log10(s / n);
}

double peak_of(const std::vector<double>& x) {
  double m = 0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return 20 * std::log10(m);
}

double max_step(const std::vector<double>& x, int64_t from, int64_t to, bool wrap) {
  const auto n = int64_t(x.size());
  double m = 0;
  for (int64_t j = from; j < to; ++j) {
    if (!wrap && (j < 1 || j >= n)) continue;
    const auto a = size_t(((j % n) + n) % n), b = size_t((((j - 1) % n) + n) % n);
    m = std::max(m, std::fabs(x[a] - x[b]));
  }
  return m;
}

class Sounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    effects_ = render_effects();
    music_ = render_music();
  }
  static std::vector<RenderedSound> effects_, music_;
};
std::vector<RenderedSound> Sounds::effects_, Sounds::music_;

TEST_F(Sounds, EffectsShareOneLoudnessAndTheMusicSitsAStepBelow) {
  ASSERT_EQ(effects_.size(), 23u);
  ASSERT_EQ(music_.size(), 6u);
  for (const RenderedSound& s : effects_) {
    const auto x = as_written(s.buffer);
    EXPECT_NEAR(gated_db(x), EFFECT_LOUDNESS_DB, 2.0) << s.file;
    EXPECT_LT(peak_of(x), -1.0) << s.file;
  }
  for (const RenderedSound& s : music_) {
    const auto x = as_written(s.buffer);
    EXPECT_NEAR(gated_db(x), EFFECT_LOUDNESS_DB - MUSIC_STEP_DB, 1.0) << s.file;
    EXPECT_LT(peak_of(x), -1.0) << s.file;
  }
  EXPECT_GE(MUSIC_STEP_DB, 3.0);
}

// A click is a jump at a note's start steeper than anything the sound does just before or just
// after it. Each onset's first millisecond is held against the 5 ms on either side.
TEST_F(Sounds, NoteOnsetsAreNotSteeperThanTheSoundAroundThem) {
  const int64_t w = SOUND_RATE / 1000;
  int checked = 0;
  for (const auto* set : {&effects_, &music_})
    for (const RenderedSound& s : *set) {
      const auto x = as_written(s.buffer);
      const bool loop = s.buffer.looping();
      for (int64_t at : s.buffer.onsets()) {
        const double onset = max_step(x, at, at + w, loop);
        const double around =
            std::max(max_step(x, at - 5 * w, at, loop), max_step(x, at + w, at + 6 * w, loop));
        EXPECT_LE(onset, 1.5 * around + 0.004) << s.file << " at sample " << at;
        ++checked;
      }
    }
  EXPECT_GT(checked, 500);
}

// The last sample of a loop leads into the first as smoothly as any step inside the loop.
TEST_F(Sounds, MusicLoopEndsJoin) {
  for (const RenderedSound& s : music_) {
    ASSERT_TRUE(s.buffer.looping()) << s.file;
    const auto x = as_written(s.buffer);
    std::vector<double> steps;
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const double p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(x.front() - x.back()), p99) << s.file;
    // The few milliseconds across the seam are no steeper than the loop's own body.
    const auto n = int64_t(x.size());
    EXPECT_LE(max_step(x, n - 66, n + 66, true), 1.5 * max_step(x, n / 2 - 2000, n / 2 + 2000, true))
        << s.file;
  }
}

// Power of x at hz (a single-bin DFT with a Hann window).
double power_at(const std::vector<double>& x, double hz) {
  double re = 0, im = 0;
  const double n = double(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
    const double a = 2 * std::numbers::pi * hz * i / SOUND_RATE;
    re += w * x[i] * std::cos(a), im += w * x[i] * std::sin(a);
  }
  return re * re + im * im;
}

// A bright pulse and saw high up: their partials above the Nyquist frequency would fold back
// between the harmonics; a band-limited oscillator leaves nothing there.
TEST(Oscillators, HighNotesDoNotAlias) {
  for (Wave wave : {Wave::Pulse, Wave::Saw, Wave::Triangle}) {
    Buffer b(0.5, false);
    Rng r(1);
    const double hz = 1500.0;
    b.add({.wave = wave, .hz = hz, .duty = 0.3, .length = 0.5, .volume = 0.5, .attack = 0.01,
           .release = 0.01},
          r);
    const double fundamental = power_at(b.data(), hz);
    ASSERT_GT(fundamental, 0);
    // 1500 Hz partials reach 10500 Hz; the 8th (12000) would fold to 10050, the 9th to 8550,
    // the 10th to 7050: all between two harmonics.
    for (double alias : {10050.0, 8550.0, 7050.0, 5550.0}) {
      const double db = 10 * std::log10(power_at(b.data(), alias) / fundamental + 1e-30);
      EXPECT_LT(db, -60.0) << int(wave) << " at " << alias << " Hz";
    }
  }
}

}  // namespace
}  // namespace tolvary::sound_gen
