// The entry of `tolvary --server`: no window, no audio, the game server's own loop.
#pragma once

#include "base/switches.h"

namespace tolvary {

// Runs the game server until SIGTERM or SIGINT; answers the process's exit code (1 when it
// cannot listen, 2 for a malformed switch).
int run_game_server(const Switches& args);

}  // namespace tolvary
