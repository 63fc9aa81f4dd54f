// Input field editing and its end-of-edit event, scroll views, layout containers and
// the draw list the window paints.
#include "UiFixture.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace isle::test {
namespace {

using UiWidgets = UiTest;

InputField* MakeField(UiTest& t, GameObject* parent, Vector2 pos, std::vector<std::string>* ends) {
  RectTransform* rt = t.Widget(parent, "Name", {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {400, 80});
  auto* f = rt->gameObject()->AddComponent<InputField>();
  if (ends) f->onEndEdit.AddListener([ends](const std::string& s) { ends->push_back(s); });
  return f;
}

TEST_F(UiWidgets, InputFieldFocusTypingAndEndOfEdit) {
  std::vector<std::string> ends;
  InputField* f = MakeField(*this, canvas, {0, 0}, &ends);
  f->characterLimit = 4;
  Vector2 p = CentreOf(f);
  ui().TypeText("x");  // nothing focused: ignored
  Tap(p);
  ASSERT_TRUE(f->isFocused());
  EXPECT_EQ(ui().focused(), f);
  ui().TypeText("张三");
  ui().TypeText("ab");
  ui().TypeText("c");  // over the limit of 4 characters
  EXPECT_EQ(f->text, "张三ab");
  ui().Backspace();
  ui().Backspace();
  ui().Backspace();  // removes a whole three-byte character
  EXPECT_EQ(f->text, "张");
  ui().TypeText(std::string("\xE6\x9D", 2));  // a cut character is dropped
  EXPECT_EQ(f->text, "张");
  ui().Submit();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"张"}));
  ui().Submit();  // no field: nothing more
  EXPECT_EQ(ends.size(), 1u);

  // Focus from code, end by tapping elsewhere; tapping the field itself keeps the focus.
  f->ActivateInputField();
  ui().TypeText(" ");
  Tap(p);
  EXPECT_TRUE(f->isFocused());
  Tap({100, 100});
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ends.back(), "张 ");
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UiWidgets, FocusMovesBetweenFieldsAndLeavesHiddenOnes) {
  std::vector<std::string> a, b;
  InputField* fa = MakeField(*this, canvas, {0, 200}, &a);
  InputField* fb = MakeField(*this, canvas, {0, -200}, &b);
  fa->ActivateInputField();
  ui().TypeText("A");
  Tap(CentreOf(fb));
  EXPECT_EQ(a, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(fb->isFocused());
  fb->gameObject()->SetActive(false);
  engine().Frame();
  EXPECT_EQ(ui().focused(), nullptr);
  EXPECT_EQ(b.size(), 1u);
  // A focused field destroyed with its screen just goes; typing is then ignored.
  fa->ActivateInputField();
  world().Destroy(fa->gameObject());
  engine().Frame();
  ui().TypeText("late");
  ui().Submit();
  EXPECT_EQ(a.size(), 1u);
}

struct ScrollFixture {
  ScrollRect* view = nullptr;
  RectTransform* content = nullptr;
  std::vector<Button*> items;
};

// A 400 x 200 view at the canvas centre with ten 100-wide items in a row (1000 wide).
ScrollFixture MakeStrip(UiTest& t, int* clicks) {
  ScrollFixture s;
  RectTransform* viewRt = t.Widget(t.canvas, "Scroll", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  viewRt->gameObject()->AddComponent<Image>();
  s.view = viewRt->gameObject()->AddComponent<ScrollRect>();
  s.view->vertical = false;
  s.content = t.Widget(viewRt->gameObject(), "Content", {0, 1}, {0, 1}, {0, 0}, {0, 200});
  auto* row = s.content->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->fitWidth = true;
  for (int i = 0; i < 10; ++i)
    s.items.push_back(
        t.MakeButton(s.content->gameObject(), "Item" + std::to_string(i), {0, 0}, {100, 200}, clicks));
  s.view->content = s.content;
  return s;
}

TEST_F(UiWidgets, ScrollViewNormalizedPositionPlacesContent) {
  ScrollFixture s = MakeStrip(*this, nullptr);
  const float viewLeft = 540 - 200;
  struct Case {
    float x;
    float contentLeft;  // screen px
  } cases[] = {
      {0, viewLeft}, {1, viewLeft - 600}, {0.5f, viewLeft - 300}, {2, viewLeft - 600}, {-1, viewLeft}};
  for (const Case& c : cases) {
    s.view->SetHorizontalNormalizedPosition(c.x);
    ui().Layout();
    EXPECT_NEAR(s.content->screenRect().x, c.contentLeft, 0.01f) << c.x;
    EXPECT_NEAR(s.content->screenRect().width, 1000, 0.01f);
  }
  // A tween may write the field directly, even out of range or not a number.
  s.view->normalizedPosition = {std::nanf(""), 0.3f};
  ui().Layout();
  EXPECT_EQ(s.view->normalizedPosition.x, 0.0f);
  EXPECT_NEAR(s.content->screenRect().x, viewLeft, 0.01f);
}

TEST_F(UiWidgets, ScrollViewClipsAndDragsWithoutClicking) {
  int clicks = 0;
  ScrollFixture s = MakeStrip(*this, &clicks);
  ui().Layout();
  Vector2 first = s.items[0]->GetComponent<RectTransform>()->screenRect().center();
  Vector2 far = s.items[8]->GetComponent<RectTransform>()->screenRect().center();  // outside the view
  EXPECT_EQ(ui().Raycast(far), nullptr);
  int drawnItems = 0;
  for (const UIDrawCommand& c : ui().BuildDrawList())
    if (c.source && c.source->name.rfind("Item", 0) == 0) {
      ++drawnItems;
      EXPECT_TRUE(c.clipped);
    }
  EXPECT_EQ(drawnItems, 4);  // items 0 to 3 meet the view; the rest are wholly clipped
  // Drag left by 300 px starting on an item: scrolls half way, the item is not clicked.
  Pointer(true, first);
  for (int i = 1; i <= 6; ++i) Pointer(true, first - Vector2{50.0f * i, 0});
  Pointer(false, first - Vector2{300, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(s.view->normalizedPosition.x, 0.5f, 1e-4f);
  // Past the end it stops at 1.
  Pointer(true, first);
  Pointer(true, first - Vector2{2000, 0});
  Pointer(false, first - Vector2{2000, 0});
  EXPECT_EQ(s.view->normalizedPosition.x, 1.0f);
  EXPECT_EQ(s.view->normalizedPosition.y, 1.0f);  // vertical off: untouched
  // A small wobble is still a tap.
  ui().Layout();
  Vector2 item9 = s.items[9]->GetComponent<RectTransform>()->screenRect().center();
  Pointer(true, item9);
  Pointer(true, item9 + Vector2{4, 3});
  Pointer(false, item9 + Vector2{4, 3});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiWidgets, LayoutContainersPlaceActiveChildren) {
  // Vertical list: padding 10 all round, 5 apart, centred across.
  RectTransform* list = Widget(canvas, "List", {0, 1}, {0, 1}, {0, 0}, {300, 0});
  auto* v = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  v->paddingLeft = v->paddingRight = v->paddingTop = v->paddingBottom = 10;
  v->spacing = 5;
  v->childAlignment = TextAnchor::UpperCenter;
  v->fitHeight = true;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 4; ++i)
    rows.push_back(Widget(list->gameObject(), "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}));
  rows[2]->gameObject()->SetActive(false);
  ui().Layout();
  EXPECT_NEAR(list->rect().height, 10 + 40 * 3 + 5 * 2 + 10, 1e-3f);
  float top = 1920 - 10;
  for (int i : {0, 1, 3}) {
    ExpectRectNear(rows[i]->screenRect(), {100, top - 40, 100, 40});
    top -= 45;
  }

  // Grid: three columns of 100 x 50 cells, 10 apart, from the top-left.
  RectTransform* grid = Widget(canvas, "Grid", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 10};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i)
    cells.push_back(Widget(grid->gameObject(), "Cell", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1}));
  ui().Layout();
  const float left = 540 - 200, gridTop = 960 + 200;
  for (int i = 0; i < 5; ++i)
    ExpectRectNear(cells[i]->screenRect(), {left + (i % 3) * 110, gridTop - (i / 3) * 60 - 50, 100, 50});

  // Horizontal row sharing its width equally.
  RectTransform* bar = Widget(canvas, "Bar", {0.5f, 0}, {0.5f, 0}, {0, 0}, {620, 100});
  auto* h = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 10;
  h->childControlWidth = h->childForceExpandWidth = true;
  RectTransform* b0 = Widget(bar->gameObject(), "B0", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 100});
  RectTransform* b1 = Widget(bar->gameObject(), "B1", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 100});
  ui().Layout();
  ExpectRectNear(b0->screenRect(), {230, 0, 305, 100});
  ExpectRectNear(b1->screenRect(), {545, 0, 305, 100});
}

TEST_F(UiWidgets, DrawListInPaintOrderWithoutHiddenWidgets) {
  SetScreen({540, 960});
  RectTransform* bg = Widget(canvas, "Bg", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  Image* bgImg = bg->gameObject()->AddComponent<Image>();
  bgImg->color = Color(0, 0, 1, 1);
  bgImg->sprite = "ui/panel";
  RectTransform* ring = Widget(bg->gameObject(), "Ring", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  Image* ringImg = ring->gameObject()->AddComponent<Image>();
  ringImg->fillMethod = FillMethod::Radial;
  ringImg->fillAmount = 1.5f;
  RectTransform* label = Widget(bg->gameObject(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 60});
  Text* txt = label->gameObject()->AddComponent<Text>();
  txt->text = "分数:12";
  txt->fontSize = 48;
  txt->alignment = TextAnchor::MiddleLeft;
  RectTransform* hidden = Widget(canvas, "Hidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  hidden->gameObject()->AddComponent<Image>();
  hidden->gameObject()->SetActive(false);
  RectTransform* off = Widget(canvas, "Off", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  off->gameObject()->AddComponent<Image>()->enabled = false;
  InputField* field = MakeField(*this, canvas, {0, -300}, nullptr);
  field->placeholder = "输入名字";

  auto list = ui().BuildDrawList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].source->name, "Bg");
  EXPECT_EQ(list[0].sprite, "ui/panel");
  EXPECT_EQ(list[0].color, Color(0, 0, 1, 1));
  ExpectRectNear(list[0].rect, {170, 380, 200, 200});
  EXPECT_EQ(list[1].fillMethod, FillMethod::Radial);
  EXPECT_EQ(list[1].fillAmount, 1.0f);
  EXPECT_EQ(list[2].kind, UIDrawCommand::Kind::Text);
  EXPECT_EQ(list[2].text, "分数:12");
  EXPECT_NEAR(list[2].fontSize, 24, 1e-4f);  // half-size screen
  EXPECT_EQ(list[2].alignment, TextAnchor::MiddleLeft);
  EXPECT_EQ(list[3].text, "输入名字");
  EXPECT_FALSE(list[3].caret);
  // In another language the labels and the placeholder are painted translated, while
  // the widgets keep their own texts and a typed name is painted as typed.
  auto english = std::make_shared<Catalogue>();
  english->Add("分数:%d", "Score: %d");
  english->Add("输入名字", "Enter a name");
  ui().SetCatalogue(english);
  list = ui().BuildDrawList();
  EXPECT_EQ(list[2].text, "Score: 12");
  EXPECT_EQ(list[3].text, "Enter a name");
  EXPECT_EQ(txt->text, "分数:12");
  field->text = "输入名字";
  EXPECT_EQ(ui().BuildDrawList()[3].text, "输入名字");
  field->text.clear();
  ui().SetCatalogue(nullptr);
  ringImg->fillAmount = 0;  // an empty fill paints nothing
  EXPECT_EQ(ui().BuildDrawList().size(), 3u);
  canvas->SetActive(false);
  EXPECT_TRUE(ui().BuildDrawList().empty());
}

}  // namespace
}  // namespace isle::test
