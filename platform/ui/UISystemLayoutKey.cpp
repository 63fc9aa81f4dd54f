// The key of a canvas's layout inputs (see UISystem.h): floats by their bits, so any
// change, a sign of zero or a NaN included, changes the key.
#include <bit>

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
// Room for n more words at the end of out (the key is built once a frame for every
// widget, so its words are written in blocks rather than one push at a time).
uint32_t* Grow(std::vector<uint32_t>& out, size_t n) {
  const size_t at = out.size();
  out.resize(at + n);
  return out.data() + at;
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

void PoseWords(const Transform& t, uint32_t* w) {
  const Vector3 p = t.localPosition();
  const Quaternion q = t.localRotation();
  const Vector3 s = t.localScale();
  w[0] = Bits(p.x);
  w[1] = Bits(p.y);
  w[2] = Bits(p.z);
  w[3] = Bits(q.x);
  w[4] = Bits(q.y);
  w[5] = Bits(q.z);
  w[6] = Bits(q.w);
  w[7] = Bits(s.x);
  w[8] = Bits(s.y);
  w[9] = Bits(s.z);
}

void RectWords(const RectTransform* r, const Vector3& written, bool hasWritten, uint32_t* w) {
  w[0] = Bits(r->anchorMin.x);
  w[1] = Bits(r->anchorMin.y);
  w[2] = Bits(r->anchorMax.x);
  w[3] = Bits(r->anchorMax.y);
  w[4] = Bits(r->pivot.x);
  w[5] = Bits(r->pivot.y);
  w[6] = Bits(r->anchoredPosition.x);
  w[7] = Bits(r->anchoredPosition.y);
  w[8] = Bits(r->sizeDelta.x);
  w[9] = Bits(r->sizeDelta.y);
  w[10] = Bits(written.x);
  w[11] = Bits(written.y);
  w[12] = Bits(written.z);
  w[13] = hasWritten ? 1u : 0u;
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
  for (const Transform* t = root->transform().parent(); t; t = t->parent()) PoseWords(*t, Grow(out, 10));
}
}  // namespace

void UISystem::TakeKey(Canvas& canvas, Key& key) {
  key.head.clear();
  key.nodes.clear();
  key.comps.clear();
  key.kids.clear();
  key.words.clear();
  key.complete = true;
  HeadWords(canvas, key.head);
  GameObject* root = canvas.gameObject();
  TakeTreeKey(&root->transform(), root, key);
}

void UISystem::TakeTreeKey(Transform* t, const GameObject* root, Key& key) {
  GameObject* go = t->gameObject();
  const Parts& parts = PartsOf(go);
  Key::Node n;
  n.t = t;
  n.go = go;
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
  const uint32_t kids = n.kids, kidCount = n.kidCount;
  key.nodes.push_back(n);
  for (uint32_t i = kids; i < kids + kidCount; ++i) {
    const Key::Kid kid = key.kids[i];
    if (kid.flags == 2u) TakeTreeKey(kid.t, root, key);  // shown: active, not destroyed
  }
}

UISystem::Stamps UISystem::StampsNow() const {
  const World& w = engine_.world();
  return Stamps{w.activityStamp(), w.structureStamp(), w.destroyStamp(), WatchedChanges::count};
}

bool UISystem::KeyHolds(Canvas& canvas, const Key& key, Stamps& seen) {
  if (!key.complete || key.nodes.empty()) return false;
  GameObject* root = canvas.gameObject();
  scratch_.clear();
  HeadWords(canvas, scratch_);
  if (scratch_ != key.head) return false;
  if (key.nodes.front().t != &root->transform()) return false;
  const Stamps now = StampsNow();
  // With the counters where they were, every object and component is still there,
  // with the same activity and enabled flags: the plain fields are what may differ.
  const bool same = now == seen;
  // In walk order: a node's children are checked (by address) before the node is
  // read, so every transform read is one that is still there.
  uint32_t pose[10], rect[14];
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
    PoseWords(*n.t, pose);
    if (!SameWords(pose, n.pose, 10)) return false;
    if (n.rt) {
      RectWords(n.rt, n.rt->written_, n.rt->hasWritten_, rect);
      if (!SameWords(rect, n.rect, 14)) return false;
    }
    if (n.wordCount) {
      scratch_.clear();
      bool complete = true;
      SettingWords(kc, n.compCount, root, scratch_, complete);
      if (!complete || scratch_.size() != n.wordCount ||
          !SameWords(scratch_.data(), key.words.data() + n.words, n.wordCount))
        return false;
    }
    const auto& kids = n.t->children();
    if (kids.size() != n.kidCount) return false;
    const Key::Kid* kk = key.kids.data() + n.kids;
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i] != kk[i].t || (!same && KidFlags(kids[i]->gameObject()) != kk[i].flags)) return false;
  }
  seen = now;
  return true;
}

}  // namespace isle
