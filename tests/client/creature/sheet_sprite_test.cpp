#include <gtest/gtest.h>

#include <filesystem>

#include "base/random.h"
#include "client/creature/art_pickers.h"
#include "client/creature/creature_look.h"
#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "rules/genetics/genetics.h"

namespace fs = std::filesystem;
using namespace tolvary;

namespace {

// A picture with opaque blocks at the given rectangles.
Image picture(int w, int h, const std::vector<Rect2>& blocks) {
  Image img(w, h);
  for (const Rect2& r : blocks)
    for (int y = int(r.position.y); y < int(r.end().y); ++y)
      for (int x = int(r.position.x); x < int(r.end().x); ++x) img.set_pixel(x, y, Color::white());
  return img;
}

TextureRef texture(Image img, const std::string& path = "") {
  return std::make_shared<Texture>(std::move(img), path);
}

// A content pack in a temporary folder: art written there is found like generated art.
class ArtPack : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tolvary_art_" + random_hex(8));
    fs::create_directories(dir);
    ASSERT_EQ(mount_pack(dir.string()), "");
  }
  void TearDown() override {
    unmount_packs();
    fs::remove_all(dir);
  }
  void write(const std::string& rel, const Image& img) {
    fs::create_directories((dir / rel).parent_path());
    ASSERT_EQ(img.save_png((dir / rel).string()), "");
  }
  // A fresh kit name per test: the frame-set caches live for the whole process.
  static std::string kit(const char* base) { return std::string(base) + random_hex(6); }

  SheetSprite& sprite() { return *tree.root()->make_child<SheetSprite>(); }

  fs::path dir;
  SceneTree tree;
};

TEST(SheetSpriteDirName, Table) {
  const std::vector<std::pair<Vec2, const char*>> cases = {
      {{1, 0}, "right"},     {{-1, 0}, "left"},   {{0, 1}, "down"}, {{0, -1}, "up"},
      {{0, 0}, "down"},      {{1, 1}, "down"},    {{-1, -1}, "up"}, {{0.6, -0.5}, "right"},
      {{-0.6, 0.5}, "left"}, {{0.5, -0.6}, "up"}, {{1, -1}, "up"},  {{-1, 1}, "down"}};
  for (const auto& [v, name] : cases)
    EXPECT_EQ(SheetSprite::dir_name(v), name) << v.x << "," << v.y;
}

TEST_F(ArtPack, RowSheetEndsAtTheFirstBlankCellAndReadsItsPivot) {
  const std::string k = kit("rang");
  // Idle-down (row 4): cells 0 and 1 drawn down to row 25, cell 2 blank, cell 3 drawn again.
  std::vector<Rect2> blocks = {
      {0, 4 * 32 + 6, 20, 20}, {32, 4 * 32 + 6, 20, 20}, {96, 4 * 32 + 6, 20, 20}};
  for (int row : {8, 9, 10, 11})
    for (int c = 0; c < 3; ++c) blocks.push_back({c * 32.0 + 4, row * 32.0 + 4, 10, 10});
  write("assets/licensed/vostassets/" + k + ".png", picture(256, 512, blocks));
  SpeciesData s;
  s.vost_kit = k;
  SheetSprite& a = sprite();
  a.setup_vost(s);
  auto set = a.frame_set();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->frame_count("idle_down"), 2u);
  EXPECT_DOUBLE_EQ(set->fps("idle_down"), 12);
  for (const char* side : {"down", "right", "up", "left"}) {
    EXPECT_EQ(set->frame_count(std::string("sleep_") + side), 3u);
    EXPECT_DOUBLE_EQ(set->fps(std::string("sleep_") + side), 8);
    EXPECT_TRUE(set->loops(std::string("sleep_") + side));
  }
  // Rows left empty give no animation at all.
  EXPECT_FALSE(set->has_animation("walk_up"));
  EXPECT_EQ(a.pivot(), Vec2(16, 25));
  EXPECT_EQ(a.anim->offset, Vec2(-16, -25));
  EXPECT_EQ(a.anim->animation(), "idle_down");
  // The mood picks the action; the facing picks the side.
  a.mood = "sleep";
  a.animate({1, 0}, true);
  EXPECT_EQ(a.anim->animation(), "sleep_right");
  EXPECT_FALSE(a.anim->flip_h);
  EXPECT_EQ(a.anim->scale, Vec2(0.5, 0.5));
  EXPECT_EQ(a.shadow->scale, Vec2(1.2, 1.0));

  // A second sprite of the same kit shares the set.
  SheetSprite& b = sprite();
  b.setup_vost(s);
  EXPECT_EQ(b.frame_set(), set);
}

