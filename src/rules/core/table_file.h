// Reading a packaged tuning table: the file's JSON object, or an empty object (every field
// then keeps its default) after a French warning.
#pragma once

#include <string>

#include "base/json.h"

namespace tolvary {

// `what` names the table ("Table des quêtes"), `fallback` what applies instead
// ("valeurs par défaut").
Json read_table_file(const std::string& path, const std::string& what, const std::string& fallback);

}  // namespace tolvary
