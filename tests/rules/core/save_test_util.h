// Helpers shared by the save tests.
#pragma once

#include <string>

#include "base/json.h"

namespace tolvary::testing {

// The text is JSON laid out as the save writes it: writing it again with sorted keys and one
// tab per level gives the same bytes.
inline bool is_save_layout(const std::string& text) {
  const auto parsed = parse_json(text);
  return parsed && save_text(*parsed) == text && text.find("\n\t") != std::string::npos &&
         text.find("\n ") == std::string::npos;
}

}  // namespace tolvary::testing
