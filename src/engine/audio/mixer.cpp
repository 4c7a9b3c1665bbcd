/*
 * Keeps buses and voices in two vectors and turns them into stereo float samples. Callers set
 * volumes, pitches and cursors through handles that find() checks; update() moves the fades by
 * rewriting voice volumes, and mix() reads the result, advances the cursors and stops one-shot
 * voices at their end. Buses are never removed, so an index stays valid for the mixer's life.
 * Non-finite volumes and pitches are ignored, which keeps NaN out of the sample loop.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tolvary {

double db_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}

// A rate of zero or less becomes 44100, since mix_voice() divides by it. "Master" must exist from
// the start: bus_gain() reads index 0 without a check.
Mixer::Mixer(int output_rate) : output_rate_(output_rate > 0 ? output_rate : 44100) {
  buses_.push_back(Bus{"Master", 0.0, false});
}

// --- buses -------------------------------------------------------------------------------

int Mixer::add_bus(const std::string& name) {
  const int found = bus_index(name);
  if (found >= 0) return found;
  buses_.push_back(Bus{name, 0.0, false});
  return int(buses_.size()) - 1;
}

int Mixer::bus_index(const std::string& name) const {
  for (size_t i = 0; i < buses_.size(); ++i) {
    if (buses_[i].name == name) return int(i);
  }
  return -1;
}

std::string Mixer::bus_name(int bus) const {
  return bus >= 0 && bus < bus_count() ? buses_[size_t(bus)].name : std::string();
}

void Mixer::set_bus_mute(int bus, bool mute) {
  if (bus >= 0 && bus < bus_count()) buses_[size_t(bus)].mute = mute;
}

bool Mixer::bus_mute(int bus) const {
  return bus >= 0 && bus < bus_count() && buses_[size_t(bus)].mute;
}

void Mixer::set_bus_volume_db(int bus, double db) {
  if (bus >= 0 && bus < bus_count() && std::isfinite(db)) buses_[size_t(bus)].volume_db = db;
}

double Mixer::bus_volume_db(int bus) const {
  return bus >= 0 && bus < bus_count() ? buses_[size_t(bus)].volume_db : 0.0;
}

// Expects a valid index, which create_voice() ensures. Gains multiply: a bus at -20 dB under a
// master at -20 dB gives 0.1 * 0.1 = 0.01. Master is skipped the second time so its own voices are
// not scaled twice.
double Mixer::bus_gain(int bus) const {
  const auto gain_of = [](const Bus& b) { return b.mute ? 0.0 : db_to_gain(b.volume_db); };
  double g = gain_of(buses_[MASTER_BUS]);
  if (bus != MASTER_BUS) g *= gain_of(buses_[size_t(bus)]);
  return g;
}

// --- voices ------------------------------------------------------------------------------

Mixer::Voice* Mixer::find(VoiceId id) {
  if (id.slot >= voices_.size()) return nullptr;
  Voice& v = voices_[id.slot];
  return v.used && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  return const_cast<Mixer*>(this)->find(id);
}

// Reuses the lowest free slot before growing the vector. The generation is saved across the reset
// and raised by one: the first voice in slot 0 has generation 1, the next one there 2, so find()
// refuses handles to the first.
VoiceId Mixer::create_voice(int bus) {
  size_t slot = 0;
  while (slot < voices_.size() && voices_[slot].used) ++slot;
  if (slot == voices_.size()) voices_.emplace_back();
  Voice& v = voices_[slot];
  const uint32_t generation = v.generation + 1;
  v = Voice{};
  v.generation = generation;
  v.used = true;
  v.bus = bus >= 0 && bus < bus_count() ? bus : MASTER_BUS;
  return VoiceId{uint32_t(slot), generation};
}

void Mixer::remove_voice(VoiceId id) {
  if (Voice* v = find(id)) {
    // The generation stays in the slot for create_voice() to count on from. Dropping the sound
    // here releases its memory if no one else holds it.
    v->used = false;
    v->sound.reset();
    v->playing = false;
  }
}

bool Mixer::alive(VoiceId id) const {
  return find(id) != nullptr;
}

// Volume, pitch, looping and any running fade stay as they were; the cursor returns to 0 because
// its old value counted frames of the old sound.
void Mixer::set_stream(VoiceId id, SoundRef sound) {
  if (Voice* v = find(id)) {
    v->sound = std::move(sound);
    v->playing = false;
    v->cursor = 0.0;
  }
}

SoundRef Mixer::stream(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->sound : nullptr;
}

void Mixer::set_volume_db(VoiceId id, double db) {
  // A running fade is not cancelled, and the next update() writes its own volume over this one.
  if (Voice* v = find(id); v && std::isfinite(db)) v->volume_db = db;
}

double Mixer::volume_db(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->volume_db : SILENT_DB;
}

void Mixer::set_pitch_scale(VoiceId id, double scale) {
  if (Voice* v = find(id); v && std::isfinite(scale)) {
    v->pitch = std::clamp(scale, 1.0 / 64.0, 64.0);
  }
}

double Mixer::pitch_scale(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->pitch : 1.0;
}

void Mixer::set_looping(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->loop = loop;
}

void Mixer::play(VoiceId id, double from_seconds) {
  Voice* v = find(id);
  if (!v) return;
  const double frames = v->sound ? double(v->sound->frames()) : 0.0;
  // Seconds become source frames: 0.5 s into a 22050 Hz sound is frame 11025. Negative starts
  // clamp to 0. A one-shot voice started at its very end gives one silent frame and stops.
  const double start = std::isfinite(from_seconds) && v->sound ? from_seconds * v->sound->rate : 0;
  v->cursor = std::clamp(start, 0.0, frames);
  v->playing = true;
  // A negative gain tells mix_voice() to begin at the target, not to slide from the level of an
  // earlier playback.
  v->last_gain = -1.0;
}

void Mixer::stop(VoiceId id) {
  if (Voice* v = find(id)) {
    v->playing = false;
    v->cursor = 0.0;
  }
}

bool Mixer::is_playing(VoiceId id) const {
  const Voice* v = find(id);
  return v && v->playing;
}

double Mixer::position(VoiceId id) const {
  const Voice* v = find(id);
  return v && v->sound && v->sound->rate > 0 ? v->cursor / v->sound->rate : 0.0;
}

// --- fades -------------------------------------------------------------------------------

void Mixer::fade_volume_db(VoiceId id, double to_db, double seconds, FadeEnd end) {
  Voice* v = find(id);
  if (!v || !std::isfinite(to_db)) return;
  // Starts from the current volume, so replacing a fade midway causes no jump. A non-finite length
  // counts as 0 and lands at once; this also keeps update() from dividing by zero.
  v->fade = Fade{true, v->volume_db, to_db, std::isfinite(seconds) ? seconds : 0.0, 0.0, end};
  // A fade of no length lands at once, like any other fade at its end.
  if (v->fade.seconds <= 0.0) {
    v->volume_db = to_db;
    v->fade.active = false;
    if (end == FadeEnd::Stop) stop(id);
  }
}

void Mixer::kill_fade(VoiceId id) {
  if (Voice* v = find(id)) v->fade.active = false;
}

bool Mixer::is_fading(VoiceId id) const {
  const Voice* v = find(id);
  return v && v->fade.active;
}

void Mixer::update(double dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0)) return;
  for (Voice& v : voices_) {
    if (!v.used || !v.fade.active) continue;
    Fade& f = v.fade;
    f.elapsed = std::min(f.elapsed + dt, f.seconds);
    const double t = f.elapsed / f.seconds;
    // For example, a fade from 0 to -80 dB over 2 s stands at t = 0.25 after 0.5 s, which is -20
    // dB.
    v.volume_db = f.from_db + (f.to_db - f.from_db) * t;
    if (f.elapsed >= f.seconds) {
      v.volume_db = f.to_db;
      f.active = false;
      if (f.end == FadeEnd::Stop) {
        v.playing = false;
        v.cursor = 0.0;
      }
    }
  }
}

// --- mixing ------------------------------------------------------------------------------

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  // Cleared first because mix_voice() adds to the buffer.
  std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
  for (Voice& v : voices_) {
    if (v.used && v.playing && v.sound && v.sound->frames() > 0) mix_voice(v, out, frames);
  }
  // Clipping waits for the full sum: 0.8 + 0.8 - 0.7 gives 0.9, where clipping after each voice
  // would give 0.3.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::mix_voice(Voice& v, float* out, int frames) {
  const Sound& s = *v.sound;
  const size_t count = s.frames();
  const double length = double(count);
  const bool stereo = s.channels == 2;
  // Source frames per output frame: a 22050 Hz sound at pitch 1 on a 44100 Hz output moves 0.5, so
  // each second output frame falls midway between two source frames.
  const double step = double(s.rate) / output_rate_ * v.pitch;
  const double target = db_to_gain(v.volume_db) * bus_gain(v.bus);
  // The gain moves in a straight line across the buffer, so fades and mutes do not click.
  const double start = v.last_gain < 0.0 ? target : v.last_gain;
  // Reads past the end give silence for a one-shot voice and wrap for a looping one, so
  // interpolation joins the last frame to the first. The modulo relies on mix() having skipped
  // empty sounds. Mono feeds both sides.
  const auto sample = [&](size_t frame, int channel) -> double {
    if (frame >= count) {
      if (!v.loop) return 0.0;
      frame %= count;
    }
    return s.samples[frame * size_t(s.channels) + size_t(stereo ? channel : 0)] / 32768.0;
  };
  for (int i = 0; i < frames; ++i) {
    // Using i + 1 makes the last frame land exactly on the target, where the next buffer's line
    // begins.
    const double g = start + (target - start) * double(i + 1) / frames;
    const size_t i0 = size_t(v.cursor);
    const double frac = v.cursor - double(i0);
    for (int c = 0; c < 2; ++c) {
      const double a = sample(i0, c);
      const double b = sample(i0 + 1, c);
      out[i * 2 + c] += float((a + (b - a) * frac) * g);
    }
    v.cursor += step;
    if (v.cursor >= length) {
      if (!v.loop) {
        v.playing = false;
        v.cursor = 0.0;
        break;
      }
      // Keeps the overshoot so the loop stays in time: at length 100, a cursor of 100.5 becomes
      // 0.5. fmod also handles a step longer than the whole sound.
      v.cursor = std::fmod(v.cursor, length);
    }
  }
  v.last_gain = target;
}

}  // namespace tolvary