TEST_F(ArtPack, RowSheetWithAnEmptyIdleCellUsesTheDefaultPivot) {
  const std::string k = kit("vide");
  write("assets/licensed/vostassets/" + k + ".png", picture(256, 512, {{0, 0, 20, 20}}));
  SpeciesData s;
  s.vost_kit = k;
  SheetSprite& a = sprite();
  a.setup_vost(s);
  EXPECT_EQ(a.pivot(), Vec2(16, 27));
  EXPECT_EQ(a.frame_set()->frame_count("happy_down"), 1u);
}

TEST_F(ArtPack, FourDirectionSheetPivotRowsAndSharing) {
  // One cell high: one-frame walks; taller than four cells: four rows only.
  auto flat = texture(picture(64, 16, {{0, 0, 64, 16}}), "flat_" + random_hex(4));
  auto tall = texture(picture(64, 96, {{0, 0, 64, 96}}), "tall_" + random_hex(4));
  SheetSprite& a = sprite();
  EXPECT_EQ(a.anim, nullptr);  // nothing until the first set-up
  a.setup(flat);
  EXPECT_EQ(a.pivot(), Vec2(8, 16));
  // The shadow stays on the ground under the picture; the picture hangs from its pivot.
  ASSERT_NE(a.shadow, nullptr);
  EXPECT_EQ(a.shadow->name(), "Shadow");
  EXPECT_EQ(a.shadow->texture->path(), SheetSprite::SHADOW_PATH);
  EXPECT_TRUE(a.shadow->centered);
  EXPECT_EQ(a.shadow->position, Vec2(0, -1));
  EXPECT_FLOAT_EQ(a.shadow->self_modulate.a * a.shadow->modulate.a, 0.55f);
  EXPECT_EQ(a.anim->name(), "Anim");
  EXPECT_FALSE(a.anim->centered);
  EXPECT_EQ(a.anim->offset, Vec2(-8, -16));
  EXPECT_EQ(a.frame_set()->frame_count("walk_left"), 1u);
  EXPECT_FALSE(a.frame_set()->loops("idle_left"));
  SheetSprite& b = sprite();
  b.setup(tall);
  EXPECT_EQ(b.frame_set()->frame_count("walk_up"), 4u);
  EXPECT_DOUBLE_EQ(b.frame_set()->fps("walk_up"), 8);
  b.animate({0, -1}, true);
  EXPECT_EQ(b.anim->animation(), "walk_up");
  // A zero direction keeps the facing.
  b.animate({0, 0}, false);
  EXPECT_EQ(b.facing, Vec2(0, -1));
  EXPECT_EQ(b.anim->animation(), "idle_up");
  // The same sheet, the same set; pet scale does nothing here.
  SheetSprite& c = sprite();
  c.setup(tall);
  EXPECT_EQ(c.frame_set(), b.frame_set());
  EXPECT_EQ(SheetSprite::frames_for(tall, 16), b.frame_set());
  c.set_pet_scale(2.0);
  EXPECT_EQ(c.anim->scale, Vec2(1, 1));
  EXPECT_EQ(c.shadow->scale, Vec2(1, 1));
}

TEST_F(ArtPack, TwoPosePivotFromTheFrontPose) {
  // Front pose opaque over x 20..39, y 10..49: pivot (20 + 10, 50).
  auto sheet =
      texture(picture(128, 64, {{20, 10, 20, 40}, {70, 0, 10, 60}}), "tux_" + random_hex(4));
  SheetSprite& a = sprite();
  a.setup_tux(sheet);
  EXPECT_EQ(a.pivot(), Vec2(30, 50));
  EXPECT_EQ(a.anim->animation(), "front");
  EXPECT_EQ(a.anim->scale, Vec2(0.5, 0.5));
  EXPECT_EQ(a.shadow->scale, Vec2(1.6, 1.2));
  a.animate({1, 0}, false);
  EXPECT_TRUE(a.anim->flip_h);  // the art faces left
  a.animate({0, -1}, false);
  EXPECT_EQ(a.anim->animation(), "back");
  EXPECT_TRUE(a.anim->flip_h);  // a vertical facing keeps the mirroring
  // An empty front pose gives (32, 64); a missing sheet keeps the previous set-up.
  SheetSprite& b = sprite();
  b.setup_tux(texture(picture(128, 64, {{64, 0, 64, 64}}), "tux_" + random_hex(4)));
  EXPECT_EQ(b.pivot(), Vec2(32, 64));
  b.setup_tux(nullptr);
  EXPECT_EQ(b.pivot(), Vec2(32, 64));
  EXPECT_EQ(b.anim->scale.x, 0.5);
}

