// Arbitrary bytes through the tolerant JSON reader: parsing agrees with the nesting check, the
// coercions never fail, and what parses writes in both layouts to text that parses to the same
// value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"

using namespace tolvary;

namespace {

constexpr size_t DEPTH = 16;

void coerce(const Json& v) {
  (void)to_int(v, 7, -1000, 1000);
  (void)to_int(v, 0);
  (void)to_real(v, 0.5, -1.0, 1.0);
  (void)to_bool(v, false);
  (void)to_text(v, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto doc = parse_json(text, DEPTH);
  if (!doc) return 0;
  if (!nesting_within(text, DEPTH)) std::abort();
  coerce(*doc);
  if (doc->is_object()) {
    for (const auto& [key, value] : doc->items()) {
      coerce(value);
      (void)read_int(*doc, key, 0, -5, 5);
      (void)read_text(*doc, key, "", 2);
      (void)read_list(*doc, key);
      (void)read_object(*doc, key);
    }
  } else if (doc->is_array()) {
    for (const auto& value : *doc) coerce(value);
  }
  for (const std::string& written : {save_text(*doc), compact_text(*doc)}) {
    const auto again = parse_json(written, DEPTH);
    if (!again || *again != *doc) std::abort();
  }
  return 0;
}
