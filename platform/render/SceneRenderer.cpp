#include "render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/ParticleEffect.h"
#include "platform/World.h"
#include "render/GlProgram.h"
#include "render/Shaders.h"
#include "render/ShoreMap.h"

namespace isle::render {

namespace {

glm::vec3 G(Vector3 v) { return {v.x, v.y, v.z}; }

// GPU copy of one mesh; re-uploaded when the mesh changes or is replaced.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  int unusedFrames = 0;
};

struct ParticleVertex {
  float centreSize[4];
  float color[4];
};

int PatternId(const std::string& t) {
  if (t == "stripes") return 1;
  if (t == "checker") return 2;
  if (t == "dots") return 3;
  if (t == "grid") return 4;
  return 0;
}

constexpr int kSkyColumns = 6, kSkyRows = 24;

// The sky's colours from the camera's background colour: paler at the horizon (where
// the fog takes the same colour), deeper overhead.
void SkyColours(Color background, Color& horizon, Color& zenith) {
  horizon = Color{background.r + (1 - background.r) * 0.4f, background.g + (1 - background.g) * 0.4f,
                  background.b + (1 - background.b) * 0.4f, 1};
  zenith = Color{background.r * 0.55f, background.g * 0.78f, background.b * 0.97f, 1};
}

}  // namespace

struct SceneRenderer::Impl {
  GlProgram lit, shadow, particle, line, sky;
  // Variants of the surface shader by pattern, kind and shadows, built on first use;
  // null when one failed to build (the plain one draws instead).
  std::map<int, std::unique_ptr<GlProgram>> litVariants;
  const Mesh* closed[4] = {};  // primitives whose back faces never show
  GLuint instanceVbo = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GLuint quadVao = 0, quadVbo = 0, particleVbo = 0;
  GLuint lineVao = 0, lineVbo = 0;
  GLuint skyVao = 0, skyVbo = 0;
  ShoreMap shore;
  std::vector<LandBox> land;
  GLuint shoreTex = 0;
  std::map<const Mesh*, GpuMesh> meshes;
  std::vector<float> instanceData;
  std::vector<ParticleVertex> particles;
  std::vector<ParticleEffect::Particle> live;
  size_t glowCount = 0;  // the first particles, drawn additively
  std::vector<float> lineData;

