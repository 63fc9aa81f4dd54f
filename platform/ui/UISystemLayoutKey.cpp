// The key of a canvas's layout inputs (see UISystem.h): plain 32-bit words, floats by
// their bits, so any change, a sign of zero or a NaN included, changes the key.
#include <bit>

#include "platform/Engine.h"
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

void PutPose(std::vector<uint32_t>& out, const Transform& t) {
  const Vector3 p = t.localPosition();
  const Quaternion q = t.localRotation();
  const Vector3 s = t.localScale();
  uint32_t* w = Grow(out, 10);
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

}  // namespace

bool UISystem::AppendLayoutKey(Canvas& canvas, std::vector<uint32_t>& out) {
  GameObject* root = canvas.gameObject();
  Put(out, canvas.screenSize());
  Put(out, canvas.referenceResolution);
  Put(out, canvas.matchWidthOrHeight);
  out.push_back(root->activeInHierarchy() ? 1u : 0u);
  // Transforms above the canvas move its widgets on screen too.
  for (const Transform* t = root->transform().parent(); t; t = t->parent()) PutPose(out, *t);
  bool complete = true;
  AppendTreeKey(&root->transform(), root, out, complete);
  return complete;
}

void UISystem::AppendTreeKey(Transform* t, const GameObject* root, std::vector<uint32_t>& out,
                             bool& complete) {
  GameObject* go = t->gameObject();
  Put(out, go);
  PutPose(out, *t);
  const Parts& parts = PartsOf(go);
  // The widget components only: the game's own scripts on a widget do not lay it out.
  // Each by its address and classes, so a component that came or went (even one
  // taking the address of another) changes the key.
  const size_t n = parts.keyed.size();
  uint32_t* w = Grow(out, 1 + 3 * n);
  *w++ = static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const Component* c = parts.keyed[i];
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c));
    *w++ = static_cast<uint32_t>(bits);
    *w++ = static_cast<uint32_t>(bits >> 32);
    *w++ = (c->IsDestroyed() ? 1u : 0u) | (c->enabled ? 2u : 0u) | (parts.keyedKinds[i] << 2);
  }
  for (const RectTransform* r : parts.rects) {
    w = Grow(out, 14);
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
    w[10] = Bits(r->written_.x);
    w[11] = Bits(r->written_.y);
    w[12] = Bits(r->written_.z);
    w[13] = r->hasWritten_ ? 1u : 0u;
  }
  KeyVisitor fields(out);
  for (LayoutGroup* g : parts.groups) g->Reflect(fields);
  for (const LayoutElement* e : parts.elements) out.push_back(e->ignoreLayout ? 1u : 0u);
  for (const ScrollRect* sr : parts.scrolls) {
    const RectTransform* content = sr->content.get();
    const RectTransform* view = sr->viewRect();
    Put(out, content);
    Put(out, view);
    out.push_back((sr->horizontal ? 1u : 0u) | (sr->vertical ? 2u : 0u));
    Put(out, sr->normalizedPosition);
    if (!Inside(content, root) || !Inside(view, root)) complete = false;
  }
  for (const auto& [kind, c] : parts.widgets)
    if (kind == Parts::kImage || kind == Parts::kText)
      out.push_back(static_cast<const Graphic*>(c)->raycastTarget ? 1u : 0u);
  out.push_back(static_cast<uint32_t>(t->children().size()));
  for (Transform* ch : t->children()) {
    GameObject* g = ch->gameObject();
    const bool shown = !g->IsDestroyed() && g->activeSelf();
    out.push_back((g->IsDestroyed() ? 1u : 0u) | (g->activeSelf() ? 2u : 0u));
    if (shown) AppendTreeKey(ch, root, out, complete);
  }
}

}  // namespace isle
