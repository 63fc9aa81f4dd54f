// The pointer path: which widget a press lands on, that a press on a widget does not
// steer, and that a click needs a release over the same button.
#include "UiFixture.h"
#include "platform/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace isle::test {
namespace {

using UiPointer = UiTest;

TEST_F(UiPointer, PressOnWidgetTakesPointerPressElsewhereSteers) {
  int clicks = 0;
  Button* b = MakeButton(canvas, "Btn", {0, 0}, {200, 100}, &clicks);
  Vector2 on = CentreOf(b);
  // Press on the button: the game does not see it, on this frame or while held.
  Pointer(true, on);
  EXPECT_TRUE(engine().input().current().uiHasPointer);
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_FALSE(Input::GetMouseButton());
  Pointer(true, on + Vector2{5, 0});
  EXPECT_FALSE(Input::GetMouseButton());
  Pointer(false, on);
  EXPECT_EQ(clicks, 1);
  // Press on empty screen: it steers.
  Pointer(true, {50, 50});
  EXPECT_FALSE(engine().input().current().uiHasPointer);
  EXPECT_TRUE(Input::GetMouseButtonDown());
  Pointer(true, on);  // dragging onto the button later still steers
  EXPECT_TRUE(Input::GetMouseButton());
  Pointer(false, on);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointer, ClickNeedsReleaseOverTheSameButton) {
  int a = 0, b = 0;
  Button* left = MakeButton(canvas, "A", {-300, 0}, {200, 100}, &a);
  Button* right = MakeButton(canvas, "B", {300, 0}, {200, 100}, &b);
  Vector2 pa = CentreOf(left), pb = CentreOf(right);
  struct Case {
    Vector2 press, release;
    int a, b;
  } cases[] = {
      {pa, pa, 1, 0},           // tap
      {pa, pb, 0, 0},           // slid onto another button
      {pa, {540, 1800}, 0, 0},  // slid off
      {{540, 1800}, pa, 0, 0},  // pressed elsewhere, released on it
  };
  for (const Case& c : cases) {
    a = b = 0;
    Pointer(true, c.press);
    Pointer(true, c.release);
    Pointer(false, c.release);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

TEST_F(UiPointer, TopmostWidgetWinsAcrossSiblingsChildrenAndCanvases) {
  int under = 0, over = 0, child = 0, top = 0;
  MakeButton(canvas, "Under", {0, 0}, {400, 400}, &under);
  Button* overB = MakeButton(canvas, "Over", {0, 0}, {200, 200}, &over);  // later sibling paints on top
  Button* childB = MakeButton(overB->gameObject(), "Child", {60, 0}, {60, 60}, &child);
  Vector2 p = CentreOf(overB) + Vector2{-70, 0};  // on Over, off Child
  Tap(p);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Tap(CentreOf(childB));
  EXPECT_EQ(child, 1);
  Tap(CentreOf(overB) + Vector2{0, 150});  // only Under there
  EXPECT_EQ(under, 1);

  // A canvas of higher sorting order covers it, although created later in no order.
  GameObject* popup = MakeCanvas("Popup", 5);
  GameObject* low = MakeCanvas("Low", -1);
  MakeButton(popup, "Top", {0, 0}, {1000, 1000}, &top);
  int lowClicks = 0;
  MakeButton(low, "Low", {0, 0}, {1000, 1000}, &lowClicks);
  Tap(p);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(lowClicks, 0);
  EXPECT_EQ(ui().Raycast(p)->name, "Top");
  auto all = ui().RaycastAll(p);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1]->name, "Over");
  EXPECT_EQ(all[3]->name, "Low");
}

TEST_F(UiPointer, HiddenDisabledAndBlockingWidgets) {
  int clicks = 0;
  Button* b = MakeButton(canvas, "Btn", {0, 0}, {200, 100}, &clicks);
  Vector2 p = CentreOf(b);

  b->interactable = false;  // still covers the screen, but does nothing
  Tap(p);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->Click());
  Pointer(true, p);
  EXPECT_TRUE(engine().input().current().uiHasPointer);
  Pointer(false, p);
  b->interactable = true;

  b->gameObject()->SetActive(false);  // gone from the screen: the tap steers
  Pointer(true, p);
  EXPECT_FALSE(engine().input().current().uiHasPointer);
  Pointer(false, p);
  EXPECT_EQ(clicks, 0);
  b->gameObject()->SetActive(true);

  // A caption over the button does not hide it; a panel that takes rays does.
  RectTransform* caption = Widget(b->gameObject(), "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  caption->gameObject()->AddComponent<Text>()->text = "开始";
  Tap(p);
  EXPECT_EQ(clicks, 1);
  RectTransform* panel = Widget(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
  Image* img = panel->gameObject()->AddComponent<Image>();
  Tap(p);
  EXPECT_EQ(clicks, 1);
  img->raycastTarget = false;
  Tap(p);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointer, ClickDirectlyAndListenersHeldWeakly) {
  int clicks = 0;
  Button* b = MakeButton(canvas, "Btn", {0, 0}, {100, 100}, &clicks);
  GameObject* owner = world().CreateObject("Screen");
  int ownerCalls = 0;
  b->AddListener(owner->AddComponent<Image>(), [&ownerCalls] { ++ownerCalls; });
  EXPECT_TRUE(b->Click());
  world().Destroy(owner);
  engine().Frame();
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(ownerCalls, 1);
  // A listener that destroys the button's screen and clears the listeners mid-call.
  b->RemoveAllListeners();
  b->AddListener([&] {
    world().Destroy(b->gameObject());
    b->RemoveAllListeners();
  });
  b->AddListener([&clicks] { ++clicks; });
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(clicks, 3);
  engine().Frame();
}

TEST_F(UiPointer, ToggleFlipsOnTapAndShowsItsMark) {
  RectTransform* rt = Widget(canvas, "Sound", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  RectTransform* mark = Widget(rt->gameObject(), "Mark", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
  auto* t = rt->gameObject()->AddComponent<Toggle>();
  t->graphic = mark->gameObject();
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&seen](bool on) { seen.push_back(on); });
  Tap(CentreOf(t));
  Tap(CentreOf(t));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(mark->gameObject()->activeSelf());
}

}  // namespace
}  // namespace isle::test
