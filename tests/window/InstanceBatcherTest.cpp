// Batching of what the scene draws: many bricks must cost a handful of draw calls.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Render.h"
#include "render/InstanceBatcher.h"
#include "render/SceneRenderer.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using render::InstanceBatcher;

// Lays bricks row by row on a grid 50 wide, one unit apart: i = 75 lands at local (25, 0, 1). The
// position is local, so a parent moves, scales or hides the brick with it. Tests that need an
// exact spot call setPosition on the result, which replaces the grid place.
GameObject* Brick(World& w, int i, const Material& m, Transform* parent = nullptr) {
  GameObject* go = w.CreateObject("Brick" + std::to_string(i), parent);
  go->transform().setLocalPosition({float(i % 50), 0, float(i / 50)});
  auto* r = go->AddComponent<MeshRenderer>();
  r->meshName = "cube";
  r->SetMaterial(m);
  return go;
}

TEST(InstanceBatcher, TwoThousandBricksOfManyStylesMakeFewBatches) {
  test::TestEngine te;
  World& w = te->world();
  // 24 brick styles: eight colours in three patterns.
  for (int i = 0; i < 2000; ++i) Brick(w, i, Material::BrickStyle(i));
  InstanceBatcher b;
  b.Collect(w);
  EXPECT_EQ(b.instanceCount(), 2000u);
  EXPECT_EQ(b.batchCount(), 3u) << "colours are per instance; only the pattern splits batches";
  // Adds up the instances really held by the batches, so a brick counted but dropped, or stored
  // twice, shows up even when instanceCount() looks right.
  size_t total = 0;
  for (auto* batch : b.batches()) total += batch->instances.size();
  EXPECT_EQ(total, 2000u);
}

TEST(InstanceBatcher, SkipsWhatIsNotDrawnAndSeparatesTransparentAndWater) {
  test::TestEngine te;
  World& w = te->world();
  Material plain = Material::BrickStyle(0);
  GameObject* parent = w.CreateObject("Basket");
  for (int i = 0; i < 10; ++i) Brick(w, i, plain, &parent->transform());
  // This brick and the two after it are switched off at different levels: the renderer's visible
  // flag, the component's enabled flag and the object's active state. One of them is enough to
  // leave a brick out.
  Brick(w, 10, plain)->GetComponent<MeshRenderer>()->visible = false;
  Brick(w, 11, plain)->GetComponent<MeshRenderer>()->enabled = false;
  Brick(w, 12, plain)->SetActive(false);
  GameObject* gone = Brick(w, 13, plain);
  // No frame runs between this call and Collect, so a destroyed object must be left out at once,
  // not only after a later cleanup.
  w.Destroy(gone);
  Material glass = plain;
  glass.color.a = 0.5f;
  Brick(w, 14, glass);
  GameObject* water = Brick(w, 15, plain);
  // The material stays the plain one; the tag alone moves this brick into the batch with the water
  // shader.
  water->tag = "Hell";

  InstanceBatcher b;
  b.Collect(w);
  // Ten basket bricks, the glass one and the water one make 12; bricks 10 to 13 are left out.
  EXPECT_EQ(b.instanceCount(), 12u);
  auto batches = b.batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0]->instances.size(), 10u);
  EXPECT_EQ(batches[1]->key.shader, "water");
  EXPECT_TRUE(batches.back()->key.transparent) << "transparent batches draw last";

  // Hiding the basket hides its bricks; the next frame's batches forget them.
  parent->SetActive(false);
  b.Clear();
  b.Collect(w);
  // The glass and water bricks remain, as neither is a child of the basket.
  EXPECT_EQ(b.instanceCount(), 2u);
}

TEST(InstanceBatcher, WorldMatrixFollowsParentsOffsetAndSize) {
  test::TestEngine te;
  World& w = te->world();
  GameObject* root = w.CreateObject("Root");
  root->transform().setPosition({10, 0, 0});
  root->transform().setLocalScale({2, 2, 2});
  root->transform().setEulerAngles({0, 90, 0});  // +z turns to +x
  GameObject* child = w.CreateObject("Child", &root->transform());
  child->transform().setLocalPosition({0, 0, 1});
  // The offset is in the child's own space and is not multiplied by the size. The child sits at
  // (10, 0, 0) + 2 * (1, 0, 0) = (12, 0, 0), and the offset, scaled by the root's 2, lifts that to
  // (12, 2, 0). Were the size applied to it too, y would be 6.
  render::Mat4 m = render::WorldMatrix(child->transform(), {0, 1, 0}, {1, 3, 1});
  // Translation: root + rotated, scaled child position + the offset, scaled and turned.
  Vector3 expected = child->transform().TransformPoint({0, 1, 0});
  // The matrix is stored by columns, so elements 12 to 14 hold the translation and 4 to 6 the y
  // axis.
  EXPECT_NEAR(m.m[12], expected.x, 1e-4);
  EXPECT_NEAR(m.m[13], expected.y, 1e-4);
  EXPECT_NEAR(m.m[14], expected.z, 1e-4);
  // The y column carries root scale 2 times size 3.
  float yLen = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6]);
  EXPECT_NEAR(yLen, 6.0f, 1e-4);
}

