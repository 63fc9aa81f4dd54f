// A canvas whose layout settled is not walked again until something it reads
// changes. Each case changes one input after the layout settled; the next layout
// must give exactly what a full walk gives (BuildDrawList always walks).
#include <algorithm>
#include <functional>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace isle::test {
namespace {

struct Seen {
  std::vector<float> values;  // screen rectangles, local positions, fields
  std::vector<GameObject*> hits;
  bool operator==(const Seen&) const = default;
};

// A canvas with a container of three pictures, a free caption and a scroll view (or,
// without one, the same widgets in a plain frame).
struct SkipScene : UiTest {
  RectTransform *panel = nullptr, *free = nullptr, *content = nullptr, *row = nullptr, *tag = nullptr;
  std::vector<RectTransform*> items, all;
  VerticalLayoutGroup* group = nullptr;
  ScrollRect* scroll = nullptr;
  GameObject* holder = nullptr;  // a plain object above the canvas

  void TestBody() override {}
  explicit SkipScene(bool withScroll) {
    SetUp();
    holder = world().CreateObject("Holder");
    canvas->transform().SetParent(&holder->transform(), true);
    panel = Widget(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 1}, {0, 300}, {500, 100});
    group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->fitHeight = true;
    for (int i = 0; i < 3; ++i) {
      items.push_back(
          Widget(panel->gameObject(), "Item" + std::to_string(i), {0, 1}, {0.5f, 0.5f}, {0, 0}, {400, 80}));
      items.back()->gameObject()->AddComponent<Image>();
    }
    free = Widget(canvas, "Free", {0, 0}, {0, 0}, {50, 60}, {200, 100});
    free->gameObject()->AddComponent<Text>()->raycastTarget = true;
    RectTransform* view = Widget(canvas, "View", {0.5f, 0}, {0.5f, 0}, {0, 100}, {300, 200});
    content = Widget(view->gameObject(), "Content", {0, 1}, {0, 1}, {0, 0}, {300, 600});
    content->gameObject()->AddComponent<Image>();
    if (withScroll) {
      scroll = view->gameObject()->AddComponent<ScrollRect>();
      scroll->content = content;
    }
    // A row inside the scrolled content, clipped by the view, with a tag on it.
    row = Widget(content->gameObject(), "Row", {0.5f, 1}, {0.5f, 1}, {0, -20}, {280, 90});
    row->gameObject()->AddComponent<Image>();
    tag = Widget(row->gameObject(), "Tag", {1, 1}, {1, 1}, {0, 0}, {60, 60});
    tag->gameObject()->AddComponent<Image>();
    all = {canvas->GetComponent<RectTransform>(), panel, free, view, content, row, tag};
    all.insert(all.end(), items.begin(), items.end());
  }

  Seen Look() {
    Seen s;
    for (RectTransform* r : all) {
      const Rect sr = r->screenRect();
      const Vector3 lp = r->transform()->localPosition();
      const Vector2 at = r->anchoredPosition, size = r->sizeDelta;
      for (float v : {sr.x, sr.y, sr.width, sr.height, lp.x, lp.y, at.x, at.y, size.x, size.y})
        s.values.push_back(v);
      s.hits.push_back(ui().Raycast(sr.center()));
    }
    return s;
  }
};

