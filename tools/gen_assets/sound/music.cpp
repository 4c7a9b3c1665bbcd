// The music loops: each place has a style (tempo, key, mode, chords, instruments, drums) and a
// seeded generator writes an eight-bar melody over it, repeated with a varied ending. Notes
// that ring past the end wrap to the start, so every loop joins without a seam.
#include <algorithm>
#include <cmath>

#include "base/hash.h"
#include "gen_assets/sound/sound_parts.h"

namespace tolvary::sound_gen {

namespace {

constexpr int SCALES[][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 2, 4, 6, 7, 9, 11},  // lydian
};

enum class Bass { RootFifth, Pulses, Whole };
enum class Backing { Arpeggio, Pad, OffBeat };
enum class Drums { None, Shaker, Light, Full };

struct Style {
  const char* file;
  double bpm;
  int root;  // tonic of the melody's octave (MIDI)
  int scale;
  int chords[4];  // scale degree of each bar's triad
  Wave lead;
  double duty;
  double vibrato;  // semitones
  double density;  // chance of a melody note on an eighth
  Bass bass;
  Backing backing;
  Drums drums;
  double echo;        // echo mix
  double brightness;  // low-pass, Hz
};

// Calm places slow and soften; the night is the slowest and darkest of all.
// clang-format off
constexpr Style STYLES[] = {
    {"saltmere/music/village", 104, 72, 0, {0, 4, 5, 3}, Wave::Pulse, 0.25, 0.08, 0.55,
     Bass::RootFifth, Backing::Arpeggio, Drums::Light, 0.2, 5000},
    {"saltmere/music/foret", 88, 74, 2, {0, 3, 0, 6}, Wave::Triangle, 0.5, 0.15, 0.5,
     Bass::RootFifth, Backing::Arpeggio, Drums::Shaker, 0.3, 4000},
    {"saltmere/music/refuge", 80, 67, 0, {0, 5, 3, 4}, Wave::Pulse, 0.5, 0.1, 0.45,
     Bass::RootFifth, Backing::OffBeat, Drums::Shaker, 0.25, 2600},
    {"saltmere/music/combat", 144, 69, 1, {0, 5, 6, 0}, Wave::Pulse, 0.5, 0.05, 0.75,
     Bass::Pulses, Backing::Arpeggio, Drums::Full, 0.15, 6000},
    {"saltmere/music/mare", 76, 75, 3, {0, 1, 0, 1}, Wave::Sine, 0.5, 0.2, 0.4,
     Bass::Whole, Backing::Arpeggio, Drums::None, 0.45, 3500},
    {"saltmere/music/nuit", 58, 68, 0, {0, 2, 3, 0}, Wave::Sine, 0.5, 0.12, 0.3,
     Bass::Whole, Backing::Pad, Drums::None, 0.4, 2200},
};
// clang-format on

constexpr double MIN_SECONDS = 30.0;
constexpr int PHRASE_BARS = 8;

struct Note {
  int eighth;  // from the start of the phrase
  int length;  // in eighths
  int degree;  // scale degree above the melody's tonic
};

class Composer {
 public:
  Composer(const Style& style, Buffer& out)
      : s_(style), out_(out), rng_(hash_text(style.file)), noise_(hash_text(style.file) ^ 1u) {}

  double beat() const { return 60.0 / s_.bpm; }

  double midi(int degree, int octave_shift) const {
    const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    const int step = degree - octave * 7;
    return s_.root + 12 * (octave + octave_shift) + SCALES[s_.scale][step];
  }

  void tone(Tone t, int degree, int octave_shift, double start, double length) {
    t.hz = midi(degree, octave_shift);
    t.hz = midi_hz(t.hz);
    t.start = start;
    t.length = length;
    out_.add(t, noise_);
  }