TEST_F(ArtPack, TwoPoseBreathesStandingAndBouncesWalkingButNotWhileHopping) {
  auto sheet = texture(picture(128, 64, {{20, 10, 20, 40}}), "tux_" + random_hex(4));
  SheetSprite& a = sprite();
  a.setup_tux(sheet);
  tree.step(0.25);
  const double b = 0.035 * std::sin(2.6 * 0.25);
  EXPECT_NEAR(a.anim->scale.x, 0.5 * (1 - b / 2), 1e-9);
  EXPECT_NEAR(a.anim->scale.y, 0.5 * (1 + b), 1e-9);
  a.animate({1, 0}, true);
  tree.step(0.1);
  EXPECT_NEAR(a.anim->position.y, -2.5 * std::fabs(std::sin(11 * 0.35)), 1e-9);
  a.hop(10);
  tree.step(0.12);
  EXPECT_NEAR(a.anim->position.y, -10, 0.5);  // the hop, not the bounce
  a.hop(6);                                   // restarts from the ground
  EXPECT_EQ(a.anim->position.y, 0);
  for (int i = 0; i < 20; ++i) tree.step(0.05);
  EXPECT_FALSE(a._hop_tween->is_running());
}

TEST_F(ArtPack, PetStripsPerStageAndEgg) {
  const std::string k = kit("kit");
  const std::string base = "assets/licensed/loomcrafts/" + k + "/" + k + "_";
  for (const char* stage : {"baby", "teen"})
    for (const char* anim : {"idle", "walk_right", "happy"})
      write(base + stage + "_" + anim + ".png", picture(128, 32, {{0, 0, 128, 32}}));
  write(base + "egg_idle.png", picture(64, 32, {{0, 0, 64, 32}}));
  write(base + "egg_hatch.png", picture(96, 32, {{0, 0, 96, 32}}));
  SpeciesData s;
  s.pet_kit = k;
  SheetSprite& a = sprite();
  a.setup_pet(s, Stage::JUVENILE);
  auto teen = a.frame_set();
  ASSERT_TRUE(teen);
  EXPECT_EQ(a.pivot(), Vec2(16, 31));
  EXPECT_EQ(teen->frame_count("idle"), 4u);
  EXPECT_DOUBLE_EQ(teen->fps("idle"), 5);
  EXPECT_DOUBLE_EQ(teen->fps("walk_right"), 8);
  EXPECT_FALSE(teen->has_animation("sleep"));  // a missing strip is skipped
  a.animate({-1, 0}, true);
  EXPECT_EQ(a.anim->animation(), "idle");  // no "walk_left" strip: the picture stays
  a.animate({1, 0}, true);
  EXPECT_EQ(a.anim->animation(), "walk_right");
  a.mood = "happy";
  a.animate({1, 0}, true);
  EXPECT_EQ(a.anim->animation(), "happy");
  a.set_pet_scale(1.0);
  EXPECT_EQ(a.anim->scale, Vec2(1, 1));
  EXPECT_EQ(a.shadow->scale, Vec2(2.6, 2.0));
  // Juvenile and adolescent share the teen strips, across species of one kit.
  SpeciesData same_kit;
  same_kit.pet_kit = k;
  SheetSprite& b = sprite();
  b.setup_pet(same_kit, Stage::ADOLESCENT);
  EXPECT_EQ(b.frame_set(), teen);
  // An adult without strips keeps the previous set-up.
  b.setup_pet(s, Stage::ADULT);
  EXPECT_EQ(b.frame_set(), teen);

  SheetSprite& egg = sprite();
  egg.setup_pet(s, Stage::EGG);
  auto set = egg.frame_set();
  EXPECT_EQ(set->animation_names(), (std::vector<std::string>{"hatch", "idle"}));
  EXPECT_DOUBLE_EQ(set->fps("hatch"), 8);
  EXPECT_FALSE(set->loops("hatch"));
  egg.mood = "hatch";
  egg.animate({0, 0}, false);
  for (int i = 0; i < 10; ++i) tree.step(0.1);
  EXPECT_FALSE(egg.anim->is_playing());
  EXPECT_EQ(egg.anim->frame(), 2u);  // stops on its last frame
  egg.animate({0, 0}, false);        // still "hatch": it starts again
  EXPECT_TRUE(egg.anim->is_playing());
  EXPECT_EQ(egg.anim->frame(), 0u);
}