TEST(UiLayoutSkip, EveryChangedInputIsLaidOutAtTheNextLayout) {
  struct Case {
    const char* name;
    std::function<void(SkipScene&)> change;
  };
  const std::vector<Case> cases = {
      {"nothing", [](SkipScene&) {}},
      {"a script moves a widget",
       [](SkipScene& t) {
         t.free->transform()->setPosition({400, 500, 0});
       }},
      {"anchored position",
       [](SkipScene& t) {
         t.free->anchoredPosition = {70, 90};
       }},
      {"one coordinate of a size", [](SkipScene& t) { t.tag->sizeDelta.y = 75; }},
      {"container's child brought to the end",
       [](SkipScene& t) { t.items[0]->transform()->SetAsLastSibling(); }},
      {"turned parent",
       [](SkipScene& t) {
         t.panel->transform()->setLocalEulerAngles({0, 0, 15});
       }},
      {"scaled parent",
       [](SkipScene& t) {
         t.panel->transform()->setLocalScale({0.5f, 2, 1});
       }},
      {"pivot",
       [](SkipScene& t) {
         t.panel->pivot = {0, 0};
       }},
      {"size of a container's child",
       [](SkipScene& t) {
         t.items[1]->sizeDelta = {400, 150};
       }},
      {"picture in a scroll view moved",
       [](SkipScene& t) {
         t.row->anchoredPosition = {0, -150};
       }},
      {"picture in a scroll view turned",
       [](SkipScene& t) {
         t.row->transform()->setLocalEulerAngles({0, 0, 30});
       }},
      {"tag moved out of its view",
       [](SkipScene& t) {
         t.tag->anchoredPosition = {200, 300};
       }},
      {"two widgets moved at once",
       [](SkipScene& t) {
         t.free->anchoredPosition = {10, 10};
         t.tag->sizeDelta = {20, 90};
       }},
      // The container fits itself to a child that stretches with it: the first layout
      // after is not where it comes to rest (laid out alone, or, with the spacing
      // changed too, as a whole).
      {"container's child stretched across it",
       [](SkipScene& t) {
         t.items[1]->SetAnchors({0, 0}, {1, 1});
       }},
      {"container's child stretched across it, spacing changed",
       [](SkipScene& t) {
         t.items[1]->SetAnchors({0, 0}, {1, 1});
         t.group->spacing = 30;
       }},
      {"container spacing", [](SkipScene& t) { t.group->spacing = 40; }},
      {"container padding", [](SkipScene& t) { t.group->paddingTop = 25; }},
      {"container switched off", [](SkipScene& t) { t.group->enabled = false; }},
      {"child hidden", [](SkipScene& t) { t.items[0]->gameObject()->SetActive(false); }},
      {"widget made elsewhere put into the container",
       [](SkipScene& t) {
         RectTransform* extra = t.Widget(t.holder, "Extra", {0, 1}, {0.5f, 0.5f}, {0, 0}, {400, 80});
         t.engine().Frame();
         extra->transform()->SetParent(t.panel->transform(), false);
       }},
      {"child destroyed", [](SkipScene& t) { scene::Destroy(t.items[2]->gameObject()); }},
      {"picture swapped for a button",
       [](SkipScene& t) {
         GameObject* g = t.items[1]->gameObject();
         g->RemoveComponent(g->GetComponent<Image>());
         t.engine().Frame();  // the picture is released
         g->AddComponent<Button>();
       }},
      {"widget replaced by a like one",
       [](SkipScene& t) {
         scene::Destroy(t.free->gameObject());
         t.engine().Frame();  // released: a new object may take its address
         RectTransform* again = t.Widget(t.canvas, "Free", {0, 0}, {0, 0}, {50, 60}, {200, 100});
         again->gameObject()->AddComponent<Text>()->raycastTarget = true;
         std::replace(t.all.begin(), t.all.end(), t.free, again);
         t.free = again;
       }},
      {"picture removed",
       [](SkipScene& t) {
         GameObject* g = t.items[1]->gameObject();
         g->RemoveComponent(g->GetComponent<Image>());
       }},
      {"picture added to the canvas", [](SkipScene& t) { t.canvas->AddComponent<Image>(); }},
      {"picture no longer takes taps",
       [](SkipScene& t) { t.items[1]->GetComponent<Image>()->raycastTarget = false; }},
      {"picture switched off", [](SkipScene& t) { t.items[1]->GetComponent<Image>()->enabled = false; }},
      {"scroll position",
       [](SkipScene& t) {
         if (t.scroll) t.scroll->normalizedPosition = {0, 0.25f};
       }},
      {"tag hidden", [](SkipScene& t) { t.tag->gameObject()->SetActive(false); }},
      {"tag shown again",
       [](SkipScene& t) {
         t.tag->gameObject()->SetActive(false);
         for (int i = 0; i < 3; ++i) t.engine().Frame();
         t.tag->sizeDelta = {90, 30};
         t.tag->gameObject()->SetActive(true);
       }},
      {"row hidden while its tag moves",
       [](SkipScene& t) {
         t.row->gameObject()->SetActive(false);
         t.tag->anchoredPosition = {5, 5};
       }},
      {"caption hidden", [](SkipScene& t) { t.free->gameObject()->SetActive(false); }},
      {"canvas reference",
       [](SkipScene& t) {
         t.canvas->GetComponent<Canvas>()->referenceResolution = {540, 960};
       }},
      {"canvas moved by its parent",
       [](SkipScene& t) {
         t.holder->transform().setPosition({30, -20, 0});
       }},
      {"screen size",
       [](SkipScene& t) {
         t.SetScreen({540, 1200});
       }},
  };
  for (const bool withScroll : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(withScroll ? "with a scroll view" : "without a scroll view");
      SkipScene t(withScroll);
      for (int i = 0; i < 4; ++i) t.engine().Frame();  // settled
      c.change(t);
      t.ui().Layout();
      t.ui().Layout();
      const Seen laidOut = t.Look();
      t.ui().BuildDrawList();  // a full walk
      EXPECT_EQ(t.Look(), laidOut);
    }
}

// The widget lists of an object are kept while it holds the same components: one that
// had its picture taken away and a caption put in its place (as many components as
// before) is painted and hit as it is now.
TEST(UiLayoutSkip, ComponentsSwappedBetweenLayoutsAreSeen) {
  SkipScene t(false);
  for (int i = 0; i < 4; ++i) t.engine().Frame();
  GameObject* item = t.items[1]->gameObject();
  const Vector2 centre = t.items[1]->screenRect().center();
  ASSERT_EQ(t.ui().Raycast(centre), item);
  item->RemoveComponent(item->GetComponent<Image>());
  t.engine().Frame();  // the picture is released
  item->AddComponent<Text>()->text = "Swapped";
  t.ui().Layout();
  EXPECT_NE(t.ui().Raycast(centre), item);  // a caption does not take taps
  int captions = 0, pictures = 0;
  for (const UIDrawCommand& c : t.ui().BuildDrawList()) {
    if (c.source != item) continue;
    ++(c.kind == UIDrawCommand::Kind::Text ? captions : pictures);
  }
  EXPECT_EQ(captions, 1);
  EXPECT_EQ(pictures, 0);
}

}  // namespace
}  // namespace isle::test