TEST(InstanceBatcher, BuiltMeshesBatchByMeshAndEditsAreSeen) {
  test::TestEngine te;
  World& w = te->world();
  auto mesh = std::make_shared<Mesh>(Mesh::BuildCube());
  // All three renderers share one Mesh object, which is what lets them fall into a single batch;
  // the quad below makes the second.
  for (int i = 0; i < 3; ++i) Brick(w, i, Material{})->GetComponent<MeshRenderer>()->SetMesh(mesh);
  Brick(w, 3, Material{})->GetComponent<MeshRenderer>()->SetMesh(std::make_shared<Mesh>(Mesh::BuildQuad()));
  InstanceBatcher b;
  b.Collect(w);
  EXPECT_EQ(b.batchCount(), 2u);
  uint64_t v = mesh->version();
  // Emptying the shared mesh affects its three bricks together, so only the quad's batch is left
  // after the next Collect.
  mesh->Clear();
  EXPECT_GT(mesh->version(), v) << "the renderer re-uploads on a new version";
  b.Clear();
  b.Collect(w);
  EXPECT_EQ(b.batchCount(), 1u) << "an emptied mesh draws nothing";
}

TEST(InstanceBatcher, LeavesOutWhatTheCameraCannotSee) {
  test::TestEngine te;
  World& w = te->world();
  GameObject* camObj = w.CreateObject("Cam");
  auto* cam = camObj->AddComponent<Camera>();  // at the origin, looking along +z
  struct Case {
    Vector3 pos;
    bool drawn;
  };
  const Case cases[] = {
      {{0, 0, 10}, true},    // straight ahead
      {{0, 0, -10}, false},  // behind
      {{0, 0, -3}, true},    // just behind, within the shadow margin
      {{60, 0, 10}, false},  // far off to the side
      {{0, 0, 900}, false},  // beyond the far plane
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    Brick(w, int(i), Material{})->transform().setPosition(cases[i].pos);
  // A huge island whose centre is behind the camera still reaches into the view.
  GameObject* island = Brick(w, 99, Material{});
  island->transform().setPosition({0, -1, -30});
  // With a length of 80 around z = -30 the box spans z from -70 to 10. A test on the centre alone,
  // or with a fixed radius, would drop it, so culling has to take the object's scale into account.
  island->transform().setLocalScale({40, 2, 80});

  render::ViewInfo view = render::MakeView(cam, 540, 960);
  InstanceBatcher b;
  b.Collect(w, view.viewProj);
  // Drawn are the brick ahead, the one just behind and the island; the other three cases are
  // culled.
  EXPECT_EQ(b.instanceCount(), 3u);
  EXPECT_EQ(b.culledCount(), 3u);
  // Checks the sphere test by itself with a radius of 4.5. Around z = -3 such a sphere reaches
  // forward to z = 1.5, in front of the eye; around z = -10 it ends at -5.5, still behind.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(render::SphereInView(view.viewProj, cases[i].pos, 0.5f + 4.0f), cases[i].drawn) << "case " << i;
}

TEST(InstanceBatcher, DrawsNearThingsFirstAndTheGroundLast) {
  test::TestEngine te;
  World& w = te->world();
  Material plain = Material::BrickStyle(0);
  // Bricks at 9, 3 and 6 m from the eye, a 40 m ground box right under it.
  for (float z : {9.0f, 3.0f, 6.0f}) Brick(w, int(z), plain)->transform().setPosition({0, 0, z});
  GameObject* ground = Brick(w, 50, plain);
  ground->transform().setPosition({0, -1, 1});
  // Its centre is only about 1.4 from the eye, nearer than any plain brick, yet its bounding
  // radius is about 28 (half the diagonal of 40 x 1 x 40). Sorting by centre distance alone would
  // put it first.
  ground->transform().setLocalScale({40, 1, 40});
  Material striped = Material::BrickStyle(8);  // another batch of small bricks
  Brick(w, 60, striped)->transform().setPosition({0, 0, 12});
  Material glass = plain;
  glass.color.a = 0.5f;
  Brick(w, 70, glass)->transform().setPosition({0, 0, 1});

  InstanceBatcher b;
  b.Collect(w);
  // Two orders are checked: this call arranges instances inside their batches, and DrawOrder then
  // arranges the batches themselves. The striped batch goes first although its brick, at 12, is
  // the farthest, because the plain batch holds the ground.
  b.SortNearestFirst({0, 0, 0});
  auto order = InstanceBatcher::DrawOrder(b.batches());
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->key.texture, "stripes") << "a batch of small things before the one holding the ground";
  const auto& plainBricks = order[1]->instances;
  ASSERT_EQ(plainBricks.size(), 4u);
  const float zs[] = {3, 6, 9};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(plainBricks[i].centre.z, zs[i]) << "nearest first, " << i;
  EXPECT_GT(plainBricks[3].radius, 20.0f) << "the ground after every brick although it is nearest";
  EXPECT_TRUE(order[2]->key.transparent) << "see-through batches stay last";
}

