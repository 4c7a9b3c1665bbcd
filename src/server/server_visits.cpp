// Pet-home visits: a guest asks, the host accepts and the guest receives the host's home; then
// the server passes each side's finger, the host's creatures and the guest's gestures to the
// other, rebuilt from the allowed keys with every value bounded.
#include "base/strings.h"
#include "net/protocol/limits.h"
#include "server/server_rooms.h"

namespace tolvary {

namespace {

// A player is in at most one visit, as host or as guest.
std::shared_ptr<VisitRoom> visit_of(const std::vector<std::shared_ptr<VisitRoom>>& visits,
                                    int64_t peer_id) {
  // The first match is enough, because visit_request opens no visit while either player is already
  // in one. The result shares ownership, so a caller can still read the room after erasing it from
  // the list.
  for (const auto& v : visits) {
    if (v->host == peer_id || v->guest == peer_id) return v;
  }
  return nullptr;
}

Json visit_end_msg(const std::string& message) {
  VisitMsg m;
  m.state = "end";
  m.message = message;
  return m.to_json();
}

// The host's home as the guest sees it: its placed decor and its team without eggs.
VisitPayload payload_of(const GameState& gs) {
  VisitPayload p;
  // A player without a home gives an empty decor list; the team is still sent.
  if (gs.home) {
    for (const auto& d : gs.home->placed) p.placed.push_back({d.id, d.x, d.y});
  }
  for (const auto& c : gs.team_members()) {
    if (c->life_stage != Stage::EGG) p.pets.push_back(c->to_dict());
  }
  return p;
}

}  // namespace

ActResult ServerRooms::visit_list(ActCall& c) {
  Json players = Json::array();
  for (const auto& [id, p] : c.server.peers_) {
    // The limit counts players kept, not peers looked at, so a skipped peer takes no place in the
    // list.
    if (players.size() >= VISIT_LIST_MAX) break;
    // Left out are the caller, peers not logged in or without a game state, clients too old for
    // visits, and players in a visit, even one still waiting for its answer.
    if (id == c.rec.id || !p->authenticated() || !p->gs ||
        version_before(p->client_version, VISIT_MIN_VERSION) || visit_of(c.server.visits_, id)) {
      continue;
    }
    players.push_back({{"id", id}, {"name", p->player}});
  }
  return ActResult::success("", {{"players", players}});
}

ActResult ServerRooms::visit_request(ActCall& c) {
  const PeerPtr host = partner_for(c.server, c.rec, read_int(c.args, "to", 0));
  if (!host) return ActResult::refusal("Ce gardien n'est plus en ligne.");
  if (version_before(host->client_version, VISIT_MIN_VERSION)) {
    return ActResult::refusal(
        strf("%s doit mettre son jeu à jour pour recevoir des visites.", host->player.c_str()));
  }
  // Waiting invitations count too: a player who has asked or been asked can't enter another visit
  // until that one ends or times out. This keeps the one-visit rule that visit_of relies on.
  if (visit_of(c.server.visits_, c.rec.id) || visit_of(c.server.visits_, host->id)) {
    return ActResult::refusal(strf("%s est déjà en visite.", host->player.c_str()));
  }
  auto visit = std::make_shared<VisitRoom>();
  visit->host = host->id;
  visit->guest = c.rec.id;
  // Start of the delay that visit_timeouts measures.
  visit->since = now_ms(c.server);
  c.server.visits_.push_back(visit);
  VisitMsg m;
  m.state = "invite";
  m.partner = c.rec.player;
  c.server.send(*host, m.to_json());
  return ActResult::success();
}

ActResult ServerRooms::visit_accept(ActCall& c) {
  const std::shared_ptr<VisitRoom> visit = visit_of(c.server.visits_, c.rec.id);
  const PeerPtr guest = visit ? find_peer(c.server, visit->guest) : nullptr;
  // Only the host can accept, and only once. A guest accepting its own request, a visit already on
  // and a guest who can't be found all get the same refusal.
  if (!visit || visit->host != c.rec.id || visit->on || !guest) {
    return ActResult::refusal("Plus de visite à accepter.");
  }
  // From here relay passes messages and visit_timeouts leaves the visit alone.
  visit->on = true;
  VisitMsg to_guest;
  to_guest.state = "start";
  to_guest.role = "guest";
  to_guest.partner = c.rec.player;
  // Only the guest receives a home. The checks above make the caller the host, so c.gs is the
  // state to show.
  to_guest.home = payload_of(c.gs);
  c.server.send(*guest, to_guest.to_json());
  VisitMsg to_host;
  to_host.state = "start";
  to_host.role = "host";
  to_host.partner = guest->player;
  c.server.send(c.rec, to_host.to_json());
  return ActResult::success();
}

ActResult ServerRooms::visit_end(ActCall& c) {
  const std::shared_ptr<VisitRoom> visit = visit_of(c.server.visits_, c.rec.id);
  // Ending when there is no visit counts as a success, so an end that arrives after the other
  // side's is not an error.
  if (!visit) return ActResult::success();
  const char* text = "%s a terminé la visite.";
  // Before acceptance, an end from the host is a refusal and one from the guest a cancellation.
  // Once the visit is on, both sides share the same words.
  if (!visit->on) {
    text = visit->host == c.rec.id ? "%s ne peut pas te recevoir pour l'instant."
                                   : "%s a annulé sa visite.";
  }
  end_visit(c.server, c.rec, strf(text, c.rec.player.c_str()));
  return ActResult::success();
}

void ServerRooms::end_visit(GameServer& s, PeerRecord& rec, const std::string& message) {
  const std::shared_ptr<VisitRoom> visit = visit_of(s.visits_, rec.id);
  if (!visit) return;
  std::erase(s.visits_, visit);
  // Only the other player gets the end message; rec is told nothing here.
  const int64_t other = visit->host == rec.id ? visit->guest : visit->host;
  s.send_to(other, visit_end_msg(message));
}

void ServerRooms::visit_timeouts(GameServer& s) {
  if (s.visits_.empty()) return;
  const int64_t now = now_ms(s);
  // Works on a copy, because erasing from s.visits_ while looping over it would invalidate the
  // loop's iterators.
  const std::vector<std::shared_ptr<VisitRoom>> visits = s.visits_;
  for (const auto& visit : visits) {
    // An accepted visit never times out. An invitation exactly VISIT_INVITE_MS old still stands;
    // one millisecond more and it is dropped.
    if (visit->on || now - visit->since <= VISIT_INVITE_MS) continue;
    std::erase(s.visits_, visit);
    const PeerPtr host = find_peer(s, visit->host);
    // The guest is told even if the host can no longer be found, with "?" in place of the name.
    s.send_to(visit->guest,
              visit_end_msg(strf("%s n'a pas répondu.", host ? host->player.c_str() : "?")));
    if (host) s.send(*host, visit_end_msg(""));
  }
}

void ServerRooms::relay(GameServer& s, PeerRecord& rec, const ClientMessage& message) {
  const std::shared_ptr<VisitRoom> visit = visit_of(s.visits_, rec.id);
  // Messages sent before the host accepts, or after the visit has ended, are dropped without an
  // answer.
  if (!visit || !visit->on) return;
  const bool host = visit->host == rec.id;
  const int64_t other = host ? visit->guest : visit->host;
  // Fingers go both ways, creatures only from host to guest, and gestures only from guest to host
  // when relayed() allows them. A message of another type, or from the wrong side, is ignored.
  if (const auto* paw = std::get_if<VisitPawMsg>(&message)) {
    s.send_to(other, paw->to_json());
  } else if (const auto* pets = std::get_if<VisitPetsMsg>(&message)) {
    if (host) s.send_to(other, pets->to_json());
  } else if (const auto* gesture = std::get_if<VisitGestureMsg>(&message)) {
    if (!host && gesture->relayed()) s.send_to(other, gesture->to_json());
  }
}

}  // namespace tolvary
