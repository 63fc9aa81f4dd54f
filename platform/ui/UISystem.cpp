#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"

namespace isle {

namespace {
constexpr float kPressedShade = 0.78f;  // colour factor of a held button's image
constexpr float kDisabledAlpha = 0.5f;  // alpha factor of a non-interactable button's image
constexpr size_t kMaxKeptParts = 4096;  // objects whose widget lists are kept, at most

bool Visible(const GameObject* g) { return g && !g->IsDestroyed() && g->activeSelf(); }

template <class T>
T* FirstAlive(const std::vector<T*>& list) {
  for (T* c : list)
    if (!c->IsDestroyed()) return c;
  return nullptr;
}

// The press handler for a hit widget: the nearest button, input field or toggle.
Component* PressHandlerOf(GameObject* g) {
  for (; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
    if (auto* b = g->GetComponent<Button>(); b && b->enabled) return b;
    if (auto* f = g->GetComponent<InputField>(); f && f->enabled) return f;
    if (auto* t = g->GetComponent<Toggle>(); t && t->enabled) return t;
  }
  return nullptr;
}

ScrollRect* ScrollOf(GameObject* g) {
  for (; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr)
    if (auto* s = g->GetComponent<ScrollRect>(); s && s->enabled) return s;
  return nullptr;
}

bool PadClickable(Component* c) {
  if (!c || c->IsDestroyed()) return false;
  if (auto* b = dynamic_cast<Button*>(c)) return b->IsClickable();
  if (auto* t = dynamic_cast<Toggle*>(c)) return t->IsClickable();
  return false;
}

// The highlight: a white frame in a dark rim, in reference pixels (white, since the
// screens mark a chosen item with a yellow frame of their own).
constexpr float kHighlightWidth = 10.0f;
constexpr float kHighlightRim = 5.0f;
constexpr Color kHighlightColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kHighlightRimColour{0.06f, 0.08f, 0.16f, 0.75f};
}  // namespace

// State of one layout walk over a canvas.
struct UISystem::Walk {
  std::map<const RectTransform*, ScrollRect*> contentOf;  // content rectangle -> its view
  std::set<const RectTransform*> viewports;               // rectangles that clip their subtree
  // given: the rectangle the parent gives this widget (its own, or the one it was
  // given), as parentRect() finds it; null at the top of the walk and below the canvas
  // itself, where it is looked up.
  void Visit(UISystem& ui, Transform* t, bool clipped, Rect clip, const Rect* given = nullptr);
};

UISystem::UISystem(Engine& engine) : engine_(engine) {}
UISystem::~UISystem() = default;

namespace {
// Which widget classes a component class is, as bits; worked out once per class (a
// class always casts the same way), since the parts of every widget are listed again
// whenever the world's structure changes.
enum KindBit : unsigned {
  kRectBit = 1,
  kGroupBit = 2,
  kScrollBit = 4,
  kButtonBit = 8,
  kElementBit = 16,
  kImageBit = 32,
  kTextBit = 64,
  kFieldBit = 128,
  kToggleBit = 256,
  kCanvasBit = 512,
};
unsigned KindsOf(Component* c, std::unordered_map<const std::type_info*, unsigned>& memo) {
  auto [it, added] = memo.try_emplace(&typeid(*c), 0u);
  if (added) {
    unsigned k = 0;
    if (dynamic_cast<RectTransform*>(c)) k |= kRectBit;
    if (dynamic_cast<LayoutGroup*>(c)) k |= kGroupBit;
    if (dynamic_cast<ScrollRect*>(c)) k |= kScrollBit;
    if (dynamic_cast<Button*>(c)) k |= kButtonBit;
    if (dynamic_cast<LayoutElement*>(c)) k |= kElementBit;
    if (dynamic_cast<Image*>(c)) k |= kImageBit;
    if (dynamic_cast<Text*>(c)) k |= kTextBit;
    if (dynamic_cast<InputField*>(c)) k |= kFieldBit;
    if (dynamic_cast<Toggle*>(c)) k |= kToggleBit;
    if (dynamic_cast<Canvas*>(c)) k |= kCanvasBit;
    it->second = k;
  }
  return it->second;
}
}  // namespace

const UISystem::Parts& UISystem::PartsOf(const GameObject* go) {
  auto [it, added] = parts_.try_emplace(go);
  Parts& p = it->second;
  if (!added && p.stamp == partsStamp_) return p;
  p.stamp = partsStamp_;
  const auto& comps = go->components();
  if (!added && comps.size() == p.all.size()) {
    bool same = true;
    for (size_t i = 0; i < comps.size() && same; ++i)
      same = comps[i].get() == p.all[i].first && &typeid(*comps[i]) == p.all[i].second;
    if (same) return p;
  }
  p.all.clear();
  for (const auto& comp : comps) p.all.emplace_back(comp.get(), &typeid(*comp));
  p.rects.clear();
  p.groups.clear();
  p.scrolls.clear();
  p.buttons.clear();
  p.elements.clear();
  p.keyed.clear();
  p.keyedKinds.clear();
  p.widgets.clear();
  for (auto& comp : go->components()) {
    Component* c = comp.get();
    const unsigned k = KindsOf(c, kinds_);
    if (k == 0) continue;
    p.keyed.push_back(c);
    p.keyedKinds.push_back(k);
    // The bits say the component is of that class, so a static cast finds it.
    if (k & kRectBit) p.rects.push_back(static_cast<RectTransform*>(c));
    if (k & kGroupBit) p.groups.push_back(static_cast<LayoutGroup*>(c));
    if (k & kScrollBit) p.scrolls.push_back(static_cast<ScrollRect*>(c));
    if (k & kButtonBit) p.buttons.push_back(static_cast<Button*>(c));
    if (k & kElementBit) p.elements.push_back(static_cast<LayoutElement*>(c));
    if (k & kImageBit)
      p.widgets.emplace_back(Parts::kImage, c);
    else if (k & kTextBit)
      p.widgets.emplace_back(Parts::kText, c);
    else if (k & kFieldBit)
      p.widgets.emplace_back(Parts::kField, c);
    else if (k & (kButtonBit | kToggleBit))
      p.widgets.emplace_back(Parts::kTappable, c);
  }
  return p;
}

// Fit pass, children first: containers that size themselves to their children.
void UISystem::FitTree(Transform* t) {
  for (Transform* ch : t->children())
    if (Visible(ch->gameObject())) FitTree(ch);
  for (LayoutGroup* group : PartsOf(t->gameObject()).groups)
    if (!group->IsDestroyed() && group->enabled) group->Fit();
}

// The scroll views of an active subtree, depth first, parents before children.
void UISystem::CollectScrolls(Transform* t, std::vector<ScrollRect*>& out) {
  for (ScrollRect* sr : PartsOf(t->gameObject()).scrolls)
    if (!sr->IsDestroyed()) out.push_back(sr);
  for (Transform* ch : t->children())
    if (ch->gameObject()->activeSelf()) CollectScrolls(ch, out);
}

std::vector<Canvas*> UISystem::Canvases() const { return SortedCanvases(); }

const std::vector<Canvas*>& UISystem::SortedCanvases() const {
  // Which canvases are live, active, enabled and roots changes only with the world's
  // counters; their sorting orders are read every time.
  if (const Stamps now = StampsNow(); !now.SameObjects(canvasesSeen_) || !canvasesKept_) {
    rootCanvases_.clear();
    for (Canvas* c : engine_.world().FindObjectsOfType<Canvas>())
      if (c->isRootCanvas()) rootCanvases_.push_back(c);
    canvasesSeen_ = now;
    canvasesKept_ = true;
  }
  // By sorting order, keeping the world's order among equals (a few canvases: an
  // insertion sort, in storage kept from frame to frame).
  std::vector<Canvas*>& out = sortedCanvases_;
  out.assign(rootCanvases_.begin(), rootCanvases_.end());
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    size_t j = i;
    for (; j > 0 && c->sortingOrder < out[j - 1]->sortingOrder; --j) out[j] = out[j - 1];
    out[j] = c;
  }
  return out;
}

