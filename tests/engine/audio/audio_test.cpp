/*
 * Checks WAV loading and the audio service, both with and without a device. The loading test
 * builds its files byte by byte in a temporary folder, so the header fields can be varied one at a
 * time. The service without a device is checked through the list of calls it records and the state
 * it keeps; the one with a device runs on SDL's dummy driver, so no sound card is needed.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "base/random.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;
using Kind = AudioCall::Kind;

void put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8 & 0xFF));
}

// Low half first, so the bytes come out little-endian as WAV requires: 0x12345678 is written 78 56
// 34 12.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A canonical RIFF/WAVE file with raw sample bytes.
std::string wav(int rate, int channels, int bits, const std::string& data) {
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  put32(s, uint32_t(36 + data.size()));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, uint32_t(channels));
  put32(s, uint32_t(rate));
  // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
  put32(s, uint32_t(rate * channels * bits / 8));
  put16(s, uint32_t(channels * bits / 8));
  put16(s, uint32_t(bits));
  s += "data";
  put32(s, uint32_t(data.size()));
  return s + data;
}

// Gives each test a folder with a random name, so runs side by side do not overwrite each other's
// files.
class AudioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tolvary_audio_" + random_hex(8));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(write_file_whole(path, bytes), "");
    return path;
  }
  fs::path dir;
};

TEST_F(AudioFiles, LoadsSixteenBitPcmAndRefusesTheRest) {
  std::string stereo;
  // The casts keep the two's complement bits: -1000 becomes 0xFC18, written 18 FC.
  for (int v : {1000, -1000, 32767, -32768}) put16(stereo, uint32_t(uint16_t(int16_t(v))));
  SoundRef sound;
  ASSERT_EQ(load_wav(file("s.wav", wav(22050, 2, 16, stereo)), sound), "");
  EXPECT_EQ(sound->rate, 22050);
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->frames(), 2u);
  EXPECT_EQ(sound->samples, (std::vector<int16_t>{1000, -1000, 32767, -32768}));

  EXPECT_NE(load_wav(file("u8.wav", wav(22050, 1, 8, "\x80\x80")), sound).find("PCM 16 bits"),
            std::string::npos);
  // The reference still held the stereo sound before this call, so a refused file must clear it.
  EXPECT_EQ(sound, nullptr);
  EXPECT_NE(load_wav(file("bad.wav", "pas un son"), sound), "");
  EXPECT_NE(load_wav((dir / "absent.wav").string(), sound), "");

  // The service warns and hands back no sound: a player given it stays silent.
  auto audio = Audio::null();
  EXPECT_EQ(audio->load((dir / "absent.wav").string()), nullptr);
}

TEST(AudioNull, RecordsWhatWasAsked) {
  auto audio = Audio::null();
  EXPECT_FALSE(audio->has_device());
  const int bus = audio->add_bus("Effets");
  const VoiceId v = audio->create_voice(bus);
  auto s = std::make_shared<Sound>();
  s->name = "bip.wav";
  s->samples.assign(100, 1000);
  audio->set_stream(v, s);
  audio->set_volume_db(v, -10);
  audio->set_pitch_scale(v, 1.02);
  audio->play(v);
  audio->fade_volume_db(v, -80, 1.2, FadeEnd::Stop);
  audio->set_bus_mute(bus, true);
  audio->stop(v);

  struct Expected {
    Kind kind;
    int voice;
    std::string text;
    double value;
  };
  const Expected expected[] = {
      {Kind::AddBus, -1, "Effets", 0}, {Kind::CreateVoice, 0, "Effets", 0},
      {Kind::Stream, 0, "bip.wav", 0}, {Kind::Volume, 0, "", -10},
      {Kind::Pitch, 0, "", 1.02},      {Kind::Play, 0, "", 0},
      {Kind::Fade, 0, "stop", -80},    {Kind::BusMute, -1, "Effets", 1},
      {Kind::Stop, 0, "", 0},
  };
  const auto& calls = audio->calls();
  // Stops here on a different count, since the loop below would otherwise read past the expected
  // table.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kind, expected[i].kind);
    EXPECT_EQ(calls[i].voice, expected[i].voice);
    EXPECT_EQ(calls[i].text, expected[i].text);
    EXPECT_DOUBLE_EQ(calls[i].value, expected[i].value);
  }
  EXPECT_DOUBLE_EQ(calls[6].seconds, 1.2);
  // The state moves too, so callers can read it back without a device.
  EXPECT_FALSE(audio->is_playing(v));
  EXPECT_TRUE(audio->bus_mute(bus));
  // The voice is already stopped, yet its fade still runs on to the target volume.
  audio->update(1.2);
  EXPECT_DOUBLE_EQ(audio->volume_db(v), -80);
}

TEST(AudioDevice, DummyDriverOpensAndClosesCleanly) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto audio = Audio::open(false);
  ASSERT_TRUE(audio->has_device());
  EXPECT_GT(audio->output_rate(), 0);
  const VoiceId v = audio->create_voice(MASTER_BUS);
  auto s = std::make_shared<Sound>();
  s->samples.assign(44100, 1000);
  audio->set_stream(v, s);
  audio->set_looping(v, true);
  audio->play(v);
  EXPECT_TRUE(audio->is_playing(v));
  // With a device open, calls are not recorded.
  EXPECT_TRUE(audio->calls().empty());
  audio.reset();  // closes the device while the voice still plays

  EXPECT_FALSE(Audio::open(true)->has_device());
}

}  // namespace
}  // namespace tolvary
