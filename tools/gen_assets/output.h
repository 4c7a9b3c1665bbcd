// Where generated files go: every path is relative to the assets root and checked before use,
// so a name read from a species file can never leave that folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "image.h"

namespace tolvary::gen {

class Output {
 public:
  explicit Output(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }
  // Writes the image as PNG, its colours brought onto the shared palette; a refused path or a
  // failed write is recorded in errors().
  void png(const std::string& rel, const Image& img);
  // The same with the colours exactly as drawn: creature art, whose body colours come from the
  // species files, and the previews that show it.
  void png_exact(const std::string& rel, const Image& img);
  void bytes(const std::string& rel, const std::string& data);
  // Keeps the image for the preview sheet as well as writing it.
  void png_preview(const std::string& rel, const Image& img);

  const std::vector<std::string>& errors() const { return errors_; }
  void error(const std::string& text) { errors_.push_back(text); }
  const std::map<std::string, Image>& previews() const { return previews_; }
  const std::vector<std::string>& written() const { return written_; }

 private:
  std::string root_;
  std::vector<std::string> errors_;
  std::vector<std::string> written_;
  std::map<std::string, Image> previews_;
};

// "res://assets/a/b.png", "assets/a/b.png" and "a/b.png" all name "a/b.png" below the assets
// root. Answers "" for anything else: absolute paths, "..", odd characters, no ".png".
std::string asset_relative(const std::string& ref);
// A kit name is one lower-case word of letters, digits, "_" or "-".
bool valid_kit(const std::string& kit);

}  // namespace tolvary::gen
