/*
 * Checks the form and uniqueness of random identifiers, and that writing a whole file either
 * replaces the old content or leaves it intact. The file tests work in a directory of their own
 * and can make a write fail on purpose through a test hook.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/file_io.h"
#include "base/random.h"

using namespace tolvary;

TEST(Random, UuidFormAndUniqueness) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string u = uuid_v4();
    ASSERT_TRUE(is_uuid_v4(u)) << u;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 2000u);
  // The version digit is right here, so the capitals alone cause the refusal.
  EXPECT_FALSE(is_uuid_v4("6F9619FF-8B86-4011-B42D-00C04FC964FF"));  // upper case
  EXPECT_FALSE(is_uuid_v4("6f9619ff-8b86-1011-b42d-00c04fc964ff"));  // version 1
  EXPECT_FALSE(is_uuid_v4("6f9619ff8b864011b42d00c04fc964ff"));
  const std::string h = random_hex(20);
  EXPECT_EQ(h.size(), 20u);
  EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
}

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps parallel runs out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("tolvary_fileio_" + random_hex(8));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The hook outlives the test that set it, and this runs even after a failed ASSERT.
    set_write_fault_for_tests(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(FileIo, WholeWriteReplacesAndFailedWriteKeepsOld) {
  const std::string path = (dir / "save.json").string();
  // An empty string means success; otherwise the answer is non-empty.
  ASSERT_EQ(write_file_whole(path, "ancien"), "");
  std::string text;
  ASSERT_TRUE(read_file(path, text));
  EXPECT_EQ(text, "ancien");

  // A write that fails after its first chunk leaves the old file and no ".tmp".
  const std::string big(200 * 1024, 'x');
  set_write_fault_for_tests([](size_t written) { return written == 0; });
  EXPECT_NE(write_file_whole(path, big), "");
  ASSERT_TRUE(read_file(path, text));
  EXPECT_EQ(text, "ancien");
  EXPECT_FALSE(file_exists(path + ".tmp"));

  set_write_fault_for_tests(nullptr);
  EXPECT_EQ(write_file_whole(path, big), "");
  ASSERT_TRUE(read_file(path, text));
  EXPECT_EQ(text.size(), big.size());
  // A missing parent directory is an error, not created.
  EXPECT_NE(write_file_whole((dir / "absent" / "x.json").string(), "y"), "");
}
