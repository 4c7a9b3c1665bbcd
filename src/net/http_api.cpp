/*
 * Turns an HTTP answer into an ApiReply, keeping the status even when the body fails to parse.
 */
#include "net/http_api.h"

namespace tolvary {

ApiReply api_reply_of(const HttpAnswer& answer) {
  ApiReply reply;
  if (!answer.answered()) return reply;
  reply.status = answer.status;
  if (std::optional<Json> data = parse_json(answer.body); data && data->is_object()) {
    reply.data = std::move(*data);
  }
  return reply;
}

}  // namespace tolvary