// Projects sample points through the shadow matrix for three camera poses and checks that what the
// camera sees lies inside the box, then shifts the camera slightly and checks that the box moved
// by whole texels.
TEST(SceneRenderer, ShadowBoxHoldsTheVisibleGroundAndSnapsToTexels) {
  test::TestEngine te;
  GameObject* go = te->world().CreateObject("Cam");
  auto* cam = go->AddComponent<Camera>();
  const Vector3 sun = Vector3{0.3f, -0.8f, 0.5f}.normalized();
  struct Pose {
    Vector3 pos, euler;
  };
  // A chase view, a steep one and one looking at the horizon.
  const Pose poses[] = {{{0, 6, -8}, {25, 0, 0}}, {{5, 14, 3}, {60, 40, 0}}, {{0, 3, 0}, {2, -30, 0}}};
  const float distance = 35;
  for (const Pose& p : poses) {
    go->transform().setPosition(p.pos);
    go->transform().setEulerAngles(p.euler);
    render::ViewInfo view = render::MakeView(cam, 540, 960);
    float vp[16];
    render::ShadowViewProj(view, sun, distance, 512, vp);
    // Multiplies the column-ordered matrix by (q, 1) and divides by w, so a point inside the box
    // has x, y and z between -1 and 1.
    auto clip = [&vp](Vector3 q) {
      float c[4];
      for (int r = 0; r < 4; ++r) c[r] = vp[r] * q.x + vp[4 + r] * q.y + vp[8 + r] * q.z + vp[12 + r];
      return Vector3{c[0] / c[3], c[1] / c[3], c[2] / c[3]};
    };
    int seen = 0;
    for (float x = -40; x <= 40; x += 2)
      for (float z = -40; z <= 40; z += 2)
        for (float y : {0.0f, 2.0f}) {
          // The camera's own height cancels out, which leaves samples at heights 0 and 2 on a grid
          // centred below the camera.
          const Vector3 q = p.pos + Vector3{x, 0, z} + Vector3{0, y - p.pos.y, 0};
          // Only points the camera sees count, and those within the last metre before the shadow
          // distance are skipped, so rounding at the edge cannot fail the test.
          if ((q - p.pos).magnitude() > distance - 1 || !render::SphereInView(view.viewProj, q, 0)) continue;
          ++seen;
          const Vector3 c = clip(q);
          EXPECT_TRUE(std::fabs(c.x) <= 1 && std::fabs(c.y) <= 1 && c.z >= -1 && c.z <= 1)
              << "visible point " << q.x << "," << q.y << "," << q.z << " outside the shadow box";
        }
    // Without this a pose that sees no sample points would pass with nothing checked.
    EXPECT_GT(seen, 20);
    // A caster 100 m up towards the sun still lands in the depth range.
    EXPECT_LE(clip(p.pos + Vector3{0, -p.pos.y, 0} - sun * 100).z, 1.0f);
    EXPECT_GE(clip(p.pos + Vector3{0, -p.pos.y, 0} - sun * 100).z, -1.0f);

    // Moving the camera a little keeps the box's texel grid: the world origin moves
    // by whole texels in the map, or not at all.
    go->transform().setPosition(p.pos + Vector3{0.013f, 0, 0.021f});
    float moved[16];
    render::ShadowViewProj(render::MakeView(cam, 540, 960), sun, distance, 512, moved);
    // Squared length of the matrix's x row, which is the box's scale across the map. If it changed
    // between the two views, the texels differ in size and the shifts below cannot be compared, so
    // that check is skipped.
    const float scale = vp[0] * vp[0] + vp[4] * vp[4] + vp[8] * vp[8];
    const float scaleMoved = moved[0] * moved[0] + moved[4] * moved[4] + moved[8] * moved[8];
    if (std::fabs(scale - scaleMoved) < 1e-9f)
      for (int axis : {12, 13}) {
        // Elements 12 and 13 are the x and y translation. The map's 512 texels cover 2 clip units,
        // so a shift of 1/256 is exactly one texel.
        const float texels = (moved[axis] - vp[axis]) * 512 / 2;
        EXPECT_NEAR(texels, std::round(texels), 1e-2) << "axis " << axis;
      }
  }
}

