/*
 * Checks the game's sound service on a null audio backend that records the calls it receives, so a
 * test reads which voice was played, faded or pitched instead of listening. Most tests take a
 * started service from the fixture, trigger sounds through the static play and music calls, and
 * move time forward with process. Those static calls go to one process-wide instance, set by start
 * and cleared when that service leaves. The mute setting travels between services through
 * settings.json in the user data folder.
 */
#include "client/core/game_audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/json.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "gen_assets/sound/sounds.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;
using Kind = AudioCall::Kind;

// Real generated sounds, made once; a fresh user data folder for each test.
class GameAudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets() = (fs::temp_directory_path() / ("tolvary_sounds_" + random_hex(8))).string();
    ASSERT_EQ(generate_sounds(assets()), "");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(assets(), ec);
  }
  // A function-local static is built on first use, so the static suite hooks and the tests share
  // one path without depending on initialisation order.
  static std::string& assets() {
    static std::string path;
    return path;
  }

  void SetUp() override {
    data = fs::temp_directory_path() / ("tolvary_user_" + random_hex(8));
    fs::create_directories(data);
    // Has to happen before a service starts, because the saved mute state is looked up in this
    // folder.
    set_user_data_dir(data.string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(data, ec);
  }

  std::unique_ptr<GameAudio> started(bool headless = false) {
    auto audio =
        std::make_unique<GameAudio>(Audio::null(), headless, GameAudio::files_under(assets()));
    audio->start();
    // Forgets what start itself recorded, so that a test can count calls from zero.
    audio->audio().clear_calls();
    return audio;
  }

  static std::vector<AudioCall> calls_of(GameAudio& g, Kind kind) {
    std::vector<AudioCall> out;
    for (const AudioCall& c : g.audio().calls()) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }

  // Index of the effect voice with this slot, -1 if none.
  static int voice_index(GameAudio& g, int slot) {
    for (int i = 0; i < GameAudio::VOICES; ++i) {
      if (int(g.effect_voice(i).slot) == slot) return i;
    }
    return -1;
  }

  static std::string playing_track_file(GameAudio& g, int player) {
    const VoiceId id = g.music_player(player);
    // A stopped player and a player without a stream both give an empty name, so comparing with ""
    // means silence whatever the cause.
    if (!g.audio().is_playing(id) || !g.audio().stream(id)) return "";
    return fs::path(g.audio().stream(id)->name).filename().string();
  }

  static void run_for(GameAudio& g, double seconds) {
    // Small steps let fades progress as they would over frames. Rounding in the sum can add one
    // step, so callers keep their times clear of the 1.2 s fade end.
    for (double t = 0; t < seconds; t += 0.05) g.process(0.05);
  }

  std::string settings() {
    std::string text;
    read_file((data / "settings.json").string(), text);
    return text;
  }

  fs::path data;
};

