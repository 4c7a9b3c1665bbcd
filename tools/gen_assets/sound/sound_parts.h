// The generator's two halves, each answering its sounds (paths relative to "cc0/"), rendered
// and levelled, with the onsets of their notes so tests can listen for clicks.
#pragma once

#include <string>
#include <vector>

#include "gen_assets/sound/synth.h"

namespace tolvary::sound_gen {

struct RenderedSound {
  std::string file;  // e.g. "saltmere/music/village.wav"
  Buffer buffer;
};

std::vector<RenderedSound> render_effects();
std::vector<RenderedSound> render_music();

}  // namespace tolvary::sound_gen
