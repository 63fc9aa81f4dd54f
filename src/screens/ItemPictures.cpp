#include "screens/ItemPictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/GameConst.h"
#include "core/GameTypes.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/RenderTexture.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "racers/CharacterPose.h"

namespace isle {

namespace {

// How the studio draws. All of it is part of the key, so a change here makes every
// kept picture stale.
struct Shot {
  Vector3 eye;     // camera position, metres
  Vector3 angles;  // camera Euler angles, degrees
  float fov;       // vertical, degrees
};
constexpr int kStudioVersion = 1;  // raise when the drawing changes in a way the values below miss
constexpr int kAntiAliasing = 2;
const Shot kFigureShot{{0, 1.75f, 4.4f}, {8, 180, 0}, 30};  // the figure, a little from above
const Shot kBrickShot{{0, 3.3f, 3.8f}, {34, 180, 0}, 30};   // the bricks, from above at an angle
const Vector3 kFigureTurn{0, 200, 0};                       // the figure's turn towards the camera
const Vector3 kSunAngles{42, 150, 0};                       // from behind the camera, left
const Color kAmbient{0.62f, 0.64f, 0.7f, 1};
constexpr float kSunIntensity = 1.1f;
constexpr float kPoseTime = 0.08f;  // seconds into the empty run: a short stride
// The tile colour behind the items, see-through: edges blend towards it.
const Color kBackground{0.2f, 0.27f, 0.42f, 0.0f};

struct Kept {
  std::string key;
  std::map<std::string, std::shared_ptr<RenderTexture>> pictures;  // by sprite name
  std::set<std::string> failed;                                    // could not be drawn (a broken template)
  int drawnSince = 0, readSince = 0;                               // since the last time all were there
};
Kept& Memory() {
  static Kept k;
  return k;
}
int g_drawn = 0, g_read = 0;
// Shown for a picture still to come: a single see-through pixel.
std::shared_ptr<RenderTexture> Placeholder() {
  static const auto p = [] {
    auto t = std::make_shared<RenderTexture>(1, 1, 0);
    t->SetPixels({0, 0, 0, 0});
    return t;
  }();
  return p;
}
bool g_renderFailed = false;  // the camera could not draw (a graphics fault)

// 64-bit FNV-1a.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Add(const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;  // keeps "ab"+"c" apart from "a"+"bc"
  }
  void Add(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5g", static_cast<double>(f));
    Add(std::string(buf));
  }
  void Add(Color c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  void Add(Vector3 v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(const Shot& s) { Add(s.eye), Add(s.angles), Add(s.fov); }
  std::string Hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
  }
};

std::string SkinTemplate(int skin) { return "character/" + std::string(GameConst::SkinNames[skin]); }

// A studio world: a camera drawing into a fresh texture, and a sun.
struct Studio {
  World world;
  Camera* camera = nullptr;
  explicit Studio(const Shot& shot) {
    GameObject* cam = world.CreateObject("Studio Camera");
    cam->transform().setPosition(shot.eye);
    cam->transform().setRotation(Quaternion::Euler(shot.angles.x, shot.angles.y, shot.angles.z));
    camera = cam->AddComponent<Camera>();
    camera->fieldOfView = shot.fov;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 60;
    camera->backgroundColor = kBackground;
    GameObject* sun = world.CreateObject("Studio Sun");
    sun->transform().setRotation(Quaternion::Euler(kSunAngles.x, kSunAngles.y, kSunAngles.z));
    Light* light = sun->AddComponent<Light>();
    light->ambient = kAmbient;
    light->intensity = kSunIntensity;
  }
  std::shared_ptr<RenderTexture> Shoot() {
    auto tex = std::make_shared<RenderTexture>(ItemPictures::Size, ItemPictures::Size, 24);
    tex->antiAliasing = kAntiAliasing;
    camera->targetTexture = tex;
    if (!camera->Render()) {
      g_renderFailed = true;
      return nullptr;
    }
    ++g_drawn;
    return tex;
  }
};

// The skin's figure, turned a little towards the camera, in a light running pose.
std::shared_ptr<RenderTexture> DrawSkin(Engine& engine, int skin) {
  Studio studio(kFigureShot);
  Resources resources(engine.resources().assetsDir(), studio.world);
  const std::string path = SkinTemplate(skin);
  if (!resources.CheckTemplate(path)) return nullptr;
  GameObject* figure = resources.Instantiate(path, Vector3::zero(),
                                             Quaternion::Euler(kFigureTurn.x, kFigureTurn.y, kFigureTurn.z));
  if (!figure) return nullptr;
  if (CharacterPose* pose = figure->GetComponentInChildren<CharacterPose>(true)) {
    pose->OnStart();
    pose->ApplyPose(static_cast<int>(CharacterState::RUN_EMPTY), kPoseTime);
  }
  return studio.Shoot();
}

// Three bricks of the style, stacked a little askew, seen from above at an angle.
std::shared_ptr<RenderTexture> DrawBrick(int brick) {
  Studio studio(kBrickShot);
  const Material style = Material::BrickStyle(brick);
  const float turns[3] = {-28, -16, -36};
  for (int i = 0; i < 3; ++i) {
    GameObject* b = studio.world.CreateObject("Brick");
    b->transform().setPosition({0, 0.2f + i * 0.42f, 0});
    b->transform().setRotation(Quaternion::Euler(0, turns[i], 0));
    MeshRenderer* mr = b->AddComponent<MeshRenderer>();
    mr->meshName = "cube";
    mr->size = {1.25f, 0.4f, 0.95f};
    mr->SetMaterial(style);
  }
  return studio.Shoot();
}

// A new key's folder is about to be made: the pictures of other keys are stale.
void ForgetOtherKeys(const std::string& folder) {
  const std::filesystem::path mine(folder);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(mine.parent_path(), ec))
    if (e.path().filename() != mine.filename()) std::filesystem::remove_all(e.path(), ec);
}

