/*
 * Chooses and paints the ground tiles of a place from a JSON table that is read once, on first
 * use. Grass cells get a weighted variant computed from their coordinates, so a cell looks the
 * same each time; dirt cells get a path tile that depends on which neighbours are dirt.
 */
#include "client/world/world_tiles.h"

#include "base/hash.h"
#include "base/json.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/resources.h"

namespace tolvary {

namespace {

constexpr const char* GROUND_TABLE = "resources/world/ground.json";

// These defaults stand when the table can't be read: the atlas path stays, with no grass and no
// path tiles.
struct GroundTable {
  std::string atlas = "assets/licensed/dunmoss/pixel-plains/nature.png";
  std::vector<WorldTiles::GrassTile> grass;
  std::map<std::string, Vec2i> path;
};

// {-1, -1} marks a missing or short pair; the callers skip entries with a negative x.
Vec2i read_pair(const Json& v) {
  if (!v.is_array() || v.size() < 2) return {-1, -1};
  return {int(to_int(v[0], -1, 0, 1 << 20)), int(to_int(v[1], -1, 0, 1 << 20))};
}

const GroundTable& ground_table() {
  static const GroundTable t = [] {
    GroundTable out;
    const std::optional<Json> doc = read_json_resource(GROUND_TABLE);
    if (!doc) return out;
    out.atlas = read_text(*doc, "atlas", out.atlas, 200);
    for (const Json& g : read_list(*doc, "grass")) {
      const Vec2i p = read_pair(read_list(g, "position"));
      if (p.x < 0) continue;
      out.grass.push_back({p, int(read_int(g, "weight", 0, 0, 1000))});
    }
    for (const auto& [key, v] : read_object(*doc, "path").items()) {
      const Vec2i p = read_pair(v);
      if (key.size() == 4 && p.x >= 0) out.path[key] = p;
    }
    return out;
  }();
  return t;
}

}  // namespace

const std::vector<WorldTiles::GrassTile>& WorldTiles::GRASS_TILES() {
  return ground_table().grass;
}
const std::map<std::string, Vec2i>& WorldTiles::PATH() {
  return ground_table().path;
}
const std::string& WorldTiles::ATLAS() {
  return ground_table().atlas;
}

std::shared_ptr<TileSet> WorldTiles::tileset() {
  static const std::shared_ptr<TileSet> set =
      std::make_shared<TileSet>(TileSet{load_texture(ATLAS()), TILE});
  return set;
}

// Scales the cell's hash to 0 up to 15 and subtracts weights until nothing is left. With weights
// 10, 3 and 2, a value of 12 leaves 2, then -1, giving index 1. If the weights sum to less than
// 15, the remainder falls to variant 0.
int WorldTiles::grass_variant(Vec2i cell) {
  const auto& variants = GRASS_TILES();
  double r = double(mod_pos(int64_t(hash_pair(cell.x, cell.y)), 10007)) / 10007.0 * 15.0;
  for (size_t i = 0; i < variants.size(); ++i) {
    r -= variants[i].weight;
    if (r <= 0) return int(i);
  }
  return 0;
}

// One digit each for up, right, down and left: dirt above and below only gives "1010".
std::string WorldTiles::path_key(const std::set<Vec2i>& dirt, Vec2i c) {
  std::string key;
  for (Vec2i d : {Vec2i{0, -1}, Vec2i{1, 0}, Vec2i{0, 1}, Vec2i{-1, 0}}) {
    key += dirt.count(c + d) ? '1' : '0';
  }
  return key;
}

// A shape missing from the table uses the "1111" tile, or a fixed position if that is missing too.
Vec2i WorldTiles::path_tile(const std::set<Vec2i>& dirt, Vec2i cell) {
  const auto& path = PATH();
  auto it = path.find(path_key(dirt, cell));
  if (it != path.end()) return it->second;
  auto middle = path.find("1111");
  return middle != path.end() ? middle->second : Vec2i{288, 256};
}

void WorldTiles::paint(TileLayer& layer, const std::vector<Vec2i>& grass,
                       const std::set<Vec2i>& dirt) {
  layer.tile_set = tileset();
  const auto& variants = GRASS_TILES();
  for (Vec2i c : grass) {
    // Without grass variants the grass cells stay unset, but the dirt is still painted.
    if (variants.empty()) break;
    const Vec2i px = variants[size_t(grass_variant(c))].position;
    layer.set_cell(c, {px.x / TILE, px.y / TILE});
  }
  for (Vec2i c : dirt) {
    const Vec2i px = path_tile(dirt, c);
    layer.set_cell(c, {px.x / TILE, px.y / TILE});
  }
}

}  // namespace tolvary
