// The key of a canvas's layout inputs (see UISystem.h): floats by their bits, so any
// change, a sign of zero or a NaN included, changes the key.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Reflect.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UISystem.h"

namespace isle {

namespace {

void Put(std::vector<uint32_t>& out, float f) { out.push_back(std::bit_cast<uint32_t>(f)); }
void Put(std::vector<uint32_t>& out, Vector2 v) {
  Put(out, v.x);
  Put(out, v.y);
}
void Put(std::vector<uint32_t>& out, Vector3 v) {
  Put(out, v.x);
  Put(out, v.y);
  Put(out, v.z);
}
void Put(std::vector<uint32_t>& out, const void* p) {
  const auto bits = reinterpret_cast<uintptr_t>(p);
  out.push_back(static_cast<uint32_t>(bits));
  out.push_back(static_cast<uint32_t>(static_cast<uint64_t>(bits) >> 32));
}
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Every number a component gives its scene file, for the layout settings of the
// containers (whatever fields a kind of container has); texts are left out.
class KeyVisitor : public FieldVisitor {
 public:
  explicit KeyVisitor(std::vector<uint32_t>& out) : out_(out) {}
  void Field(const char*, int& v) override { out_.push_back(static_cast<uint32_t>(v)); }
  void Field(const char*, float& v) override { Put(out_, v); }
  void Field(const char*, bool& v) override { out_.push_back(v ? 1u : 0u); }
  void Field(const char*, std::string&) override {}
  void Field(const char*, Vector2& v) override { Put(out_, v); }
  void Field(const char*, Vector3& v) override { Put(out_, v); }
  void Field(const char*, Color& v) override {
    Put(out_, v.r);
    Put(out_, v.g);
    Put(out_, v.b);
    Put(out_, v.a);
  }
  void Field(const char*, std::vector<int>& v) override {
    for (int i : v) out_.push_back(static_cast<uint32_t>(i));
  }
  void Field(const char*, std::vector<float>& v) override {
    for (float f : v) Put(out_, f);
  }
  void Field(const char*, std::vector<std::string>&) override {}
  void Field(const char*, std::vector<Vector3>& v) override {
    for (const Vector3& p : v) Put(out_, p);
  }

 protected:
  void ObjectRef(const char*, std::function<void(GameObject*)>) override {}
  void ObjectRefList(const char*, std::function<void(const std::vector<GameObject*>&)>) override {}

