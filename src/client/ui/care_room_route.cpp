/*
 * Carries one care action to the game state directly, answering `done` before it returns, or
 * through a coroutine that answers once the act sender replies.
 */
#include "client/ui/care_room_route.h"

#include "base/task.h"
#include "client/online/act_sender.h"
#include "engine/node.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

// The strings and the callback are taken by value because the coroutine outlives the caller's
// references across the `co_await`.
Task<void> care_online(ActSender* online, std::string uuid, std::string action,
                       std::function<void(const ActResult&)> done) {
  Json args = Json::object();
  args["action"] = action;
  args["target"] = uuid;
  const ActResult r = co_await online->act("care", std::move(args));
  if (done) done(r);
}

}  // namespace

void route_care(GameState& state, ActSender* online, Node& owner, const std::string& uuid,
                const std::string& action, std::function<void(const ActResult&)> done) {
  if (online) {
    owner.start(care_online(online, uuid, action, std::move(done)));
    return;
  }
  const bool ok = state.perform_action(action, uuid);
  if (done) done(ok ? ActResult::success() : ActResult::refusal(""));
}

}  // namespace tolvary