  // One bar of melody over the chord `c`, drifting toward `aim`; the fourth bar of a line
  // holds a chord tone.
  void melody_bar(std::vector<Note>& line, int bar, int c, int aim, int& last) {
    const int base = bar * 8;
    if (bar % 4 == 3) {
      last = nearest_chord_tone(c, (last + aim) / 2);
      line.push_back({base, 6, last});
      return;
    }
    for (int pos = 0; pos < 8; ++pos) {
      const double chance = pos == 0 ? 0.9 : s_.density * (pos % 2 == 0 ? 1.0 : 0.55);
      if (rng_.randf() >= chance) continue;
      if (pos % 4 == 0) {
        last = nearest_chord_tone(c, (last + aim + 1) / 2);
      } else {
        // Steps mostly toward the aim; a step out of range turns back.
        const int size = rng_.randf() < 0.7 ? 1 : 2;
        const int toward = aim > last ? 1 : aim < last ? -1 : (rng_.randf() < 0.5 ? 1 : -1);
        const int step = (rng_.randf() < 0.7 ? toward : -toward) * size;
        last = last + step >= 0 && last + step <= 9 ? last + step : last - step;
      }
      line.push_back({base + pos, 1, last});
    }
  }

  int nearest_chord_tone(int c, int from) {
    int best = c % 7;
    int best_distance = 99;
    for (int octave = 0; octave < 2; ++octave) {
      for (int k : {0, 2, 4}) {
        const int d = c % 7 + k + 7 * octave;
        const int distance = std::abs(d - from) * 2 + int(rng_.randi_range(0, 2));
        if (d <= 9 && distance < best_distance) {
          best = d;
          best_distance = distance;
        }
      }
    }
    return best;
  }

  std::vector<Note> phrase(bool varied_from_bar6, const std::vector<Note>& theme) {
    std::vector<Note> line;
    int last = 2;
    for (int bar = 0; bar < PHRASE_BARS; ++bar) {
      if (varied_from_bar6 && bar < 6) {
        for (const Note& n : theme) {
          if (n.eighth / 8 == bar) line.push_back(n);
        }
        if (!line.empty()) last = line.back().degree;
        continue;
      }
      // Each four-bar line rises and settles back, the second one higher.
      static constexpr int AIMS[] = {4, 6, 5, 2, 5, 8, 6, 3};
      melody_bar(line, bar, s_.chords[bar % 4], AIMS[bar], last);
    }
    // Each note lasts until the next one, at most half a bar.
    for (size_t i = 0; i < line.size(); ++i) {
      const int next = i + 1 < line.size() ? line[i + 1].eighth : PHRASE_BARS * 8;
      if (line[i].length == 1) line[i].length = std::clamp(next - line[i].eighth, 1, 4);
    }
    return line;
  }

  void play_melody(const std::vector<Note>& line, double at) {
    const double eighth = beat() / 2;
    const Tone lead{.wave = s_.lead,
                    .duty = s_.duty,
                    .volume = 0.24,
                    .attack = 0.01,
                    .release = 0.08,
                    .decay = 0.6,
                    .vibrato_hz = 5.5,
                    .vibrato = s_.vibrato};
    for (const Note& n : line) {
      tone(lead, n.degree, 0, at + n.eighth * eighth, n.length * eighth * 0.92);
    }
  }

  void play_bar(int bar, int c) {
    const double b = beat();
    const double at = bar * 4 * b;
    const Tone bass{.wave = Wave::Triangle, .volume = 0.4, .attack = 0.01, .release = 0.06};
    switch (s_.bass) {
      case Bass::RootFifth:
        tone(bass, c, -2, at, 2 * b * 0.95);
        tone(bass, c + 4, -2, at + 2 * b, 2 * b * 0.95);
        break;
      case Bass::Pulses:
        for (int i = 0; i < 8; ++i)
          tone(bass, c + (i % 4 == 3 ? 7 : 0), -2, at + i * b / 2, b / 2 * 0.8);
        break;
      case Bass::Whole:
        tone(bass, c, -2, at, 4 * b);
        break;
    }
    switch (s_.backing) {
      case Backing::Arpeggio: {
        static constexpr int UP_DOWN[] = {0, 2, 4, 7, 4, 2, 0, 2};
        const Tone arp{.wave = s_.lead == Wave::Pulse ? Wave::Triangle : Wave::Pulse,
                       .duty = 0.125,
                       .volume = 0.07,
                       .attack = 0.005,
                       .release = 0.05,
                       .decay = 3};
        for (int i = 0; i < 8; ++i) tone(arp, c + UP_DOWN[i], -1, at + i * b / 2, b / 2);
        break;
      }
      case Backing::Pad: {
        const Tone pad{.wave = Wave::Sine, .volume = 0.07, .attack = 0.4, .release = 0.6};
        for (int k : {0, 2, 4}) tone(pad, c + k, -1, at, 4 * b + 0.3);
        break;
      }
      case Backing::OffBeat: {
        const Tone stab{
            .wave = Wave::Pulse, .duty = 0.25, .volume = 0.045, .attack = 0.005, .release = 0.05};
        for (int i = 0; i < 4; ++i) {
          for (int k : {0, 2, 4}) tone(stab, c + k, -1, at + i * b + b / 2, b * 0.35);
        }
        break;
      }
    }
    drums(at);
  }

