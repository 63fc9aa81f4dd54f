// The two camera helpers: the depth texture request and the normals camera with its
// published texture.
#include <gtest/gtest.h>

#include "course/CameraDepthTextureMode.h"
#include "course/NormalsReplacementShader.h"
#include "platform/Camera.h"
#include "platform/RenderTexture.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// The value 2 comes from the scene text and is checked before a frame has run, so it must already
// be on the camera when loading returns.
TEST(RenderAids, DepthTextureModeReachesTheCameraAtCreationAndOnChange) {
  test::TestEngine engine;
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera"}, {"type": "CameraDepthTextureMode", "depthTextureMode": 2}]}
  ]})"));
  GameObject* go = engine->world().Find("Cam");
  auto* cam = go->GetComponent<Camera>();
  EXPECT_EQ(cam->depthTextureMode, 2);
  // No frame runs after this call either: the setter itself has to pass the new value on to the
  // camera.
  go->GetComponent<CameraDepthTextureMode>()->SetDepthTextureMode(1);
  EXPECT_EQ(cam->depthTextureMode, 1);
}

TEST(RenderAids, NormalsCameraCopiesTheCameraDrawsFirstIntoThePublishedTexture) {
  test::TestEngine engine;
  // Global textures outlive a single engine, so they are cleared before and after. A texture left
  // by another test could otherwise be found under the same name, or this one could leak out.
  Shader::ClearGlobalTextures();
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "pos": [1, 2, 3], "rot": [15, 30, 0],
     "components": [{"type": "Camera", "fieldOfView": 50, "depth": 2},
                    {"type": "NormalsReplacementShader", "normalsShader": "Hidden/Normals"}]}
  ]})"));
  engine->Frame();
  GameObject* main = engine->world().Find("Main Camera");
  auto* aid = main->GetComponent<NormalsReplacementShader>();
  auto* own = main->GetComponent<Camera>();
  ASSERT_TRUE(aid->camera);
  Camera* normals = aid->camera.get();
  GameObject* child = normals->gameObject();
  EXPECT_EQ(child->name, "Normals camera");
  EXPECT_EQ(child->transform().parent(), &main->transform());
  // World positions are compared: a child holding the parent's (1, 2, 3) as its local offset would
  // sit about 3.7 units away and fail.
  EXPECT_LT(Vector3::Distance(child->transform().position(), main->transform().position()), 1e-4f);
  EXPECT_FLOAT_EQ(normals->fieldOfView, 50);
  // One less than the main camera's depth of 2. Cameras of lower depth draw first, so the normals
  // are in the texture before the main camera renders.
  EXPECT_FLOAT_EQ(normals->depth, 1);
  EXPECT_EQ(normals->replacementShader, "Hidden/Normals");
  EXPECT_EQ(normals->replacementTag, "RenderType");
  ASSERT_TRUE(aid->renderTexture);
  EXPECT_EQ(normals->targetTexture, aid->renderTexture);
  EXPECT_EQ(aid->renderTexture->depth, 24);
  EXPECT_EQ(aid->renderTexture->width, own->pixelWidth());
  EXPECT_EQ(aid->renderTexture->height, own->pixelHeight());
  EXPECT_EQ(Shader::GetGlobalTexture("_CameraNormalsTexture"), aid->renderTexture);
  EXPECT_EQ(Camera::main(), own);  // the normals camera draws off-screen
  Shader::ClearGlobalTextures();
}

TEST(RenderAids, WithoutACameraBothWarnAndDoNothing) {
  test::TestEngine engine;
  // The capture starts before the scene loads, so warnings raised while loading count as well.
  LogCapture log;
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "Bare", "components": [{"type": "CameraDepthTextureMode"}, {"type": "NormalsReplacementShader"}]}
  ]})"));
  engine->Frame();
  // The object has both helpers but no Camera. Two warnings in total, counted after the load and
  // one frame, leave one for each helper.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
  EXPECT_EQ(engine->world().Find("Normals camera"), nullptr);
}

}  // namespace
}  // namespace isle