void UISystem::Layout() { LayoutAll(false); }

void UISystem::LayoutAll(bool drawing) {
  drawing_ = drawing;
  const std::vector<Canvas*>& canvases = SortedCanvases();
  if (partsStamp_ != engine_.world().structureStamp()) {
    // Objects that went leave their lists behind: forgotten once they add up. The
    // kept canvas states stay (the key names every object and component it read,
    // and kept hits are checked for released objects), but those of canvases that
    // went are dropped.
    if (parts_.size() > kMaxKeptParts) parts_.clear();
    for (auto it = canvasStates_.begin(); it != canvasStates_.end();) {
      if (std::find(canvases.begin(), canvases.end(), it->first) == canvases.end())
        it = canvasStates_.erase(it);
      else
        ++it;
    }
    partsStamp_ = engine_.world().structureStamp();
  }
  hits_.clear();
  drawList_.clear();
  for (Canvas* c : canvases) {
    CanvasState& state = canvasStates_[c];
    if (drawing) {
      // Paint commands come from a walk, so it always walks. The kept state stays
      // right: a key that equals a fixed point's is a fixed point, whoever saw it.
      Walk walk;
      LayoutCanvas(*c, walk);
      continue;
    }
    if (state.settled && state.pending.empty() && KeyHolds(*c, state.key, state.seen, !state.hitAt.empty()) &&
        HitsAlive(state.hits)) {
      hits_.insert(hits_.end(), state.hits.begin(), state.hits.end());
      continue;
    }
    if (state.settled && LayoutChanged(*c, state)) {
      hits_.insert(hits_.end(), state.hits.begin(), state.hits.end());
      continue;
    }
    // The walk marks every transform it reads before it writes any, so the counters
    // standing still across it mean it changed nothing it reads: laid out again, the
    // canvas would come out the same.
    const Stamps before = StampsNow();
    const size_t firstHit = hits_.size();
    Walk walk;
    LayoutCanvas(*c, walk);
    state.seen = StampsNow();
    state.hits.assign(hits_.begin() + static_cast<std::ptrdiff_t>(firstHit), hits_.end());
    state.pending.clear();
    if (!(state.seen == before)) {
      // Not a fixed point: laid out whole again next time, which reads no key, so none
      // is taken now.
      state.settled = false;
      state.hitAt.clear();
      continue;
    }
    TakeKey(*c, keyAfter_);
    state.settled = keyAfter_.complete;
    std::swap(state.key, keyAfter_);
    MapHits(state);
  }
}

