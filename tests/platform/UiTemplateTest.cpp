// A screen built from a JSON template: widget fields set by name, events bound by
// name to the screen's behaviour, and a broken binding that only logs.
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/Resources.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIHandler.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace isle {

// A screen behaviour that records the widget events bound to it in the template.
class UiTestScreen : public Behaviour, public UIHandler {
 public:
  ISLE_TYPE(UiTestScreen)
  Ref<Text> title;
  // Each entry is the call name, a colon and the event's text, in order of arrival. A click
  // carries no text and leaves "OnStartClick:", while an ended edit puts the typed name after the
  // colon.
  std::vector<std::string> calls;
  bool OnUIEvent(const std::string& call, const std::string& text) override {
    // Names other than these two are refused before anything is recorded, so the template's
    // "NoSuchCall" leaves the list as it was.
    if (call != "OnStartClick" && call != "OnNameInputEnd") return false;
    calls.push_back(call + ":" + text);
    return true;
  }
  // The string must match the "title" key in the template, whose ref to id 1 ends up as the Text
  // on the Title object.
  void Reflect(FieldVisitor& v) override { v.Field("title", title); }
};
ISLE_COMPONENT(UiTestScreen)

namespace test {
namespace {

// Refs point forward: the root refers to id 1 and the List to id 3 before those objects appear, so
// they can only be resolved once the later objects exist. StartBtn gives no anchors or position
// and relies on the defaults to put it at the canvas centre, where the test taps.
const char* kScreen = R"({
  "name": "TestUI",
  "components": [ { "type": "UiTestScreen", "title": { "ref": 1 } } ],
  "children": [
    { "name": "Title", "id": 1, "components": [
        { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
          "anchoredPosition": [0, -50], "sizeDelta": [-100, 120] },
        { "type": "Text", "text": "分数:0", "fontSize": 64, "alignment": 1, "color": "#FF8000" } ] },
    { "name": "StartBtn", "components": [
        { "type": "RectTransform", "sizeDelta": [300, 120] },
        { "type": "Image", "sprite": "ui/btn", "fillMethod": 1, "fillAmount": 0.25 },
        { "type": "Button", "onClickCall": "OnStartClick" } ] },
    { "name": "BrokenBtn", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [300, 120] },
        { "type": "Image" },
        { "type": "Button", "onClickCall": "NoSuchCall" } ] },
    { "name": "NameInput", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [500, 100] },
        { "type": "InputField", "placeholder": "名字", "characterLimit": 8, "onEndEditCall": "OnNameInputEnd" } ] },
    { "name": "List", "id": 2, "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 400] },
        { "type": "ScrollRect", "content": { "ref": 3 }, "horizontal": false, "normalizedPosition": [0, 1] } ],
      "children": [
        { "name": "Content", "id": 3, "components": [
            { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0] },
            { "type": "VerticalLayoutGroup", "spacing": 10, "fitHeight": true } ],
          "children": [
            { "name": "R0", "components": [ { "type": "RectTransform", "sizeDelta": [1080, 300] } ] },
            { "name": "R1", "components": [ { "type": "RectTransform", "sizeDelta": [1080, 300] } ] } ] } ] }
  ]
})";

class UiTemplate : public UiTest {
 protected:
  TempDir dir;
  void SetUp() override {
    std::filesystem::create_directories(dir.path() + "/templates/ui");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the test loads it. Its path under templates, less the extension, is the name passed
    // to Instantiate.
    std::ofstream(dir.path() + "/templates/ui/TestUI.json") << kScreen;
  }
};

TEST_F(UiTemplate, ScreenFromJsonLaysOutAndBindsEvents) {
  TestEngineOptions o;
  o.assetsDir = dir.path();
  // This engine reads its assets from the temporary folder, so the test works with its world, UI
  // and input and not with the fixture's own.
  TestEngine e(o);
  GameObject* canvasObj = e->world().CreateObject("Canvas");
  canvasObj->AddComponent<Canvas>();
  GameObject* screen = e->resources().Instantiate("ui/TestUI", &canvasObj->transform());
  ASSERT_NE(screen, nullptr);
  auto* behaviour = screen->GetComponent<UiTestScreen>();
  ASSERT_NE(behaviour, nullptr);
  ASSERT_TRUE(behaviour->title);
  EXPECT_EQ(behaviour->title->text, "分数:0");
  EXPECT_EQ(behaviour->title->fontSize, 64);
  EXPECT_EQ(behaviour->title->alignment, TextAnchor::UpperCenter);
  EXPECT_EQ(behaviour->title->color, Color::FromHex("#FF8000"));
  Image* btnImg = screen->transform().Find("StartBtn")->gameObject()->GetComponent<Image>();
  EXPECT_EQ(btnImg->fillMethod, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(btnImg->fillAmount, 0.25f);

  e->ui().Layout();
  auto* titleRt = behaviour->title->GetComponent<RectTransform>();
  // Stretched over 1080 less 100 gives a width of 980 starting at x 50. The top pivot hangs 50
  // below 1920, so the bottom edge is at 1750.
  ExpectRectNear(titleRt->screenRect(), {50, 1920 - 50 - 120, 980, 120});
  auto* content = screen->transform().Find("List/Content")->gameObject()->GetComponent<RectTransform>();
  // The template gives the content no height; fitHeight makes it 300 + 10 + 300 = 610 from the two
  // rows and the spacing.
  EXPECT_NEAR(content->rect().height, 610, 1e-3f);
  auto* list = screen->transform().Find("List")->gameObject()->GetComponent<ScrollRect>();
  EXPECT_EQ(list->content.get(), content);
  EXPECT_NEAR(content->screenRect().yMax(), 400, 0.01f);  // top of the content at the view's top

  // Each call runs one whole frame, so a tap takes two calls: one with the pointer down, one with
  // it up.
  auto feed = [&e](bool down, Vector2 p) {
    InputSample s;
    s.pointerDown = down;
    s.pointer = p;
    e->input().Feed(s);
    e->Frame();
  };
  LogCapture log;
  feed(true, {540, 960});
  feed(false, {540, 960});
  feed(true, {540, 660});  // the broken binding: a warning, nothing else
  feed(false, {540, 660});
  // Comparing the whole list also proves that the second tap reached no handler.
  EXPECT_EQ(behaviour->calls, (std::vector<std::string>{"OnStartClick:"}));
  bool warned = false;
  // The level and the call name are checked, not the wording, so the message can be rephrased
  // freely.
  for (auto& l : log.lines())
    warned = warned || (l.level == LogLevel::Warning && l.text.find("NoSuchCall") != std::string::npos);
  EXPECT_TRUE(warned);

  // The field sits 300 above the centre, at y 1260, and this tap gives it the focus that TypeText
  // and Submit need.
  feed(true, {540, 1260});
  feed(false, {540, 1260});
  e->ui().TypeText("  小明  ");
  e->ui().Submit();
  // The spaces at both ends must survive. With them the name is 6 characters, within the limit of
  // 8, so nothing is cut.
  EXPECT_EQ(behaviour->calls.back(), "OnNameInputEnd:  小明  ");
}

}  // namespace
}  // namespace test
}  // namespace isle
