/*
 * Loads the decor table once, then builds and re-dresses nodes from it. Both make and set_kind
 * look a kind up in the catalogue and hand it to show, which sets the sprite's texture, region and
 * offset. Collision is set up in make alone, and body finds it again by its child name.
 */
#include "client/world/prop.h"

#include <cctype>

#include "base/json.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/resources.h"

namespace tolvary {

namespace {

constexpr const char* PROPS_TABLE = "resources/world/props.json";

struct PropTable {
  std::map<std::string, std::string> sheets;
  std::map<std::string, Prop::Kind> catalog;
};

// Filled on the first call and then kept; if the table cannot be read, both maps stay empty and
// make returns null for every kind.
const PropTable& prop_table() {
  static const PropTable t = [] {
    PropTable out;
    const std::optional<Json> doc = read_json_resource(PROPS_TABLE);
    if (!doc) return out;
    for (const auto& [key, v] : read_object(*doc, "sheets").items()) {
      const std::string path = to_text(v, 200);
      if (!path.empty()) out.sheets[key] = path;
    }
    // Sheets have to be read first, because an entry is kept only if its sheet is already known.
    for (const auto& [key, v] : read_object(*doc, "catalog").items()) {
      const std::string sheet = read_text(v, "sheet", "", 40);
      const Json& r = read_list(v, "region");
      if (!out.sheets.count(sheet) || r.size() != 4) continue;  // a malformed entry is skipped
      Prop::Kind k;
      k.sheet = sheet;
      k.region = {to_real(r[0], 0, 0, 1e5), to_real(r[1], 0, 0, 1e5), to_real(r[2], 0, 0, 1e5),
                  to_real(r[3], 0, 0, 1e5)};
      const Json& box = read_list(v, "box");
      if (box.size() == 2) k.box = Vec2{to_real(box[0], 0, 0, 1e5), to_real(box[1], 0, 0, 1e5)};
      out.catalog[key] = k;
    }
    return out;
  }();
  return t;
}

}  // namespace

const std::map<std::string, std::string>& Prop::SHEETS() {
  return prop_table().sheets;
}
const std::map<std::string, Prop::Kind>& Prop::CATALOG() {
  return prop_table().catalog;
}

// Each underscore is dropped and raises the next character, so "crop_carotte_0" becomes
// "CropCarotte0"; a digit passes through unchanged.
std::string Prop::node_name(const std::string& kind) {
  std::string out;
  bool up = true;
  for (char c : kind) {
    if (c == '_') {
      up = true;
      continue;
    }
    out += up ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  return out;
}

std::unique_ptr<Prop> Prop::make(const std::string& kind, bool flip) {
  auto it = CATALOG().find(kind);
  if (it == CATALOG().end()) {
    log_warning(strf("Élément de décor inconnu : %s", kind.c_str()));
    return nullptr;
  }
  const Kind& k = it->second;
  auto prop = std::make_unique<Prop>(node_name(kind));
  prop->kind = kind;
  prop->sprite = prop->make_child<Sprite2D>("Sprite");
  prop->sprite->centered = false;
  prop->sprite->region_enabled = true;
  prop->sprite->flip_h = flip;
  prop->show(k);
  if (k.box) {
    auto* body = prop->make_child<StaticBody2D>("Body");
    body->collision_layer = 1;
    body->collision_mask = 0;
    // Raising the centre by half the height rests the box on the foot line: a 12 x 6 box is
    // centred at (0, -3).
    body->add_rect({0, -k.box->y / 2}, *k.box);
  }
  return prop;
}

void Prop::show(const Kind& k) {
  auto sheet = SHEETS().find(k.sheet);
  sprite->texture = load_texture(sheet != SHEETS().end() ? sheet->second : k.sheet);
  sprite->region = k.region;
  // The bottom centre of the picture is the foot point.
  sprite->offset = {-k.region.size.x / 2, -k.region.size.y};
}

void Prop::set_kind(const std::string& new_kind) {
  // A Prop constructed directly, without make, has no sprite yet and is left alone.
  if (new_kind == kind || !sprite) return;
  auto it = CATALOG().find(new_kind);
  if (it == CATALOG().end()) return;
  kind = new_kind;
  show(it->second);
}

StaticBody2D* Prop::body() const {
  return dynamic_cast<StaticBody2D*>(child_named("Body"));
}

}  // namespace tolvary
