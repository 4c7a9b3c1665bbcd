// Request bodies, read strictly: one JSON text, no key twice in an object, bounded nesting.
// A save arriving in the very form the service stores it is checked in one pass and kept as
// text, without building a tree.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace tolvary {

// nullopt when the text is not JSON, nests deeper than JSON_MAX_DEPTH or repeats a key in an
// object.
std::optional<Json> parse_body(std::string_view text);

// A member of an object: its key and its value as the text holds them.
using JsonMember = std::pair<std::string_view, std::string_view>;

// True when text is one JSON object exactly as compact_text() writes the value it holds: no
// white space, keys in byte order (so none twice), numbers in their shortest form, strings
// with only the escapes the writer uses, valid UTF-8, nested at most JSON_MAX_DEPTH deep.
// Fills members with the object's own members. False tells nothing about the text: read it
// with parse_body() then.
bool scan_compact_object(std::string_view text, std::vector<JsonMember>& members);

}  // namespace tolvary