 private:
  std::vector<uint32_t>& out_;
};

bool Inside(const Component* c, const GameObject* root) {
  if (!c) return true;
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

// The widget classes a key reads (the bits of UISystem.cpp's kinds).
constexpr unsigned kGroupBit = 2, kScrollBit = 4, kElementBit = 16, kImageBit = 32, kTextBit = 64;

// Two floats' bits as one word.
uint64_t Pair(float a, float b) {
  return static_cast<uint64_t>(Bits(a)) | (static_cast<uint64_t>(Bits(b)) << 32);
}
uint64_t Pair(Vector2 v) { return std::bit_cast<uint64_t>(v); }

// The first two floats of a value, as one word.
template <class T>
uint64_t Head(const T& v) {
  uint64_t w;
  std::memcpy(&w, &v, sizeof w);
  return w;
}

void PoseWords(const Transform& t, uint64_t* w) {
  const Vector3 p = t.localPosition();
  const Quaternion q = t.localRotation();
  const Vector3 s = t.localScale();
  w[0] = Head(p);
  w[1] = Pair(p.z, s.z);
  w[2] = Head(q);
  w[3] = Pair(q.z, q.w);
  w[4] = Head(s);
}

void RectWords(const RectTransform* r, const Vector3& written, bool hasWritten, uint64_t* w) {
  w[0] = Pair(r->anchorMin);
  w[1] = Pair(r->anchorMax);
  w[2] = Pair(r->pivot);
  w[3] = Pair(r->anchoredPosition);
  w[4] = Pair(r->sizeDelta);
  w[5] = Head(written);
  w[6] = static_cast<uint64_t>(Bits(written.z)) | (hasWritten ? uint64_t{1} << 32 : 0);
}

template <size_t N>
bool SameWords(const uint64_t (&a)[N], const uint64_t (&b)[N]) {
  uint64_t d = 0;
  for (size_t i = 0; i < N; ++i) d |= a[i] ^ b[i];
  return d == 0;
}

bool SameWords(const uint32_t* a, const uint32_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

unsigned CompFlags(const Component* c, unsigned kinds) {
  if (!kinds) return 0u;
  unsigned f = (c->IsDestroyed() ? 1u : 0u) | (c->enabled ? 2u : 0u);
  if ((kinds & (kImageBit | kTextBit)) && static_cast<const Graphic*>(c)->raycastTarget) f |= 4u;
  return f;
}

unsigned KidFlags(const GameObject* g) { return (g->IsDestroyed() ? 1u : 0u) | (g->activeSelf() ? 2u : 0u); }

// The settings of one object's containers, layout marks and scroll views (all their
// numbers; texts are left out), from its components in order.
template <class Comps>
void SettingWords(const Comps& comps, size_t n, const GameObject* root, std::vector<uint32_t>& out,
                  bool& complete) {
  KeyVisitor fields(out);
  for (size_t i = 0; i < n; ++i)
    if (comps[i].kinds & kGroupBit) static_cast<LayoutGroup*>(comps[i].c)->Reflect(fields);
  for (size_t i = 0; i < n; ++i)
    if (comps[i].kinds & kElementBit)
      out.push_back(static_cast<LayoutElement*>(comps[i].c)->ignoreLayout ? 1u : 0u);
  for (size_t i = 0; i < n; ++i) {
    if (!(comps[i].kinds & kScrollBit)) continue;
    const auto* sr = static_cast<const ScrollRect*>(comps[i].c);
    const RectTransform* content = sr->content.get();
    const RectTransform* view = sr->viewRect();
    Put(out, content);
    Put(out, view);
    out.push_back((sr->horizontal ? 1u : 0u) | (sr->vertical ? 2u : 0u));
    Put(out, sr->normalizedPosition);
    if (!Inside(content, root) || !Inside(view, root)) complete = false;
  }
}

constexpr unsigned kSettingBits = kGroupBit | kElementBit | kScrollBit;

void HeadWords(Canvas& canvas, std::vector<uint32_t>& out) {
  GameObject* root = canvas.gameObject();
  Put(out, canvas.screenSize());
  Put(out, canvas.referenceResolution);
  Put(out, canvas.matchWidthOrHeight);
  out.push_back(root->activeInHierarchy() ? 1u : 0u);
  // Transforms above the canvas move its widgets on screen too.
  for (const Transform* t = root->transform().parent(); t; t = t->parent()) {
    uint64_t w[5];
    PoseWords(*t, w);
    for (uint64_t x : w) {
      out.push_back(static_cast<uint32_t>(x));
      out.push_back(static_cast<uint32_t>(x >> 32));
    }
  }
}
}  // namespace

void UISystem::TakeKey(Canvas& canvas, Key& key) {
  key.head.clear();
  key.nodes.clear();
  key.comps.clear();
  key.kids.clear();
  key.words.clear();
  key.withSettings.clear();
  key.switches.clear();
  key.complete = true;
  HeadWords(canvas, key.head);
  key.destroyedKid = false;
  key.hasScroll = false;
  GameObject* root = canvas.gameObject();
  TakeTreeKey(&root->transform(), root, key, 0);
  // The parts of scroll views: what a subtree laid out alone must not hold. The walk
  // only clips with the views of an active canvas.
  const bool active = root->activeInHierarchy();
  for (uint32_t i = 0; i < key.nodes.size(); ++i)
    if (key.nodes[i].wordCount) key.withSettings.push_back(i);
  for (const Key::Comp& kc : key.comps)
    if (kc.kinds) key.switches.push_back(&kc.c->enabled);
  std::sort(key.switches.begin(), key.switches.end());
  for (Key::Node& n : key.nodes) {
    for (uint32_t i = n.comps; i < n.comps + n.compCount; ++i) {
      const Key::Comp& kc = key.comps[i];
      if (!(kc.kinds & kScrollBit)) continue;
      n.marks |= kScrollPart;
      key.hasScroll = true;
      const auto* sr = static_cast<const ScrollRect*>(kc.c);
      const RectTransform* content = sr->content.get();
      const RectTransform* view = sr->viewRect();
      const bool clips = active && !sr->IsDestroyed() && sr->enabled;
      for (Key::Node& m : key.nodes) {
        if (!m.rt) continue;
        if (m.rt == content || m.rt == view) m.marks |= kScrollPart;
        if (clips && m.rt == view) m.marks |= kViewport;
      }
    }
  }
}

void UISystem::TakeTreeKey(Transform* t, const GameObject* root, Key& key, uint32_t parent) {
  GameObject* go = t->gameObject();
  const Parts& parts = PartsOf(go);
  Key::Node n;
  n.t = t;
  n.go = go;
  t->MarkReadByLayout();
  PoseWords(*t, n.pose);
  for (RectTransform* r : parts.rects)
    if (!r->IsDestroyed()) {
      n.rt = r;
      break;
    }
  if (n.rt) RectWords(n.rt, n.rt->written_, n.rt->hasWritten_, n.rect);
  // Every component (the game's own scripts only by address and class: they do not
  // lay the widget out), so one that came or went, even at another's address, counts.
  n.comps = static_cast<uint32_t>(key.comps.size());
  size_t j = 0;
  for (const auto& comp : go->components()) {
    Component* c = comp.get();
    unsigned kinds = 0;
    if (j < parts.keyed.size() && parts.keyed[j] == c) kinds = parts.keyedKinds[j++];
    key.comps.push_back(Key::Comp{c, &typeid(*c), kinds, CompFlags(c, kinds)});
  }
  n.compCount = static_cast<uint32_t>(key.comps.size()) - n.comps;
  n.words = static_cast<uint32_t>(key.words.size());
  if (parts.groups.size() + parts.elements.size() + parts.scrolls.size())
    SettingWords(key.comps.data() + n.comps, n.compCount, root, key.words, key.complete);
  n.wordCount = static_cast<uint32_t>(key.words.size()) - n.words;
  n.kids = static_cast<uint32_t>(key.kids.size());
  for (Transform* ch : t->children()) key.kids.push_back(Key::Kid{ch, KidFlags(ch->gameObject())});
  n.kidCount = static_cast<uint32_t>(key.kids.size()) - n.kids;
  if (!parts.groups.empty()) n.marks |= kHasGroup;
  const uint32_t kids = n.kids, kidCount = n.kidCount;
  const auto self = static_cast<uint32_t>(key.nodes.size());
  n.parent = parent;
  key.nodes.push_back(n);
  for (uint32_t i = kids; i < kids + kidCount; ++i) {
    const Key::Kid kid = key.kids[i];
    if (kid.flags & 1u) key.destroyedKid = true;
    if (kid.flags == 2u) TakeTreeKey(kid.t, root, key, self);  // shown: active, not destroyed
  }
  key.nodes[self].end = static_cast<uint32_t>(key.nodes.size());
}

UISystem::Stamps UISystem::StampsNow() const {
  const World& w = engine_.world();
  return Stamps{w.activityStamp(), w.structureStamp(), w.destroyStamp(), WatchedChanges::count,
                LayoutChanges::count};
}

bool UISystem::KeyHolds(Canvas& canvas, const Key& key, Stamps& seen, bool scanLater) {
  if (!key.complete || key.nodes.empty()) return false;
  GameObject* root = canvas.gameObject();
  scratch_.clear();
  HeadWords(canvas, scratch_);
  if (scratch_ != key.head) return false;
  if (key.nodes.front().t != &root->transform()) return false;
  const Stamps now = StampsNow();
  // The enabled flags changed since seen: none of them is one of the key's.
  auto switchesHeld = [&] {
    bool held = true;
    const bool known = WatchedChanges::Since(seen.watched, [&](const void* field) {
      held = held && !std::binary_search(key.switches.begin(), key.switches.end(), field);
    });
    return known && held;
  };
  if (now.layout == seen.layout && (now.watched == seen.watched || switchesHeld())) {
    // Nothing of the canvas came, went or switched, no widget moved or was set: only
    // the settings of containers and scroll views are plain fields that may differ.
    for (uint32_t i : key.withSettings)
      if (!SameSettings(key, key.nodes[i], root)) return false;
    seen = now;
    return true;
  }
  // With the counters where they were, every object and component is still there,
  // with the same activity and enabled flags: the plain fields are what may differ,
  // and the walk that looks for the widgets that changed (ChangedNodes) reads them.
  const bool same = now.SameObjects(seen);
  if (same && scanLater) return false;
  // In walk order: a node's children are checked (by address) before the node is
  // read, so every transform read is one that is still there.
  for (const Key::Node& n : key.nodes) {
    const Key::Comp* kc = key.comps.data() + n.comps;
    if (same) {
      for (uint32_t i = 0; i < n.compCount; ++i)
        if ((kc[i].kinds & (kImageBit | kTextBit)) &&
            static_cast<const Graphic*>(kc[i].c)->raycastTarget != ((kc[i].flags & 4u) != 0))
          return false;
    } else {
      const GameObject* go = n.t->gameObject();
      if (go != n.go) return false;
      const auto& comps = go->components();
      if (comps.size() != n.compCount) return false;
      for (size_t i = 0; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        if (c != kc[i].c || &typeid(*c) != kc[i].type || CompFlags(c, kc[i].kinds) != kc[i].flags)
          return false;
      }
    }
    if (!SamePlace(n) || !SameSettings(key, n, root)) return false;
    const auto& kids = n.t->children();
    if (kids.size() != n.kidCount) return false;
    const Key::Kid* kk = key.kids.data() + n.kids;
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i] != kk[i].t || (!same && KidFlags(kids[i]->gameObject()) != kk[i].flags)) return false;
  }
  seen = now;
  return true;
}

bool UISystem::ChangedNodes(Canvas& canvas, const Key& key, const Stamps& seen, std::vector<uint32_t>& out,
                            bool& activity) {
  out.clear();
  const Stamps now = StampsNow();
  activity = now.activity != seen.activity;
  if (!key.complete || key.destroyedKid || key.nodes.empty() || now.structure != seen.structure ||
      now.destroyed != seen.destroyed || now.watched != seen.watched || (activity && key.hasScroll))
    return false;
  GameObject* root = canvas.gameObject();
  scratch_.clear();
  HeadWords(canvas, scratch_);
  if (scratch_ != key.head || key.nodes.front().t != &root->transform()) return false;
  for (uint32_t at = 0; at < key.nodes.size(); ++at) {
    const Key::Node& n = key.nodes[at];
    const Key::Comp* kc = key.comps.data() + n.comps;
    bool changed = false;
    for (uint32_t i = 0; i < n.compCount; ++i)
      if ((kc[i].kinds & (kImageBit | kTextBit)) &&
          static_cast<const Graphic*>(kc[i].c)->raycastTarget != ((kc[i].flags & 4u) != 0))
        changed = true;
    if (!SamePlace(n)) changed = true;
    if (!SameSettings(key, n, root)) return false;
    const auto& kids = n.t->children();
    if (kids.size() != n.kidCount) return false;
    const Key::Kid* kk = key.kids.data() + n.kids;
    for (size_t i = 0; i < kids.size(); ++i) {
      if (kids[i] != kk[i].t) return false;
      if (activity && KidFlags(kids[i]->gameObject()) != kk[i].flags) changed = true;
    }
    if (changed) out.push_back(at);
  }
  return true;
}

bool UISystem::SamePlace(const Key::Node& n) {
  uint64_t pose[5], rect[7];
  PoseWords(*n.t, pose);
  if (!SameWords(pose, n.pose)) return false;
  if (!n.rt) return true;
  RectWords(n.rt, n.rt->written_, n.rt->hasWritten_, rect);
  return SameWords(rect, n.rect);
}

bool UISystem::SameSettings(const Key& key, const Key::Node& n, const GameObject* root) {
  if (!n.wordCount) return true;
  scratch_.clear();
  bool complete = true;
  SettingWords(key.comps.data() + n.comps, n.compCount, root, scratch_, complete);
  return complete && scratch_.size() == n.wordCount &&
         SameWords(scratch_.data(), key.words.data() + n.words, n.wordCount);
}

bool UISystem::RetakeNode(Key& key, uint32_t i) {
  Key::Node& n = key.nodes[i];
  uint64_t pose[5], rect[7] = {};
  PoseWords(*n.t, pose);
  if (n.rt) RectWords(n.rt, n.rt->written_, n.rt->hasWritten_, rect);
  bool same = SameWords(pose, n.pose) && SameWords(rect, n.rect);
  std::copy(std::begin(pose), std::end(pose), std::begin(n.pose));
  std::copy(std::begin(rect), std::end(rect), std::begin(n.rect));
  for (uint32_t c = n.comps; c < n.comps + n.compCount; ++c) {
    Key::Comp& kc = key.comps[c];
    const unsigned f = CompFlags(kc.c, kc.kinds);
    same = same && f == kc.flags;
    kc.flags = f;
  }
  return same;
}

}  // namespace isle
