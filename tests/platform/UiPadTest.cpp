// The gamepad highlight over the screens' buttons: layout order, buttons a later
// screen covers left out, a press clicking the highlighted one, a scroll view scrolled
// to show it, the pointer hiding it.
#include "UiFixture.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/ScrollRect.h"

namespace isle::test {
namespace {

using UiPad = UiTest;

// One frame with gamepad steps and presses, the pointer up.
void Pad(UiTest& t, int step, int press = 0) {
  InputSample s;
  s.uiStep = step;
  s.uiPress = press;
  t.engine().input().Feed(s);
  t.engine().Frame();
}

std::string Highlighted(UiTest& t) {
  Component* c = t.ui().highlighted();
  return c ? c->gameObject()->name : "";
}

TEST_F(UiPad, StepsInLayoutOrderSkippingCoveredAndHiddenButtons) {
  int clicks[4] = {};
  // Layout order: A, then B's child C, then D; a later screen covers D.
  MakeButton(canvas, "A", {0, 600}, {300, 120}, &clicks[0]);
  Button* b = MakeButton(canvas, "B", {0, 200}, {600, 200}, &clicks[1]);
  Button* cButton = MakeButton(b->gameObject(), "C", {200, 0}, {120, 120}, &clicks[2]);
  MakeButton(canvas, "D", {0, -600}, {300, 120}, &clicks[3]);
  Button* hidden = MakeButton(canvas, "Hidden", {300, 600}, {100, 100}, nullptr);
  hidden->gameObject()->SetActive(false);
  GameObject* top = MakeCanvas("Top", 1);
  Widget(top, "Cover", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -600}, {1080, 400})
      ->gameObject()
      ->AddComponent<Image>();

  Pad(*this, 0);
  EXPECT_EQ(Highlighted(*this), "") << "no highlight before the gamepad is used";
  Pad(*this, 0, 1);
  EXPECT_EQ(Highlighted(*this), "A") << "the first press only shows the highlight";
  EXPECT_EQ(clicks[0], 0);
  const char* order[] = {"B", "C", "A", "C"};
  const int steps[] = {1, 1, 1, -1};
  for (int i = 0; i < 4; ++i) {
    Pad(*this, steps[i]);
    EXPECT_EQ(Highlighted(*this), order[i]) << "step " << i;
  }
  Pad(*this, 0, 1);
  EXPECT_EQ(clicks[2], 1) << "A presses the highlighted button only";
  EXPECT_EQ(clicks[0] + clicks[1] + clicks[3], 0);

  // The highlight is drawn as a frame around the button, after the widgets.
  const Rect c = cButton->GetComponent<RectTransform>()->screenRect();
  const Rect near{c.x - 20, c.y - 20, c.width + 40, c.height + 40};
  int bars = 0;
  for (const UIDrawCommand& cmd : ui().BuildDrawList())
    if (cmd.source == cButton->gameObject() && !(cmd.rect == c)) {
      ++bars;
      EXPECT_EQ(cmd.rect.Intersect(near), cmd.rect) << "the frame hugs the button";
    }
  EXPECT_EQ(bars, 8) << "a rim and a frame of four bars each";

  // The screen goes away: the highlight follows to the first button left.
  b->gameObject()->SetActive(false);
  Pad(*this, 0);
  EXPECT_EQ(Highlighted(*this), "A");
  // The pointer takes over: the highlight goes until the gamepad moves again.
  Tap({10, 10});
  EXPECT_EQ(Highlighted(*this), "");
  Pad(*this, -1);
  EXPECT_EQ(Highlighted(*this), "A") << "only A is left; stepping back from nothing lands on the last";
}

TEST_F(UiPad, StepsScrollAScrollViewToShowTheButton) {
  // A 400-wide view with ten 100-wide items in a row.
  RectTransform* viewRt = Widget(canvas, "Scroll", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  viewRt->gameObject()->AddComponent<Image>();
  auto* view = viewRt->gameObject()->AddComponent<ScrollRect>();
  view->vertical = false;
  RectTransform* content = Widget(viewRt->gameObject(), "Content", {0, 1}, {0, 1}, {0, 0}, {0, 200});
  content->gameObject()->AddComponent<HorizontalLayoutGroup>()->fitWidth = true;
  view->content = content;
  int clicks = 0;
  std::vector<Button*> items;
  for (int i = 0; i < 10; ++i)
    items.push_back(
        MakeButton(content->gameObject(), "Item" + std::to_string(i), {0, 0}, {100, 200}, &clicks));

  Pad(*this, 1);
  ASSERT_EQ(Highlighted(*this), "Item0");
  for (int i = 1; i <= 9; ++i) {
    Pad(*this, 1);
    ASSERT_EQ(Highlighted(*this), "Item" + std::to_string(i));
    ui().Layout();
    const Rect r = items[i]->GetComponent<RectTransform>()->screenRect();
    EXPECT_GE(r.x, viewRt->screenRect().x - 0.01f) << i;
    EXPECT_LE(r.xMax(), viewRt->screenRect().xMax() + 0.01f) << i;
  }
  EXPECT_NEAR(view->normalizedPosition.x, 1, 1e-4f) << "the last item is at the right end";
  Pad(*this, 0, 1);
  EXPECT_EQ(clicks, 1) << "a scrolled-in item presses like any other";
  Pad(*this, 1);
  EXPECT_EQ(Highlighted(*this), "Item0") << "the order wraps";
  EXPECT_NEAR(view->normalizedPosition.x, 0, 1e-4f);
}

}  // namespace
}  // namespace isle::test
