// Where the mixer's output goes. The SDL backend plays it on the audio device; the null backend
// (no device, or no display) plays nothing and keeps a record of every request instead, so a
// headless run or a test can see what the game asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tolvary {

class Mixer;

// One request made of the audio service.
struct AudioCall {
  enum class Kind {
    AddBus,
    BusMute,
    BusVolume,
    CreateVoice,
    RemoveVoice,
    Stream,
    Volume,
    Pitch,
    Loop,
    Play,
    Stop,
    Fade,
    KillFade,
  };
  Kind kind = Kind::Play;
  int voice = -1;        // the voice's slot; -1 for bus requests
  std::string text;      // bus name; the sound's name for Stream ("" for none); "stop" for
                         // a fade that stops its voice
  double value = 0.0;    // dB, pitch, mute (0/1), loop (0/1) or start second
  double seconds = 0.0;  // a fade's length
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool has_device() const = 0;
  virtual int output_rate() const = 0;
  // From now on the device pulls its buffers from `mixer` (which outlives the backend).
  virtual void attach(Mixer* mixer) = 0;
  // Keeps the device's mixing thread out while the frame loop changes the mixer.
  virtual void lock() = 0;
  virtual void unlock() = 0;
  virtual void record(const AudioCall& call) = 0;
  // The requests kept so far (the null backend's record; empty for a device).
  virtual const std::vector<AudioCall>& calls() const = 0;
  virtual void clear_calls() = 0;
};

class NullAudioBackend final : public AudioBackend {
 public:
  // Kept requests are capped: the oldest half goes when the cap is reached.
  static constexpr size_t MAX_CALLS = 8192;

  explicit NullAudioBackend(int rate = 44100) : rate_(rate) {}
  bool has_device() const override { return false; }
  int output_rate() const override { return rate_; }
  void attach(Mixer*) override {}
  void lock() override {}
  void unlock() override {}
  void record(const AudioCall& call) override;
  const std::vector<AudioCall>& calls() const override { return calls_; }
  void clear_calls() override { calls_.clear(); }

 private:
  int rate_;
  std::vector<AudioCall> calls_;
};

// The SDL audio device (stereo 32-bit float), or none with a French reason in `error`.
std::unique_ptr<AudioBackend> open_sdl_audio_backend(std::string& error);

}  // namespace tolvary
