/*
 * Drives the mixer directly, without a device: each test sets up voices, asks for a few frames and
 * compares the samples with values worked out by hand. Constant sounds expose gain, and ramps
 * expose which source position was read. Sound advances through mix() while fades advance through
 * update(), so a test can move one without the other.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvary {
namespace {

constexpr int RATE = 44100;

SoundRef sound_of(std::vector<int16_t> samples, int rate = RATE, int channels = 1) {
  auto s = std::make_shared<Sound>();
  s->name = "test";
  s->rate = rate;
  s->channels = channels;
  s->samples = std::move(samples);
  return s;
}

// 0, 100, 200, ...: a resampled read shows which source positions were taken.
SoundRef ramp(int frames, int rate = RATE) {
  // 100 per frame stays within 16 bits up to 328 frames; a longer ramp would wrap.
  std::vector<int16_t> v;
  for (int i = 0; i < frames; ++i) v.push_back(int16_t(i * 100));
  return sound_of(v, rate);
}

// Returns interleaved left and right samples, so frame k starts at index 2k. The 99 filled in
// beforehand lies far outside full scale and shows up wherever the mixer fails to write.
std::vector<float> mix(Mixer& m, int frames) {
  std::vector<float> out(size_t(frames) * 2, 99.0f);
  m.mix(out.data(), frames);
  return out;
}

TEST(MixerVolume, VoiceBusAndMasterGainsMultiplyInDecibels) {
  struct Case {
    const char* what;
    double voice_db, bus_db, master_db;
    bool bus_mute, master_mute;
    double gain;
  };
  // Decibels add where gains multiply: -6.0206 twice is -12.0412 dB, a gain of 0.25. At -80 dB the
  // gain is 0.0001, small but not zero, unlike a mute.
  const Case cases[] = {
      {"0 dB", 0, 0, 0, false, false, 1.0},
      {"-6.0206 dB halves", -6.0206, 0, 0, false, false, 0.5},
      {"-20 dB is a tenth", -20, 0, 0, false, false, 0.1},
      {"voice and bus add", -6.0206, -6.0206, 0, false, false, 0.25},
      {"master applies", 0, 0, -20, false, false, 0.1},
      {"muted bus", 0, 0, 0, true, false, 0.0},
      {"muted master", 0, 0, 0, false, true, 0.0},
      {"silence level", -80, 0, 0, false, false, 0.0001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer m(RATE);
    const int bus = m.add_bus("Effets");
    m.set_bus_volume_db(bus, c.bus_db);
    m.set_bus_mute(bus, c.bus_mute);
    m.set_bus_volume_db(MASTER_BUS, c.master_db);
    m.set_bus_mute(MASTER_BUS, c.master_mute);
    const VoiceId v = m.create_voice(bus);
    m.set_stream(v, sound_of(std::vector<int16_t>(64, 16384)));  // 0.5 of full scale
    m.set_volume_db(v, c.voice_db);
    m.play(v);
    const auto out = mix(m, 32);
    // Index 0 is checked too: a voice's first buffer starts at its full gain, with no ramp up from
    // silence.
    for (int i : {0, 1, 30, 63}) EXPECT_NEAR(out[size_t(i)], 0.5 * c.gain, 1e-6) << i;
  }
}

TEST(MixerVolume, ChangeRampsAcrossTheNextBufferAndClips) {
  Mixer m(RATE);
  const VoiceId v = m.create_voice(MASTER_BUS);
  m.set_stream(v, sound_of(std::vector<int16_t>(1000, 16384)));
  m.set_looping(v, true);
  m.play(v);
  // This buffer plays at the old gain, which gives the next one a value to ramp from.
  mix(m, 16);
  m.set_volume_db(v, -6.0206);
  const auto out = mix(m, 16);
  EXPECT_GT(out[0], 0.25f);
  EXPECT_LT(out[0], 0.5f);
  EXPECT_NEAR(out[30], 0.25, 1e-6);  // the last frame has reached the new gain

  // Two loud voices clip at full scale instead of wrapping.
  const VoiceId w = m.create_voice(MASTER_BUS);
  m.set_volume_db(v, 0);
  m.set_stream(w, sound_of(std::vector<int16_t>(1000, 30000)));
  m.play(w);
  mix(m, 16);
  // At full volume the two voices sum to (16384 + 30000) / 32768, about 1.42, which is held at 1.
  EXPECT_EQ(mix(m, 16)[20], 1.0f);
}

TEST(MixerPitch, ResamplesByRateAndPitch) {
  struct Case {
    const char* what;
    int source_rate;
    double pitch;
    double step;  // source frames per output frame
  };
  // The step is source rate / mix rate * pitch: 22050 / 44100 * 1.5 = 0.75. Output frame 7 then
  // reads source position 5.25, which interpolates to 525.
  const Case cases[] = {
      {"same rate", RATE, 1.0, 1.0},
      {"pitch 2 skips every other frame", RATE, 2.0, 2.0},
      {"pitch 0.5 interpolates between frames", RATE, 0.5, 0.5},
      {"22050 Hz sound on a 44100 Hz mix", 22050, 1.0, 0.5},
      {"22050 Hz at pitch 1.5", 22050, 1.5, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer m(RATE);
    const VoiceId v = m.create_voice(MASTER_BUS);
    m.set_stream(v, ramp(200, c.source_rate));
    m.set_pitch_scale(v, c.pitch);
    m.play(v);
    const auto out = mix(m, 40);
    for (int k : {0, 1, 7, 39}) {
      EXPECT_NEAR(out[size_t(k) * 2], k * c.step * 100 / 32768.0, 1e-6) << k;
      EXPECT_EQ(out[size_t(k) * 2], out[size_t(k) * 2 + 1]);  // mono goes to both sides
    }
    // The position is in seconds of the source, not of the output: 40 frames at step 0.75 are 30
    // source frames, divided by the source's own rate.
    EXPECT_NEAR(m.position(v), 40 * c.step / c.source_rate, 1e-9);
  }
}

TEST(MixerPlayback, EndsOrLoopsAndKeepsStereoSides) {
  Mixer m(RATE);
  const VoiceId once = m.create_voice(MASTER_BUS);
  m.set_stream(once, ramp(10));
  m.play(once);
  auto out = mix(m, 16);
  EXPECT_NEAR(out[9 * 2], 900 / 32768.0, 1e-6);
  EXPECT_EQ(out[12 * 2], 0.0f);
  EXPECT_FALSE(m.is_playing(once));

  m.set_looping(once, true);
  // Playing again after the end starts from the first frame. With ten frames looping, output frame
  // 12 is source frame 2, hence 200.
  m.play(once);
  out = mix(m, 16);
  EXPECT_NEAR(out[12 * 2], 200 / 32768.0, 1e-6);
  EXPECT_TRUE(m.is_playing(once));
  // Stopped so that its samples do not add to the stereo voice below.
  m.stop(once);

  const VoiceId stereo = m.create_voice(MASTER_BUS);
  m.set_stream(stereo, sound_of({1000, -2000, 1000, -2000}, RATE, 2));
  m.play(stereo);
  out = mix(m, 1);
  EXPECT_NEAR(out[0], 1000 / 32768.0, 1e-6);
  EXPECT_NEAR(out[1], -2000 / 32768.0, 1e-6);
}

TEST(MixerFades, MoveInDecibelsAndEndAsAsked) {
  Mixer m(RATE);
  const VoiceId v = m.create_voice(MASTER_BUS);
  m.set_stream(v, ramp(100));
  m.set_volume_db(v, -80);
  m.play(v);
  m.fade_volume_db(v, -18, 1.2, FadeEnd::Keep);
  // Half of the 1.2 seconds takes the volume half of the way in decibels: -80 + 62 / 2 = -49.
  for (int i = 0; i < 6; ++i) m.update(0.1);
  EXPECT_NEAR(m.volume_db(v), -49, 1e-9);
  // Seven steps go past the end at 1.2 s, so rounding in the sum of 0.1 steps cannot leave the
  // fade unfinished.
  for (int i = 0; i < 7; ++i) m.update(0.1);
  EXPECT_DOUBLE_EQ(m.volume_db(v), -18);
  EXPECT_FALSE(m.is_fading(v));
  EXPECT_TRUE(m.is_playing(v));

  m.fade_volume_db(v, -80, 1.2, FadeEnd::Stop);
  m.update(1.3);
  EXPECT_FALSE(m.is_playing(v));

  // A new fade replaces a running one together with its stop.
  m.play(v);
  m.fade_volume_db(v, -80, 1.2, FadeEnd::Stop);
  m.update(0.6);
  m.fade_volume_db(v, -18, 1.2, FadeEnd::Keep);
  // Long enough to pass the end of both fades, so a stop left over from the first would show.
  m.update(2.0);
  EXPECT_TRUE(m.is_playing(v));
  EXPECT_DOUBLE_EQ(m.volume_db(v), -18);

  // Killing a fade leaves the volume where it got to.
  m.fade_volume_db(v, -38, 1.0, FadeEnd::Stop);
  // Halfway from -18 to -38 is -28. The update after the kill passes the old end, where neither
  // the volume nor the playing state may change.
  m.update(0.5);
  m.kill_fade(v);
  m.update(1.0);
  EXPECT_NEAR(m.volume_db(v), -28, 1e-9);
  EXPECT_TRUE(m.is_playing(v));
}

TEST(MixerHandles, BusesByNameAndStaleVoicesDoNothing) {
  Mixer m(RATE);
  EXPECT_EQ(m.bus_index("Master"), MASTER_BUS);
  EXPECT_EQ(m.bus_index("Musique"), -1);
  const int music = m.add_bus("Musique");
  // Adding a name that exists returns its index, so the count stays at Master plus one.
  EXPECT_EQ(m.add_bus("Musique"), music);
  EXPECT_EQ(m.bus_count(), 2);

  const VoiceId old = m.create_voice(music);
  m.remove_voice(old);
  const VoiceId fresh = m.create_voice(music);
  // The slot is reused, so a handle needs more than its slot to tell the old voice from the new
  // one. Without that, the stop and volume calls on the old handle below would hit the new voice.
  EXPECT_EQ(fresh.slot, old.slot);
  EXPECT_FALSE(m.alive(old));
  m.set_stream(fresh, ramp(100));
  m.set_volume_db(fresh, -6);
  m.play(fresh);
  m.stop(old);
  m.set_volume_db(old, 0);
  EXPECT_TRUE(m.is_playing(fresh));
  EXPECT_DOUBLE_EQ(m.volume_db(fresh), -6);
  EXPECT_FALSE(m.is_playing(old));
}

}  // namespace
}  // namespace tolvary
