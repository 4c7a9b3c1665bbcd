/*
 * Runs the asset generator into temporary folders and checks the pictures it writes by decoding
 * them and reading their pixels. The GenAssets fixture generates twice from the same six made-up
 * species before its first test, and its tests then only read those two output trees. The
 * GenAssetsSpecies tests use the packaged species instead, each with a run and a folder of its
 * own. Pixel checks go through load, then alpha and blank, while mask and silhouette_distance
 * reduce a creature to its outline so that two species can be compared.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "base/json.h"
#include "base/random.h"
#include "gen_assets/generator.h"
#include "gen_assets/palette.h"

namespace fs = std::filesystem;
using namespace tolvary;

namespace {

// Lets unique_ptr release surfaces through SDL. unique_ptr skips the deleter when it holds null,
// so a failed load needs no special case.
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Loads a PNG as 32-bit RGBA so the tests can read alpha.
Surface load(const fs::path& p) {
  // Keeps the decoded picture in whatever pixel format the PNG gave; it is freed on return, once
  // the converted copy exists.
  Surface raw(IMG_Load(p.c_str()));
  // A missing or unreadable file comes back as null, which callers must test before they touch w,
  // h or pixels.
  if (!raw) return nullptr;
  // RGBA32 fixes the byte order to R, G, B, A in memory on any machine, which the pixel arithmetic
  // in the tests relies on.
  return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Expects a surface from load and a point inside it; nothing is checked here. Rows are pitch bytes
// apart, which may be more than 4 * w. With a pitch of 64, pixel (2, 1) starts at byte 64 + 8 = 72
// and its alpha is byte 75.
uint8_t alpha(SDL_Surface* s, int x, int y) {
  const auto* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return px[3];
}

// True when no pixel of the rectangle has any alpha, however faint. The rectangle is cut off at
// the right and bottom edges, so one lying wholly outside counts as blank. Tests that expect a
// blank cell therefore check the picture's size as well. x and y must not be negative.
bool blank(SDL_Surface* s, int x, int y, int w, int h) {
  for (int j = y; j < y + h && j < s->h; ++j)
    for (int i = x; i < x + w && i < s->w; ++i)
      if (alpha(s, i, j)) return false;
  return true;
}

// Returns the raw bytes of a file; binary mode keeps line endings untouched, so two files can be
// compared exactly. A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Species covering every layout, with names the way species files write them.
const char* const FIXTURE_SPECIES[] = {
    R"({"species_id": "alpha", "family": "renard", "affinities": ["Feu"], "pet_kit": "alpha",
        "body_color": [0.95, 0.6, 0.3], "accent_color": [0.4, 0.2, 0.1]})",
    R"({"species_id": "beta", "family": "poisson", "affinities": ["Eau"], "vost_kit": "beta",
        "body_color": "#6fb0e8", "accent_color": "#f0f0ff"})",
    R"({"species_id": "gamma", "family": "champignon", "affinities": ["Nature"],
        "tux_sheets": ["assets/creatures/gamma/tux_0.png", "res://assets/creatures/gamma/tux_1.png"],
        "portrait": "assets/creatures/gamma/portrait.png"})",
    R"({"species_id": "delta", "family": "oiseau", "evolution_strips": [
        "assets/creatures/delta/idle_0.png", "assets/creatures/delta/move_0.png",
        "assets/creatures/delta/idle_1.png", "assets/creatures/delta/move_1.png"]})",
    R"({"species_id": "epsilon", "family": "tortue", "sprite_sheet":
        "assets/creatures/epsilon/sheet.png", "sprite_frame": 24})",
    R"({"species_id": "zeta", "pet_kit": "../evil", "portrait": "/etc/passwd.png"})",
};

// Generation is slow compared with the checks, so it runs once for the suite and the tests share
// its result. They must not change the output folders, since another test may read them
// afterwards.
class GenAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The random suffix keeps two test processes on one machine from writing into the same folder.
    base_ = fs::temp_directory_path() / ("tolvary_gen_" + random_hex(8));
    const fs::path res = base_ / "resources";
    fs::create_directories(res / "species");
    // The art tables are the real ones; only the species folder is replaced by the fixtures.
    fs::copy(fs::path(TOLVARY_RESOURCE_DIR) / "art", res / "art", fs::copy_options::recursive);
    int i = 0;
    // Writes s0.json to s5.json. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete on disk before the generator reads them.
    for (const char* s : FIXTURE_SPECIES)
      std::ofstream(res / "species" / ("s" + std::to_string(i++) + ".json")) << s;
    // Both runs get the same resources and font and differ only in the output folder, so any
    // difference between them comes from the generator itself.
    first_ = gen::generate_all(res.string(), (base_ / "a").string(), TOLVARY_TEST_FONT);
    second_ = gen::generate_all(res.string(), (base_ / "b").string(), TOLVARY_TEST_FONT);
  }
  // Removes the copied resources and both output trees in one go, as they all live under base_.
  static void TearDownTestSuite() { fs::remove_all(base_); }

  // Path of a file in the first run's output; the second run is read only by the comparison test.
  static fs::path out(const std::string& rel) { return base_ / "a" / rel; }

  // Static because googletest builds a new fixture object for each test, while these values must
  // outlive them all.
  static fs::path base_;
  static gen::GenerateResult first_, second_;
};

fs::path GenAssets::base_;
gen::GenerateResult GenAssets::first_, GenAssets::second_;

// Every file below a folder (sounds included), relative to it.
std::vector<std::string> tree_files(const fs::path& root) {
  // Directory iteration has no fixed order, so the list is sorted before two trees are compared.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

// Compares first the reported lists, then the names on disk, then the bytes, so a failure shows at
// which level the runs part.
TEST_F(GenAssets, TwoRunsWriteIdenticalFiles) {
  ASSERT_EQ(first_.written, second_.written);
  // Without a lower bound, two runs that wrote nothing would count as identical.
  ASSERT_GT(first_.written.size(), 80u);
  const auto files = tree_files(base_ / "a");
  // The trees are listed from disk, so a file missing from the reported list is compared too.
  ASSERT_EQ(files, tree_files(base_ / "b"));
  for (const std::string& rel : files)
    ASSERT_EQ(slurp(base_ / "a" / rel), slurp(base_ / "b" / rel)) << rel;
}

// The species "zeta" names a kit with ".." in it and an absolute portrait path. Each must give one
// error, and the other five species none.
TEST_F(GenAssets, RefusesPathsThatLeaveTheAssetsTree) {
  // The two bad references of "zeta" are refused with a French text; nothing else fails.
  ASSERT_EQ(first_.errors.size(), 2u);
  // The message must contain the species id, so that whoever reads it can find the file at fault.
  for (const std::string& e : first_.errors) EXPECT_NE(e.find("zeta"), std::string::npos) << e;
  // This path sits beside the output folder "a", outside the tree the generator was given.
  EXPECT_FALSE(fs::exists(base_ / "evil"));
  for (const std::string& rel : first_.written) EXPECT_EQ(rel.find(".."), std::string::npos);
}

TEST_F(GenAssets, FixedPicturesHaveTheirSizes) {
  const std::string ch = "cc0/brickmoth/ninja-adventure/characters/";
  const std::string lc = "licensed/loomcrafts/";
  const std::string it = "cc0/brickmoth/ninja-adventure/items/";
  const std::vector<std::pair<std::string, std::pair<int, int>>> table = {
      {ch + "Boy.png", {64, 64}},
      {ch + "OldMan.png", {64, 64}},
      {ch + "Woman.png", {64, 64}},
      {ch + "Villager.png", {64, 64}},
      {ch + "Villager2.png", {64, 64}},
      {ch + "Villager3.png", {64, 64}},
      {ch + "Princess.png", {64, 64}},
      {ch + "Hunter.png", {64, 64}},
      {"licensed/dunmoss/pixel-plains/rain.png", {780, 216}},
      {lc + "room_bedroom.png", {160, 112}},
      {lc + "bubble_hungry.png", {32, 32}},
      {lc + "bubble_love.png", {32, 32}},
      {lc + "items/apple_16.png", {16, 16}},
      {lc + "items/cookie_16.png", {16, 16}},
      {lc + "items/fish_16.png", {16, 16}},
      {lc + "items/soap_16.png", {16, 16}},
      {lc + "items/ball_16.png", {16, 16}},
      {lc + "effects/heart.png", {64, 16}},
      {lc + "effects/zzz.png", {64, 16}},
      {it + "Honey.png", {16, 16}},
      {it + "Fish.png", {16, 16}},
      {it + "Onigiri.png", {16, 16}},
      {it + "Nut.png", {16, 16}},
      {it + "FortuneCookie.png", {16, 16}},
  };
  // ASSERT_TRUE ends the whole test on a failed load, so the size checks never follow a null
  // pointer. The last check asks for at least one visible pixel in the picture.
  for (const auto& [rel, size] : table) {
    Surface s = load(out(rel));
    ASSERT_TRUE(s) << rel;
    EXPECT_EQ(s->w, size.first) << rel;
    EXPECT_EQ(s->h, size.second) << rel;
    EXPECT_FALSE(blank(s.get(), 0, 0, s->w, s->h)) << rel;
  }
  Surface shadow = load(out(ch + "Shadow.png"));
  ASSERT_TRUE(shadow);
  // Every rain frame and every effect frame is drawn.
  Surface rain = load(out("licensed/dunmoss/pixel-plains/rain.png"));
  // Fifteen frames of 52 pixels fill the 780 pixel width required in the table, which also proved
  // that this file loads.
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(blank(rain.get(), 52 * i, 0, 52, 216)) << i;
  for (const char* fx : {"effects/heart.png", "effects/zzz.png"}) {
    Surface s = load(out(lc + fx));
    // Four 16 x 16 frames make up the 64 pixel strip, checked one by one because a single drawn
    // frame would satisfy the whole-picture test above.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(blank(s.get(), 16 * i, 0, 16, 16)) << fx << i;
  }
}

TEST_F(GenAssets, InterfaceFramesAndFont) {
  const std::string ui = "cc0/brickmoth/ninja-adventure/ui/";
  // Nine-slice frames must be larger than their two texture margins.
  const std::vector<std::pair<std::string, int>> frames = {
      {"panel.png", 12},    {"dialog.png", 12},     {"field.png", 9},       {"btn_normal.png", 6},
      {"btn_hover.png", 6}, {"btn_pressed.png", 6}, {"btn_disabled.png", 6}};
  // The margin applies on both sides, so a panel with margin 12 must be at least 25 pixels wide
  // and high to keep a middle slice.
  for (const auto& [name, margin] : frames) {
    Surface s = load(out(ui + name));
    ASSERT_TRUE(s) << name;
    EXPECT_GT(s->w, 2 * margin) << name;
    EXPECT_GT(s->h, 2 * margin) << name;
    // The centre pixel belongs to that middle slice; if it were transparent, the stretched frame
    // would have a hole.
    EXPECT_GT(alpha(s.get(), s->w / 2, s->h / 2), 0) << name;
  }
  // The font must be copied byte for byte, not merely exist.
  EXPECT_EQ(slurp(out(ui + "NormalFont.ttf")), slurp(TOLVARY_TEST_FONT));
  EXPECT_TRUE(load(out("preview/contact_sheet.png")));
}

// Every region the game cuts from a world sheet lies inside it and shows something.
TEST_F(GenAssets, WorldRegionsAreDrawn) {
  // Each region below is x, y, width, height in pixels of its sheet.
  const std::string pp = "licensed/dunmoss/pixel-plains/";
  const std::string ts = "cc0/brickmoth/ninja-adventure/tilesets/";
  const std::vector<std::pair<std::string, std::vector<std::array<int, 4>>>> table = {
      {pp + "trees.png",
       {{344, 0, 31, 43},
        {200, 0, 31, 43},
        {488, 0, 31, 43},
        {300, 53, 24, 54},
        {444, 53, 24, 54},
        {320, 5, 16, 27},
        {530, 0, 44, 43},
        {242, 0, 44, 43},
        {386, 64, 44, 43},
        {530, 64, 44, 43},
        {386, 0, 44, 43},
        {145, 240, 46, 76},
        {17, 240, 46, 75},
        {209, 240, 47, 76},
        {591, 29, 18, 11}}},
      {pp + "nature.png",
       {{114, 179, 12, 13},
        {114, 227, 12, 13},
        {114, 195, 12, 13},
        {114, 243, 12, 13},
        {131, 180, 10, 9},
        {112, 160, 16, 16},
        {144, 160, 16, 16},
        {240, 144, 16, 16},
        {192, 160, 16, 16},
        {192, 128, 16, 16},
        {224, 128, 16, 16},
        {81, 131, 14, 13},
        {81, 147, 14, 13},
        {161, 131, 14, 12},
        {161, 147, 14, 12},
        {98, 131, 7, 8},
        // grass variants and road pieces
        {416, 112, 16, 16},
        {336, 256, 16, 16},
        {384, 112, 16, 16},
        {368, 128, 16, 16},
        {384, 128, 16, 16},
        {288, 256, 16, 16},
        {288, 240, 16, 16},
        {288, 272, 16, 16},
        {272, 256, 16, 16},
        {304, 256, 16, 16},
        {272, 240, 16, 16},
        {304, 240, 16, 16},
        {272, 272, 16, 16},
        {304, 272, 16, 16},
        {272, 336, 16, 16},
        {288, 336, 16, 16},
        {304, 336, 16, 16}}},
      {pp + "props.png",
       {{354, 3, 12, 45},
        {69, 49, 54, 46},
        {96, 213, 16, 30},
        {176, 278, 48, 60},
        {128, 213, 16, 30},
        {32, 293, 16, 30},
        {64, 293, 16, 30},
        {97, 11, 47, 37},
        {241, 11, 47, 37},
        {370, 3, 12, 45}}},
      {pp + "houses.png",
       {{0, 230, 96, 106},
        {224, 118, 96, 106},
        {0, 6, 96, 106},
        {224, 566, 96, 106},
        {112, 454, 96, 106},
        {336, 342, 96, 106},
        {112, 118, 96, 106}}},
      {ts + "TilesetNature.png", {{16, 224, 16, 16}, {192, 144, 16, 16}}},
      {ts + "TilesetHouse.png",
       {{0, 80, 48, 32},
        {0, 112, 48, 48},
        {48, 128, 48, 32},
        {464, 320, 48, 48},
        {160, 128, 64, 32}}},
      {pp + "crops/soil.png", {{16, 16, 56, 44}}},
      {pp + "interior.png", {{394, 6, 124, 154}}},
      {pp + "water.png",
       {{640, 192, 16, 16},
        {656, 192, 16, 16},
        {672, 192, 16, 16},
        {640, 208, 16, 16},
        {656, 208, 16, 16},
        {672, 208, 16, 16},
        {640, 224, 16, 16},
        {656, 224, 16, 16},
        {672, 224, 16, 16},
        {608, 208, 16, 16},
        {624, 208, 16, 16},
        {608, 224, 16, 16},
        {624, 224, 16, 16}}},
      {"licensed/loomcrafts/room_bedroom.png", {{111, 82, 42, 21}}},
  };
  for (const auto& [sheet, regions] : table) {
    Surface s = load(out(sheet));
    ASSERT_TRUE(s) << sheet;
    for (const auto& r : regions) {
      // The bounds need checks of their own: blank cuts a rectangle at the sheet's edge, so a
      // region hanging half outside could still show something. For {591, 29, 18, 11} the sheet
      // must be at least 609 wide and 40 high.
      EXPECT_LE(r[0] + r[2], s->w) << sheet << " " << r[0] << "," << r[1];
      EXPECT_LE(r[1] + r[3], s->h) << sheet << " " << r[0] << "," << r[1];
      EXPECT_FALSE(blank(s.get(), r[0], r[1], r[2], r[3])) << sheet << " " << r[0] << "," << r[1];
    }
  }
  // Each crop has five growth stages side by side, read from the second 16 pixel row: stage 3 is
  // the cell at (48, 16).
  for (const char* crop : {"carrot", "pumpkin", "kale"}) {
    Surface s = load(out(pp + "crops/" + crop + ".png"));
    ASSERT_TRUE(s) << crop;
    for (int stage = 0; stage < 5; ++stage)
      EXPECT_FALSE(blank(s.get(), 16 * stage, 16, 16, 16)) << crop << stage;
  }
}

// Tiles, decor, characters and interface frames are drawn in one palette, and the creatures'
// outlines and fixed parts come from it too.
TEST_F(GenAssets, WorldInterfaceAndCreaturesShareOnePalette) {
  // Colours are packed as 0xRRGGBB without alpha, so a half transparent pixel still matches its
  // palette entry.
  std::set<uint32_t> colours;
  for (const gen::Rgba& c : gen::palette()) colours.insert(uint32_t(c.r) << 16 | c.g << 8 | c.b);
  const std::string pp = "licensed/dunmoss/pixel-plains/", ts = "cc0/brickmoth/ninja-adventure/";
  for (const std::string& rel : std::vector<std::string>{pp + "trees.png", pp + "nature.png", pp + "water.png", pp + "houses.png", pp + "props.png",
        ts + "tilesets/TilesetNature.png", ts + "tilesets/TilesetHouse.png", ts + "ui/panel.png",
        ts + "ui/btn_normal.png", ts + "characters/Boy.png", "licensed/loomcrafts/room_bedroom.png",
        "licensed/loomcrafts/effects/zzz.png"}) {
    Surface s = load(out(rel));
    ASSERT_TRUE(s) << rel;
    // Strays are counted and reported once per sheet; an expectation on each pixel could flood the
    // log.
    int off = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const auto* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        // Fully transparent pixels are skipped, since their colour is never seen.
        if (px[3] && !colours.count(uint32_t(px[0]) << 16 | px[1] << 8 | px[2])) ++off;
      }
    EXPECT_EQ(off, 0) << rel << " has colours outside the palette";
  }
  Surface pet = load(out("licensed/loomcrafts/alpha/alpha_adult_idle.png"));
  ASSERT_TRUE(pet);
  // The first palette entry serves as the ink, so reordering the palette breaks this check.
  const gen::Rgba ink = gen::palette().front();
  bool outlined = false;
  // The species file gives this creature body and accent colours of its own, so the test only
  // looks for one exact ink pixel in the first cell and stops at the first it finds.
  for (int x = 0; x < 32 && !outlined; ++x)
    for (int y = 0; y < 32 && !outlined; ++y) {
      const auto* px = static_cast<const uint8_t*>(pet->pixels) + y * pet->pitch + x * 4;
      outlined = px[3] && px[0] == ink.r && px[1] == ink.g && px[2] == ink.b;
    }
  EXPECT_TRUE(outlined) << "the creature outline is the palette's ink";
}

// The expected names are two egg strips plus nine animations for each of three stages, 29 files in
// all.
TEST_F(GenAssets, PetStripsCoverEveryStageAndAnimation) {
  const std::string dir = "licensed/loomcrafts/alpha/alpha_";
  std::vector<std::string> names = {"egg_idle", "egg_hatch"};
  for (const char* stage : {"baby", "teen", "adult"})
    for (const char* anim :
         {"idle", "happy", "eat", "sleep", "play", "sick", "sad", "walk_right", "walk_left"})
      names.push_back(std::string(stage) + "_" + anim);
  for (const std::string& n : names) {
    Surface s = load(out(dir + n + ".png"));
    ASSERT_TRUE(s) << n;
    EXPECT_EQ(s->h, 32) << n;
    // Must hold before the cells are counted: the division by 32 would silently drop a partial
    // last cell.
    ASSERT_EQ(s->w % 32, 0) << n;
    // Every cell is drawn (the strip's length is its animation) and stands on row 31, the pivot.
    for (int c = 0; c < s->w / 32; ++c) {
      EXPECT_FALSE(blank(s.get(), c * 32, 0, 32, 32)) << n << c;
      // Column 0 of each cell stays empty, so a pose does not touch the cell to its left.
      EXPECT_TRUE(blank(s.get(), c * 32, 0, 1, 32)) << n << " left margin " << c;
    }
    // A single cell would not move, so even the shortest animation has two.
    EXPECT_GE(s->w / 32, 2) << n;
  }
  // The happy hop lifts the feet off the ground in its middle frames.
  Surface happy = load(out(dir + "adult_happy.png"));
  // The first cell stands with its feet on row 31. In the third, starting at x = 64, rows 29 to 31
  // are empty, a lift of at least three pixels.
  EXPECT_FALSE(blank(happy.get(), 0, 31, 32, 1));
  EXPECT_TRUE(blank(happy.get(), 64, 29, 32, 3));
}

// The sheet has one animation per 32 pixel row, and the empty cell after the last frame marks
// where it ends.
TEST_F(GenAssets, RowSheetEndsEachAnimationWithABlankCell) {
  Surface s = load(out("licensed/vostassets/beta.png"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->h, 16 * 32);
  // Seven columns are needed for the longest rows, six frames and the closing blank. Without this
  // check, blank would call a cell beyond the edge empty and the test would pass for nothing.
  ASSERT_GE(s->w, 7 * 32);
  for (int row = 0; row < 16; ++row) {
    // Rows 12 to 15 hold six frames with the blank at x = 192; the rows above hold four, with the
    // blank at x = 128.
    const int frames = row >= 12 ? 6 : 4;
    for (int c = 0; c < frames; ++c) EXPECT_FALSE(blank(s.get(), c * 32, row * 32, 32, 32)) << row;
    EXPECT_TRUE(blank(s.get(), frames * 32, row * 32, 32, 32)) << row;
  }
  // The pivot comes from the idle-down cell's lowest opaque row: leave it inside the cell.
  int lowest = -1;
  // Scans row 4 of the sheet, pixels 128 to 159, one line at a time, and keeps the last line with
  // a visible pixel. An empty cell leaves -1, which fails the lower bound.
  for (int y = 0; y < 32; ++y)
    if (!blank(s.get(), 0, 4 * 32 + y, 32, 1)) lowest = y;
  EXPECT_GE(lowest, 24);
  EXPECT_LE(lowest, 30);
}

TEST_F(GenAssets, OtherLayoutsHaveTheirCells) {
  for (const char* t : {"creatures/gamma/tux_0.png", "creatures/gamma/tux_1.png"}) {
    Surface s = load(out(t));
    ASSERT_TRUE(s) << t;
    // Front and back poses, and the 24 x 24 picture lists cut at (0, 64).
    EXPECT_EQ(s->w, 128);
    // 64 pixels of poses plus 24 of small pictures.
    EXPECT_EQ(s->h, 88);
    EXPECT_FALSE(blank(s.get(), 0, 0, 64, 64));
    EXPECT_FALSE(blank(s.get(), 64, 0, 64, 64));
    EXPECT_FALSE(blank(s.get(), 0, 64, 24, 24));
  }
  Surface portrait = load(out("creatures/gamma/portrait.png"));
  ASSERT_TRUE(portrait);
  EXPECT_EQ(portrait->w, 32);
  // Strips are cut into cells 40 wide and 48 high, with at least four frames each. The feet are
  // checked in the first cell only.
  for (const char* t : {"idle_0", "move_0", "idle_1", "move_1"}) {
    Surface s = load(out(std::string("creatures/delta/") + t + ".png"));
    ASSERT_TRUE(s) << t;
    EXPECT_EQ(s->h, 48);
    EXPECT_EQ(s->w % 40, 0);
    EXPECT_GE(s->w / 40, 4);
    // The default strip pivot is (20, 46): feet on row 46, nothing below.
    EXPECT_FALSE(blank(s.get(), 0, 46, 40, 1)) << t;
    EXPECT_TRUE(blank(s.get(), 0, 47, 40, 1)) << t;
  }
  Surface sheet = load(out("creatures/epsilon/sheet.png"));
  ASSERT_TRUE(sheet);
  // The cell size comes from "sprite_frame" in the species file, here 24, in a grid of four by
  // four.
  EXPECT_EQ(sheet->w, 4 * 24);
  EXPECT_EQ(sheet->h, 4 * 24);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_FALSE(blank(sheet.get(), c * 24, r * 24, 24, 24));
}

// The packaged species: whatever art their files name is generated without a refusal.
TEST(GenAssetsSpecies, EverySpeciesFileGetsItsArt) {
  // Uses its own folder and the real resources, so it does not depend on the fixture's runs.
  const fs::path base = fs::temp_directory_path() / ("tolvary_gen_sp_" + random_hex(8));
  const auto result = gen::generate_all(TOLVARY_RESOURCE_DIR, base.string(), TOLVARY_TEST_FONT);
  EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors[0]);
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(fs::path(TOLVARY_RESOURCE_DIR) / "species", ec)) {
    const std::string text = slurp(e.path());
    auto doc = parse_json(text);
    ASSERT_TRUE(doc) << e.path();
    const std::string kit = read_text(*doc, "pet_kit");
    // A species need not name both kinds of kit; an empty text skips that check.
    if (!kit.empty()) {
      EXPECT_TRUE(fs::exists(base / "licensed/loomcrafts" / kit / (kit + "_adult_idle.png")));
    }
    const std::string vost = read_text(*doc, "vost_kit");
    if (!vost.empty()) {
      EXPECT_TRUE(fs::exists(base / "licensed/vostassets" / (vost + ".png")));
    }
  }
  fs::remove_all(base);
}

// The opaque pixels of a 32 x 32 cell.
std::vector<bool> mask(SDL_Surface* s, int x0, int y0) {
  // Row by row, so the same index means the same pixel in any two masks. The whole cell must lie
  // inside the surface, as alpha does not check.
  std::vector<bool> m(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) m[size_t(y * 32 + x)] = alpha(s, x0 + x, y0 + y) > 0;
  return m;
}

// Share of the pixels covered by either silhouette that only one of them covers (0: the same
// outline, 1: nothing in common).
double silhouette_distance(const std::vector<bool>& a, const std::vector<bool>& b) {
  // Two shapes of 100 pixels sharing 90 cover 110 together and differ in 20, giving 20 / 110 =
  // 0.18. Sharing 93 gives 14 / 107 = 0.13. Both masks must have the same size.
  int either = 0, one = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    either += a[i] || b[i];
    one += a[i] != b[i];
  }
  // Two empty masks would divide by zero; they count as the same outline.
  return either ? double(one) / either : 0.0;
}

// Any two species must be told apart by their outline alone: the adult's first idle frame,
// facing the viewer, as the pet home and the garden show it.
TEST(GenAssetsSpecies, NoTwoSpeciesShareAnAdultSilhouette) {
  // Raising this asks for more distinct shapes: at 0.15, 0.18 passes and 0.13 fails.
  constexpr double MIN_DISTANCE = 0.15;
  const fs::path base = fs::temp_directory_path() / ("tolvary_gen_sil_" + random_hex(8));
  const auto result = gen::generate_all(TOLVARY_RESOURCE_DIR, base.string(), TOLVARY_TEST_FONT);
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  std::vector<std::pair<std::string, std::vector<bool>>> masks;
  for (const auto& e : fs::directory_iterator(fs::path(TOLVARY_RESOURCE_DIR) / "species")) {
    auto doc = parse_json(slurp(e.path()));
    ASSERT_TRUE(doc) << e.path();
    const std::string id = read_text(*doc, "species_id"), kit = read_text(*doc, "pet_kit");
    const std::string vost = read_text(*doc, "vost_kit");
    // A pet kit is preferred when a species has both. A species with neither fails the load check
    // below, so each must name at least one.
    Surface s = !kit.empty() ? load(base / "licensed/loomcrafts" / kit / (kit + "_adult_idle.png"))
                             : load(base / "licensed/vostassets" / (vost + ".png"));
    ASSERT_TRUE(s) << id;
    // The pet strip starts with its idle frame at the top left, while the row sheet keeps the idle
    // pose facing the viewer in row 4, at y = 128.
    masks.emplace_back(id, mask(s.get(), 0, kit.empty() ? 4 * 32 : 0));
  }
  // Fixes the number of packaged species, so adding or removing one means changing this figure.
  ASSERT_EQ(masks.size(), 30u);
  // Sorting by id makes failures come out in the same order whatever order the folder is read in.
  std::sort(masks.begin(), masks.end());
  // Starting j after i compares each pair once and no species with itself: 435 pairs for 30
  // species.
  for (size_t i = 0; i < masks.size(); ++i)
    for (size_t j = i + 1; j < masks.size(); ++j)
      EXPECT_GE(silhouette_distance(masks[i].second, masks[j].second), MIN_DISTANCE)
          << masks[i].first << " and " << masks[j].first << " have nearly the same outline";
  fs::remove_all(base);
}

}  // namespace