bool UISystem::HasScroll(Transform* t) {
  if (!PartsOf(t->gameObject()).scrolls.empty()) return true;
  for (Transform* ch : t->children())
    if (Visible(ch->gameObject()) && HasScroll(ch)) return true;
  return false;
}

void UISystem::MapHits(CanvasState& state) {
  const auto& nodes = state.key.nodes;
  state.hitAt.assign(nodes.size() + 1, 0);
  uint32_t at = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    state.hitAt[i] = at;
    if (at < state.hits.size() && state.hits[at].object.get() == nodes[i].go) ++at;
  }
  state.hitAt[nodes.size()] = at;
  if (at != state.hits.size()) state.hitAt.clear();  // not in walk order: no subtree is laid out alone
}

// A widget whose pose, rectangle or taking of taps changed, while nothing came, went
// or switched on or off, is laid out again with its subtree alone when nothing else
// reads them: the layout of a subtree reads its own widgets and the rectangles and
// poses above it, and only a container reads its children (their sizes, for its fit
// and its arrangement), so the subtree grows to its parent while that has one. A
// scroll view reads its content and viewport wherever they are, so a subtree holding
// any part of one is not laid out alone. The rest of the canvas was a fixed point and
// none of its inputs changed, so a whole layout would write the same there: the
// subtree's layout gives what a whole one gives, its hits taking the place of those
// it gave before. One that changed something of its own is laid out again next frame,
// as a whole layout would be.
bool UISystem::LayoutChanged(Canvas& canvas, CanvasState& state) {
  bool activity = false;
  if (state.hitAt.empty() || !ChangedNodes(canvas, state.key, state.seen, changed_, activity)) return false;
  auto& nodes = state.key.nodes;
  roots_.clear();
  auto add = [&](uint32_t r) {
    while (r != 0 && (nodes[nodes[r].parent].marks & kHasGroup)) r = nodes[r].parent;
    roots_.push_back(r);
  };
  for (uint32_t i : changed_) add(i);
  for (uint32_t i : state.pending) add(i);
  if (roots_.empty()) {
    // Nothing differs (and nothing is pending): the key holds.
    state.seen = StampsNow();
    return true;
  }
  std::sort(roots_.begin(), roots_.end());
  size_t kept = 0;
  for (uint32_t r : roots_)
    if (kept == 0 || r >= nodes[roots_[kept - 1]].end) roots_[kept++] = r;
  roots_.resize(kept);
  for (uint32_t r : roots_) {
    if (r == 0) return false;
    for (uint32_t i = r; i < nodes[r].end; ++i)
      if (nodes[i].marks & kScrollPart) return false;
    // A widget coming into view may bring a scroll view (whose viewport may lie
    // anywhere); the key has none, so one in view now is new.
    if (activity && HasScroll(nodes[r].t)) return false;
  }
  // With widgets switched on or off the key is taken again after, as for a whole layout.
  const Stamps before = StampsNow();

  std::vector<uint32_t> pending;
  std::vector<uint32_t> above;
  for (uint32_t r : roots_) {
    // The clip the walk brings down to r: the viewports above it, outermost first.
    above.clear();
    for (uint32_t a = r; a != 0;) {
      a = nodes[a].parent;
      above.push_back(a);
    }
    bool clipped = false;
    Rect clip{};
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      const Key::Node& a = nodes[*it];
      if (!(a.marks & kViewport)) continue;
      clip = clipped ? clip.Intersect(a.rt->screenRect_) : a.rt->screenRect_;
      clipped = true;
    }
    const uint32_t end = nodes[r].end;
    if (!activity)
      for (uint32_t i = r; i < end; ++i) RetakeNode(state.key, i);  // the inputs before
    FitTree(nodes[r].t);
    const size_t mark = hits_.size();
    Walk walk;
    walk.Visit(*this, nodes[r].t, clipped, clip);
    partHits_.assign(hits_.begin() + static_cast<std::ptrdiff_t>(mark), hits_.end());
    hits_.resize(mark);
    bool same = true;
    if (!activity)
      for (uint32_t i = r; i < end; ++i) same = RetakeNode(state.key, i) && same;
    if (!same) pending.push_back(r);
    // Its hits in place of the ones it gave before.
    const uint32_t from = state.hitAt[r], to = state.hitAt[end];
    state.hits.erase(state.hits.begin() + from, state.hits.begin() + to);
    state.hits.insert(state.hits.begin() + from, partHits_.begin(), partHits_.end());
    const auto added = static_cast<uint32_t>(partHits_.size());
    for (uint32_t j = end; j < state.hitAt.size(); ++j) state.hitAt[j] = state.hitAt[j] - (to - from) + added;
    if (activity) continue;  // mapped below, with the new key
    uint32_t at = 0;
    for (uint32_t i = r; i < end; ++i) {
      state.hitAt[i] = from + at;
      if (at < added && partHits_[at].object.get() == nodes[i].go) ++at;
    }
    if (at != added) state.hitAt.clear();  // cannot happen; the next layout is a whole one
  }
  if (activity) {
    TakeKey(canvas, keyAfter_);
    state.seen = StampsNow();
    // Unsettled, it is the subtrees laid out now that are laid out again.
    if (!(state.seen == before)) pending = roots_;
    std::swap(state.key, keyAfter_);
    MapHits(state);
  } else {
    // The key holds: the nodes that differed were taken again after their layout, and
    // nothing else came, went or changed.
    state.seen = StampsNow();
  }
  state.pending = std::move(pending);
  if (state.hitAt.empty()) state.settled = false;
  return true;
}

