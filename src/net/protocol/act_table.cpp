/*
 * Builds the table of act kinds from a JSON document and uses its entries to turn a received
 * message into the arguments a handler gets. ActTable::load reads and parses the file, from_json
 * runs parse_kind on each entry, and parse_kind runs parse_arg on each argument. These two helpers
 * return "" for success or a reason, and one bad argument drops its whole entry while the others
 * still load. Kinds are kept in document order, with an index from name to position.
 */
#include "net/protocol/act_table.h"

#include "base/file_io.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/strings.h"
#include "net/protocol/records.h"

namespace tolvary {

namespace {

constexpr size_t KIND_NAME_CUT = 32;

// The value named s in a fixed table of names; false when the name is not in it.
template <typename T, size_t N>
bool lookup(const std::string& s, const std::pair<const char*, T> (&names)[N], T& out) {
  for (const auto& [name, value] : names) {
    if (s == name) {
      out = value;
      return true;
    }
  }
  return false;
}

constexpr std::pair<const char*, ArgType> TYPE_NAMES[] = {{"int", ArgType::INT},
                                                          {"real", ArgType::REAL},
                                                          {"bool", ArgType::BOOL},
                                                          {"text", ArgType::TEXT},
                                                          {"json", ArgType::JSON}};

constexpr std::pair<const char*, ActSync> SYNC_NAMES[] = {
    {"no", ActSync::NO},
    {"success", ActSync::ON_SUCCESS},
    {"new", ActSync::WHEN_NEW},
    {"treat_or_tamed", ActSync::WHEN_TREAT_OR_TAMED},
    {"battle_over", ActSync::WHEN_BATTLE_OVER}};

// Each letter sets one bit, so "MT" gives 1 | 4 = 5 and repeating a letter changes nothing. An
// empty text is valid and gives 0, a kind that no client screen sends.
bool parse_senders(const std::string& s, unsigned& out) {
  out = 0;
  for (const char c : s) {
    if (c == 'M') {
      out |= SENDER_MAIN;
    } else if (c == 'H') {
      out |= SENDER_HOME;
    } else if (c == 'T') {
      out |= SENDER_TRADE;
    } else {
      return false;
    }
  }
  return true;
}

// An argument entry, or a French reason why it is malformed.
std::string parse_arg(const Json& j, ActArg& arg) {
  arg.name = read_text(j, "name", "", KIND_NAME_CUT);
  if (arg.name.empty()) return "argument sans nom";
  if (!lookup(read_text(j, "type"), TYPE_NAMES, arg.type)) {
    return strf("type inconnu pour « %s »", arg.name.c_str());
  }
  const Json* def = find_key(j, "default");
  // A JSON argument never has a default, even when the entry gives one: read_args copies such a
  // value from the message itself and has nothing else to fall back on.
  arg.has_default = def != nullptr && arg.type != ArgType::JSON;
  if (arg.type == ArgType::INT) {
    arg.lo = read_int(j, "min", WIRE_INT_LO);
    arg.hi = read_int(j, "max", WIRE_INT_HI);
    if (arg.lo > arg.hi) return strf("bornes inversées pour « %s »", arg.name.c_str());
  }
  if (arg.type == ArgType::TEXT) {
    // A missing or zero "cut" means no limit, not an empty text.
    const int64_t cut = read_int(j, "cut", 0, 0, WIRE_INT_HI);
    arg.cut = cut > 0 ? static_cast<size_t>(cut) : NO_CUT;
  }
  if (arg.has_default) {
    // The default goes through the same reader as a sent value, so it has the right type.
    const Json holder = {{"v", *def}};
    switch (arg.type) {
      case ArgType::INT:
        // The bounds must already be read at this point, since they clamp the default too: with
        // min 1, max 10 and default 50, the stored default is 10.
        arg.def = read_int(holder, "v", 0, arg.lo, arg.hi);
        break;
      case ArgType::REAL:
        arg.def = read_real(holder, "v", 0);
        break;
      case ArgType::BOOL:
        arg.def = read_bool(holder, "v", false);
        break;
      case ArgType::TEXT:
        arg.def = read_text(holder, "v", "", arg.cut);
        break;
      case ArgType::JSON:
        break;
    }
  }
  return "";
}

std::string parse_kind(const Json& j, ActKind& k) {
  if (!j.is_object()) return "entrée qui n'est pas un objet";
  k.kind = read_text(j, "kind", "", KIND_NAME_CUT);
  if (k.kind.empty()) return "entrée sans « kind »";
  for (const auto& a : read_list(j, "args")) {
    ActArg arg;
    const std::string why = parse_arg(a, arg);
    if (!why.empty()) return why;
    // Checked before the argument is added, otherwise it would find itself.
    if (k.find_arg(arg.name)) return strf("argument « %s » en double", arg.name.c_str());
    k.args.push_back(std::move(arg));
  }
  for (const auto& r : read_list(j, "reply")) {
    // An empty reply key is skipped without refusing the entry, unlike an argument without a name.
    const std::string key = to_text(r, KIND_NAME_CUT);
    if (!key.empty()) k.reply_keys.push_back(key);
  }
  if (!lookup(read_text(j, "sync", "no"), SYNC_NAMES, k.sync)) return "valeur de « sync » inconnue";
  if (!parse_senders(read_text(j, "senders"), k.senders)) return "expéditeur inconnu";
  return "";
}

}  // namespace

const ActArg* ActKind::find_arg(std::string_view name) const {
  for (const auto& a : args) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

Json ActKind::read_args(const Json& message) const {
  Json out = Json::object();
  for (const auto& a : args) {
    const Json* v = find_key(message, a.name);
    // Past this line either the message holds the key or the argument has a default. JSON
    // arguments never have one, so v is not null where it is dereferenced below.
    if (!v && !a.has_default) continue;
    switch (a.type) {
      case ArgType::INT:
        out[a.name] =
            read_int(message, a.name, a.has_default ? a.def.get<int64_t>() : 0, a.lo, a.hi);
        break;
      case ArgType::REAL:
        out[a.name] = read_real(message, a.name, a.has_default ? a.def.get<double>() : 0.0);
        break;
      case ArgType::BOOL:
        out[a.name] = read_bool(message, a.name, a.has_default && a.def.get<bool>());
        break;
      case ArgType::TEXT:
        out[a.name] =
            read_text(message, a.name, a.has_default ? a.def.get<std::string>() : "", a.cut);
        break;
      case ArgType::JSON:
        out[a.name] = *v;
        break;
    }
  }
  return out;
}

ActTable ActTable::from_json(const Json& doc, std::vector<std::string>* problems) {
  ActTable table;
  size_t position = 0;
  for (const auto& entry : read_list(doc, "acts")) {
    // Counted from 1 and before any entry is skipped, so the number in a problem line is the
    // entry's place in the document.
    ++position;
    ActKind k;
    std::string why = parse_kind(entry, k);
    // The first entry of a kind wins; later ones with the same name are reported and dropped.
    if (why.empty() && table.find(k.kind)) why = "genre en double";
    if (!why.empty()) {
      if (problems) {
        problems->push_back(strf("Table des actions, entrée %zu (%s) ignorée : %s.", position,
                                 k.kind.c_str(), why.c_str()));
      }
      continue;
    }
    // The size before the push is the position the new entry will take. The name must be used
    // here, before k is moved from.
    table.index_[k.kind] = table.kinds_.size();
    table.kinds_.push_back(std::move(k));
  }
  return table;
}

std::string ActTable::load(const std::string& path) {
  *this = ActTable{};
  std::string text;
  if (!read_file(path, text)) return strf("Table des actions illisible : %s", path.c_str());
  const auto doc = parse_json(text);
  if (!doc || !doc->is_object()) {
    return strf("Table des actions mal formée : %s", path.c_str());
  }
  std::vector<std::string> problems;
  *this = from_json(*doc, &problems);
  // Skipped entries are only logged: load still returns "" and the table keeps the valid ones.
  for (const auto& p : problems) log_warning(p);
  return "";
}

// The index holds positions, not pointers, so it stays right when the vector grows or the table is
// moved. The returned pointer lasts only until the table is reloaded or destroyed.
const ActKind* ActTable::find(std::string_view kind) const {
  const auto it = index_.find(kind);
  return it == index_.end() ? nullptr : &kinds_[it->second];
}

const ActTable& act_table() {
  // A function-local static is initialised once, even with several threads calling; a failed load
  // is therefore not tried again.
  static const ActTable table = [] {
    ActTable t;
    const std::string problem = t.load(join_path(resources_dir(), "net/acts.json"));
    if (!problem.empty()) log_warning(problem);
    return t;
  }();
  return table;
}

}  // namespace tolvary
