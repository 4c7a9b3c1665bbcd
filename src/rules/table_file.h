// Reading a packaged tuning table: the file's JSON object, or an empty object (every field
// then keeps its default) after a French warning.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/paths.h"

namespace tolvary {

// `what` names the table ("Table des quêtes"), `fallback` what applies instead
// ("valeurs par défaut").
// The object / list under key, or nullptr when missing or of another type (the field then
// keeps its default).
const Json* object_at(const Json& d, std::string_view key);
const Json* list_at(const Json& d, std::string_view key);

Json read_table_file(const std::string& path, const std::string& what, const std::string& fallback);

// T::from_dict of the table file <resources>/<rel>, read on the first call for that folder; every
// later call hands out the same table.
template <class T>
std::shared_ptr<const T> load_table_once(const std::string& resources, const char* rel,
                                         const char* what, const char* fallback) {
  static std::map<std::string, std::shared_ptr<const T>> loaded;
  if (auto it = loaded.find(resources); it != loaded.end()) return it->second;
  auto table = std::make_shared<const T>(
      T::from_dict(read_table_file(join_path(resources, rel), what, fallback)));
  loaded.emplace(resources, table);
  return table;
}

}  // namespace tolvary
