// What a screen is given to reach the game server with acts, without knowing the session:
// the pet home's home actions and the minigame screens take one of these. `OnlineSession`
// implements it; tests give a fake.
#pragma once

#include <string>

#include "base/json.h"
#include "base/task.h"
#include "net/act_result.h"

namespace tolvary {

class ActSender {
 public:
  virtual ~ActSender() = default;
  // Sends the act and waits for its result (or a refusal made by the sender: offline, no
  // answer in time, reconnecting).
  virtual Task<ActResult> act(std::string kind, Json args = Json::object()) = 0;
  // Sends the act without waiting; answers its operation id.
  virtual std::string send_act(std::string kind, Json args = Json::object()) = 0;
};

}  // namespace tolvary
