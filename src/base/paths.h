// Where packaged resources, generated assets and the player's files live.
#pragma once

#include <string>

namespace tolvary {

// The packaged tables and species: "<exe dir>/resources" when present, else the source tree's.
std::string resources_dir();
// Generated art and sound: "<exe dir>/assets" when present, else the build tree's.
std::string assets_dir();
// "<XDG data home>/tolvary" (default ~/.local/share/tolvary), made on first use.
std::string user_data_dir();
// Points the user data folder elsewhere (tests, a server's scratch folder).
void set_user_data_dir(const std::string& path);

// Joins two path pieces with one "/".
std::string join_path(const std::string& a, const std::string& b);

}  // namespace tolvary
