#pragma once
// Small helpers for the widget tests: a canvas, widgets with rectangles, and a
// pointer fed through the engine's input like the window or the autopilot would.
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/TestEngine.h"

namespace isle::test {

class UiTest : public ::testing::Test {
 public:
  TestEngine te;
  GameObject* canvas = nullptr;

  void SetUp() override { canvas = MakeCanvas("Canvas"); }

  Engine& engine() { return te.engine(); }
  World& world() { return te->world(); }
  UISystem& ui() { return te->ui(); }

  GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* go = world().CreateObject(name);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
  }

  // A widget with a fixed-size rectangle (anchors at one point).
  RectTransform* Widget(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pivot,
                        Vector2 pos, Vector2 size) {
    GameObject* go = world().CreateObject(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  // A button with a background image, centred at pos (reference px from the parent's centre).
  Button* MakeButton(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, int* clicks) {
    RectTransform* rt = Widget(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    rt->gameObject()->AddComponent<Image>();
    auto* b = rt->gameObject()->AddComponent<Button>();
    if (clicks) b->AddListener([clicks] { ++*clicks; });
    return b;
  }

  void SetScreen(Vector2 s) { engine().input().setScreenSize(s); }
  // One frame with the pointer at screen pixel p (origin bottom-left).
  void Pointer(bool down, Vector2 p) {
    InputSample s;
    s.pointerDown = down;
    s.pointer = p;
    engine().input().Feed(s);
    engine().Frame();
  }
  void Tap(Vector2 p) {
    Pointer(true, p);
    Pointer(false, p);
  }
  // Screen point of a widget's centre after a layout.
  Vector2 CentreOf(Component* c) {
    ui().Layout();
    return c->GetComponent<RectTransform>()->screenRect().center();
  }
};

inline void ExpectRectNear(const Rect& a, const Rect& b, float eps = 0.01f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.width, b.width, eps);
  EXPECT_NEAR(a.height, b.height, eps);
}

}  // namespace isle::test
