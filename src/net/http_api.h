// What a JSON call to the account service yields, for the account client and the game server
// alike: the HTTP status when an answer came (0 otherwise) and the body when it is a JSON
// object ({} otherwise).
#pragma once

#include "base/json.h"
#include "net/http_client.h"

namespace tolvary {

struct ApiReply {
  int status = 0;              // the HTTP status, 0 when no answer came
  Json data = Json::object();  // the body when it is a JSON object, else {}
};

// The reply of an answer: status 0 for a transport failure, the body read as an object.
ApiReply api_reply_of(const HttpAnswer& answer);

}  // namespace tolvary