  ~Impl() {
    for (auto& [_, m] : meshes) Free(m);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &particleVbo);
    glDeleteBuffers(1, &lineVbo);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteVertexArrays(1, &lineVao);
    glDeleteBuffers(1, &skyVbo);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteTextures(1, &shoreTex);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
  }

  static void Free(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    m.vao = m.vbo = m.ebo = 0;
  }

  GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    g.unusedFrames = 0;
    auto src = g.source.lock();
    if (g.vao && src == mesh && g.version == mesh->version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
    }
    g.source = mesh;
    g.version = mesh->version();
    const size_t n = mesh->vertices.size();
    std::vector<float> data(n * 10);
    for (size_t i = 0; i < n; ++i) {
      float* d = &data[i * 10];
      Vector3 p = mesh->vertices[i];
      Vector3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vector3::up();
      Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
      d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
      d[6] = c.r, d[7] = c.g, d[8] = c.b, d[9] = c.a;
    }
    std::vector<uint32_t> idx;
    idx.reserve(mesh->indices.size());
    for (uint32_t i : mesh->indices)
      if (i < n) idx.push_back(i);  // a broken index would read outside the buffer
    idx.resize(idx.size() / 3 * 3);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(24));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 4, idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(3 + i);
      glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    return g;
  }

  const GlProgram& Lit(int pattern, int kind, bool withShadows, bool box) {
    const int key = pattern * 8 + kind * 2 + (withShadows ? 1 : 0) + (box ? 64 : 0);
    auto it = litVariants.find(key);
    if (it == litVariants.end()) {
      auto p = std::make_unique<GlProgram>();
      const std::string defines = shaders::LitDefines(pattern, kind, withShadows, box);
      std::string why;
      if (!p->Build(shaders::WithDefines(shaders::kLitVertex, defines).c_str(),
                    shaders::WithDefines(shaders::kLitFragment, defines).c_str(), &why)) {
        Log::Error("Renderer: a surface shader variant does not build: " + why);
        p.reset();
      }
      it = litVariants.emplace(key, std::move(p)).first;
    }
    return it->second ? *it->second : lit;
  }

  bool IsClosed(const Mesh* mesh) const {
    return std::find(std::begin(closed), std::end(closed), mesh) != std::end(closed);
  }

  // Points the instance attributes of the bound VAO at the batch's part of the buffer.
  void BindInstances(size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t stride = 20 * sizeof(float);
    const size_t base = firstInstance * stride;
    for (int i = 0; i < 5; ++i)
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
  }

  void EnsureShadowMap(int size) {
    if (shadowTex && shadowSize == size) return;
    if (!shadowTex) {
      glGenTextures(1, &shadowTex);
      glGenFramebuffers(1, &shadowFbo);
    }
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Unsigned ints: the one type OpenGL ES takes for a 24-bit depth texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);  // (OpenGL ES has no glDrawBuffer)
    glReadBuffer(GL_NONE);
  }

  // The water's distances to land, uploaded when the land in view changed.
  void UpdateShore(const std::vector<const Batch*>& batches) {
    float waterY = 0;
    if (!ShoreMap::FindLand(batches, closed[0], waterY, land)) land.clear();
    if (!shore.Update(land, float(shaders::kShoreRange)) && shoreTex) return;
    if (!shoreTex) glGenTextures(1, &shoreTex);
    glBindTexture(GL_TEXTURE_2D, shoreTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, shore.width(), shore.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 shore.texels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  // Every effect's live particles: the glowing ones first, then the painted ones.
  void BuildParticles(World& world) {
    particles.clear();
    live.clear();
    for (ParticleEffect* e : world.FindObjectsOfType<ParticleEffect>()) e->CollectParticles(live, 20000);
    std::stable_partition(live.begin(), live.end(), [](const ParticleEffect::Particle& q) { return q.glow; });
    glowCount = 0;
    for (const ParticleEffect::Particle& q : live) {
      particles.push_back(
          {{q.position.x, q.position.y, q.position.z, q.size}, {q.color.r, q.color.g, q.color.b, q.color.a}});
      if (q.glow) ++glowCount;
    }
  }
};

ViewInfo MakeView(const Camera* camera, int width, int height) {
  ViewInfo v;
  float fov = 60, nearP = 0.3f, farP = 500;
  glm::vec3 pos{0, 25, -25};
  glm::quat rot = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -1, 1)), glm::vec3(0, 1, 0));
  v.background = {0.55f, 0.78f, 0.95f, 1};
  if (camera) {
    const Transform& t = *camera->transform();
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    pos = G(p);
    rot = glm::quat(q.w, q.x, q.y, q.z);
    fov = camera->fieldOfView;
    nearP = std::max(0.01f, camera->nearClipPlane);
    farP = std::max(nearP + 0.1f, camera->farClipPlane);
    v.background = camera->backgroundColor;
  }
  glm::mat4 world = glm::translate(glm::mat4(1), pos) * glm::mat4_cast(rot);
  glm::mat4 view = glm::inverse(world);
  float aspect = height > 0 ? float(width) / float(height) : 1.0f;
  glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)), aspect, nearP, farP);
  glm::mat4 vp = proj * view;
  std::memcpy(v.viewProj, glm::value_ptr(vp), sizeof v.viewProj);
  glm::vec3 f = rot * glm::vec3(0, 0, 1), r = rot * glm::vec3(1, 0, 0), u = rot * glm::vec3(0, 1, 0);
  v.position = {pos.x, pos.y, pos.z};
  v.forward = {f.x, f.y, f.z};
  v.right = {r.x, r.y, r.z};
  v.up = {u.x, u.y, u.z};
  v.valid = true;
  return v;
}

