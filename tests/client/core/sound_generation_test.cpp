/*
 * Runs the sound generator into throwaway folders and checks its output two ways: two runs must
 * give the same bytes, and each sound the game lists must load with a sensible length and
 * loudness. The lists of effects and tracks come from the game's own tables, so a new entry there
 * is covered without a change here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "base/file_io.h"
#include "base/random.h"
#include "client/core/game_audio.h"
#include "engine/audio/sound.h"
#include "gen_assets/sound/sounds.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;

// Every file under `root`, by relative path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes;
    EXPECT_TRUE(read_file(entry.path().string(), bytes));
    files[fs::relative(entry.path(), root).string()] = bytes;
  }
  return files;
}

int peak(const Sound& sound) {
  int loudest = 0;
  // Widened to int before abs, because the lowest sample, -32768, has no positive counterpart in
  // 16 bits.
  for (int16_t s : sound.samples) loudest = std::max(loudest, std::abs(int(s)));
  return loudest;
}

class SoundGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("tolvary_gen_sound_" + random_hex(8));
  }
  void TearDown() override {
    // With an error code, removal does not throw when the folder was never created.
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  fs::path base;
};

TEST_F(SoundGeneration, TwoRunsWriteIdenticalFiles) {
  const std::string first = (base / "a").string();
  const std::string second = (base / "b").string();
  ASSERT_EQ(generate_sounds(first), "");
  ASSERT_EQ(generate_sounds(second), "");
  const auto a = tree(first);
  const auto b = tree(second);
  EXPECT_EQ(a.size(), GameAudio::SFX.size() + GameAudio::MUSIC.size());
  ASSERT_EQ(a.size(), b.size());
  // The sizes are already known to be equal, so finding each path of a in b proves that both runs
  // wrote the same set of files.
  for (const auto& [path, bytes] : a) {
    ASSERT_TRUE(b.count(path)) << path;
    // Compared inside EXPECT_TRUE so that a difference reports the path and not the whole binary
    // content.
    EXPECT_TRUE(bytes == b.at(path)) << path << " differs between runs";
  }
}

TEST_F(SoundGeneration, WritesEverySoundTheGameLoads) {
  const std::string root = base.string();
  ASSERT_EQ(generate_sounds(root), "");
  // The tables name .ogg files while the generator writes .wav, so each path goes through this
  // mapping before the lookup.
  EXPECT_EQ(GameAudio::resource_path("saltmere/music/village.ogg"),
            "assets/cc0/saltmere/music/village.wav");
  const auto find = GameAudio::files_under(root);
  for (const GameAudio::Effect& effect : GameAudio::SFX) {
    SoundRef sound;
    ASSERT_EQ(load_wav(find(GameAudio::resource_path(effect.file)), sound), "") << effect.id;
    EXPECT_EQ(sound->rate, 22050);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_GT(sound->seconds(), 0.02) << effect.id;
    EXPECT_LT(sound->seconds(), 1.5) << effect.id << " is too long for an effect";
    // 16384 is half of the 16-bit full scale of 32768.
    EXPECT_GT(peak(*sound), 16384) << effect.id << " is nearly silent";
  }
  for (const GameAudio::Track& track : GameAudio::MUSIC) {
    SoundRef sound;
    ASSERT_EQ(load_wav(find(GameAudio::resource_path(track.file)), sound), "") << track.id;
    EXPECT_GE(sound->seconds(), 30.0) << track.id;
    EXPECT_LT(sound->seconds(), 60.0) << track.id;
    EXPECT_GT(peak(*sound), 16384) << track.id << " is nearly silent";
  }
}

}  // namespace
}  // namespace tolvary
