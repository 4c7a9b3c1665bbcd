// A decoded sound: 16-bit PCM frames kept in memory, shared by every voice that plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolvary {

struct Sound {
  std::string name;  // where it came from, for logs and checks
  int rate = 22050;  // frames per second
  int channels = 1;  // 1 (mono) or 2 (stereo, interleaved)
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  double seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
};

using SoundRef = std::shared_ptr<const Sound>;

// Loads a 16-bit PCM WAV file, mono or stereo. Answers "" and fills `out`, or a French text
// saying why the file was refused (then `out` is left empty).
std::string load_wav(const std::string& path, SoundRef& out);

}  // namespace tolvary
