/*
 * Renders the effects, then the music, and writes each sound as a WAV under the "cc0" folder,
 * creating folders as it goes. The first folder or file that fails ends the run; sounds already
 * written stay on disk.
 */
#include "gen_assets/sound/sounds.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "base/strings.h"
#include "gen_assets/sound/sound_parts.h"

namespace tolvary {

std::string generate_sounds(const std::string& assets_root) {
  const std::string root = join_path(assets_root, "cc0");
  for (auto make : {sound_gen::render_effects, sound_gen::render_music}) {
    for (const sound_gen::RenderedSound& sound : make()) {
      const std::string path = join_path(root, sound.file);
      const std::string folder = path.substr(0, path.rfind('/'));
      if (!make_dirs(folder)) return strf("Dossier impossible à créer : %s", folder.c_str());
      const std::string error = write_file_whole(path, sound.buffer.wav_bytes());
      if (!error.empty()) return error;
    }
  }
  return "";
}

}  // namespace tolvary