// Kept hits name objects by handle: one released since (another object may sit at its
// address now, with the same key) means the canvas is laid out again.
bool UISystem::HitsAlive(const std::vector<Hit>& hits) {
  for (const Hit& h : hits)
    if (h.object.weak().expired()) return false;
  return true;
}

void UISystem::LayoutCanvas(Canvas& canvas, Walk& walk) {
  GameObject* root = canvas.gameObject();
  Transform& t = root->transform();
  t.MarkReadByLayout();
  // The canvas spans the screen: its centre at the screen centre, one reference
  // pixel = scaleFactor screen pixels, so world space is screen pixels.
  Vector2 screen = canvas.screenSize();
  float s = canvas.scaleFactor();
  Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (!(t.position() == centre)) t.setPosition(centre);
  Vector3 scale{s, s, 1};
  if (!(t.localScale() == scale)) t.setLocalScale(scale);

  FitTree(&t);
  std::vector<ScrollRect*> scrolls;
  if (root->activeInHierarchy()) CollectScrolls(&t, scrolls);
  for (ScrollRect* sr : scrolls) {
    if (!sr->enabled) continue;
    if (RectTransform* c = sr->content.get()) walk.contentOf[c] = sr;
    if (RectTransform* v = sr->viewRect()) walk.viewports.insert(v);
  }
  walk.Visit(*this, &t, false, Rect{});
}