std::string FileName(const std::string& sprite) {
  std::string f = sprite;
  for (char& c : f)
    if (c == '/') c = '-';
  return f + ".png";
}

}  // namespace

std::string ItemPictures::SkinSprite(int skin) {
  return skin >= 0 && skin < GameConst::SkinTotalCount ? "skin/" + std::string(GameConst::SkinNames[skin])
                                                       : std::string();
}
std::string ItemPictures::BrickSprite(int brick) { return "brick/" + std::to_string(brick); }

std::string ItemPictures::TemplatesKey(const Resources& resources) {
  Hasher h;
  h.Add(std::to_string(kStudioVersion) + " " + std::to_string(Size) + " " + std::to_string(kAntiAliasing));
  h.Add(kFigureShot), h.Add(kBrickShot), h.Add(kFigureTurn), h.Add(kSunAngles), h.Add(kAmbient);
  h.Add(kSunIntensity), h.Add(kPoseTime), h.Add(kBackground);
  for (int s = 0; s < GameConst::SkinTotalCount; ++s) {
    std::string text;
    h.Add(SkinTemplate(s));
    h.Add(resources.ReadText("templates/" + SkinTemplate(s) + ".json", text) ? text : std::string("missing"));
  }
  for (int b = 0; b < GameConst::BrickTotalCount; ++b) {
    const Material m = Material::BrickStyle(b);
    h.Add(m.name), h.Add(m.color), h.Add(m.texture), h.Add(m.patternColor), h.Add(m.patternScale);
    h.Add(m.shader), h.Add(m.emission);
  }
  return h.Hex();
}

std::vector<std::string> ItemPictures::PageOrder(bool bricks, int centre) {
  std::vector<std::string> out;
  const int count = bricks ? GameConst::BrickTotalCount : GameConst::SkinTotalCount;
  // The lists show two rows of items, column by column: nearest columns first.
  for (int d = 0; d < count; ++d)
    for (int id = 0; id < count; ++id)
      if (std::abs(id / 2 - centre / 2) == d) out.push_back(bricks ? BrickSprite(id) : SkinSprite(id));
  return out;
}