TEST_F(ArtPack, TwoStripsMirrorWhenFacingLeft) {
  auto idle = texture(picture(160, 48, {{0, 0, 160, 48}}), "idle_" + random_hex(4));
  auto move = texture(picture(240, 48, {{0, 0, 240, 48}}), "move_" + random_hex(4));
  SheetSprite& a = sprite();
  a.setup_strip(idle, move);
  EXPECT_EQ(a.pivot(), Vec2(20, 46));
  EXPECT_EQ(a.anim->scale, Vec2(1, 1));
  EXPECT_EQ(a.shadow->scale, Vec2(1, 1));
  EXPECT_EQ(a.frame_set()->frame(std::string("walk"), 5)->region, Rect2(200, 0, 40, 48));
  EXPECT_EQ(a.frame_set()->frame_count("idle"), 4u);
  EXPECT_EQ(a.frame_set()->frame_count("walk"), 6u);
  EXPECT_DOUBLE_EQ(a.frame_set()->fps("idle"), 7);
  a.animate({-1, 0}, true);
  EXPECT_EQ(a.anim->animation(), "walk");
  EXPECT_TRUE(a.anim->flip_h);
  a.animate({0, 1}, false);
  EXPECT_TRUE(a.anim->flip_h);
}

TEST_F(ArtPack, LayoutChoiceFollowsTheFieldsAndFewerStripsKeepTheOldArt) {
  const std::string p = "assets/creatures/" + kit("evo") + "/";
  write(p + "idle0.png", picture(40, 48, {{0, 0, 40, 48}}));
  write(p + "move0.png", picture(40, 48, {{0, 0, 40, 48}}));
  SpeciesData s;
  s.evolution_strips = {p + "idle0.png", p + "move0.png"};
  SheetSprite& a = sprite();
  CreatureLook::setup_sprite(a, &s, Stage::BABY);
  auto baby = a.frame_set();
  ASSERT_TRUE(baby);
  CreatureLook::setup_sprite(a, &s, Stage::ADULT);  // form 2 needs six strips
  EXPECT_EQ(a.frame_set(), baby);
  // A pet kit wins over the strips even when its files are missing: nothing changes.
  s.pet_kit = kit("absent");
  CreatureLook::setup_sprite(a, &s, Stage::BABY);
  EXPECT_EQ(a.frame_set(), baby);
  CreatureLook::setup_sprite(a, nullptr, Stage::BABY);
  EXPECT_EQ(a.frame_set(), baby);
}

