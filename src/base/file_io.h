// Files are written whole: "<path>.tmp" first, every write, the flush to disk and the close
// checked, then renamed over the target. A failure removes the ".tmp" and leaves the target
// untouched.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tolvary {

// Answers "" on success, else a French text saying what failed.
std::string write_file_whole(const std::string& path, std::string_view data);

// Reads the whole file; false when it cannot be opened or read.
bool read_file(const std::string& path, std::string& out);

bool file_exists(const std::string& path);
bool remove_file(const std::string& path);
bool rename_file(const std::string& from, const std::string& to);
// Makes the folder and its parents; true when it exists afterwards.
bool make_dirs(const std::string& path);

// Test hook: when set, called before each chunk is written with the bytes written so far;
// answering false makes that write fail (a full disk, a pulled card).
void set_write_fault_for_tests(std::function<bool(size_t written)> fault);

}  // namespace tolvary
