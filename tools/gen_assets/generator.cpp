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

// A 3 x 5 pixel alphabet for the preview's labels (lower case, digits, a few signs).
const char* glyph(char c) {
  static const char* const LETTERS[] = {
      "010101111101101", "110101110101110", "011100100100011", "110101101101110",
      "111100110100111", "111100110100100", "011100101101011", "101101111101101",
      "111010010010111", "001001001101010", "101101110101101", "100100100100111",
      "101111111101101", "110101101101101", "010101101101010", "110101110100100",
      "010101101111011", "110101110101101", "011100010001110", "111010010010010",
      "101101101101111", "101101101101010", "101101111111101", "101101010101101",
      "101101010010010", "111001010100111"};
  static const char* const DIGITS[] = {"111101101101111", "010110010010111", "110001010100111",
                                       "110001010001110", "101101111001001", "111100110001110",
                                       "011100111101111", "111001010010010", "111101111101111",
                                       "111101111001110"};
  if (c >= 'a' && c <= 'z') return LETTERS[c - 'a'];
  if (c >= 'A' && c <= 'Z') return LETTERS[c - 'A'];
  if (c >= '0' && c <= '9') return DIGITS[c - '0'];
  if (c == '_' || c == '-') return "000000111000000";
  if (c == '.') return "000000000000010";
  if (c == '/') return "001001010100100";
  if (c == '#') return "101111101111101";
  return "000000000000000";
}

// Writes ASCII text at (x, y), each font pixel `k` screen pixels; accented letters lose their
// accents (UTF-8 continuation bytes are skipped, lead bytes read as the bare vowel "e").
void text(Image& img, int x, int y, const std::string& t, Rgba c, int k = 2) {
  for (size_t i = 0; i < t.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(t[i]);
    if (ch >= 0x80 && ch < 0xC0) continue;
    const char* g = glyph(ch >= 0xC0 ? 'e' : static_cast<char>(ch));
    for (int j = 0; j < 15; ++j)
      if (g[j] == '1') img.fill({x + (j % 3) * k, y + (j / 3) * k, k, k}, c);
    x += 4 * k;
  }
}

// Scales by a whole factor and centres the picture on the box's bottom.
void place(Image& sheet, const Image& pic, int x, int y, int box, int k) {
  if (pic.width() == 0) return;
  k = std::max(1, std::min(k, box / std::max(pic.width(), pic.height())));
  const int ox = x + (box - pic.width() * k) / 2, oy = y + box - pic.height() * k;
  for (int py = 0; py < pic.height() * k; ++py)
    for (int px = 0; px < pic.width() * k; ++px)
      sheet.blend(ox + px, oy + py, pic.get(px / k, py / k));
}

// What the game draws for a stage of a species whose art does not change with the stage: the
// adult picture at the body scale 0.55 + 0.45 x stage scale.
Image shrunk(const Image& pic, double f) {
  Image out(pic.width(), pic.height());
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x) {
      const double sx = pic.width() / 2.0 + (x + 0.5 - pic.width() / 2.0) / f;
      const double sy = pic.height() - (pic.height() - (y + 0.5)) / f;
      out.set(x, y, pic.get(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy))));
    }
  return out;
}

const char* const STAGE_LABELS[] = {"oeuf", "bebe", "juvenile", "ado", "adulte", "cote", "dos"};