TEST_F(ArtPack, LayoutChoiceTakesTheFirstArtFieldAndTheStripsOfTheForm) {
  const std::string p = "assets/creatures/" + kit("choix") + "/";
  // Strip i is i + 1 cells wide, so the frame counts tell which pair was taken.
  SpeciesData strips;
  for (int i = 0; i < 6; ++i) {
    strips.evolution_strips.push_back(p + "strip" + std::to_string(i) + ".png");
    write(strips.evolution_strips.back(), picture(40 * (i + 1), 48, {{0, 0, 40, 48}}));
  }
  struct Case {
    Stage stage;
    size_t idle, walk;
  };
  for (const Case& c : {Case{Stage::EGG, 1, 2}, Case{Stage::BABY, 1, 2},
                        Case{Stage::JUVENILE, 3, 4}, Case{Stage::ADOLESCENT, 3, 4},
                        Case{Stage::ADULT, 5, 6}}) {
    SheetSprite& a = sprite();
    CreatureLook::setup_sprite(a, &strips, c.stage);
    ASSERT_TRUE(a.frame_set());
    EXPECT_EQ(a.frame_set()->frame_count("idle"), c.idle);
    EXPECT_EQ(a.frame_set()->frame_count("walk"), c.walk);
  }

  // Row sheet before strips, strips before two-pose, two-pose before a plain sheet.
  const std::string v = kit("rangee");
  write("assets/licensed/vostassets/" + v + ".png", picture(64, 512, {{0, 0, 64, 512}}));
  write(p + "tux.png", picture(128, 64, {{20, 10, 20, 40}}));
  write(p + "plain.png", picture(64, 64, {{0, 0, 64, 64}}));
  SpeciesData all = strips;
  all.vost_kit = v;
  all.tux_sheets = {p + "tux.png"};
  all.sprite_sheet = p + "plain.png";
  SheetSprite& a = sprite();
  CreatureLook::setup_sprite(a, &all, Stage::ADULT);
  EXPECT_TRUE(a.frame_set()->has_animation("idle_right"));  // row sheet
  EXPECT_EQ(a.shadow->scale, Vec2(1.2, 1.0));
  all.vost_kit.clear();
  CreatureLook::setup_sprite(a, &all, Stage::ADULT);
  EXPECT_EQ(a.frame_set()->frame_count("walk"), 6u);  // strips
  all.evolution_strips.clear();
  CreatureLook::setup_sprite(a, &all, Stage::ADULT);
  EXPECT_TRUE(a.frame_set()->has_animation("front"));  // two-pose
  all.tux_sheets.clear();
  all.sprite_frame = 32;
  CreatureLook::setup_sprite(a, &all, Stage::ADULT);
  EXPECT_EQ(a.frame_set()->frame_count("walk_down"), 2u);  // plain sheet of 32 px cells
  EXPECT_EQ(a.pivot(), Vec2(16, 32));
}

TEST_F(ArtPack, PickersCutSharedPicturesAndFallBackToThePortrait) {
  const std::string k = kit("pick");
  const std::string baby = "assets/licensed/loomcrafts/" + k + "/" + k + "_baby_idle.png";
  write(baby, picture(128, 32, {{0, 0, 128, 32}}));
  write("assets/creatures/" + k + "_portrait.png", picture(32, 32, {{0, 0, 32, 32}}));
  SpeciesData a, b;
  a.pet_kit = b.pet_kit = k;
  a.portrait = "assets/creatures/" + k + "_portrait.png";
  // An egg shows the baby picture; species of one kit share it.
  const Picture egg = pet_frame(a, Stage::EGG);
  ASSERT_TRUE(egg);
  EXPECT_EQ(egg.texture->path(), baby);
  EXPECT_EQ(egg.region, Rect2(0, 0, 32, 32));
  EXPECT_EQ(pet_frame(b, Stage::BABY).texture, egg.texture);
  EXPECT_EQ(portrait_for(a, Stage::BABY).texture, egg.texture);
  // No adult strip: the portrait; no portrait either: nothing.
  EXPECT_EQ(portrait_for(a).texture->path(), a.portrait);
  EXPECT_FALSE(portrait_for(b));
  // A row-sheet species whose sheet is missing shows its portrait, and finds the sheet later.
  SpeciesData v;
  v.vost_kit = kit("tard");
  v.portrait = a.portrait;
  EXPECT_EQ(vost_frame(v).texture->path(), a.portrait);
  write("assets/licensed/vostassets/" + v.vost_kit + ".png", picture(256, 512, {{0, 128, 32, 32}}));
  EXPECT_EQ(portrait_for(v).region, Rect2(0, 128, 32, 32));
  // A two-pose species: the 24 x 24 head for lists, the 64 x 64 pose for the front view.
  SpeciesData t;
  t.tux_sheets = {"assets/creatures/" + k + "_tux.png"};
  write(t.tux_sheets[0], picture(128, 64, {{10, 10, 40, 50}}));
  EXPECT_EQ(portrait_for(t).region, Rect2(0, 64, 24, 24));
  EXPECT_EQ(front_for(t).region, Rect2(0, 0, 64, 64));
  EXPECT_TRUE(tux_sheet_for(t, Stage::ADULT));
}

Genome genome_with_size(const char* size) {
  Genome g = Genetics::random_genome(nullptr, 7);
  g["body_size"] = Json::array({size, size});
  return g;
}

