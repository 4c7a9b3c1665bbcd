/*
 * Takes a minigame round from the panel's start request to its result. on_start checks whether the
 * round is allowed and chooses a local round, a server round or an invitation; the panel plays it,
 * and on_played passes the score to the game state or the server. game_, uuid_ and seed_ describe
 * the current round and are set before the panel begins, as the result is reported under them.
 * inviting_ and duo_ tell on_closed whether to send a decline.
 */
#include "client/minigame/minigame_flow.h"

#include "base/random.h"
#include "base/strings.h"
#include "client/minigame/minigame_panel.h"
#include "client/online/act_sender.h"
#include "client/ui/hud.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

Json score_args(int score) {
  Json j = Json::object();
  j["score"] = score;
  return j;
}

}  // namespace

MinigameFlow::MinigameFlow(MinigamePanel& panel, GameState& state)
    : Node("MinigameFlow"), panel_(panel), state_(state) {
  // Tracked: the flow may go before the panel.
  panel.start_requested.connect_tracked(
      alive_, [this](const std::string& g, const std::string& u, bool duo) { on_start(g, u, duo); });
  panel.played.connect_tracked(alive_, [this](int score) { on_played(score); });
  panel.closed.connect_tracked(alive_, [this] { on_closed(); });
  // Live scores leave in duo rounds alone, and just when a sender has been set.
  panel.live_score.connect_tracked(alive_, [this](int score) {
    if (duo_ && send_score) send_score(score);
  });
}

// The mask keeps 31 bits and max() lifts 0 to 1, so the seed lies between 1 and 0x7FFFFFFF: a draw
// of 0x80000000 is masked to 0 and becomes 1.
uint32_t MinigameFlow::fresh_seed() { return std::max<uint32_t>(1, random_u32() & 0x7FFFFFFFu); }

void MinigameFlow::on_start(const std::string& game, const std::string& uuid, bool duo) {
  const std::string reason = state_.minigame_block_reason(game, uuid);
  if (!reason.empty()) {
    panel_.hud->toast(reason);
    return;
  }
  if (duo) {
    const std::string to = partner_id ? partner_id() : "";
    if (!online() || to.empty()) {
      panel_.hud->toast("Approche-toi d'un autre gardien pour jouer ensemble.");
      return;
    }
    start(invite_online(game, uuid, to));
    return;
  }
  if (online()) {
    start(start_online(game, uuid));
    return;
  }
  game_ = game;
  uuid_ = uuid;
  seed_ = fresh_seed();
  duo_ = false;
  panel_.begin(game, uuid, seed_, 3.0);
}

void MinigameFlow::begin_duo(const std::string& game, const std::string& uuid, uint32_t seed,
                             double countdown, const std::string& partner) {
  game_ = game;
  uuid_ = uuid;
  seed_ = seed;
  inviting_ = false;
  // Set before the panel begins: an invite_online still waiting for its answer sees it and does
  // not put the waiting screen over the round.
  duo_ = true;
  panel_.begin(game, uuid, seed, countdown, partner);
}

Task<void> MinigameFlow::start_online(std::string game, std::string uuid) {
  // Taken before the wait and tested after it, since the node may be destroyed meanwhile and its
  // members must not be touched then.
  auto alive = handle<MinigameFlow>();
  ActSender* s = online();
  Json a = Json::object();
  a["game"] = game;
  a["target"] = uuid;
  const ActResult r = co_await s->act("minigame_start", std::move(a));
  if (!alive) co_return;
  if (!r.ok) {
    panel_.hud->toast(r.message.empty() ? "Partie non comptée." : r.message);
    co_return;
  }
  // The round's fields change after the server has accepted, so a refused start leaves the earlier
  // ones in place.
  game_ = game;
  uuid_ = uuid;
  seed_ = static_cast<uint32_t>(r.int_at("seed", 1));
  duo_ = false;
  panel_.begin(game, uuid, seed_, 3.0);
}

Task<void> MinigameFlow::invite_online(std::string game, std::string uuid, std::string to) {
  auto alive = handle<MinigameFlow>();
  ActSender* s = online();
  Json a = Json::object();
  a["to"] = to;
  a["game"] = game;
  a["target"] = uuid;
  const ActResult r = co_await s->act("minigame_invite", std::move(a));
  if (!alive) co_return;
  if (!r.ok) {
    if (!r.message.empty()) panel_.hud->toast(r.message);
    co_return;
  }
  // The server's "start" may come before this answer: the round is then already under way.
  if (duo_) co_return;
  inviting_ = true;
  panel_.waiting(strf("Invitation envoyée à %s…", panel_.friend_name.c_str()));
}

void MinigameFlow::on_played(int score) {
  duo_ = false;  // the round is over; the result and comparison follow
  if (online()) {
    start(finish_online(score));
    return;
  }
  shown(state_.finish_minigame(game_, uuid_, score, seed_));
}

void MinigameFlow::shown(const Json& result) {
  inviting_ = false;
  panel_.show_result(result);
  if (on_result) on_result(game_, uuid_, result);
}

Task<void> MinigameFlow::finish_online(int score) {
  auto alive = handle<MinigameFlow>();
  ActSender* s = online();
  const ActResult r = co_await s->act("minigame_finish", score_args(score));
  if (!alive) co_return;
  shown(r.to_json());
}

void MinigameFlow::on_closed() {
  // Sent without waiting for an answer. on_played has already cleared duo_, so closing the panel
  // after a finished round declines nothing.
  if ((inviting_ || duo_) && online()) online()->send_act("minigame_decline");
  inviting_ = false;
  duo_ = false;
}

}  // namespace tolvary