// The creatures: one block per species with its name (or only its number) and its seven
// pictures at 2x; with `labelled` the world sheets follow at 2x, each under its file name.
Image contact_sheet(const std::vector<SpeciesPreview>& creatures,
                    const std::map<std::string, Image>& sheets, bool labelled, int zoom) {
  constexpr int PER_ROW = 3;
  const int box = 32 * zoom, cell = box + 4, block_w = 7 * cell + 24, label_h = 7 * zoom + 6;
  const int width = PER_ROW * block_w + 16;
  const int rows = static_cast<int>((creatures.size() + PER_ROW - 1) / PER_ROW);
  const int creature_h = 8 + label_h + rows * (box + label_h + 10);
  struct Slot {
    const std::string* name;
    const Image* img;
    int x, y;
  };
  std::vector<Slot> slots;
  int x = 8, y = creature_h + 16, shelf = 0;
  if (labelled)
    for (const auto& [name, img] : sheets) {
      const int w = std::max(img.width() * 2, static_cast<int>(name.size()) * 8), h = img.height() * 2 + 16;
      if (x + w > width - 8 && x > 8) x = 8, y += shelf + 12, shelf = 0;
      slots.push_back({&name, &img, x, y});
      x += w + 12;
      shelf = std::max(shelf, h);
    }
  Image out(width, labelled ? y + shelf + 8 : creature_h);
  out.fill({0, 0, width, out.height()}, hex(0x2a2140));
  const Rgba label = hex(0xf2ecd9), dim = hex(0x9c93b8);
  for (int s = 0; s < 7 && labelled; ++s)
    for (int c = 0; c < PER_ROW; ++c) text(out, 8 + c * block_w + s * cell, 6, STAGE_LABELS[s], dim, 1);
  for (size_t i = 0; i < creatures.size(); ++i) {
    const int bx = static_cast<int>(i % PER_ROW) * block_w + 8;
    const int by = 8 + label_h + static_cast<int>(i / PER_ROW) * (box + label_h + 10);
    const std::string name = labelled ? creatures[i].id : "#" + std::to_string(i + 1);
    text(out, bx, by, name, label, zoom > 2 ? 2 : 1 + (labelled ? 1 : 0));
    for (int s = 0; s < 7; ++s) {
      const int cx = bx + s * cell, cy = by + label_h;
      out.fill({cx, cy, box, box}, s % 2 ? hex(0x3b3058) : hex(0x362c52));
      place(out, creatures[i].cells[static_cast<size_t>(s)], cx, cy, box, zoom);
    }
  }
  for (const Slot& s : slots) {
    text(out, s.x, s.y, *s.name, label, 2);
    const int oy = s.y + 16;
    out.fill({s.x - 1, oy - 1, s.img->width() * 2 + 2, s.img->height() * 2 + 2}, hex(0x5b8a4a));
    for (int py = 0; py < s.img->height() * 2; ++py)
      for (int px = 0; px < s.img->width() * 2; ++px)
        out.blend(s.x + px, oy + py, s.img->get(px / 2, py / 2));
  }
  return out;
}

}  // namespace

GenerateResult generate_all(const std::string& resources, const std::string& root,
                            const std::string& font) {
  Output out(root);
  const Json looks = load_table(out, join_path(resources, "art/creature_looks.json"));
  std::vector<SpeciesPreview> creatures;
  for (const std::string& file : species_files(join_path(resources, "species"))) {
    const Json species = load_table(out, file);
    if (read_text(species, "species_id").empty()) continue;
    SpeciesPreview p = write_species_art(out, species, looks);
    // Row-sheet species are one picture scaled by the game: show each stage that way.
    if (!read_text(species, "vost_kit").empty() && read_text(species, "pet_kit").empty()) {
      const Json& scales = read_list(species, "stage_scales");
      for (size_t st = 1; st < 4; ++st) {
        const double k = st < scales.size() ? to_real(scales[st], 1.0, 0.1, 2.0) : 1.0;
        p.cells[st] = shrunk(p.cells[4], 0.55 + 0.45 * k);
      }
    }
    creatures.push_back(std::move(p));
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
  // The blind sheet: creatures only, numbered, at 4x, for judging them by eye alone.
  out.png_exact(BLIND_SHEET, contact_sheet(creatures, out.previews(), false, 4));
  out.png_exact(CONTACT_SHEET, contact_sheet(creatures, out.previews(), true, 2));
  return {out.written(), out.errors()};
}

}  // namespace tolvary::gen