TEST_F(GameAudioTest, StartSetsUpBusesPlayersAndEveryEffect) {
  auto g = std::make_unique<GameAudio>(Audio::null(), false, GameAudio::files_under(assets()));
  // Construction alone does not register the service; only start does.
  EXPECT_EQ(GameAudio::instance(), nullptr);
  g->start();
  EXPECT_EQ(GameAudio::instance(), g.get());
  Audio& a = g->audio();
  ASSERT_GE(a.bus_index("Musique"), 1);
  ASSERT_GE(a.bus_index("Effets"), 1);
  for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(a.volume_db(g->music_player(i)), -80.0);
  for (int i = 0; i < GameAudio::VOICES; ++i) {
    EXPECT_DOUBLE_EQ(a.volume_db(g->effect_voice(i)), -10.0);
  }
  // Every effect loads from the generated files and reaches a voice.
  for (const GameAudio::Effect& effect : GameAudio::SFX) {
    g->play_effect(effect.id);
    // next_voice already points past the voice just used, so this goes back one place around the
    // ring. With next_voice at 0, (0 + 6 - 1) % 6 = 5; adding VOICES first keeps the remainder
    // from going negative.
    const VoiceId voice = g->effect_voice((g->next_voice() + GameAudio::VOICES - 1) % 6);
    ASSERT_NE(a.stream(voice), nullptr) << effect.id;
  }
  g->leave();
  EXPECT_EQ(GameAudio::instance(), nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(a.is_playing(g->music_player(i)));
}

TEST_F(GameAudioTest, SevenEffectsUseTheVoicesInTurn) {
  auto g = started();
  const char* ids[] = {"click", "heal", "coin", "bell", "hit", "pop", "splash"};
  for (const char* id : ids) GameAudio::play(id);
  const auto plays = calls_of(*g, Kind::Play);
  ASSERT_EQ(plays.size(), 7u);
  std::vector<int> used;
  // A recorded call carries the backend's slot number, which is turned back into a position among
  // the effect voices before comparing.
  for (const AudioCall& c : plays) used.push_back(voice_index(*g, c.voice));
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
  // The seventh sound took over the first voice: only the last six are heard.
  const auto first = g->audio().stream(g->effect_voice(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fs::path(first->name).filename(), "splash_01.wav");
  EXPECT_EQ(g->next_voice(), 1);
}

TEST_F(GameAudioTest, PitchVariesOnlyForTheListedEffects) {
  auto g = started();
  for (const GameAudio::Effect& effect : GameAudio::SFX) {
    const std::string id = effect.id;
    const bool varies = id == "click" || id == "hit" || id == "care" || id == "voice";
    for (int n = 0; n < 4; ++n) {
      GameAudio::play(id);
      // The last recorded pitch belongs to this play only because play sets one for fixed effects
      // too. That matters as voices are reused: without an explicit 1.0, a sound could inherit the
      // varied pitch of the one before it.
      const double pitch = calls_of(*g, Kind::Pitch).back().value;
      if (varies) {
        EXPECT_GE(pitch, 0.95) << id;
        EXPECT_LE(pitch, 1.05) << id;
      } else {
        EXPECT_EQ(pitch, 1.0) << id;
      }
    }
  }
  // An unknown id plays nothing and uses no voice.
  const int next = g->next_voice();
  const size_t before = g->audio().calls().size();
  GameAudio::play("inconnu");
  EXPECT_EQ(g->audio().calls().size(), before);
  EXPECT_EQ(g->next_voice(), next);
}

TEST_F(GameAudioTest, SameMusicTwiceDoesNotRefade) {
  auto g = started();
  GameAudio::music("village");
  const auto fades = calls_of(*g, Kind::Fade);
  ASSERT_EQ(fades.size(), 2u);  // old player out (then stopped), new one in, together
  // Music alternates between two players, so 1 - current is the one being left. Its fade carries
  // "stop", which ends playback at the bottom, while the incoming fade has no such text.
  EXPECT_EQ(fades[0].voice, int(g->music_player(1 - g->current_player()).slot));
  EXPECT_EQ(fades[0].value, -80.0);
  EXPECT_EQ(fades[0].text, "stop");
  EXPECT_EQ(fades[1].voice, int(g->music_player(g->current_player()).slot));
  EXPECT_EQ(fades[1].value, -18.0);
  EXPECT_EQ(fades[1].text, "");
  for (const AudioCall& f : fades) EXPECT_EQ(f.seconds, 1.2);
  g->process(0.3);
  g->process(0.3);
  // Half way through, in dB: -80 + (62 * 0.6 / 1.2).
  EXPECT_NEAR(g->audio().volume_db(g->music_player(g->current_player())), -49.0, 1e-6);
  // A repeated request for the current track must add no call at all; a new fade would restart the
  // volume ramp from where it stands now.
  const size_t before = g->audio().calls().size();
  GameAudio::music("village");
  EXPECT_EQ(g->audio().calls().size(), before);
  run_for(*g, 1.0);
  const int current = g->current_player();
  EXPECT_EQ(playing_track_file(*g, current), "village.wav");
  EXPECT_DOUBLE_EQ(g->audio().volume_db(g->music_player(current)), -18.0);
  EXPECT_EQ(calls_of(*g, Kind::Play).size(), 1u);  // never restarted
}

TEST_F(GameAudioTest, ChangingBackWithinTheFadeLeavesTheFirstTrackPlaying) {
  auto g = started();
  GameAudio::music("village");
  run_for(*g, 2.0);
  GameAudio::music("foret");
  run_for(*g, 0.4);
  // Comes back 0.4 s into a 1.2 s fade, while village is still fading out with a stop attached.
  // That stop must not silence the player that ends up current, and the 3 s run below is long
  // enough for a stale one to show.
  GameAudio::music("village");
  run_for(*g, 0.4);
  EXPECT_EQ(g->current_track(), "village");
  run_for(*g, 3.0);
  const int current = g->current_player();
  EXPECT_EQ(playing_track_file(*g, current), "village.wav");
  EXPECT_DOUBLE_EQ(g->audio().volume_db(g->music_player(current)), -18.0);
  EXPECT_EQ(playing_track_file(*g, 1 - current), "");

  // The same with the first track still fading in: A then B then A inside 1.2 s.
  GameAudio::music("mare");
  run_for(*g, 0.3);
  GameAudio::music("combat");
  run_for(*g, 0.3);
  GameAudio::music("mare");
  run_for(*g, 3.0);
  EXPECT_EQ(playing_track_file(*g, g->current_player()), "mare.wav");
  EXPECT_DOUBLE_EQ(g->audio().volume_db(g->music_player(g->current_player())), -18.0);
  EXPECT_EQ(playing_track_file(*g, 1 - g->current_player()), "");
}

TEST_F(GameAudioTest, ATrackWithoutMusicFadesToSilence) {
  auto g = started();
  GameAudio::music("refuge");
  run_for(*g, 2.0);
  GameAudio::music("plaine");
  // The name is kept even though no music belongs to it; this is how the repeated request further
  // down is recognised and makes no call.
  EXPECT_EQ(g->current_track(), "plaine");
  run_for(*g, 0.6);
  EXPECT_NE(playing_track_file(*g, 1 - g->current_player()), "");  // still fading out
  // 0.6 + 0.7 = 1.3 s, just past the 1.2 s fade, so the outgoing player has been stopped as well
  // as faded.
  run_for(*g, 0.7);
  EXPECT_EQ(playing_track_file(*g, 0), "");
  EXPECT_EQ(playing_track_file(*g, 1), "");
  const size_t before = g->audio().calls().size();
  GameAudio::music("plaine");
  EXPECT_EQ(g->audio().calls().size(), before);
  GameAudio::music("nuit");
  run_for(*g, 1.5);
  EXPECT_EQ(playing_track_file(*g, g->current_player()), "nuit.wav");
}

TEST_F(GameAudioTest, MissingFilesLeaveThePlayersSilent) {
  std::vector<std::string> warnings;
  // The sink is process-wide and writes into a local vector, so the previous one has to be put
  // back before the vector goes away.
  const LogSink previous =
      set_log_sink([&](LogLevel, const std::string& text) { warnings.push_back(text); });
  GameAudio g(Audio::null(), false, GameAudio::files_under((data / "vide").string()));
  g.start();
  // One warning per effect file at start, then just one more after both the effect and the music
  // have been requested.
  EXPECT_EQ(warnings.size(), GameAudio::SFX.size());
  GameAudio::play("coin");
  // The play call still goes through with no stream behind it: the voice is used, but silent.
  EXPECT_EQ(calls_of(g, Kind::Play).size(), 1u);
  EXPECT_EQ(g.audio().stream(g.effect_voice(0)), nullptr);
  GameAudio::music("village");
  EXPECT_EQ(g.current_track(), "village");
  EXPECT_EQ(g.audio().stream(g.music_player(g.current_player())), nullptr);
  EXPECT_EQ(warnings.size(), GameAudio::SFX.size() + 1);
  set_log_sink(previous);
}

TEST_F(GameAudioTest, HeadlessPlaysNothingButKeepsTheTrack) {
  auto g = started(true);
  EXPECT_TRUE(g->silent());
  GameAudio::play("click");
  GameAudio::music("village");
  EXPECT_EQ(g->current_track(), "village");
  EXPECT_TRUE(calls_of(*g, Kind::Play).empty());
  EXPECT_TRUE(calls_of(*g, Kind::Fade).empty());
}

TEST_F(GameAudioTest, ClassCallsWithoutAServiceDoNothing) {
  // No service has started yet in this test, so both calls must return without an instance to work
  // on.
  GameAudio::play("click");
  GameAudio::music("village");
  auto g = started();
  auto later = std::make_unique<GameAudio>(Audio::null(), false, GameAudio::files_under(assets()));
  later->start();
  EXPECT_EQ(GameAudio::instance(), later.get());
  g.reset();  // the older one leaving keeps the newer instance
  EXPECT_EQ(GameAudio::instance(), later.get());
  later.reset();
  EXPECT_EQ(GameAudio::instance(), nullptr);
  GameAudio::play("click");
  GameAudio::music("foret");
}

TEST_F(GameAudioTest, MuteIsSavedAndComesBackAfterARestart) {
  auto g = started();
  g->set_muted(true);
  // Read back from disk while the service is still alive, which shows that set_muted saves at once
  // and not on leaving.
  const auto doc = parse_json(settings());
  ASSERT_TRUE(doc && doc->is_object());
  EXPECT_EQ(*doc, Json({{"muted", true}}));
  Audio& a = g->audio();
  EXPECT_TRUE(a.bus_mute(a.bus_index("Musique")));
  EXPECT_TRUE(a.bus_mute(a.bus_index("Effets")));
  EXPECT_FALSE(a.bus_mute(MASTER_BUS));
  GameAudio::play("click");
  EXPECT_TRUE(calls_of(*g, Kind::Play).empty());  // dropped, not queued
  GameAudio::music("village");                    // music goes on, unheard, on the muted bus
  EXPECT_EQ(calls_of(*g, Kind::Play).size(), 1u);
  // The first service is gone before the next one starts over the same folder, as in a real
  // restart; only the file can carry the setting across.
  g.reset();

  auto again = started();
  EXPECT_TRUE(again->muted());
  Audio& b = again->audio();
  EXPECT_TRUE(b.bus_mute(b.bus_index("Musique")));
  again->set_muted(false);
  EXPECT_EQ(*parse_json(settings()), Json({{"muted", false}}));
  EXPECT_FALSE(b.bus_mute(b.bus_index("Effets")));
  GameAudio::play("click");
  EXPECT_EQ(calls_of(*again, Kind::Play).size(), 1u);
}

TEST_F(GameAudioTest, SettingsFileOfTheWrongShapeStartsUnmuted) {
  struct Case {
    const char* text;
    bool muted;
  };
  // Only an object holding a real boolean under "muted" counts. Truncated text, an array, a bare
  // true and the string "oui" all fall back to unmuted instead of stopping the start.
  const Case cases[] = {
      {"{\"muted\": true}", true},
      {"{\"muted\": false}", false},
      {"{\"muted\": tr", false},
      {"[true]", false},
      {"true", false},
      {"{}", false},
      {"", false},
      {"{\"muted\": \"oui\"}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(write_file_whole((data / "settings.json").string(), c.text), "");
    auto g = started();
    EXPECT_EQ(g->muted(), c.muted);
    EXPECT_EQ(g->audio().bus_mute(g->audio().bus_index("Effets")), c.muted);
  }
  // A file that does not exist is the one case the table cannot express, since each row writes
  // one.
  fs::remove(data / "settings.json");
  EXPECT_FALSE(started()->muted());
}

}  // namespace
}  // namespace tolvary
