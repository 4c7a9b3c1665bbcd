// The generator's two halves, each answering its files (paths relative to "cc0/") and bytes.
#pragma once

#include <string>
#include <vector>

#include "gen_assets/sound/synth.h"

namespace tolvary::sound_gen {

struct GeneratedSound {
  std::string file;   // e.g. "saltmere/music/village.wav"
  std::string bytes;  // the whole WAV file
};

std::vector<GeneratedSound> effect_sounds();
std::vector<GeneratedSound> music_sounds();

}  // namespace tolvary::sound_gen