void UISystem::Walk::Visit(UISystem& ui, Transform* t, bool clipped, Rect clip, const Rect* given) {
  t->MarkReadByLayout();
  GameObject* go = t->gameObject();
  const Parts& parts = ui.PartsOf(go);
  RectTransform* rt = FirstAlive(parts.rects);
  // This widget's rectangle, for its children: nothing the walk writes below here
  // (their positions and sizes) changes it.
  Rect own{};
  if (rt) {
    if (auto it = contentOf.find(rt); it != contentOf.end()) it->second->PlaceContent();
    if (given) {
      rt->ApplyLayoutIn(*given);
      own = rt->RectIn(*given);
    } else {
      rt->ApplyLayout();
      own = rt->rect();
    }
    rt->screenRect_ = rt->ScreenRectOf(own);
    for (LayoutGroup* group : parts.groups)
      if (!group->IsDestroyed() && group->enabled) group->Arrange();
    if (viewports.count(rt)) {
      clip = clipped ? clip.Intersect(rt->screenRect_) : rt->screenRect_;
      clipped = true;
    }
  }
  const Rect area = rt ? rt->screenRect_ : Rect{};
  // Wholly clipped: nothing to paint. Paint commands are only made for a draw list.
  const bool shown = !clipped || !area.Intersect(clip).empty();
  const bool paint = shown && ui.drawing_;
  const float textScale = paint ? t->lossyScale().y : 1.0f;

  bool hittable = false;
  for (const auto& [kind, c] : parts.widgets) {
    if (c->IsDestroyed() || !c->enabled || !rt) continue;
    if (kind == Parts::kImage) {
      auto* img = static_cast<Image*>(c);
      hittable = hittable || img->raycastTarget;
      if (!paint) continue;
      Color col = img->color;
      if (auto* b = FirstAlive(parts.buttons); b && b->enabled) {
        if (!b->interactable) {
          col = {col.r * kPressedShade, col.g * kPressedShade, col.b * kPressedShade, col.a * kDisabledAlpha};
        } else if (b->pressed()) {
          col = {col.r * kPressedShade, col.g * kPressedShade, col.b * kPressedShade, col.a};
        }
      }
      if (col.a <= 0) continue;
      UIDrawCommand cmd;
      cmd.kind = UIDrawCommand::Kind::Image;
      cmd.rect = area;
      cmd.clipped = clipped;
      cmd.clip = clip;
      cmd.color = col;
      cmd.sprite = img->sprite;
      cmd.fillMethod = img->fillMethod;
      cmd.fillAmount = img->EffectiveFill();
      cmd.fillOrigin = img->fillOrigin;
      cmd.fillClockwise = img->fillClockwise;
      cmd.source = go;
      if (cmd.fillMethod != FillMethod::None && cmd.fillAmount <= 0) continue;
      ui.drawList_.push_back(std::move(cmd));
    } else if (kind == Parts::kText) {
      auto* txt = static_cast<Text*>(c);
      hittable = hittable || txt->raycastTarget;
      if (!paint || txt->text.empty() || txt->color.a <= 0) continue;
      UIDrawCommand cmd;
      cmd.kind = UIDrawCommand::Kind::Text;
      cmd.rect = area;
      cmd.clipped = clipped;
      cmd.clip = clip;
      cmd.color = txt->color;
      cmd.text = ui.catalogue_ ? ui.catalogue_->Translate(txt->text) : txt->text;
      cmd.fontSize = static_cast<float>(txt->fontSize) * textScale;
      cmd.alignment = txt->alignment;
      cmd.bold = txt->bold;
      cmd.outline = txt->outline;
      cmd.outlineColor = txt->outlineColor;
      cmd.source = go;
      ui.drawList_.push_back(std::move(cmd));
    } else if (kind == Parts::kField) {
      auto* field = static_cast<InputField*>(c);
      hittable = true;  // a field takes taps even without a background image
      bool empty = field->text.empty();
      if (!paint || (empty && field->placeholder.empty() && !field->isFocused())) continue;
      UIDrawCommand cmd;
      cmd.kind = UIDrawCommand::Kind::Text;
      cmd.rect = area;
      cmd.clipped = clipped;
      cmd.clip = clip;
      cmd.color = empty && !field->isFocused() ? field->placeholderColor : field->textColor;
      if (empty && !field->isFocused())
        cmd.text = ui.catalogue_ ? ui.catalogue_->Translate(field->placeholder) : field->placeholder;
      else
        cmd.text = field->text;
      cmd.fontSize = static_cast<float>(field->fontSize) * textScale;
      cmd.alignment = field->alignment;
      cmd.caret = field->isFocused();
      cmd.source = go;
      ui.drawList_.push_back(std::move(cmd));
    } else {
      hittable = true;  // tappable on its own rectangle, picture or not
    }
  }
  if (hittable && rt && shown) ui.hits_.push_back(Hit{Ref<GameObject>(go), area, clipped, clip});
  // The gamepad highlight goes over the widget's own picture, under its children (a
  // caption, a tag on its corner) and under later widgets.
  if (paint && rt) {
    if (Component* h = ui.highlighted(); h && h->gameObject() == go) ui.AppendHighlight(*rt, clipped, clip);
  }

  // By index, not copied: the layout never re-parents, and a list that changed anyway
  // is not read past its end.
  const std::vector<Transform*>& children = t->children();
  for (size_t i = 0; i < children.size(); ++i)
    if (Transform* ch = children[i]; Visible(ch->gameObject()))
      Visit(ui, ch, clipped, clip, rt ? &own : given);
}

