// The game-server protocol's fixed numbers: protocol version, buffers, the frame gate, and the
// limits and timings that client and server must agree on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvary {

// Travels in "hello" and "welcome"; a hello with another number is refused.
constexpr int PROTOCOL = 1;

// Receive buffers: the client's inbound one, and the server's per connection.
constexpr size_t IN_BUFFER = 1048576;
constexpr size_t OUT_BUFFER = 1048576;

// Largest frame the server takes, in bytes; its inbound buffer holds four of them.
constexpr size_t MAX_MESSAGE = 4096;
constexpr size_t SERVER_IN_BUFFER = 4 * MAX_MESSAGE;
// Most frames per connection in any rolling window of RATE_WINDOW_MS.
constexpr int MAX_MESSAGES_PER_SECOND = 20;
constexpr int64_t RATE_WINDOW_MS = 1000;

// A connection closed with an error code gets the "error" message first and is closed this
// long after it, with the normal close code and reason (which a client's leave uses too).
constexpr int64_t ERROR_CLOSE_DELAY_MS = 300;
constexpr int CLOSE_CODE = 1000;
constexpr const char* CLOSE_REASON = "bye";

// Most authenticated connections (those closing excluded).
constexpr int MAX_PLAYERS = 16;
// Seconds from acceptance to the start of authentication.
constexpr double AUTH_TIMEOUT = 10.0;
// Bearer tokens outside these lengths (characters) are refused without asking the service.
constexpr size_t TOKEN_MIN_CHARS = 20;
constexpr size_t TOKEN_MAX_CHARS = 200;

// Moves: largest absolute "x" or "z" (tiles); speed check (tiles per second, tiles).
constexpr double WORLD_LIMIT = 40.0;
constexpr double MAX_SPEED = 9.0;
constexpr double SPEED_TOLERANCE = 2.0;
// Positions read from a move are clamped to this, far beyond any place, so that they keep
// their hundredths through every read and write.
constexpr double MOVE_READ_LIMIT = 1e6;

// Seconds between "players" snapshots, periodic save flushes and statistics lines.
constexpr double SNAPSHOT_EVERY = 0.1;
constexpr double SAVE_EVERY = 60.0;
constexpr double STATS_EVERY = 300.0;

// Act replies remembered per connection; operation ids are cut to OP_MAX_CHARS and refused
// below OP_MIN_CHARS.
constexpr size_t OP_CACHE = 64;
constexpr size_t OP_MAX_CHARS = 80;
constexpr size_t OP_MIN_CHARS = 8;

// Reach (tiles) for trades, two-player minigames and duels; the client offers partners within
// TRADE_OFFER_RANGE so that a small drift does not make the server refuse.
constexpr double TRADE_RANGE = 6.0;
constexpr double TRADE_OFFER_RANGE = 5.0;
// Wait for running saves before a trade commits.
constexpr int64_t TRADE_WAIT_MS = 5000;

// Life of an unanswered duel or visit invitation; time to choose a duel action.
constexpr int64_t PVP_INVITE_MS = 30000;
constexpr int64_t VISIT_INVITE_MS = 30000;
constexpr int64_t PVP_TURN_MS = 60000;
// The "turn_s" that duel starts announce.
constexpr int PVP_TURN_SECONDS = 60;

// Oldest client versions that can be challenged, or visited and listed.
constexpr const char* PVP_MIN_VERSION = "0.29.0";
constexpr const char* VISIT_MIN_VERSION = "0.30.0";

// Wait for the same account's previous connection to be saved and gone.
constexpr int64_t REJOIN_WAIT_MS = 8000;

// Countdown of a two-player minigame (seconds) and the bound of its live scores.
constexpr double MG_COUNTDOWN = 3.0;
constexpr int MG_SCORE_MAX = 999;

// How long a pacified wild battle gives a taming head start.
constexpr int64_t PACIFIED_WINDOW_MS = 120000;

// Client side: least seconds between two moves; wait for an act's result.
constexpr double MOVE_EVERY = 0.1;
constexpr int64_t ACT_TIMEOUT_MS = 8000;

// Visit lists name at most this many players.
constexpr size_t VISIT_LIST_MAX = 20;

// A creature's uuid, as read from a peer.
constexpr size_t UUID_CUT = 64;

}  // namespace tolvary