void ShadowViewProj(const ViewInfo& view, Vector3 sunDir, float distance, int mapSize, float out[16],
                    float lowY, float highY) {
  glm::vec3 sd = glm::normalize(G(sunDir));
  const glm::vec3 up = std::fabs(sd.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 rot = glm::lookAtLH(glm::vec3(0), sd, up);  // light space, turned only
  const glm::mat4 inv = glm::inverse(glm::make_mat4(view.viewProj));
  const glm::vec3 eye = G(view.position);
  auto unproject = [&inv](float x, float y, float z) {
    glm::vec4 p = inv * glm::vec4(x, y, z, 1);
    return glm::vec3(p) / p.w;
  };
  // Where rays of the view meet the slab of receivers, within distance.
  glm::vec3 lo(1e9f), hi(-1e9f);
  auto grow = [&](glm::vec3 w) {
    w.y = std::clamp(w.y, lowY, highY);
    const glm::vec3 l = glm::vec3(rot * glm::vec4(w, 1));
    lo = glm::min(lo, l);
    hi = glm::max(hi, l);
  };
  // Rays through a 5 x 5 grid of the screen: the corners bound the slab, the inner
  // ones the bulge of the distance limit between them.
  for (int i = 0; i < 25; ++i) {
    const float x = (i % 5) * 0.5f - 1.0f, y = (i / 5) * 0.5f - 1.0f;
    const glm::vec3 nearP = unproject(x, y, -1), farP = unproject(x, y, 1);
    const glm::vec3 dir = glm::normalize(farP - nearP);
    const float maxT = std::min(distance, glm::length(farP - eye));
    grow(nearP);
    grow(eye + dir * maxT);
    for (float h : {lowY, highY}) {
      if (std::fabs(dir.y) < 1e-5f) continue;
      const float t = (h - nearP.y) / dir.y;
      if (t > 0 && t < maxT) grow(nearP + dir * t);
    }
  }
  // Whole texels: the box grows in steps of 1/16 of its size class and its corner
  // sits on the texel grid.
  const float size = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f}) + 1.0f;
  const float step = std::exp2(std::ceil(std::log2(size))) / 16.0f;
  const float side = std::ceil(size / step) * step;
  const float texel = side / float(std::max(mapSize, 1));
  const glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
  const glm::vec2 corner = glm::floor((centre - side * 0.5f) / texel) * texel;
  const glm::mat4 proj =
      glm::orthoLH_NO(corner.x, corner.x + side, corner.y, corner.y + side, hi.z - 250.0f, hi.z + 1.0f);
  const glm::mat4 vp = proj * rot;
  std::memcpy(out, glm::value_ptr(vp), 16 * sizeof(float));
}

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init(std::string* error) {
  auto& m = *impl_;
  std::string why;
  const std::string plain = shaders::LitDefines(0, shaders::kSunLit, false);
  if (!m.lit.Build(shaders::WithDefines(shaders::kLitVertex, plain).c_str(),
                   shaders::WithDefines(shaders::kLitFragment, plain).c_str(), &why) ||
      !m.shadow.Build(shaders::kShadowVertex, shaders::kShadowFragment, &why) ||
      !m.particle.Build(shaders::kParticleVertex, shaders::kParticleFragment, &why) ||
      !m.line.Build(shaders::kLineVertex, shaders::kLineFragment, &why) ||
      !m.sky.Build(shaders::kSkyVertex, shaders::kSkyFragment, &why)) {
    if (error) *error = why;
    return false;
  }
  const char* closedNames[] = {"cube", "sphere", "capsule", "cylinder"};
  for (int i = 0; i < 4; ++i) m.closed[i] = Mesh::Primitive(closedNames[i]).get();
  glGenBuffers(1, &m.instanceVbo);
  // Particle quad: four corners, instanced centre/size and colour.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &m.quadVao);
  glGenBuffers(1, &m.quadVbo);
  glGenBuffers(1, &m.particleVbo);
  glBindVertexArray(m.quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, m.particleVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
  glVertexAttribDivisor(2, 1);
  // Debug lines: position and colour per vertex.
  glGenVertexArrays(1, &m.lineVao);
  glGenBuffers(1, &m.lineVbo);
  glBindVertexArray(m.lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
  // Sky: a grid of kSkyColumns x kSkyRows cells over the screen, two triangles each.
  std::vector<float> sky;
  for (int row = 0; row < kSkyRows; ++row)
    for (int col = 0; col < kSkyColumns; ++col)
      for (int k : {0, 1, 2, 2, 1, 3}) {
        sky.push_back(-1 + 2.0f * float(col + (k & 1)) / kSkyColumns);
        sky.push_back(-1 + 2.0f * float(row + (k >> 1)) / kSkyRows);
      }
  glGenVertexArrays(1, &m.skyVao);
  glGenBuffers(1, &m.skyVbo);
  glBindVertexArray(m.skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.skyVbo);
  glBufferData(GL_ARRAY_BUFFER, sky.size() * sizeof(float), sky.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindVertexArray(0);
  return true;
}

namespace {
void SetCull(bool on) {
  if (on)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
}
}  // namespace

// One frame's batches in draw order, where their instances start in the instance
// buffer, whether their back faces may be culled, their GPU meshes, and the light.
struct SceneRenderer::Pass {
  std::vector<const Batch*> batches;
  std::vector<size_t> first;
  std::vector<char> cull;  // back faces can be skipped
  std::vector<GpuMesh*> gpu;
  Vector3 sunDir;
  Color sunColor, ambient;
  glm::mat4 lightVP{1};
  float time = 0;
};

void SceneRenderer::Draw(World& world, Camera* camera, int width, int height, double time, bool debugLines) {
  drawCalls_ = 0;
  view_ = MakeView(camera, width, height);
  GLint target = 0;  // the caller's framebuffer; the shadow pass binds its own
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  Pass pass;
  pass.time = static_cast<float>(std::fmod(time, 10000.0));
  PrepareBatches(world, pass);
  SunLight(world, pass);
  ShadowPass(pass);
  MainPass(pass, camera, width, height, static_cast<GLuint>(target));
  DrawParticles(world);
  if (debugLines) DrawDebugLines();

  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  ReleaseUnusedMeshes();
}

// Batches and their instance data, uploaded once for both passes.
void SceneRenderer::PrepareBatches(World& world, Pass& pass) {
  auto& m = *impl_;
  // Batches and their instance data, uploaded once for both passes. Nearest first,
  // small things before the ground: the depth test then skips shading hidden pixels.
  batcher_.Clear();
  batcher_.Collect(world, view_.viewProj);
  batcher_.SortNearestFirst(view_.position);
  pass.batches = InstanceBatcher::DrawOrder(batcher_.batches());
  const std::vector<const Batch*>& batches = pass.batches;
  m.instanceData.clear();
  std::vector<size_t>& first = pass.first;
  std::vector<char>& cull = pass.cull;
  first.assign(batches.size(), 0);
  cull.assign(batches.size(), 0);
  for (size_t i = 0; i < batches.size(); ++i) {
    first[i] = m.instanceData.size() / 20;
    bool mirrored = false;
    for (const Instance& in : batches[i]->instances) {
      const float* x = in.model.m;
      const float det = x[0] * (x[5] * x[10] - x[6] * x[9]) - x[4] * (x[1] * x[10] - x[2] * x[9]) +
                        x[8] * (x[1] * x[6] - x[2] * x[5]);
      mirrored = mirrored || det < 0;  // a mirrored instance turns its faces inside out
      m.instanceData.insert(m.instanceData.end(), in.model.m, in.model.m + 16);
      m.instanceData.insert(m.instanceData.end(), {in.color.r, in.color.g, in.color.b, in.color.a});
    }
    cull[i] = m.IsClosed(batches[i]->key.mesh) && !mirrored;
  }
  glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, m.instanceData.size() * sizeof(float), m.instanceData.data(), GL_STREAM_DRAW);
  std::vector<GpuMesh*>& gpu = pass.gpu;
  gpu.assign(batches.size(), nullptr);
  for (size_t i = 0; i < batches.size(); ++i) gpu[i] = &m.Upload(batches[i]->mesh);
  // The primitives wind their front faces clockwise as seen (left-handed view).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
}

// The sun: the drawn world's sun light, or a default one.
void SceneRenderer::SunLight(World& world, Pass& pass) const {
  Vector3& sunDir = pass.sunDir;
  Color& sunColor = pass.sunColor;
  Color& ambient = pass.ambient;
  sunDir = Vector3{0.35f, -1.0f, 0.45f}.normalized();
  sunColor = Color{1, 0.97f, 0.9f, 1};
  ambient = Color{0.45f, 0.5f, 0.6f, 1};
  if (Light* sun = world.FindObjectOfType<Light>()) {
    sunDir = sun->transform()->forward().normalized();
    sunColor =
        Color{sun->color.r * sun->intensity, sun->color.g * sun->intensity, sun->color.b * sun->intensity};
    ambient = sun->ambient;
  }
  if (sunDir.sqrMagnitude() < 0.5f) sunDir = Vector3::down();
}

// The shadow map from the sun, when shadows are on.
void SceneRenderer::ShadowPass(Pass& pass) {
  auto& m = *impl_;
  // Around the point the camera looks at.
  glm::mat4& lightVP = pass.lightVP;
  if (shadows) {
    m.EnsureShadowMap(shadowMapSize);
    ShadowViewProj(view_, pass.sunDir, shadowDistance, shadowMapSize, glm::value_ptr(lightVP));
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(m.shadow.id());
    glUniformMatrix4fv(m.shadow.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightVP));
    for (size_t i = 0; i < pass.batches.size(); ++i) {
      const Batch& b = *pass.batches[i];
      if (!b.key.castShadows || b.key.transparent || b.key.shader == "water" || !pass.gpu[i]->indexCount)
        continue;
      SetCull(pass.cull[i]);
      glBindVertexArray(pass.gpu[i]->vao);
      m.BindInstances(pass.first[i]);
      glDrawElementsInstanced(GL_TRIANGLES, pass.gpu[i]->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(b.instances.size()));
      ++drawCalls_;
    }
  }
}

// Opaque batches, then the water and the transparent ones, into the caller's framebuffer.
void SceneRenderer::MainPass(const Pass& pass, Camera* camera, int width, int height, unsigned target) {
  auto& m = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  Color bg, zenith;  // the fog and the sky take the horizon's colour
  SkyColours(view_.background, bg, zenith);
  // alpha: a picture drawn for the widgets may be see-through (then no sky either)
  glClearColor(bg.r, bg.g, bg.b, view_.background.a);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m.UpdateShore(pass.batches);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m.shoreTex);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.shadowTex);
  const float farP = camera ? camera->farClipPlane : 500.0f;
  const GlProgram* current = nullptr;
  const float t = pass.time;
  const Vector3 sunDir = pass.sunDir;
  const Color sunColor = pass.sunColor, ambient = pass.ambient;
  const std::vector<const Batch*>& batches = pass.batches;
  const std::vector<GpuMesh*>& gpu = pass.gpu;
  // Uniforms every variant shares, set when a variant is first used this frame.
  auto use = [&](const GlProgram& p) {
    if (&p == current) return;
    current = &p;
    glUseProgram(p.id());
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, view_.viewProj);
    glUniformMatrix4fv(p.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(pass.lightVP));
    glUniform1f(p.Uniform("uTime"), t);
    glUniform3f(p.Uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(p.Uniform("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
    glUniform3f(p.Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
    glUniform3f(p.Uniform("uCameraPos"), view_.position.x, view_.position.y, view_.position.z);
    glUniform3f(p.Uniform("uEyePos"), view_.position.x, view_.position.y, view_.position.z);
    glUniform3f(p.Uniform("uFogColor"), bg.r, bg.g, bg.b);
    glUniform1f(p.Uniform("uFogStart"), farP * 0.05f);
    glUniform1f(p.Uniform("uFogEnd"), farP * 0.4f);
    glUniform1i(p.Uniform("uShadowMap"), 0);
    glUniform1i(p.Uniform("uShoreMap"), 1);
    const Vector2 c = m.shore.corner(), size = m.shore.size();
    glUniform4f(p.Uniform("uShoreRect"), c.x, c.y, 1 / size.x, 1 / size.y);
  };
  // The sky where nothing opaque was drawn, before anything blends over it; a
  // see-through background (a picture for the widgets) keeps its clear colour.
  bool skyDrawn = view_.background.a < 1;
  auto drawSky = [&] {
    skyDrawn = true;
    current = &m.sky;
    glUseProgram(m.sky.id());
    const glm::mat4 inv = glm::inverse(glm::make_mat4(view_.viewProj));
    glUniformMatrix4fv(m.sky.Uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(m.sky.Uniform("uCameraPos"), view_.position.x, view_.position.y, view_.position.z);
    glUniform3f(m.sky.Uniform("uSkyHorizon"), bg.r, bg.g, bg.b);
    glUniform3f(m.sky.Uniform("uSkyZenith"), zenith.r, zenith.g, zenith.b);
    glUniform3f(m.sky.Uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(m.sky.Uniform("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
    SetCull(false);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    ++drawCalls_;
  };
  bool blending = false;
  for (size_t i = 0; i < batches.size(); ++i) {
    const Batch& b = *batches[i];
    if (!gpu[i]->indexCount) continue;
    if (b.key.transparent && !skyDrawn) drawSky();
    if (b.key.transparent && !blending) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      blending = true;
    }
    const bool water = b.key.shader == "water";
    const int kind = water ? shaders::kWater : b.key.shader == "unlit" ? shaders::kUnlit : shaders::kSunLit;
    const GlProgram& lit = m.Lit(PatternId(b.material.texture), kind, shadows, b.key.mesh == m.closed[0]);
    use(lit);
    const Color pc = b.material.patternColor;
    glUniform4f(lit.Uniform("uPatternColor"), pc.r, pc.g, pc.b, pc.a);
    glUniform1f(lit.Uniform("uPatternScale"), b.material.patternScale);
    glUniform1f(lit.Uniform("uEmission"), Mathf::Clamp01(b.material.emission));
    SetCull(pass.cull[i]);
    glBindVertexArray(gpu[i]->vao);
    m.BindInstances(pass.first[i]);
    const auto count = static_cast<GLsizei>(b.instances.size());
    if (b.key.transparent && !water) {
      // Depth first, so only the nearest faces of a see-through mesh blend (not its
      // back faces through its front). The water is a sheet seen from above: it
      // blends in one pass and writes its depth as it goes.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_TRUE);
      glDrawElementsInstanced(GL_TRIANGLES, gpu[i]->indexCount, GL_UNSIGNED_INT, nullptr, count);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glDepthMask(GL_FALSE);
      ++drawCalls_;
    } else {
      glDepthMask(GL_TRUE);
    }
    glDrawElementsInstanced(GL_TRIANGLES, gpu[i]->indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++drawCalls_;
  }
  if (!skyDrawn) drawSky();
  glDisable(GL_CULL_FACE);
}

// Particles: depth-tested, not depth-written; the glowing ones additive, then the
// painted ones alpha-blended (one draw each that has any).
void SceneRenderer::DrawParticles(World& world) {
  auto& m = *impl_;
  m.BuildParticles(world);
  if (!m.particles.empty()) {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(m.particle.id());
    glUniformMatrix4fv(m.particle.Uniform("uViewProj"), 1, GL_FALSE, view_.viewProj);
    glUniform3f(m.particle.Uniform("uCamRight"), view_.right.x, view_.right.y, view_.right.z);
    glUniform3f(m.particle.Uniform("uCamUp"), view_.up.x, view_.up.y, view_.up.z);
    glBindBuffer(GL_ARRAY_BUFFER, m.particleVbo);
    glBindVertexArray(m.quadVao);
    // Each group is uploaded on its own: the quad's per-instance data starts at the
    // buffer's beginning.
    auto draw = [&](const ParticleVertex* first, size_t count) {
      if (count == 0) return;
      glBufferData(GL_ARRAY_BUFFER, count * sizeof(ParticleVertex), first, GL_STREAM_DRAW);
      glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(count));
      ++drawCalls_;
    };
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw(m.particles.data(), m.glowCount);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(m.particles.data() + m.glowCount, m.particles.size() - m.glowCount);
  }
}

// Debug lines, over everything.
void SceneRenderer::DrawDebugLines() {
  auto& m = *impl_;
  m.lineData.clear();
  for (const DebugLine& l : Debug::Lines()) {
    for (Vector3 p : {l.from, l.to})
      m.lineData.insert(m.lineData.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
  }
  if (m.lineData.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(m.line.id());
  glUniformMatrix4fv(m.line.Uniform("uViewProj"), 1, GL_FALSE, view_.viewProj);
  glBindVertexArray(m.lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
  glBufferData(GL_ARRAY_BUFFER, m.lineData.size() * sizeof(float), m.lineData.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m.lineData.size() / 7));
  ++drawCalls_;
}

// Meshes not drawn for a while give their GPU memory back.
void SceneRenderer::ReleaseUnusedMeshes() {
  auto& m = *impl_;
  for (auto it = m.meshes.begin(); it != m.meshes.end();) {
    if (++it->second.unusedFrames > 120) {
      Impl::Free(it->second);
      it = m.meshes.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace isle::render
