// Reading a packaged tuning table: the file's JSON object, or an empty object (every field
// then keeps its default) after a French warning.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace tolvary {

// `what` names the table ("Table des quêtes"), `fallback` what applies instead
// ("valeurs par défaut").
// The object / list under key, or nullptr when missing or of another type (the field then
// keeps its default).
const Json* object_at(const Json& d, std::string_view key);
const Json* list_at(const Json& d, std::string_view key);

Json read_table_file(const std::string& path, const std::string& what, const std::string& fallback);

}  // namespace tolvary
