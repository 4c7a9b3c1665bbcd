// tolvary_gen_assets --resources DIR --out DIR [--font FILE]: draws the whole assets tree.
#include <cstdio>
#include <string>

#include "generator.h"

int main(int argc, char** argv) {
  std::string resources, out, font;
  // Options are read as name and value pairs. The bound i + 1 < argc drops a last option that has
  // no value, an unknown name is skipped with its value, and a repeated option keeps the last one.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--resources")
      resources = argv[i + 1];
    else if (key == "--out")
      out = argv[i + 1];
    else if (key == "--font")
      font = argv[i + 1];
  }
  if (resources.empty() || out.empty()) {
    std::fprintf(stderr,
                 "Usage : tolvary_gen_assets --resources DOSSIER --out DOSSIER [--font FICHIER]\n");
    return 2;
  }
  const auto result = tolvary::gen::generate_all(resources, out, font);
  for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::printf("%zu fichiers écrits dans %s\n", result.written.size(), out.c_str());
  // 1 means generation recorded errors; 2 is kept for bad usage.
  return result.errors.empty() ? 0 : 1;
}