std::vector<UIDrawCommand> UISystem::BuildDrawList() {
  LayoutAll(true);
  return drawList_;
}

std::vector<GameObject*> UISystem::RaycastAll(Vector2 p) const {
  std::vector<GameObject*> out;
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    GameObject* g = it->object.get();
    if (!g || !g->activeInHierarchy()) continue;
    if (!it->rect.Contains(p)) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    out.push_back(g);
  }
  return out;
}

GameObject* UISystem::Raycast(Vector2 p) const {
  auto all = RaycastAll(p);
  return all.empty() ? nullptr : all.front();
}

void UISystem::Update() {
  // A focused field that went away loses the focus; one merely hidden ends its edit.
  if (InputField* f = focused_.get()) {
    if (!f->enabled || !f->gameObject()->activeInHierarchy()) Focus(nullptr);
  } else {
    focused_.reset();
  }
  Layout();
  ProcessPointer();
  ProcessPad();
}

void UISystem::CancelPress() {
  if (auto* b = dynamic_cast<Button*>(pressTarget_.get())) b->pressed_ = false;
  pressTarget_.reset();
}

void UISystem::ProcessPointer() {
  InputState& input = engine_.input();
  const InputSample& s = input.current();
  const bool down = s.pointerDown;
  const Vector2 p = s.pointer;
  const bool pressed = down && !prevDown_;
  const bool released = !down && prevDown_;
  prevDown_ = down;

  if (pressed) {
    padMode_ = false;  // the pointer is in use: the gamepad highlight goes
    highlight_.reset();
    CancelPress();
    pressScroll_.reset();
    dragging_ = false;
    pressActive_ = false;
    GameObject* hit = Raycast(p);
    Component* handler = hit ? PressHandlerOf(hit) : nullptr;
    // A tap anywhere but on the focused field ends its edit.
    if (focused_ && handler != focused_.get()) Focus(nullptr);
    if (hit) {
      pressActive_ = true;
      pressPos_ = lastPos_ = p;
      pressTarget_ = handler;
      pressScroll_ = ScrollOf(hit);
      if (auto* b = dynamic_cast<Button*>(handler)) b->pressed_ = b->IsClickable();
    }
  }
  if (!pressActive_) return;
  input.MarkUiHasPointer();

  if (down && !pressed) {
    if (ScrollRect* sr = pressScroll_.get()) {
      if (!dragging_ && (p - pressPos_).magnitude() > dragThreshold) {
        dragging_ = true;
        CancelPress();  // a drag is a scroll, not a tap
        sr->Drag(p - pressPos_);
      } else if (dragging_) {
        sr->Drag(p - lastPos_);
      }
    }
    lastPos_ = p;
  }
  if (released) {
    Component* target = pressTarget_.get();
    CancelPress();
    pressActive_ = false;
    dragging_ = false;
    pressScroll_.reset();
    if (!target) return;
    // Released over the same widget (the layout is this frame's).
    GameObject* over = Raycast(p);
    if (!over || PressHandlerOf(over) != target) return;
    if (auto* b = dynamic_cast<Button*>(target)) {
      b->Click();
    } else if (auto* t = dynamic_cast<Toggle*>(target)) {
      t->Click();
    } else if (auto* f = dynamic_cast<InputField*>(target)) {
      if (f->interactable) Focus(f);
    }
  }
}

