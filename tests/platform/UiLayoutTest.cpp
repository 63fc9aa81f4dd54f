// Layout of widget rectangles: anchors, pivot, stretching, the canvas scaling rule,
// and the hand-over between transform moves and anchored positions.
#include "platform/Tween.h"
#include "UiFixture.h"

namespace isle::test {
namespace {

struct ScreenCase {
  Vector2 screen;
  float match;      // canvas matchWidthOrHeight
  float scale;      // expected screen px per reference px
  Vector2 canvas;   // expected canvas size in reference px
};

class UiLayoutScreens : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};
using UiLayout = UiTest;

TEST_P(UiLayoutScreens, AnchorsAndPivotPlaceWidgetsOnScreen) {
  const ScreenCase c = GetParam();
  SetScreen(c.screen);
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
  RectTransform* corner = Widget(canvas, "TopRight", {1, 1}, {1, 1}, {-20, -30}, {200, 100});
  RectTransform* bar = Widget(canvas, "BottomBar", {0, 0}, {0.5f, 0}, {0, 10}, {-40, 150});
  bar->anchorMax = {1, 0};
  RectTransform* inner = Widget(corner->gameObject(), "Inner", {0, 0}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
  inner->anchorMax = {1, 1};
  ui().Layout();

  const float s = c.scale, W = c.canvas.x, H = c.canvas.y;
  EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-4f);
  EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().width, W, 0.01f);
  EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().height, H, 0.01f);
  ExpectRectNear(corner->screenRect(), {(W - 220) * s, (H - 130) * s, 200 * s, 100 * s});
  ExpectRectNear(bar->screenRect(), {20 * s, 10 * s, (W - 40) * s, 150 * s});
  ExpectRectNear(inner->screenRect(), {(W - 210) * s, (H - 120) * s, 180 * s, 80 * s});
  EXPECT_NEAR(bar->rect().width, W - 40, 0.01f);
  // The centre in world space (screen pixels), whatever the pivot.
  Vector3 centre = corner->WorldCenter();
  EXPECT_NEAR(centre.x, (W - 120) * s, 0.01f);
  EXPECT_NEAR(centre.y, (H - 80) * s, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, UiLayoutScreens,
    ::testing::Values(ScreenCase{{1080, 1920}, 1, 1, {1080, 1920}},
                      ScreenCase{{540, 960}, 1, 0.5f, {1080, 1920}},
                      // a square window: height matched, so the canvas is wider
                      ScreenCase{{1080, 1080}, 1, 0.5625f, {1920, 1920}},
                      // the same window matching the width: the canvas is shorter
                      ScreenCase{{1080, 1080}, 0, 1, {1080, 1080}}));

TEST_F(UiLayout, ResizingTheScreenRelaysOutOnTheNextFrame) {
  RectTransform* corner = Widget(canvas, "TopRight", {1, 1}, {1, 1}, {0, 0}, {100, 100});
  engine().Frame();
  ExpectRectNear(corner->screenRect(), {980, 1820, 100, 100});
  SetScreen({540, 960});
  engine().Frame();
  ExpectRectNear(corner->screenRect(), {490, 910, 50, 50});
}

TEST_F(UiLayout, ObjectsWithoutRectanglePassTheParentRectOn) {
  // Screen roots are plain objects under the canvas: their widgets anchor to the canvas.
  GameObject* screenRoot = world().CreateObject("StartUI", &canvas->transform());
  RectTransform* w = Widget(screenRoot, "Top", {0.5f, 1}, {0.5f, 1}, {0, 0}, {200, 50});
  ui().Layout();
  ExpectRectNear(w->screenRect(), {440, 1870, 200, 50});
}

TEST_F(UiLayout, TransformMovesAreKeptAsAnchoredPosition) {
  RectTransform* w = Widget(canvas, "W", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  ui().Layout();
  // A script moves the object in world space (screen pixels) ...
  w->transform()->setPosition({600, 1000, 0});
  ui().Layout();
  EXPECT_NEAR(w->anchoredPosition.x, 60, 1e-3f);
  EXPECT_NEAR(w->anchoredPosition.y, 40, 1e-3f);
  ExpectRectNear(w->screenRect(), {550, 950, 100, 100});
  // ... and a tween of the transform keeps working across layouts.
  Tweens().Move(w->gameObject(), Vector3{540, 960, 0}, 0.5f);
  te.RunUntil([] { return false; }, 40);
  EXPECT_NEAR(w->anchoredPosition.x, 0, 0.01f);
  EXPECT_NEAR(w->anchoredPosition.y, 0, 0.01f);
}

TEST_F(UiLayout, SetWidthWorksWhateverTheAnchors) {
  RectTransform* bar = Widget(canvas, "Bar", {0, 0}, {0, 0.5f}, {0, 0}, {0, 40});
  bar->anchorMax = {0.5f, 0};  // spans half the canvas width
  EXPECT_NEAR(bar->rect().width, 540, 1e-3f);
  bar->SetWidth(100);
  EXPECT_NEAR(bar->rect().width, 100, 1e-3f);
  EXPECT_NEAR(bar->rect().height, 40, 1e-3f);
}

}  // namespace
}  // namespace isle::test
