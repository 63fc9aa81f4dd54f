// Layout of widget rectangles: anchors, pivot, stretching, the canvas scaling rule,
// and the hand-over between transform moves and anchored positions.
#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "platform/Tween.h"

namespace isle::test {
namespace {

struct ScreenCase {
  Vector2 screen;
  float match;     // canvas matchWidthOrHeight
  float scale;     // expected screen px per reference px
  Vector2 canvas;  // expected canvas size in reference px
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

INSTANTIATE_TEST_SUITE_P(Screens, UiLayoutScreens,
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

// The screen rectangle is the box round the four corners taken through every
// ancestor's scale, turn and offset, exactly as TransformPoint gives them, whether
// the widgets are turned or not.
TEST_F(UiLayout, ScreenRectBoundsTheCornersThroughTurnedAndScaledAncestors) {
  struct Case {
    const char* name;
    Vector3 panelEuler, panelScale, leafEuler;
  };
  const Case cases[] = {
      {"plain", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
      {"scaled panel", {0, 0, 0}, {1.5f, 0.5f, 1}, {0, 0, 0}},
      {"turned panel", {0, 0, 30}, {1, 1, 1}, {0, 0, 0}},
      {"turned leaf under a scaled, tilted panel", {20, 0, 0}, {2, 1, 1}, {0, 0, -45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* panel = Widget(canvas, "Panel", {0.25f, 0.75f}, {0.5f, 0.5f}, {10, -20}, {400, 300});
    RectTransform* leaf = Widget(panel->gameObject(), "Leaf", {1, 0}, {0, 1}, {-30, 40}, {120, 60});
    panel->transform()->setLocalEulerAngles(c.panelEuler);
    panel->transform()->setLocalScale(c.panelScale);
    leaf->transform()->setLocalEulerAngles(c.leafEuler);
    ui().Layout();
    const Rect r = leaf->rect();
    const Transform* t = leaf->transform();
    const Vector3 corners[4] = {
        t->TransformPoint({r.xMin(), r.yMin(), 0}), t->TransformPoint({r.xMax(), r.yMin(), 0}),
        t->TransformPoint({r.xMin(), r.yMax(), 0}), t->TransformPoint({r.xMax(), r.yMax(), 0})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector3& p : corners) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    const Rect got = leaf->screenRect();
    EXPECT_EQ(got.x, x0);
    EXPECT_EQ(got.y, y0);
    EXPECT_EQ(got.width, x1 - x0);
    EXPECT_EQ(got.height, y1 - y0);
    EXPECT_EQ(leaf->ComputeScreenRect(), got);
    scene::Destroy(panel->gameObject());
    engine().Frame();
  }
}

// The canvas scale follows its own fields as well as the screen, at the next layout.
TEST_F(UiLayout, CanvasFieldChangesRescaleAtTheNextLayout) {
  auto* c = canvas->GetComponent<Canvas>();
  RectTransform* w = Widget(canvas, "W", {0, 0}, {0, 0}, {0, 0}, {100, 100});
  SetScreen({1080, 1080});
  ui().Layout();
  EXPECT_NEAR(c->scaleFactor(), 0.5625f, 1e-5f);
  c->matchWidthOrHeight = 0;  // match the width
  ui().Layout();
  EXPECT_NEAR(c->scaleFactor(), 1, 1e-5f);
  ExpectRectNear(w->screenRect(), {0, 0, 100, 100});
  c->referenceResolution = {540, 960};
  ui().Layout();
  EXPECT_NEAR(c->scaleFactor(), 2, 1e-5f);
  ExpectRectNear(w->screenRect(), {0, 0, 200, 200});
  EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().width, 540, 1e-3f);
}

// The screen rectangle bounds the widget's corners as TransformPoint puts them, to the
// bit, whichever of the widget and its ancestors are turned or scaled.
TEST_F(UiLayout, ScreenRectBoundsTheCornersExactly) {
  struct Case {
    const char* name;
    Vector3 outerTurn, innerTurn, innerScale;
  } cases[] = {
      {"plain", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {"scaled", {0, 0, 0}, {0, 0, 0}, {0.37f, 1.9f, 0.6f}},
      {"turned widget", {0, 0, 0}, {0, 0, 23}, {0.37f, 1.9f, 1}},
      {"turned ancestor", {0, 0, -41}, {0, 0, 0}, {1.3f, 0.7f, 1}},
      {"both turned", {10, 0, 17}, {0, 35, 5}, {0.9f, 1.1f, 2}},
  };
  SetScreen({1000, 1700});  // a canvas scale that rounds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* outer = Widget(canvas, "Outer", {0.3f, 0.6f}, {0.25f, 0.75f}, {13.3f, -7.1f}, {333, 211});
    outer->transform()->setLocalEulerAngles(c.outerTurn);
    RectTransform* inner =
        Widget(outer->gameObject(), "Inner", {0.1f, 0.9f}, {0.6f, 0.3f}, {-3.7f, 5.9f}, {97.3f, 61.1f});
    inner->transform()->setLocalEulerAngles(c.innerTurn);
    inner->transform()->setLocalScale(c.innerScale);
    ui().Layout();
    const Rect r = inner->rect();
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Vector2 p : {Vector2{r.xMin(), r.yMin()}, Vector2{r.xMax(), r.yMin()}, Vector2{r.xMin(), r.yMax()},
                      Vector2{r.xMax(), r.yMax()}}) {
      const Vector3 w = inner->transform()->TransformPoint({p.x, p.y, 0});
      x0 = std::min(x0, w.x);
      x1 = std::max(x1, w.x);
      y0 = std::min(y0, w.y);
      y1 = std::max(y1, w.y);
    }
    EXPECT_EQ(inner->screenRect(), (Rect{x0, y0, x1 - x0, y1 - y0}));
    scene::Destroy(outer->gameObject());
    engine().Frame();
  }
}

}  // namespace
}  // namespace isle::test