Component* UISystem::highlighted() const {
  Component* c = highlight_.get();
  return padMode_ && c && !c->IsDestroyed() ? c : nullptr;
}

// A widget a tap could reach: the topmost hit at its centre is it (or its child). In a
// scroll view, where it may be scrolled out, the view's centre must be the view's.
bool UISystem::Reachable(Component* c) const {
  auto* rt = c->GetComponent<RectTransform>();
  if (!rt) return false;
  if (ScrollRect* sr = ScrollOf(c->gameObject())) {
    if (RectTransform* v = sr->viewRect()) {
      GameObject* hit = Raycast(v->screenRect().center());
      return hit && ScrollOf(hit) == sr;
    }
  }
  GameObject* hit = Raycast(rt->screenRect().center());
  return hit && PressHandlerOf(hit) == c;
}

// The buttons and toggles of a shown subtree that a tap could reach, in layout order.
void UISystem::CollectPadTargets(Transform* t, std::vector<Component*>& out) {
  for (const auto& [kind, c] : PartsOf(t->gameObject()).widgets)
    if (kind == Parts::kTappable && c->enabled && PadClickable(c) && Reachable(c)) out.push_back(c);
  for (Transform* ch : t->children())
    if (Visible(ch->gameObject())) CollectPadTargets(ch, out);
}

