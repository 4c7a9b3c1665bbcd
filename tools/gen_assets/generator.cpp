#include "generator.h"

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/strings.h"
#include "characters.h"
#include "creature_sheets.h"
#include "home_ui_art.h"
#include "output.h"
#include "rules/creature/species_catalog.h"
#include "world_art.h"

#ifdef TOLVARY_HAVE_SOUND
#include "sound/sounds.h"
#endif

namespace tolvary::gen {

namespace {

Json load_table(Output& out, const std::string& path) {
  std::string text;
  if (!read_file(path, text)) {
    out.error(strf("Table introuvable : %s.", path.c_str()));
    return Json::object();
  }
  auto doc = parse_json(text);
  if (!doc || !doc->is_object()) {
    out.error(strf("Table illisible : %s.", path.c_str()));
    return Json::object();
  }
  return *doc;
}

std::vector<std::string> species_files(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path().string());
  // Catalogue order first (the order the game shows), then any other file by name: a fixed
  // order keeps the preview identical from run to run.
  auto rank = [](const std::string& path) {
    const std::string id = std::filesystem::path(path).stem().string();
    const auto& ids = SpeciesCatalog::SPECIES_IDS;
    return static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  };
  std::sort(files.begin(), files.end(), [&](const std::string& a, const std::string& b) {
    const size_t ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  return files;
}

// Scales by a whole factor to fit `box` and centres the picture on the cell's bottom.
void place(Image& sheet, const Image& pic, int x, int y, int box) {
  if (pic.width() == 0) return;
  const int k = std::max(1, box / std::max(pic.width(), pic.height()));
  const int ox = x + (box - pic.width() * k) / 2, oy = y + box - pic.height() * k;
  for (int py = 0; py < pic.height() * k; ++py)
    for (int px = 0; px < pic.width() * k; ++px)
      sheet.blend(ox + px, oy + py, pic.get(px / k, py / k));
}

Image contact_sheet(const std::vector<std::array<Image, 5>>& creatures,
                    const std::map<std::string, Image>& sheets) {
  constexpr int CELL = 68, BOX = 64, PER_ROW = 2, WIDTH = 800;
  const int rows = static_cast<int>((creatures.size() + PER_ROW - 1) / PER_ROW);
  // Shelf packing of the world sheets below the creatures, at their own size.
  struct Slot {
    const Image* img;
    int x, y;
  };
  std::vector<Slot> slots;
  int x = 4, y = rows * CELL + 12, shelf = 0;
  for (const auto& [name, img] : sheets) {
    if (x + img.width() > WIDTH - 4 && x > 4) x = 4, y += shelf + 8, shelf = 0;
    slots.push_back({&img, x, y});
    x += img.width() + 8;
    shelf = std::max(shelf, img.height());
  }
  Image out(WIDTH, y + shelf + 4);
  out.fill({0, 0, WIDTH, out.height()}, hex(0x2a2140));
  for (size_t i = 0; i < creatures.size(); ++i) {
    const int cx = static_cast<int>(i % PER_ROW) * (5 * CELL + 40) + 10;
    const int cy = static_cast<int>(i / PER_ROW) * CELL + 4;
    for (int s = 0; s < 5; ++s) {
      out.fill({cx + s * CELL, cy, BOX, BOX}, s % 2 ? hex(0x3b3058) : hex(0x362c52));
      place(out, creatures[i][s], cx + s * CELL, cy, BOX);
    }
  }
  for (const Slot& s : slots) {
    out.fill({s.x - 1, s.y - 1, s.img->width() + 2, s.img->height() + 2}, hex(0x5b8a4a));
    out.paste(*s.img, s.x, s.y);
  }
  return out;
}

}  // namespace

GenerateResult generate_all(const std::string& resources, const std::string& root,
                            const std::string& font) {
  Output out(root);
  const Json looks = load_table(out, join_path(resources, "art/creature_looks.json"));
  std::vector<std::array<Image, 5>> creatures;
  for (const std::string& file : species_files(join_path(resources, "species"))) {
    const Json species = load_table(out, file);
    if (read_text(species, "species_id").empty()) continue;
    creatures.push_back(write_species_art(out, species, looks));
  }
  write_characters(out, load_table(out, join_path(resources, "art/characters.json")));
  write_world_sheets(out, load_table(out, join_path(resources, "art/world_sheets.json")));
  write_home_art(out);
  write_ui_frames(out);
  std::string font_bytes;
  if (font.empty() || !read_file(font, font_bytes)) {
    out.error(strf("Police introuvable : %s.", font.c_str()));
  } else {
    out.bytes(FONT_PATH, font_bytes);
    out.bytes(ENGINE_FONT_PATH, font_bytes);  // where the engine looks for its default font
  }
#ifdef TOLVARY_HAVE_SOUND
  if (const std::string err = generate_sounds(root); !err.empty()) out.error(err);
#endif
  out.png(CONTACT_SHEET, contact_sheet(creatures, out.previews()));
  return {out.written(), out.errors()};
}

}  // namespace tolvary::gen
