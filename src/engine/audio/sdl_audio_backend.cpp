// The one file that speaks to SDL's audio device.
#include <SDL.h>

#include "base/strings.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer.h"

namespace tolvary {

namespace {

// Owns an SDL device and the audio subsystem reference behind it. The calls go in order: open(),
// then attach(), which starts playback; lock() and unlock() then bracket changes to the mixer. SDL
// keeps a pointer to this object as callback data, hence no copying.
class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend() = default;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  ~SdlAudioBackend() override {
    // Closing waits for a running callback, so the mixer is never used after this.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    // Comes after the device is closed. The two checks let the destructor undo an open() that
    // stopped halfway.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      return strf("Audio indisponible : %s", SDL_GetError());
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request; SDL converts the rest, so the callback can
    // count on stereo floats. The rate obtained is kept because the mixer resamples to it.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return strf("Aucune sortie audio : %s", SDL_GetError());
    rate_ = have.freq;
    return "";
  }

  bool has_device() const override { return true; }
  int output_rate() const override { return rate_; }

  // SDL opens devices paused. The mixer is set under the lock before playback is released, so the
  // first callback already finds it.
  void attach(Mixer* mixer) override {
    SDL_LockAudioDevice(device_);
    mixer_ = mixer;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
  }

  void lock() override { SDL_LockAudioDevice(device_); }
  void unlock() override { SDL_UnlockAudioDevice(device_); }
  void record(const AudioCall&) override {}
  const std::vector<AudioCall>& calls() const override { return no_calls_; }
  void clear_calls() override {}

 private:
  // Runs on SDL's audio thread with the device lock held: it only mixes.
  static void callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioBackend*>(userdata);
    // len is in bytes, and a stereo float frame takes 8: 8192 bytes are 1024 frames.
    const int frames = len / int(sizeof(float) * 2);
    if (self->mixer_ != nullptr) {
      self->mixer_->mix(reinterpret_cast<float*>(stream), frames);
    } else {
      // SDL does not clear the buffer beforehand, so silence has to be written.
      SDL_memset(stream, 0, size_t(len));
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  int rate_ = 44100;
  Mixer* mixer_ = nullptr;
  std::vector<AudioCall> no_calls_;
};

}  // namespace

std::unique_ptr<AudioBackend> open_sdl_audio_backend(std::string& error) {
  auto backend = std::make_unique<SdlAudioBackend>();
  error = backend->open();
  // Returning here destroys the backend, whose destructor releases whatever open() had acquired.
  if (!error.empty()) return nullptr;
  return backend;
}

std::string load_wav(const std::string& path, SoundRef& out) {
  out.reset();
  SDL_AudioSpec wav{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &wav, &data, &length) == nullptr) {
    return strf("Son illisible : %s (%s)", path.c_str(), SDL_GetError());
  }
  std::string error;
  if (wav.format != AUDIO_S16LSB) {
    error = strf("Son refusé (PCM 16 bits attendu) : %s", path.c_str());
  } else if (wav.channels != 1 && wav.channels != 2) {
    error = strf("Son refusé (mono ou stéréo attendu) : %s", path.c_str());
  } else {
    auto sound = std::make_shared<Sound>();
    sound->name = path;
    sound->rate = wav.freq;
    sound->channels = wav.channels;
    // The division rounds down to whole frames: 10 bytes of stereo give 2 frames, so 4 samples,
    // and the last 2 bytes are dropped.
    const size_t count = length / (sizeof(int16_t) * wav.channels) * wav.channels;
    sound->samples.resize(count);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    // The file's order is the machine's: one copy (a music track is megabytes).
    SDL_memcpy(sound->samples.data(), data, count * sizeof(int16_t));
#else
    for (size_t i = 0; i < count; ++i) {
      // The low byte comes first: 0x34, 0x12 becomes 0x1234.
      sound->samples[i] = int16_t(uint16_t(data[2 * i]) | uint16_t(data[2 * i + 1]) << 8);
    }
#endif
    out = std::move(sound);
  }
  // Reached on refusal as well as success; the samples were copied, so SDL's buffer is no longer
  // needed.
  SDL_FreeWAV(data);
  return error;
}

}  // namespace tolvary