  void drums(double at) {
    const double b = beat();
    const Tone kick{.wave = Wave::Sine,
                    .hz = 130,
                    .to_hz = 45,
                    .length = 0.14,
                    .volume = 0.5,
                    .attack = 0.002,
                    .release = 0.05};
    const Tone hat{.wave = Wave::Noise,
                   .hz = 9000,
                   .length = 0.03,
                   .volume = 0.06,
                   .attack = 0.001,
                   .decay = 60};
    const Tone snare{.wave = Wave::Noise,
                     .hz = 4000,
                     .length = 0.12,
                     .volume = 0.16,
                     .attack = 0.001,
                     .decay = 22};
    const Tone shaker{.wave = Wave::Noise,
                      .hz = 7000,
                      .length = 0.06,
                      .volume = 0.035,
                      .attack = 0.02,
                      .release = 0.03};
    const auto hit = [&](Tone t, double start) {
      t.start = start;
      out_.add(t, noise_);
    };
    switch (s_.drums) {
      case Drums::None:
        break;
      case Drums::Shaker:
        for (int i = 0; i < 8; ++i) hit(shaker, at + i * b / 2);
        break;
      case Drums::Light:
        hit(kick, at);
        hit(kick, at + 2 * b);
        for (int i = 0; i < 4; ++i) hit(hat, at + i * b + b / 2);
        break;
      case Drums::Full:
        for (int i = 0; i < 4; ++i) hit(i % 2 == 0 ? kick : snare, at + i * b);
        for (int i = 0; i < 8; ++i) hit(hat, at + i * b / 2);
        break;
    }
  }

 private:
  const Style& s_;
  Buffer& out_;
  Rng rng_;
  Rng noise_;
};

int loop_bars(const Style& style) {
  const double bar = 4 * 60.0 / style.bpm;
  int bars = PHRASE_BARS;
  while (bars * bar < MIN_SECONDS) bars += PHRASE_BARS;
  return bars;
}

}  // namespace

std::vector<RenderedSound> render_music() {
  std::vector<RenderedSound> out;
  for (const Style& style : STYLES) {
    const int bars = loop_bars(style);
    Buffer buffer(bars * 4 * 60.0 / style.bpm, true);
    Composer composer(style, buffer);
    const std::vector<Note> theme = composer.phrase(false, {});
    const std::vector<Note> answer = composer.phrase(true, theme);
    for (int phrase = 0; phrase * PHRASE_BARS < bars; ++phrase) {
      const double at = phrase * PHRASE_BARS * 4 * composer.beat();
      composer.play_melody(phrase % 2 == 0 ? theme : answer, at);
    }
    for (int bar = 0; bar < bars; ++bar) composer.play_bar(bar, style.chords[bar % 4]);
    buffer.low_pass(style.brightness);
    buffer.echo(composer.beat() * 0.75, 0.3, style.echo);
    // Every loop at one level, a set step under the effects; the calm ones are calm by their
    // instruments and tempo, not by being quieter.
    buffer.level(EFFECT_LOUDNESS_DB - MUSIC_STEP_DB, PEAK_CEILING_DB);
    out.push_back({std::string(style.file) + ".wav", std::move(buffer)});
  }
  return out;
}

}  // namespace tolvary::sound_gen