TEST(RenderData, FieldsFromSceneText) {
  test::TestEngine te;
  ASSERT_TRUE(te.LoadSceneText(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 50}]},
    {"name": "Other", "components": [{"type": "Camera"}]},
    {"name": "B", "components": [
      {"type": "MeshRenderer", "mesh": "sphere", "material": "brick/9", "color": [1, 0, 0, 1], "size": [2, 2, 2]},
      {"type": "ParticleEffect", "kind": "speed_flame", "rate": 12},
      {"type": "TextLabel3D", "text": "分数:", "fontSize": 30}]},
    {"name": "Bad", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]}
  ]})"));
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->gameObject()->name, "Cam");
  EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 50);
  auto* r = scene::Find("B")->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->meshName, "sphere");
  EXPECT_EQ(r->material.texture, "stripes") << "the named style, then the colour over it";
  EXPECT_EQ(r->color(), Color(1, 0, 0, 1));
  auto* fx = scene::Find("B")->GetComponent<ParticleEffect>();
  // The rate written in the scene wins over the preset, while the lifetime, which the scene leaves
  // out, comes from it.
  EXPECT_FLOAT_EQ(fx->rate, 12);
  EXPECT_FLOAT_EQ(fx->lifetime, 0.45f) << "preset of the kind";
  EXPECT_FALSE(fx->isPlaying());
  fx->Play();
  EXPECT_TRUE(fx->isPlaying());
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(scene::Find("B")->GetComponent<TextLabel3D>()->text, "分数:");
  // An unknown primitive draws as a cube rather than nothing.
  EXPECT_EQ(scene::Find("Bad")->GetComponent<MeshRenderer>()->mesh(), Mesh::Primitive("cube"));
}

TEST(RenderData, DebugLinesLiveTheirTimeAndAreBounded) {
  test::TestEngine te;
  // The line list and the recording flag are static and outlive a test's engine, so the test
  // starts from an empty list and turns recording off at the end.
  Debug::ClearLines();
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, Color::white(), 10);
  EXPECT_TRUE(Debug::Lines().empty()) << "nothing is kept while no debug view shows lines";
  Debug::SetRecording(true);
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, Color::white(), 0);
  Debug::DrawLine({0, 0, 0}, {0, 1, 0}, Color::white(), 0.5f);
  EXPECT_EQ(Debug::Lines().size(), 2u);
  te->Frame();
  EXPECT_EQ(Debug::Lines().size(), 1u) << "a one-frame line is gone next frame";
  te->RunFrames(40);
  EXPECT_EQ(Debug::Lines().size(), 0u);
  // A lifetime of 100 keeps these lines from expiring, so only the cap can hold the count down.
  for (size_t i = 0; i < Debug::MaxLines + 100; ++i) Debug::DrawLine({}, {1, 1, 1}, Color::white(), 100);
  EXPECT_LE(Debug::Lines().size(), Debug::MaxLines);
  Debug::SetRecording(false);
  EXPECT_TRUE(Debug::Lines().empty());
}

TEST(RenderData, CameraProjectionRoundTrip) {
  test::TestEngine te;
  GameObject* go = te->world().CreateObject("Cam");
  auto* cam = go->AddComponent<Camera>();
  go->transform().setPosition({0, 10, -10});
  go->transform().setEulerAngles({45, 0, 0});
  Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(s.x, 540, 0.5);
  EXPECT_NEAR(s.y, 960, 0.5) << "the look-at point is the screen centre";
  // z is the depth along the view direction. The origin lies on the camera's axis, so it equals
  // the plain distance, sqrt(10² + 10²), about 14.14.
  EXPECT_NEAR(s.z, std::sqrt(200.0f), 1e-3);
  Vector3 origin, dir;
  cam->ScreenPointToRay({540, 960}, origin, dir);
  EXPECT_NEAR(Vector3::Dot(dir, go->transform().forward()), 1.0f, 1e-5);
  // This point lies as far behind the camera as the origin is in front, giving a depth of about
  // -14.14. The sign of z is what tells such a point from a visible one.
  Vector3 behind = cam->WorldToScreenPoint({0, 20, -20});
  EXPECT_LT(behind.z, 0);
}

}  // namespace
}  // namespace isle
