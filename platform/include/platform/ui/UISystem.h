#pragma once
// The widget layer's frame work, owned by the engine. At frame step 1, right after
// the input is read, Update lays out every active canvas (see Canvas.h for the
// scaling rule) and handles the pointer:
//   - a press on a raycast-target widget belongs to the widgets: the input sample's
//     uiHasPointer is set for the press and while it is held, so it does not steer;
//   - a release over the same button clicks it; a press on an input field focuses
//     it, a press anywhere else ends the focused field's edit;
//   - a drag past dragThreshold inside a scroll view scrolls it and cancels the press;
//   - a gamepad step (the input sample's uiStep) moves a highlight among the buttons and
//     toggles a tap could reach now, in layout order (a later screen covering one
//     takes it out), scrolling a scroll view to show it; a gamepad press (uiPress)
//     clicks the highlighted one. The first step or press only shows the highlight,
//     which stays on (following to the first button of each new screen) until the
//     next pointer press.
// Hit testing takes the topmost widget: later canvases (by sorting order) over
// earlier ones, later siblings over earlier ones, children over parents.
// BuildDrawList gives the window the same widgets as plain paint commands.
//
// A canvas whose last layout changed nothing is not laid out again while nothing it
// reads changes: every frame a key is taken of everything the layout of that canvas
// reads and writes (the screen, the canvas, and for every shown widget its object,
// transform, rectangle, components (by address and class) with their enabled and
// destroyed states, and layout settings). The layout is a function of those, so when
// the key equals the one left by a layout that was a fixed point, laying out again
// would write the same values and give the same hit rectangles, which are kept from
// then (while none of their objects has been released). Every transform the layout
// reads is marked, and the widgets' own values are layout values (Object.h), so one
// count (LayoutChanges) moves with any change of a pose, rectangle, taking of taps,
// order of children, or of an object, component or child of a marked transform:
// while it stands still and none of the widgets' enabled flags changed, only the
// screen, the canvas and the settings of containers and scroll views are read.
// Otherwise the key is checked in place, widget by widget.
//
// When the key differs only in some widgets' poses, rectangles or taking of taps (or,
// on a canvas without scroll views, in some widgets switched on or off), only their
// subtrees are laid out again, each grown to its parent while that is a layout
// container, and none holding a part of a scroll view: nothing outside reads them,
// so a whole layout would give the same (see UISystem::LayoutChanged).
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Translation.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace isle {

class Engine;
class Canvas;
class Graphic;
class Button;
class InputField;
class ScrollRect;
class Toggle;
class LayoutGroup;
class LayoutElement;

// One thing to paint, in paint order. Rectangles are in screen pixels with the
// origin at the bottom-left (flip y for a top-left backend).
struct UIDrawCommand {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  Rect rect;             // screen px
  bool clipped = false;  // inside a scroll view: paint only within clip
  Rect clip;             // screen px
  Color color = Color::white();
  // Image
  std::string sprite;  // empty: plain colour
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0 to 1
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Text
  std::string text;    // UTF-8
  float fontSize = 0;  // screen px
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool outline = false;
  Color outlineColor = Color::black();
  bool caret = false;                  // a focused input field: show a caret after the text
  const GameObject* source = nullptr;  // the widget's object (for debugging)
};

class UISystem {
 public:
  explicit UISystem(Engine& engine);
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  float dragThreshold = 12.0f;  // screen px a press moves before it becomes a scroll

  // Frame step 1: layout, then the pointer.
  void Update();
  // Lays out every active canvas now (positions, sizes, screen rectangles).
  void Layout();
  // Lays out, then lists what to paint (hidden and inactive widgets give nothing).
  // Texts and input placeholders are painted in the catalogue's language; the widgets
  // keep their own texts (an input field's typed text is shown as typed).
  std::vector<UIDrawCommand> BuildDrawList();
  // The screens' language: none (the default) paints every text as it is.
  void SetCatalogue(std::shared_ptr<const Catalogue> catalogue) { catalogue_ = std::move(catalogue); }
  const Catalogue* catalogue() const { return catalogue_.get(); }

  // Root canvases in paint order.
  std::vector<Canvas*> Canvases() const;
  // The topmost raycast-target widget under a screen point, or null (as of the last layout).
  GameObject* Raycast(Vector2 screenPoint) const;
  // Every raycast-target widget under the point, topmost first.
  std::vector<GameObject*> RaycastAll(Vector2 screenPoint) const;
  bool IsPointerOverUI(Vector2 screenPoint) const { return Raycast(screenPoint) != nullptr; }

  // Keyboard text for the focused input field (the window calls these).
  void TypeText(const std::string& utf8);
  void Backspace();
  void Submit();  // ends the edit: onEndEdit goes out
  // Moves the focus; the field losing it ends its edit. Null: no field has focus.
  void Focus(InputField* field);
  InputField* focused() const;

  // The button or toggle the gamepad highlight is on; null while none is shown.
  Component* highlighted() const;

 private:
  struct Hit {
    Ref<GameObject> object;
    Rect rect;  // screen px
    bool clipped = false;
    Rect clip;
  };
  struct Walk;
  // The widget components of one object, in component order, destroyed or not (the
  // walk skips destroyed ones as it goes). Components only come and go when the
  // world's structure stamp moves, so the lists are kept until it does (then they are
  // gathered again, into the same storage, unless the object holds the same
  // components as before).
  struct Parts {
    unsigned long long stamp = 0;  // partsStamp_ when gathered
    enum Kind { kImage, kText, kField, kTappable };
    std::vector<RectTransform*> rects;
    std::vector<LayoutGroup*> groups;
    std::vector<ScrollRect*> scrolls;
    std::vector<Button*> buttons;
    std::vector<LayoutElement*> elements;
    std::vector<Component*> keyed;     // all of the above and canvases: what the key reads
    std::vector<unsigned> keyedKinds;  // the widget classes of each of keyed, as bits
    std::vector<std::pair<Kind, Component*>> widgets;
    // Every component of the object when gathered, and its class: while the object
    // holds the same ones, the lists above stand.
    std::vector<std::pair<const Component*, const std::type_info*>> all;
  };
  const Parts& PartsOf(const GameObject* go);
  void FitTree(Transform* t);
  void CollectScrolls(Transform* t, std::vector<ScrollRect*>& out);
  void LayoutCanvas(Canvas& canvas, Walk& walk);
  // Lays out every active canvas; with drawing, also fills drawList_ (only a draw
  // list needs it: a frame without a window paints nothing).
  void LayoutAll(bool drawing);
  // What the layout of one canvas reads and writes, as of one moment (the key;
  // UISystemLayoutKey.cpp): for every shown widget, in walk order, its object, its
  // components (address, class, enabled and destroyed), pose, rectangle, the settings
  // of its containers, scroll views and pictures, and its children (address, active
  // and destroyed). Floats are kept by their bits, so any change, a sign of zero or a
  // NaN included, counts.
  struct Key {
    struct Node {
      Transform* t = nullptr;
      GameObject* go = nullptr;
      RectTransform* rt = nullptr;        // the first live rectangle, or null
      uint64_t pose[5] = {};              // position, rotation, scale
      uint64_t rect[7] = {};              // anchors, pivot, position, size, the last position written
      uint32_t comps = 0, compCount = 0;  // range in Key::comps
      uint32_t kids = 0, kidCount = 0;    // range in Key::kids
      uint32_t words = 0, wordCount = 0;  // range in Key::words: settings
      uint32_t parent = 0;                // index of the parent's node (the root: 0)
      uint32_t end = 0;                   // one past the last node of its subtree
      unsigned marks = 0;                 // kHasGroup, kScrollPart, kViewport
      bool operator==(const Node&) const = default;
    };
    struct Comp {
      Component* c = nullptr;
      const std::type_info* type = nullptr;
      unsigned kinds = 0;  // widget classes, as bits; 0: not a widget component
      unsigned flags = 0;  // destroyed, enabled, takes taps (widget components only)
      bool operator==(const Comp&) const = default;
    };
    struct Kid {
      Transform* t = nullptr;
      unsigned flags = 0;  // destroyed, active
      bool operator==(const Kid&) const = default;
    };
    std::vector<uint32_t> head;  // the screen, the canvas, the poses above it
    std::vector<Node> nodes;     // walk order
    std::vector<Comp> comps;
    std::vector<Kid> kids;
    std::vector<uint32_t> words;
    std::vector<uint32_t> withSettings;  // the nodes with settings (words), in walk order
    std::vector<const void*> switches;   // the enabled flags of its widget components, sorted
    // False when the canvas reads something outside its own tree (a scroll view whose
    // content or viewport lies elsewhere), which the key cannot cover.
    bool complete = true;
    bool destroyedKid = false;  // some child is destroyed but not yet released
    bool hasScroll = false;     // some widget is a scroll view
    bool operator==(const Key&) const = default;
  };
  static constexpr unsigned kHasGroup = 1;    // a layout container sits on it
  static constexpr unsigned kScrollPart = 2;  // a scroll view, or a view's content or viewport
  static constexpr unsigned kViewport = 4;    // clips its subtree
  // Takes the key of a canvas now.
  void TakeKey(Canvas& canvas, Key& key);
  void TakeTreeKey(Transform* t, const GameObject* root, Key& key, uint32_t parent);
  // The world's counters of activity, structure, destruction and enabled flags: while
  // none moves, no object or component came, went, or was switched on or off. With the
  // count of layout changes (LayoutChanges) standing too, no widget's pose, rectangle
  // or taking of taps changed, nor any order of children, either.
  struct Stamps {
    unsigned long long activity = 0, structure = 0, destroyed = 0, watched = 0, layout = 0;
    bool operator==(const Stamps&) const = default;
    bool SameObjects(const Stamps& o) const {
      return activity == o.activity && structure == o.structure && destroyed == o.destroyed &&
             watched == o.watched;
    }
  };
  Stamps StampsNow() const;
  // Whether the canvas's key now equals key, read in place and stopping at the first
  // difference; while the counters of objects stand at seen, only the plain fields
  // (poses, rectangles, settings, the order of children) are read. While the count of
  // layout changes stands, and none of the widgets' enabled flags changed, only the
  // screen, the canvas and the settings are: every transform of the key is marked as
  // read by the layout, so a change to any of its objects, components or children
  // would have moved that count. With scanLater, a key that may differ only in those
  // plain fields is not read here: the caller looks for the widgets that changed
  // (LayoutChanged). On success seen is brought up to now.
  bool KeyHolds(Canvas& canvas, const Key& key, Stamps& seen, bool scanLater);
  // What the last layout of one canvas left.
  struct CanvasState {
    Key key;                        // the inputs after it
    Stamps seen;                    // the counters when key last held
    bool settled = false;           // it changed none of them (a fixed point), but in pending
    std::vector<Hit> hits;          // its hit rectangles, paint order
    std::vector<uint32_t> hitAt;    // per node of key, and one past: its first hit's index in hits
    std::vector<uint32_t> pending;  // subtrees (their nodes) laid out alone that changed
  };
  // The nodes whose poses, rectangles or taking of taps differ from key now, given the
  // counters still stand at seen, and, with activity set, those with a child switched
  // on or off (allowed when only the activity counter moved, on a canvas without
  // scroll views); false when anything else differs.
  bool ChangedNodes(Canvas& canvas, const Key& key, const Stamps& seen, std::vector<uint32_t>& out,
                    bool& activity);
  // Takes node i's pose, rectangle and taking of taps into key again; true when they
  // are as they were.
  static bool RetakeNode(Key& key, uint32_t i);
  // Node n's pose and rectangle as the key holds them.
  static bool SamePlace(const Key::Node& n);
  // Node n's components' settings as the key holds them (all of them readable).
  bool SameSettings(const Key& key, const Key::Node& n, const GameObject* root);
  // Where in hits each node's hits begin (a node gives one at most, in walk order).
  static void MapHits(CanvasState& state);
  // Whether a shown subtree holds a scroll view.
  bool HasScroll(Transform* t);
  // Lays out again only the subtrees whose widgets changed (see UISystem.cpp); false
  // when the change may reach further, and the whole canvas is to be laid out.
  bool LayoutChanged(Canvas& canvas, CanvasState& state);
  static bool HitsAlive(const std::vector<Hit>& hits);
  // Canvases() in storage kept from call to call.
  const std::vector<Canvas*>& SortedCanvases() const;
  void ProcessPointer();
  void CancelPress();
  // The gamepad highlight (see the top of this file).
  void ProcessPad();
  void CollectPadTargets(Transform* t, std::vector<Component*>& out);
  bool Reachable(Component* c) const;
  void AppendHighlight(const RectTransform& rt, bool clipped, Rect clip);

  Engine& engine_;
  std::unordered_map<const GameObject*, Parts> parts_;
  std::unordered_map<const std::type_info*, unsigned> kinds_;    // widget kinds per class
  std::unordered_map<const Canvas*, CanvasState> canvasStates_;  // kept like parts_
  mutable std::vector<Canvas*> rootCanvases_;    // Canvases() before sorting, as of canvasesSeen_
  mutable std::vector<Canvas*> sortedCanvases_;  // Canvases(), as of the last call
  mutable Stamps canvasesSeen_;
  mutable bool canvasesKept_ = false;
  Key keyAfter_;                           // scratch
  std::vector<uint32_t> scratch_;          // scratch of KeyHolds
  std::vector<uint32_t> changed_, roots_;  // scratch of LayoutChanged
  std::vector<Hit> partHits_;              // scratch of LayoutChanged
  unsigned long long partsStamp_ = 0;      // the world's structure stamp parts_ is valid for
  std::vector<Hit> hits_;                  // paint order
  std::vector<UIDrawCommand> drawList_;    // paint order, as of the last BuildDrawList
  bool drawing_ = false;                   // the layout under way fills drawList_
  std::shared_ptr<const Catalogue> catalogue_;
  Ref<InputField> focused_;
  Ref<Component> pressTarget_;   // the button, field or toggle pressed
  Ref<ScrollRect> pressScroll_;  // the scroll view the press may drag
  Vector2 pressPos_, lastPos_;
  bool pressActive_ = false;
  bool dragging_ = false;
  bool prevDown_ = false;
  bool padMode_ = false;  // the gamepad moved last: the highlight shows
  Ref<Component> highlight_;
};

}  // namespace isle
