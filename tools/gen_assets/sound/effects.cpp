// The short effects: each recipe is a few tones; every one ends in silence well under a second
// or so and is levelled to the same loudness. The sounds heard most often (alert, voice, coin)
// use round timbres: sines and softened triangles, never a bare square.
#include <initializer_list>
#include <tuple>
#include <utility>

#include "base/hash.h"
#include "gen_assets/sound/sound_parts.h"

namespace tolvary::sound_gen {

namespace {

using W = Wave;

// A short rising or falling run of notes, one after the other.
void run(Buffer& b, Rng& r, Tone base, std::initializer_list<double> notes, double step) {
  // base is a copy, so moving its start leaves the caller's tone alone. Its hz is overwritten for
  // each note, and its own start is when the first note sounds. A step shorter than the length
  // makes neighbours overlap: in care(), 0.14 s notes every 0.09 s share 0.05 s.
  for (double note : notes) {
    base.hz = midi_hz(note);
    b.add(base, r);
    base.start += step;
  }
}

// A single short blip falling from 1900 to 1200 Hz; its 0.04 s leave 0.02 s of the 0.06 s buffer
// empty.
void click(Buffer& b, Rng& r) {
  b.add({.wave = W::Pulse,
         .hz = 1900,
         .to_hz = 1200,
         .duty = 0.25,
         .length = 0.04,
         .volume = 0.5,
         .attack = 0.003,
         .release = 0.02,
         .decay = 20,
         .brightness = 0.6},
        r);
}

void care(Buffer& b, Rng& r) {
  const Tone soft{.wave = W::Triangle,
                  .length = 0.14,
                  .volume = 0.6,
                  .attack = 0.01,
                  .release = 0.08,
                  .vibrato_hz = 7,
                  .vibrato = 0.15};
  run(b, r, soft, {76, 83}, 0.09);
  // Enters at 0.09 s together with the second note of the run, five semitones above it, and quiet
  // enough to act as a glint on top. It ends at 0.29 s, inside the 0.35 s buffer.
  b.add({.wave = W::Pulse,
         .hz = midi_hz(88),
         .duty = 0.125,
         .start = 0.09,
         .length = 0.2,
         .volume = 0.12,
         .release = 0.15,
         .decay = 10},
        r);
}

void heal(Buffer& b, Rng& r) {
  // A rising major chord, with notes starting at 0, 0.07, 0.14 and 0.21 s.
  run(b, r, {.wave = W::Triangle, .length = 0.16, .volume = 0.55, .release = 0.1, .decay = 4},
      {72, 76, 79, 84}, 0.07);
  // The start of 0.28 s is 4 * 0.07, the next step of the run above, so the high pair continues
  // the same rhythm. Change one step and this start has to move with it.
  run(b, r, {.wave = W::Sine, .start = 0.28, .length = 0.3, .volume = 0.2, .decay = 8}, {96, 100},
      0.06);
  // Called last so that both runs are in the buffer when the echo is made. The dry notes end at
  // 0.64 s, and the rest of the 0.9 s is room for the repeats.
  b.echo(0.11, 0.3, 0.35);
}

void bonus(Buffer& b, Rng& r) {
  run(b, r, {.wave = W::Pulse, .duty = 0.25, .length = 0.06, .volume = 0.4, .release = 0.02},
      {79, 83, 86}, 0.05);
  // The landing note, an octave above the first of the run, falls on the run's next step: 3 * 0.05
  // = 0.15 s.
  b.add({.wave = W::Pulse,
         .hz = midi_hz(91),
         .duty = 0.25,
         .start = 0.15,
         .length = 0.25,
         .volume = 0.4,
         .release = 0.15,
         .decay = 6,
         .vibrato_hz = 8,
         .vibrato = 0.1},
        r);
}

void success(Buffer& b, Rng& r) {
  run(b, r, {.wave = W::Pulse, .length = 0.09, .volume = 0.35, .release = 0.03}, {72, 76, 79},
      0.09);
  // The held top note starts at 3 * 0.09 = 0.27 s, right where the run of three leaves off.
  b.add({.wave = W::Pulse,
         .hz = midi_hz(84),
         .start = 0.27,
         .length = 0.45,
         .volume = 0.35,
         .release = 0.25,
         .decay = 2,
         .vibrato_hz = 6,
         .vibrato = 0.12},
        r);
  // The bass reaches the key note, three octaves below the held note, at the same instant and for
  // the same length, which makes the ending sound settled.
  b.add({.wave = W::Triangle,
         .hz = midi_hz(48),
         .start = 0.27,
         .length = 0.45,
         .volume = 0.5,
         .release = 0.2},
        r);
  // Fills the time before the landing with the fifth above the final bass note. Its length of 0.27
  // s must match the start of the two tones above, or the bass would gap or overlap.
  b.add({.wave = W::Triangle, .hz = midi_hz(55), .length = 0.27, .volume = 0.4}, r);
}

void tame(Buffer& b, Rng& r) {
  // The glide covers exactly one octave, 520 to 1040 Hz.
  b.add({.wave = W::Sine,
         .hz = 520,
         .to_hz = 1040,
         .length = 0.5,
         .volume = 0.45,
         .attack = 0.05,
         .release = 0.2,
         .vibrato_hz = 9,
         .vibrato = 0.3},
        r);
  // Starts at 0.35 s, before the glide ends at 0.5 s, so the two parts overlap. The last of the
  // four notes starts at 0.59 s and ends at 0.71 s, leaving 0.39 s of the buffer for the echo.
  run(b, r,
      {.wave = W::Pulse,
       .duty = 0.125,
       .start = 0.35,
       .length = 0.12,
       .volume = 0.2,
       .release = 0.08,
       .decay = 12},
      {88, 91, 96, 100}, 0.08);
  b.echo(0.13, 0.35, 0.4);
}

void hatch(Buffer& b, Rng& r) {
  const Tone crack{.wave = W::Noise,
                   .hz = 6000,
                   .length = 0.035,
                   .volume = 0.5,
                   .attack = 0.001,
                   .release = 0.02,
                   .decay = 30};
  b.add(crack, r);
  // A copy, so that the two cracks differ in their start alone as far as the recipe goes.
  Tone second = crack;
  second.start = 0.12;
  b.add(second, r);
  b.add({.wave = W::Pulse,
         .hz = midi_hz(88),
         .to_hz = midi_hz(93),
         .duty = 0.25,
         .start = 0.28,
         .length = 0.12,
         .volume = 0.35,
         .release = 0.04},
        r);
  // Picks up at the pitch where the first chirp stopped, after a gap of 0.02 s, and climbs
  // further, so the pair is heard as one rising call in two parts.
  b.add({.wave = W::Pulse,
         .hz = midi_hz(93),
         .to_hz = midi_hz(100),
         .duty = 0.25,
         .start = 0.42,
         .length = 0.18,
         .volume = 0.35,
         .release = 0.1,
         .decay = 5},
        r);
}

void alert(Buffer& b, Rng& r) {
  // Two soft mallet notes, a falling fourth: heard without startling.
  for (const auto& [note, at] : {std::pair{81.0, 0.0}, std::pair{76.0, 0.13}}) {
    b.add({.wave = W::Triangle,
           .hz = midi_hz(note),
           .start = at,
           .length = 0.16,
           .volume = 0.45,
           .attack = 0.006,
           .release = 0.08,
           .decay = 9,
           .brightness = 0.55},
          r);
    // An octave above the main note, much quieter, shorter and with twice the decay figure, so it
    // colours the strike and is gone before the body of the note.
    b.add({.wave = W::Sine,
           .hz = midi_hz(note + 12),
           .start = at,
           .length = 0.1,
           .volume = 0.12,
           .attack = 0.004,
           .release = 0.05,
           .decay = 18},
          r);
  }
}

void defeat(Buffer& b, Rng& r) {
  // Falls by semitones. The 0.18 s step is longer than the 0.16 s notes, which leaves a small gap
  // between them.
  run(b, r, {.wave = W::Pulse, .duty = 0.5, .length = 0.16, .volume = 0.3, .release = 0.05},
      {67, 66, 65}, 0.18);
  // Continues the fall one semitone below the run, at 3 * 0.18 = 0.54 s, then sags two more while
  // it is held.
  b.add({.wave = W::Pulse,
         .hz = midi_hz(64),
         .to_hz = midi_hz(62),
         .start = 0.54,
         .length = 0.55,
         .volume = 0.3,
         .release = 0.3,
         .decay = 1.5,
         .vibrato_hz = 5,
         .vibrato = 0.25},
        r);
  // Two octaves below the start of the held note, with the same start and length; it stays level
  // while the upper note sags.
  b.add({.wave = W::Triangle,
         .hz = midi_hz(40),
         .start = 0.54,
         .length = 0.55,
         .volume = 0.5,
         .release = 0.3},
        r);
}

void voice(Buffer& b, Rng& r) {
  // A murmured syllable: a round tone that rises and falls, with a little body below.
  b.add({.wave = W::Triangle,
         .hz = 420,
         .to_hz = 560,
         .length = 0.06,
         .volume = 0.4,
         .attack = 0.008,
         .release = 0.02,
         .brightness = 0.5},
        r);
  // Begins at 560 Hz, where the first half ends, and 0.01 s before that half is over, so the two
  // join as one syllable. It ends at 0.125 s of a 0.13 s buffer, so there is almost no room to
  // lengthen it.
  b.add({.wave = W::Triangle,
         .hz = 560,
         .to_hz = 400,
         .start = 0.05,
         .length = 0.075,
         .volume = 0.4,
         .attack = 0.01,
         .release = 0.04,
         .brightness = 0.5},
        r);
  // Spans nearly the whole syllable, under both halves.
  b.add({.wave = W::Sine, .hz = 210, .to_hz = 230, .length = 0.12, .volume = 0.15, .attack = 0.01,
         .release = 0.05},
        r);
}

void fled(Buffer& b, Rng& r) {
  // Noise and tone both sweep downward from the start; the slower attack on the noise lets the
  // tone be heard first.
  b.add({.wave = W::Noise,
         .hz = 3000,
         .to_hz = 500,
         .length = 0.4,
         .volume = 0.3,
         .attack = 0.05,
         .release = 0.2},
        r);
  b.add({.wave = W::Triangle,
         .hz = 900,
         .to_hz = 250,
         .length = 0.35,
         .volume = 0.5,
         .release = 0.15},
        r);
}

void hit(Buffer& b, Rng& r) {
  b.add({.wave = W::Noise, .hz = 5000, .length = 0.08, .volume = 0.5, .attack = 0.001, .decay = 30},
        r);
  // The pitched part drops quickly under the burst of noise and outlasts it by 0.02 s.
  b.add({.wave = W::Pulse,
         .hz = 320,
         .to_hz = 90,
         .length = 0.1,
         .volume = 0.4,
         .attack = 0.001,
         .release = 0.04},
        r);
}

void hit_strong(Buffer& b, Rng& r) {
  b.add({.wave = W::Noise,
         .hz = 3500,
         .to_hz = 1200,
         .length = 0.22,
         .volume = 0.5,
         .attack = 0.001,
         .decay = 12},
        r);
  // The loudest layer, a low drop from 160 to 40 Hz, carries the weight that sets this apart from
  // hit(). All three layers start together with a 0.001 s attack, so they are heard as one blow.
  b.add({.wave = W::Sine,
         .hz = 160,
         .to_hz = 40,
         .length = 0.25,
         .volume = 0.8,
         .attack = 0.001,
         .release = 0.08},
        r);
  b.add({.wave = W::Pulse,
         .hz = 220,
         .to_hz = 70,
         .duty = 0.25,
         .length = 0.15,
         .volume = 0.3,
         .attack = 0.001,
         .release = 0.05},
        r);
}

void coin(Buffer& b, Rng& r) {
  // A small chime: two notes, each a sine with a quieter stretched partial that dies first.
  for (const auto& [note, at, len] : {std::tuple{83.0, 0.0, 0.09}, std::tuple{88.0, 0.07, 0.33}}) {
    // The release is a share of the note's length, so the short and the long note keep the same
    // shape: 0.054 s of 0.09 and 0.198 s of 0.33. The second note ends at 0.07 + 0.33 = 0.4 s,
    // exactly the buffer's length.
    b.add({.wave = W::Sine,
           .hz = midi_hz(note),
           .start = at,
           .length = len,
           .volume = 0.45,
           .attack = 0.003,
           .release = len * 0.6,
           .decay = 7},
          r);
    // The factor 2.98 is just off a whole multiple, which gives a metallic ring instead of
    // blending into the note as a third harmonic would.
    b.add({.wave = W::Sine,
           .hz = midi_hz(note) * 2.98,
           .start = at,
           .length = len * 0.6,
           .volume = 0.12,
           .attack = 0.003,
           .release = len * 0.3,
           .decay = 16},
          r);
  }
}

void fire(Buffer& b, Rng& r) {
  b.add({.wave = W::Noise,
         .hz = 1400,
         .to_hz = 2600,
         .length = 0.5,
         .volume = 0.45,
         .attack = 0.04,
         .release = 0.25},
        r);
  b.add({.wave = W::Saw,
         .hz = 110,
         .to_hz = 180,
         .length = 0.45,
         .volume = 0.25,
         .attack = 0.05,
         .release = 0.2},
        r);
  // Acts on the mix of both layers, so it has to follow them; it takes the edge off the noise and
  // the saw's upper harmonics.
  b.low_pass(3500);
}

void chomp(Buffer& b, Rng& r) {
  // Two bites with the same settings. Each lasts 0.07 s at most, so 0.08 s of silence separates
  // them.
  for (double at : {0.0, 0.15}) {
    b.add({.wave = W::Noise,
           .hz = 1800,
           .start = at,
           .length = 0.05,
           .volume = 0.4,
           .attack = 0.002,
           .decay = 25},
          r);
    b.add({.wave = W::Pulse,
           .hz = 240,
           .to_hz = 120,
           .duty = 0.25,
           .start = at,
           .length = 0.07,
           .volume = 0.35,
           .attack = 0.002,
           .release = 0.03},
          r);
  }
}

void combo(Buffer& b, Rng& r) {
  // Six notes 0.045 s apart, each 0.07 s long, so they run into one another. The last ends at
  // 0.295 s, and the rest of the 0.5 s buffer is left to the echo.
  run(b, r,
      {.wave = W::Pulse,
       .duty = 0.25,
       .length = 0.07,
       .volume = 0.35,
       .release = 0.04,
       .brightness = 0.6},
      {84, 88, 91, 96, 100, 103}, 0.045);
  b.echo(0.09, 0.25, 0.25);
}

void splash(Buffer& b, Rng& r) {
  b.add({.wave = W::Noise,
         .hz = 7000,
         .to_hz = 2500,
         .length = 0.35,
         .volume = 0.35,
         .attack = 0.005,
         .decay = 9},
        r);
  // Two short rising tones stand for drops over the wash of noise; the second comes 0.1 s later,
  // higher and quieter.
  b.add({.wave = W::Sine,
         .hz = 380,
         .to_hz = 900,
         .start = 0.02,
         .length = 0.08,
         .volume = 0.4,
         .release = 0.03},
        r);
  b.add({.wave = W::Sine,
         .hz = 520,
         .to_hz = 1100,
         .start = 0.12,
         .length = 0.06,
         .volume = 0.25,
         .release = 0.03},
        r);
}

void plop(Buffer& b, Rng& r) {
  b.add({.wave = W::Sine,
         .hz = 300,
         .to_hz = 950,
         .length = 0.09,
         .volume = 0.7,
         .attack = 0.002,
         .release = 0.04},
        r);
}

void pop(Buffer& b, Rng& r) {
  b.add({.wave = W::Sine,
         .hz = 650,
         .to_hz = 1600,
         .length = 0.05,
         .volume = 0.7,
         .attack = 0.001,
         .release = 0.02},
        r);
  // A very short tick of noise that sharpens the start of the tone.
  b.add(
      {.wave = W::Noise, .hz = 9000, .length = 0.015, .volume = 0.2, .attack = 0.001, .decay = 80},
      r);
}

void spring(Buffer& b, Rng& r) {
  // The wobble makes the spring: at 14 Hz over 0.45 s it swings about six times while the pitch
  // climbs.
  b.add({.wave = W::Triangle,
         .hz = 180,
         .to_hz = 620,
         .length = 0.45,
         .volume = 0.6,
         .attack = 0.005,
         .release = 0.2,
         .vibrato_hz = 14,
         .vibrato = 1.2},
        r);
}

void bell(Buffer& b, Rng& r) {
  // Slightly stretched partials, the higher ones dying first.
  const double base = midi_hz(81);
  // Each row holds the frequency ratio to the base note, the volume and the decay. Going down the
  // rows, volume falls and decay grows, so the sound starts bright and ends on the lowest partial.
  const double partials[][3] = {
      {1.0, 0.5, 3.0}, {2.0, 0.25, 4.5}, {3.01, 0.15, 6.0}, {4.17, 0.08, 8.0}};
  for (const auto& p : partials) {
    b.add({.wave = W::Sine,
           .hz = base * p[0],
           .length = 1.2,
           .volume = p[1],
           .attack = 0.002,
           .release = 0.3,
           .decay = p[2]},
          r);
  }
}

void bubble(Buffer& b, Rng& r) {
  b.add({.wave = W::Sine,
         .hz = midi_hz(91),
         .length = 0.5,
         .volume = 0.45,
         .attack = 0.002,
         .release = 0.2,
         .decay = 7},
        r);
  // A partial at 2.76 times the note, no whole multiple, gives a glassy strike; it is shorter and
  // decays faster than the note itself.
  b.add({.wave = W::Sine,
         .hz = midi_hz(91) * 2.76,
         .length = 0.3,
         .volume = 0.2,
         .attack = 0.002,
         .release = 0.1,
         .decay = 12},
        r);
}

// One row of the table below, tying an output name to the function that draws it.
struct Recipe {
  // Path without extension. It also seeds the noise, so renaming an effect can change how it
  // sounds.
  const char* file;
  // Length of the buffer, to be kept at or above the end of the last tone, plus room for any echo.
  double seconds;
  // Called without a null check, so each row must name a function.
  void (*draw)(Buffer&, Rng&);
};

// The order here is the order of the result. File names need not match the functions: pop() is
// written as plop_02 and bubble() as glass_02.
constexpr Recipe RECIPES[] = {
    {"quillfen/interface-sounds/click", 0.06, click},
    {"quillfen/interface-sounds/care", 0.35, care},
    {"quillfen/interface-sounds/heal", 0.9, heal},
    {"quillfen/interface-sounds/bonus", 0.45, bonus},
    {"quillfen/interface-sounds/success", 0.8, success},
    {"quillfen/interface-sounds/tame", 1.1, tame},
    {"quillfen/interface-sounds/hatch", 0.65, hatch},
    {"quillfen/interface-sounds/alert", 0.28, alert},
    {"quillfen/interface-sounds/defeat", 1.15, defeat},
    {"quillfen/interface-sounds/voice", 0.13, voice},
    {"quillfen/interface-sounds/fled", 0.45, fled},
    {"quillfen/rpg-audio/hit", 0.12, hit},
    {"quillfen/rpg-audio/hit_strong", 0.28, hit_strong},
    {"quillfen/rpg-audio/coin", 0.4, coin},
    {"quillfen/rpg-audio/fire", 0.55, fire},
    {"quillfen/interface-sounds/chomp", 0.25, chomp},
    {"quillfen/interface-sounds/combo", 0.5, combo},
    {"saltmere/sfx/splash_01", 0.4, splash},
    {"saltmere/sfx/plop_01", 0.1, plop},
    {"saltmere/sfx/plop_02", 0.07, pop},
    {"saltmere/sfx/spring_02", 0.47, spring},
    {"saltmere/sfx/bell_01", 1.25, bell},
    {"saltmere/sfx/glass_02", 0.52, bubble},
};

}  // namespace

std::vector<RenderedSound> render_effects() {
  std::vector<RenderedSound> out;
  for (const Recipe& recipe : RECIPES) {
    // A fresh generator per effect, seeded from its name, keeps each one the same from run to run
    // and independent of its neighbours: adding, removing or reordering rows does not alter the
    // others.
    Rng noise(hash_text(recipe.file));
    // The music loops pass true here because their ends wrap round to the start; an effect is
    // played once and must not wrap.
    Buffer buffer(recipe.seconds, false);
    recipe.draw(buffer, noise);
    // The fade comes before levelling, so the loudness is set on the sound in its final shape. It
    // covers the last 0.015 s and brings to silence a tone that runs right up to the end, as in
    // coin().
    buffer.fade_out(0.015);
    // The music is levelled a fixed step below this same constant, so changing it moves effects
    // and music together.
    buffer.level(EFFECT_LOUDNESS_DB, PEAK_CEILING_DB);
    // The buffer is moved out, so nothing may use it after this line; the next turn of the loop
    // makes a new one.
    out.push_back({std::string(recipe.file) + ".wav", std::move(buffer)});
  }
  return out;
}

}  // namespace tolvary::sound_gen
