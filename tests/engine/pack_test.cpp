// Content packs as zip archives, read in place over the packaged files.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "base/file_io.h"
#include "base/packed_files.h"
#include "base/paths.h"
#include "base/random.h"
#include "engine/resources.h"
#include "engine/texture.h"

namespace tolvary {
namespace {

namespace fs = std::filesystem;

// Writes an archive with raw entry names (so names a safe pack refuses can be made too).
void write_zip(const std::string& path, const std::map<std::string, std::string>& files) {
  // The map hands entries over in name order, so the archive's order doesn't depend on how a test
  // lists them.
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, content] : files) {
    // libzip frees the copy, except for an empty buffer, which needs none.
    void* copy = content.empty() ? nullptr : std::malloc(content.size());
    if (copy) std::memcpy(copy, content.data(), content.size());
    // The last argument decides ownership: 1 makes libzip release the buffer with free(), which is
    // why the copy comes from malloc, and 0 leaves nothing to release. The data is read when
    // zip_close writes the archive, so it has to outlive this loop turn.
    zip_source_t* src = zip_source_buffer(z, copy, content.size(), copy ? 1 : 0);
    // The return value is the index of the new entry, 0 for the first, so only a negative value is
    // a failure.
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW), 0) << name;
  }
  ASSERT_EQ(zip_close(z), 0);
}

class ZipPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / ("tolvary_zip_" + random_hex(8))).string();
    make_dirs(dir);
  }
  void TearDown() override {
    // Mounts are made through free functions and don't belong to the fixture, so one left behind
    // would still answer reads in the next test. TearDown also runs after a failed ASSERT in the
    // test body.
    unmount_packs();
    fs::remove_all(dir);
  }
  std::string dir;
};

// Follows one pack from mount to unmount. The packaged ground.json has no "pack" key, so looking
// for that key tells which source answered a read.
TEST_F(ZipPackTest, EntriesWinOverPackagedFilesWithoutExtraction) {
  Image red(3, 2, Color(1, 0, 0, 1));
  const std::string png = join_path(dir, "red.png");
  ASSERT_EQ(red.save_png(png), "");
  std::string png_bytes;
  ASSERT_TRUE(read_file(png, png_bytes));
  const std::string zip = join_path(dir, "pack.zip");
  write_zip(zip, {{"resources/world/ground.json", "{\"pack\": true}"},
                  {"assets/test/red.png", png_bytes},
                  {"resources/balance/", ""}});
  ASSERT_EQ(mount_pack(zip), "");

  std::string text;
  ASSERT_TRUE(read_resource("resources/world/ground.json", text));
  EXPECT_EQ(text, "{\"pack\": true}");
  EXPECT_EQ(resolve_resource("resources/world/ground.json"), "");  // no file of its own
  EXPECT_TRUE(resource_exists("assets/test/red.png"));
  TextureRef tex = load_texture("assets/test/red.png");
  ASSERT_FALSE(tex->is_placeholder());
  EXPECT_EQ(tex->width(), 3);
  // Full red and full alpha are stored exactly in eight bits per channel, so the colour can be
  // compared with equality after the PNG round trip.
  EXPECT_EQ(tex->image().get_pixel(1, 1), Color(1, 0, 0, 1));
  // The rules' table reads see it as well; files the pack lacks come from the packaged folder.
  ASSERT_TRUE(read_packaged_file(join_path(resources_dir(), "world/ground.json"), text));
  EXPECT_EQ(text, "{\"pack\": true}");
  ASSERT_TRUE(read_packaged_file(join_path(resources_dir(), "world/props.json"), text));
  EXPECT_NE(text.find('{'), std::string::npos);
  // Folding the ".." would give the name of an entry that exists, yet the lookup must refuse the
  // path as written.
  EXPECT_FALSE(resource_exists("resources/../resources/world/ground.json"));
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // red.png and pack.zip: nothing was extracted

  // The same name must fall back to the packaged file as soon as the pack is gone, with no stale
  // content kept from the earlier reads.
  unmount_packs();
  ASSERT_TRUE(read_resource("resources/world/ground.json", text));
  EXPECT_EQ(text.find("\"pack\""), std::string::npos);
}

TEST_F(ZipPackTest, RefusedNamesRefuseTheWholePack) {
  // Covers an absolute path, parent steps at the start and in the middle, a double dot inside a
  // plain name, a drive letter, a backslash server path and two kinds of broken UTF-8: bytes that
  // never occur in it, and a lead byte (\xc3) followed by a dot where a continuation byte must
  // come.
  const char* refused[] = {"/etc/passwd",      "../outside.json", "resources/../../x.json",
                           "resources/a..json", "C:/Windows/x",   "\\\\server\\x",
                           "resources/\xff\xfe.json", "resources/\xc3.json"};
  for (const char* name : refused) {
    const std::string zip = join_path(dir, "bad.zip");
    // Each archive also carries a valid ground.json. If only the bad entry were dropped and the
    // rest mounted, the read below would find the "pack" key.
    write_zip(zip, {{"resources/world/ground.json", "{\"pack\": true}"}, {name, "{}"}});
    EXPECT_NE(mount_pack(zip), "") << name;
    std::string text;
    ASSERT_TRUE(read_resource("resources/world/ground.json", text));
    EXPECT_EQ(text.find("\"pack\""), std::string::npos) << name;
  }
  // Valid UTF-8 names are fine.
  const std::string zip = join_path(dir, "ok.zip");
  write_zip(zip, {{"resources/élément.json", "{}"}});
  EXPECT_EQ(mount_pack(zip), "");
  EXPECT_TRUE(resource_exists("resources/élément.json"));
}

TEST_F(ZipPackTest, DamagedArchiveIsRefused) {
  const std::string zip = join_path(dir, "pack.zip");
  write_zip(zip, {{"resources/world/ground.json", "{\"pack\": true}"}});
  std::string bytes;
  ASSERT_TRUE(read_file(zip, bytes));
  // A zip is opened through the directory record at its end, at least 22 bytes long. Cutting 10
  // bytes breaks that record while the entry's own data stays whole, so the refusal must come from
  // the archive's structure.
  ASSERT_EQ(write_file_whole(zip, bytes.substr(0, bytes.size() - 10)), "");
  EXPECT_NE(mount_pack(zip), "");
  ASSERT_EQ(write_file_whole(zip, "pas une archive"), "");
  EXPECT_NE(mount_pack(zip), "");
  EXPECT_NE(mount_pack(join_path(dir, "absent.zip")), "");
  EXPECT_NE(resolve_resource("resources/world/ground.json"), "");  // nothing was mounted
}

}  // namespace
}  // namespace tolvary