TEST(CreatureLook, ScaleTintGlowAndEgg) {
  SpeciesData plain;  // default stage scales, no stage art
  EXPECT_NEAR(CreatureLook::scale_for(&plain, Stage::BABY, genome_with_size("moyenne")), 0.775,
              1e-12);
  EXPECT_NEAR(CreatureLook::scale_for(&plain, Stage::BABY, Json::object()), 0.775, 1e-12);
  EXPECT_NEAR(CreatureLook::scale_for(&plain, Stage::ADULT, genome_with_size("grande")), 1.1,
              1e-12);
  EXPECT_DOUBLE_EQ(CreatureLook::scale_for(nullptr, Stage::BABY, Json::object()), 1.0);
  SpeciesData staged;
  staged.pet_kit = "x";
  EXPECT_NEAR(CreatureLook::scale_for(&staged, Stage::BABY, genome_with_size("menue")), 0.9, 1e-12);
  staged.pet_kit.clear();
  staged.tux_sheets = {"a.png"};  // one sheet does not change with the stage
  EXPECT_NEAR(CreatureLook::scale_for(&staged, Stage::BABY, Json::object()), 0.775, 1e-12);

  CreatureState c;
  c.genome = Json::object({{"coat_hue", "n'importe"}});
  EXPECT_EQ(CreatureLook::tint_for(c), Color::white());
  c.sick = true;
  EXPECT_EQ(CreatureLook::tint_for(c), Color(0.72f, 0.9f, 0.62f, 1.0f));
  EXPECT_FALSE(CreatureLook::has_glow(c.genome));

  Genome g = Genetics::random_genome(nullptr, 3);
  g["coat_hue"] = Json::array({"azur", "azur"});
  Rgb azur{};
  for (const HueColor& h : Genetics::HUE_COLORS)
    if (h.name == "azur") azur = h.color;
  const Color t = CreatureLook::tint(g);
  EXPECT_NEAR(t.r, 1 + 0.35 * (azur.r - 1), 1e-6);
  EXPECT_NEAR(t.b, 1 + 0.35 * (azur.b - 1), 1e-6);
  auto egg = CreatureLook::make_egg(g);
  EXPECT_EQ(egg->name(), "Egg");
  EXPECT_NEAR(egg->color.r, (0.98 + t.r) / 2, 1e-6);
  // The drawn egg stands on its origin, about 10 x 13 px, taller above its middle.
  double top = 0, bottom = -100, left = 0, right = 0;
  for (Vec2 p : EggShape::outline_points()) {
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    left = std::min(left, p.x), right = std::max(right, p.x);
  }
  EXPECT_NEAR(top, -6.5 - 6.5 * 1.08, 1e-9);
  EXPECT_NEAR(bottom, -6.5 + 6.5 * 0.92, 1e-9);
  EXPECT_NEAR(right - left, 10, 1e-9);
}

TEST(Emote, RisesFadesHidesOrHolds) {
  SceneTree tree;
  Node2D* owner = tree.root()->make_child<Node2D>("Owner");
  Emote* e = static_cast<Emote*>(owner->add_child(Emote::make()));
  EXPECT_FALSE(e->visible);
  EXPECT_EQ(e->name(), "Emote");
  EXPECT_EQ(e->z_index, 20);
  EXPECT_TRUE(e->z_as_relative);
  EXPECT_EQ(e->font_size, 10);
  EXPECT_EQ(e->outline, 3);
  EXPECT_EQ(e->outline_color, Color(0.1f, 0.07f, 0.15f));
  e->show_text("♥", -20);
  EXPECT_EQ(e->position, Vec2(-20, -34));  // centred, bottom edge at the base height
  tree.step(0.3);
  EXPECT_TRUE(e->visible);
  EXPECT_FLOAT_EQ(e->modulate.a, 1.0f);
  tree.step(0.8);  // 1.1 s
  EXPECT_NEAR(e->position.y, -42, 1e-6);
  EXPECT_LT(e->modulate.a, 1.0f);
  EXPECT_GT(e->modulate.a, 0.0f);
  tree.step(0.399);
  EXPECT_TRUE(e->visible);
  tree.step(0.002);  // 1.5 s
  EXPECT_FALSE(e->visible);

  // A second call during the rise restarts from the new base height.
  e->show_text("!", -20);
  tree.step(0.5);
  e->show_text("!", -30);
  EXPECT_EQ(e->position.y, -44);
  EXPECT_FLOAT_EQ(e->modulate.a, 1.0f);

  e->show_text("Zz", -20, Color::white(), true);
  for (int i = 0; i < 100; ++i) tree.step(0.1);
  EXPECT_TRUE(e->visible);
  EXPECT_FLOAT_EQ(e->modulate.a, 1.0f);
  EXPECT_EQ(e->position.y, -34);
}

}  // namespace
