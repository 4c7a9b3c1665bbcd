/*
 * Reads a packaged table into a JSON object and picks typed members out of one. A file that can't
 * be read, text that doesn't parse and a root that is not an object all end as an empty object, so
 * a from_dict reader needs no error path of its own.
 */
#include "rules/table_file.h"

#include "base/packed_files.h"
#include "base/log.h"
#include "base/strings.h"

namespace tolvary {

const Json* object_at(const Json& d, std::string_view key) {
  const Json* v = find_key(d, key);
  return v && v->is_object() ? v : nullptr;
}

const Json* list_at(const Json& d, std::string_view key) {
  const Json* v = find_key(d, key);
  return v && v->is_array() ? v : nullptr;
}

Json read_table_file(const std::string& path, const std::string& what,
                     const std::string& fallback) {
  std::string text;
  if (!read_packaged_file(path, text)) {
    log_warning(strf("%s introuvable (%s) : %s.", what.c_str(), path.c_str(), fallback.c_str()));
    return Json::object();
  }
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) {
    log_warning(strf("%s illisible (%s) : %s.", what.c_str(), path.c_str(), fallback.c_str()));
    return Json::object();
  }
  // The move is explicit because returning *parsed would copy the whole document.
  return std::move(*parsed);
}

}  // namespace tolvary