void UISystem::ProcessPad() {
  const InputSample& s = engine_.input().current();
  const bool moved = s.uiStep != 0 || s.uiPress > 0;
  if (!moved && !padMode_) return;
  Component* cur = highlight_.get();
  const bool shown = padMode_ && PadClickable(cur) && Reachable(cur);
  padMode_ = true;
  if (shown && !moved) return;

  std::vector<Component*> targets;
  for (Canvas* c : Canvases())
    if (c->gameObject()->activeInHierarchy()) CollectPadTargets(c->transform(), targets);
  if (targets.empty()) {
    highlight_.reset();
    return;
  }
  Component* next = nullptr;
  auto it = std::find(targets.begin(), targets.end(), cur);
  if (!shown || it == targets.end()) {
    // Nothing shown yet, or the screen changed: the highlight comes up on this screen's
    // first button (its last for a step back) and nothing moves or clicks yet.
    next = s.uiStep < 0 ? targets.back() : targets.front();
  } else {
    const int n = static_cast<int>(targets.size());
    const int i = static_cast<int>(it - targets.begin());
    next = targets[static_cast<size_t>(((i + s.uiStep) % n + n) % n)];
  }
  highlight_ = next;
  // Scrolled out of its view: scroll the view until the whole widget shows.
  if (ScrollRect* sr = ScrollOf(next->gameObject()); sr && sr->viewRect()) {
    const Rect view = sr->viewRect()->screenRect();
    const Rect r = next->GetComponent<RectTransform>()->screenRect();
    Vector2 d{0, 0};
    if (r.y < view.y)
      d.y = view.y - r.y;
    else if (r.yMax() > view.yMax())
      d.y = view.yMax() - r.yMax();
    if (r.x < view.x)
      d.x = view.x - r.x;
    else if (r.xMax() > view.xMax())
      d.x = view.xMax() - r.xMax();
    if (d.x != 0 || d.y != 0) sr->Drag(d);
  }
  if (!shown || it == targets.end() || s.uiPress <= 0 || s.uiStep != 0) return;
  if (auto* b = dynamic_cast<Button*>(next))
    b->Click();
  else if (auto* t = dynamic_cast<Toggle*>(next))
    t->Click();
}

void UISystem::AppendHighlight(const RectTransform& rt, bool clipped, Rect clip) {
  const float s = std::fabs(rt.transform()->lossyScale().y);
  const Rect r = rt.screenRect();
  UIDrawCommand cmd;
  cmd.kind = UIDrawCommand::Kind::Image;
  cmd.source = rt.gameObject();
  cmd.clipped = clipped;
  cmd.clip = clip;
  // A frame of four bars reaching from out past the edge to inside it.
  auto frame = [&](float out, float width, Color colour) {
    const Rect o{r.x - out, r.y - out, r.width + 2 * out, r.height + 2 * out};
    const float w = std::min({width, o.width * 0.5f, o.height * 0.5f});
    cmd.color = colour;
    for (const Rect& bar :
         {Rect{o.x, o.y, o.width, w}, Rect{o.x, o.yMax() - w, o.width, w},
          Rect{o.x, o.y + w, w, o.height - 2 * w}, Rect{o.xMax() - w, o.y + w, w, o.height - 2 * w}}) {
      cmd.rect = bar;
      drawList_.push_back(cmd);
    }
  };
  frame((kHighlightWidth * 0.5f + kHighlightRim) * s, kHighlightRim * s, kHighlightRimColour);
  frame(kHighlightWidth * 0.5f * s, kHighlightWidth * s, kHighlightColour);
}

void UISystem::Focus(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) {
    if (field) field->focused_ = true;
    return;
  }
  focused_ = field;
  if (field) field->focused_ = true;
  if (old) old->EndEdit();
}

InputField* UISystem::focused() const { return focused_.get(); }

void UISystem::TypeText(const std::string& utf8) {
  if (InputField* f = focused_.get()) f->Append(utf8);
}

void UISystem::Backspace() {
  if (InputField* f = focused_.get()) f->Backspace();
}

void UISystem::Submit() {
  if (focused_) Focus(nullptr);
}

}  // namespace isle