bool ItemPictures::Ensure(Engine& engine, int drawBudget, const std::vector<std::string>& first) {
  if (!Camera::CanRender()) return false;
  Kept& kept = Memory();
  const std::string key = TemplatesKey(engine.resources());
  if (key != kept.key) {
    if (!kept.key.empty())
      Log::Info("ItemPictures: the skin templates changed; drawing the item pictures again");
    kept.pictures.clear();
    kept.failed.clear();
    kept.key = key;
  }
  std::vector<std::string> order = first;
  for (int s = 0; s < GameConst::SkinTotalCount; ++s) order.push_back(SkinSprite(s));
  for (int b = 0; b < GameConst::BrickTotalCount; ++b) order.push_back(BrickSprite(b));
  const std::string folder =
      engine.options().cacheDir.empty()
          ? std::string()
          : (std::filesystem::path(engine.options().cacheDir) / "pictures" / key).string();
  const int drawnBefore = g_drawn, readBefore = g_read;
  bool pending = false;
  g_renderFailed = false;
  for (const std::string& sprite : order) {
    if (kept.failed.count(sprite)) continue;
    if (auto it = kept.pictures.find(sprite); it != kept.pictures.end()) {
      if (Sprites::Find(sprite) != it->second)
        Sprites::Register(sprite, it->second);  // the sprites were cleared
      continue;
    }
    const bool skin = sprite.rfind("skin/", 0) == 0;
    int id = -1;
    for (int i = 0; i < (skin ? GameConst::SkinTotalCount : GameConst::BrickTotalCount) && id < 0; ++i)
      if ((skin ? SkinSprite(i) : BrickSprite(i)) == sprite) id = i;
    if (id < 0) continue;  // not an item
    std::shared_ptr<RenderTexture> pic;
    const std::string file = folder.empty() ? std::string() : folder + "/" + FileName(sprite);
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
      pic = RenderTexture::ReadPng(file);
      if (pic && (pic->width != Size || pic->height != Size)) pic.reset();
      if (pic) ++g_read;
    }
    if (!pic && (g_renderFailed || g_drawn - drawnBefore >= drawBudget)) {
      // Still to come: nothing shows over the item's tile until then (or the
      // picture of the templates before, when they changed while the game ran).
      if (!Sprites::Find(sprite)) Sprites::Register(sprite, Placeholder());
      pending = true;
      continue;
    }
    if (!pic) {
      pic = skin ? DrawSkin(engine, id) : DrawBrick(id);
      if (!pic) {
        if (g_renderFailed) {  // a graphics fault: try again later
          pending = true;
          continue;
        }
        Log::Warning("ItemPictures: no picture of " + sprite + "; the item shows its plain colour");
        kept.failed.insert(sprite);
        Sprites::Register(sprite, nullptr);
        continue;
      }
      if (!file.empty()) {
        if (!std::filesystem::exists(folder, ec)) ForgetOtherKeys(folder);
        pic->WritePng(file);
      }
    }
    pic->name = sprite;
    kept.pictures[sprite] = pic;
    Sprites::Register(sprite, pic);
  }
  // One line once they are all there.
  kept.drawnSince += g_drawn - drawnBefore;
  kept.readSince += g_read - readBefore;
  if (!pending && kept.drawnSince + kept.readSince > 0) {
    Log::Info("ItemPictures: " + std::to_string(kept.drawnSince) + " drawn, " +
              std::to_string(kept.readSince) + " read" +
              (folder.empty() ? std::string() : " (kept in " + folder + ")"));
    kept.drawnSince = kept.readSince = 0;
  }
  return !pending;
}

int ItemPictures::drawnCount() { return g_drawn; }
int ItemPictures::readCount() { return g_read; }

void ItemPictures::Forget() {
  Kept& kept = Memory();
  for (auto& [name, pic] : kept.pictures)
    if (Sprites::Find(name) == pic) Sprites::Register(name, nullptr);
  for (const std::string& name : PageOrder(false, 0)) Sprites::Register(name, nullptr);
  for (const std::string& name : PageOrder(true, 0)) Sprites::Register(name, nullptr);
  kept.pictures.clear();
  kept.failed.clear();
  kept.key.clear();
  kept.drawnSince = kept.readSince = 0;
}

}  // namespace isle
