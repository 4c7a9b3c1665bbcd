// Writes every sound effect and music loop of the game as 16-bit PCM WAV files (22050 Hz
// mono) under "<assets_root>/cc0/", at the folders and base names the game loads. Same bytes
// on every run.
#pragma once

#include <string>

namespace tolvary {

// Answers "" when every file was written, else a French text naming the first failure.
std::string generate_sounds(const std::string& assets_root);

}  // namespace tolvary
