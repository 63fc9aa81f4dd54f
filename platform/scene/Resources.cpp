#include "platform/Resources.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/ComponentRegistry.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/World.h"

namespace isle {

using json = nlohmann::json;
// Keys are looked up as views: a plain text key is measured anew at every comparison
// of the search.
using namespace std::string_view_literals;

namespace {

struct PendingRef {
  int id;
  std::function<void(GameObject*)> assign;
};
struct PendingRefList {
  std::vector<int> ids;
  std::function<void(const std::vector<GameObject*>&)> assign;
};

// Ids and references of one file (a scene or one template instance).
struct FileContext {
  std::string label;
  // The label of a template instance, named only when it has something to say (a
  // template is built many times, and naming it builds its full path).
  const Resources* templateOf = nullptr;
  const std::string* templatePath = nullptr;
  std::map<int, GameObject*> ids;
  std::vector<PendingRef> refs;
  std::vector<PendingRefList> refLists;
  // Warnings already given for this file (a template is built many times; it warns
  // once); null: every warning is given.
  std::set<std::string>* warned = nullptr;

  void Warn(const std::string& text) {
    if (warned && !warned->insert(text).second) return;
    if (label.empty() && templateOf)
      label = "template " + *templatePath + " (" +
              templateOf->AssetPath("templates/" + *templatePath + ".json") + ")";
    Log::Warning(label + ": " + text);
  }

  void Resolve() {
    auto find = [this](int id) -> GameObject* {
      auto it = ids.find(id);
      if (it == ids.end()) {
        Warn("reference to unknown id " + std::to_string(id));
        return nullptr;
      }
      return it->second;
    };
    for (auto& r : refs) r.assign(find(r.id));
    for (auto& r : refLists) {
      std::vector<GameObject*> gos;
      for (int id : r.ids) gos.push_back(find(id));
      r.assign(gos);
    }
  }
};

bool ReadVec(const json& j, float* out, int n) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

class JsonReader final : public FieldVisitor {
 public:
  JsonReader(const json& data, FileContext& ctx, const std::string& type)
      : data_(data), ctx_(ctx), type_(type) {
    // A component entry holds a few of the fields its type reads: those are listed
    // once, and each field read looks through the list (lengths first); a larger
    // entry is searched.
    const json::object_t& fields = data_.get_ref<const json::object_t&>();
    if (fields.size() <= kListed)
      for (const auto& [k, v] : fields) listed_[count_++] = {k.data(), k.size(), &v};
    else
      count_ = -1;
  }

  void Field(const char* name, int& v) override {
    if (auto* j = Get(name)) {
      if (j->is_number())
        v = static_cast<int>(j->get<double>());
      else if (j->is_boolean())
        v = j->get<bool>() ? 1 : 0;
      else
        Bad(name);
    }
  }
  void Field(const char* name, float& v) override {
    if (auto* j = Get(name)) {
      if (j->is_number())
        v = j->get<float>();
      else
        Bad(name);
    }
  }
  void Field(const char* name, bool& v) override {
    if (auto* j = Get(name)) {
      if (j->is_boolean())
        v = j->get<bool>();
      else if (j->is_number())
        v = j->get<double>() != 0;
      else
        Bad(name);
    }
  }
  void Field(const char* name, std::string& v) override {
    if (auto* j = Get(name)) {
      if (j->is_string())
        v = j->get<std::string>();
      else
        Bad(name);
    }
  }
  void Field(const char* name, Vector2& v) override {
    if (auto* j = Get(name)) {
      float f[2];
      if (ReadVec(*j, f, 2))
        v = {f[0], f[1]};
      else
        Bad(name);
    }
  }
  void Field(const char* name, Vector3& v) override {
    if (auto* j = Get(name)) {
      float f[3];
      if (ReadVec(*j, f, 3))
        v = {f[0], f[1], f[2]};
      else
        Bad(name);
    }
  }
  void Field(const char* name, Color& v) override {
    if (auto* j = Get(name)) {
      float f[4] = {1, 1, 1, 1};
      if (j->is_string())
        v = Color::FromHex(j->get<std::string>());
      else if (ReadVec(*j, f, 4) || ReadVec(*j, f, 3))
        v = {f[0], f[1], f[2], f[3]};
      else
        Bad(name);
    }
  }
  void Field(const char* name, std::vector<int>& v) override { List(name, v); }
  void Field(const char* name, std::vector<float>& v) override { List(name, v); }
  void Field(const char* name, std::vector<std::string>& v) override { List(name, v); }
  void Field(const char* name, std::vector<Vector3>& v) override {
    if (auto* j = Get(name)) {
      if (!j->is_array()) return Bad(name);
      v.clear();
      for (auto& e : *j) {
        float f[3];
        if (!ReadVec(e, f, 3)) return Bad(name);
        v.push_back({f[0], f[1], f[2]});
      }
    }
  }

 protected:
  void ObjectRef(const char* name, std::function<void(GameObject*)> assign) override {
    if (auto* j = Get(name)) {
      if (j->is_null()) return;
      if (!j->is_object() || !j->contains("ref") || !(*j)["ref"sv].is_number_integer()) return Bad(name);
      ctx_.refs.push_back({(*j)["ref"sv].get<int>(), std::move(assign)});
    }
  }
  void ObjectRefList(const char* name, std::function<void(const std::vector<GameObject*>&)> assign) override {
    if (auto* j = Get(name)) {
      if (!j->is_array()) return Bad(name);
      PendingRefList list{{}, std::move(assign)};
      for (auto& e : *j) {
        if (!e.is_object() || !e.contains("ref"sv) || !e["ref"sv].is_number_integer()) return Bad(name);
        list.ids.push_back(e["ref"sv].get<int>());
      }
      ctx_.refLists.push_back(std::move(list));
    }
  }

 private:
  const json* Get(const char* name) const {
    const std::string_view key(name);
    if (count_ >= 0) {
      for (int i = 0; i < count_; ++i)
        if (listed_[i].size == key.size() && std::string_view(listed_[i].key, listed_[i].size) == key)
          return listed_[i].value;
      return nullptr;
    }
    const json::object_t& fields = data_.get_ref<const json::object_t&>();
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
  }
  void Bad(const char* name) {
    ctx_.Warn("field " + type_ + "." + name + " has the wrong type; default kept");
  }
  template <class T>
  void List(const char* name, std::vector<T>& v) {
    if (auto* j = Get(name)) {
      try {
        v = j->get<std::vector<T>>();
      } catch (const json::exception&) {
        Bad(name);
      }
    }
  }
  const json& data_;
  FileContext& ctx_;
  const std::string& type_;  // outlives the reader: a text of the document read
  static constexpr size_t kListed = 8;
  struct Listed {
    const char* key;
    size_t size;
    const json* value;
  };
  std::array<Listed, kListed> listed_{};
  int count_ = 0;  // -1: the entry is searched
};

// Deepest object nesting a file may build; deeper children are left out (a level
// nests a handful of levels, and each level costs the reader stack).
constexpr int kMaxNodeDepth = 256;

// The entries of an object node that building reads, found in one pass over its
// keys (a node has a few of the many it may have; a search for each costs more).
struct NodeKeys {
  const json *name = nullptr, *tag = nullptr, *layer = nullptr, *pos = nullptr, *rot = nullptr,
             *scale = nullptr, *id = nullptr, *persistent = nullptr, *components = nullptr,
             *children = nullptr, *active = nullptr, *templ = nullptr;
  explicit NodeKeys(const json& node) {
    for (const auto& [key, value] : node.get_ref<const json::object_t&>()) {
      const std::string_view k = key;
      const json*& slot = k == "name"sv         ? name
                          : k == "pos"sv        ? pos
                          : k == "components"sv ? components
                          : k == "children"sv   ? children
                          : k == "tag"sv        ? tag
                          : k == "layer"sv      ? layer
                          : k == "rot"sv        ? rot
                          : k == "scale"sv      ? scale
                          : k == "id"sv         ? id
                          : k == "persistent"sv ? persistent
                          : k == "active"sv     ? active
                          : k == "template"sv   ? templ
                                                : unused_;
      slot = &value;
    }
  }

 private:
  const json* unused_ = nullptr;
};

std::string NodeLabel(const json& node) {
  auto it = node.find("name"sv);
  return it != node.end() && it->is_string() ? "object \"" + it->get<std::string>() + "\""
                                             : "an unnamed object";
}

// A component entry's "type" text; null when it is not an object with one.
const json* TypeOf(const json& component) {
  if (!component.is_object()) return nullptr;
  auto it = component.find("type"sv);
  return it != component.end() && it->is_string() ? &*it : nullptr;
}

// What keeps a node tree from being built as written ("" when nothing does): the
// structure the reader follows. Field values are checked as they are read.
std::string StructureProblem(const json& node, int depth = 0) {
  if (!node.is_object()) return "an object entry is not a JSON object";
  if (depth >= kMaxNodeDepth) return "";  // cut off when built, with a warning
  const NodeKeys keys(node);
  if (const json* it = keys.templ; it && !it->is_string())
    return NodeLabel(node) + ": \"template\" is not a text";
  if (const json* it = keys.components) {
    if (!it->is_array()) return NodeLabel(node) + ": \"components\" is not a list";
    for (const json& c : *it) {
      const json* typeEntry = TypeOf(c);
      if (!typeEntry) return NodeLabel(node) + ": a component without a type";
      const std::string& type = typeEntry->get_ref<const std::string&>();
      if (!ComponentRegistry::Get().Has(type)) return NodeLabel(node) + ": unknown component type " + type;
    }
  }
  if (const json* it = keys.children) {
    if (!it->is_array()) return NodeLabel(node) + ": \"children\" is not a list";
    for (const json& child : *it)
      if (std::string why = StructureProblem(child, depth + 1); !why.empty()) return why;
  }
  return "";
}

// The scene document's problem, "" when it can be built.
std::string SceneProblem(const json& doc) {
  if (!doc.is_object() || !doc.contains("objects"sv) || !doc["objects"sv].is_array())
    return "no \"objects\" array";
  for (const json& node : doc["objects"sv])
    if (std::string why = StructureProblem(node); !why.empty()) return why;
  return "";
}

}  // namespace

struct Resources::Impl {
  std::map<std::string, std::shared_ptr<json>> templates;  // parsed once
  // Templates found broken: the error line, and whether the game was told to stop.
  struct Broken {
    std::string error;
    bool logged = false;   // its error line is out
    bool stopped = false;  // the game was told to stop for it
  };
  std::map<std::string, Broken> broken;
  std::map<std::string, std::set<std::string>> templateWarnings;  // said once per template
  std::vector<Component*>* toComplete = nullptr;                  // of the outermost call
  int depth = 0;
  int nodeDepth = 0;  // objects being built, outermost first
  // The scene CheckScene parsed last, for the LoadScene that follows it: a scene file
  // is parsed once per load (used only while its text is the same).
  struct CheckedScene {
    std::string name, text;
    std::shared_ptr<json> doc;
  } checked;
  // Creates a valid scene document's objects in world; the document is used up.
  bool BuildScene(Resources& r, json& doc, World& world, const std::string& label);

  // A template's parsed and checked text, or null with the reason in error.
  std::shared_ptr<json> LoadTemplate(const Resources& r, const std::string& rel, std::string& error) {
    std::string text;
    if (!r.ReadText(rel, text, &error)) return nullptr;
    std::shared_ptr<json> doc;
    try {
      doc = std::make_shared<json>(json::parse(text));
    } catch (const json::exception& e) {
      error = std::string("invalid JSON: ") + e.what();
      return nullptr;
    }
    error = StructureProblem(*doc);
    return error.empty() ? doc : nullptr;
  }

  // The template at path, parsed once; null when it is broken (recorded in broken).
  std::shared_ptr<json> Template(const Resources& r, const std::string& path) {
    if (auto it = templates.find(path); it != templates.end()) return it->second;
    if (broken.count(path)) return nullptr;
    std::string error;
    // A resource path is relative to the templates folder and stays in the assets
    // folder: "/tmp/x" and "../../x" are refused, not looked up.
    const std::string rel = "templates/" + path + ".json";
    const bool inside = !std::filesystem::path(path).has_root_directory() && Resources::InsideAssets(rel);
    auto doc = inside ? LoadTemplate(r, rel, error) : nullptr;
    if (!inside) error = "the path leaves the assets folder";
    if (doc) {
      templates[path] = doc;
      return doc;
    }
    const std::string where = inside ? " from " + r.AssetPath(rel) : "";
    broken[path] = {"Template " + path + " could not be loaded" + where + ": " + error};
    return nullptr;
  }

  void ApplyNode(Resources& res, World& world, GameObject* go, const NodeKeys& keys, FileContext& ctx,
                 bool fromTemplate) {
    if (const json* it = keys.name; it && it->is_string()) go->name = it->get<std::string>();
    if (const json* it = keys.tag; it && it->is_string()) go->tag = it->get<std::string>();
    if (const json* it = keys.layer) {
      int layer = -1;
      if (it->is_string())
        layer = Layers::NameToLayer(it->get<std::string>());
      else if (it->is_number_integer())
        layer = it->get<int>();
      if (layer < 0 || layer > 31)
        ctx.Warn("unknown layer on " + go->name);
      else
        go->layer = layer;
    }
    float f[3];
    if (const json* it = keys.pos; it && ReadVec(*it, f, 3))
      go->transform().setLocalPosition({f[0], f[1], f[2]});
    if (const json* it = keys.rot; it && ReadVec(*it, f, 3))
      go->transform().setLocalRotation(Quaternion::Euler(f[0], f[1], f[2]));
    if (const json* it = keys.scale; it && ReadVec(*it, f, 3))
      go->transform().setLocalScale({f[0], f[1], f[2]});
    if (const json* it = keys.id; it && it->is_number_integer()) ctx.ids[it->get<int>()] = go;
    if (const json* it = keys.persistent; it && it->is_boolean() && it->get<bool>())
      world.DontDestroyOnLoad(go);

    if (const json* it = keys.components; it && it->is_array()) {
      for (auto& cj : *it) {
        const json* typeEntry = TypeOf(cj);
        if (!typeEntry) {
          ctx.Warn("component without a type on " + go->name);
          continue;
        }
        const std::string& type = typeEntry->get_ref<const std::string&>();
        Component* target = nullptr;
        if (fromTemplate) {
          for (auto& c : go->components())
            if (type == c->TypeName()) {
              target = c.get();
              break;
            }
        }
        if (!target) {
          auto c = ComponentRegistry::Get().Create(type);
          if (!c) {
            ctx.Warn("unknown component type " + type + " on " + go->name);
            continue;
          }
          target = go->AddComponent(std::move(c), false);
          toComplete->push_back(target);
        }
        JsonReader reader(cj, ctx, type);
        target->Reflect(reader);
      }
    }
    if (const json* it = keys.children; it && it->is_array())
      for (auto& ch : *it) BuildNode(res, world, &go->transform(), ch, ctx);
    // Active last, so a hidden subtree is still built whole.
    if (const json* it = keys.active; it && it->is_boolean()) go->SetActive(it->get<bool>());
  }

  GameObject* BuildNode(Resources& res, World& world, Transform* parent, const json& node, FileContext& ctx) {
    if (!node.is_object()) {
      ctx.Warn("an object entry is not a JSON object");
      return nullptr;
    }
    if (nodeDepth >= kMaxNodeDepth) {
      ctx.Warn("objects nested deeper than " + std::to_string(kMaxNodeDepth) +
               " levels; the deeper ones are left out");
      return nullptr;
    }
    struct DepthGuard {
      int& d;
      explicit DepthGuard(int& depth) : d(depth) { ++d; }
      ~DepthGuard() { --d; }
    } guard(nodeDepth);
    GameObject* go = nullptr;
    bool fromTemplate = false;
    const NodeKeys keys(node);
    if (const json* it = keys.templ; it && it->is_string()) {
      go = res.InstantiateRaw(it->get<std::string>(), parent, false);
      if (!go) return nullptr;
      fromTemplate = true;
    } else {
      go = world.CreateObject("GameObject", parent);
    }
    ApplyNode(res, world, go, keys, ctx, fromTemplate);
    return go;
  }
};

Resources::Resources(std::string assetsDir, World& world)
    : assetsDir_(std::move(assetsDir)), world_(&world), impl_(std::make_unique<Impl>()) {
  // Absolute, so every line about a file names it in full.
  std::error_code ec;
  if (auto abs = std::filesystem::absolute(assetsDir_, ec); !ec && !assetsDir_.empty())
    assetsDir_ = abs.string();
}
Resources::~Resources() = default;

std::string Resources::AssetPath(const std::string& relative) const {
  return (std::filesystem::path(assetsDir_) / relative).string();
}

bool Resources::InsideAssets(const std::string& relative) {
  // By the written path alone: the assets folder may be assembled from links.
  const std::filesystem::path p = std::filesystem::path(relative).lexically_normal();
  if (relative.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  return p.empty() || *p.begin() != "..";
}

bool Resources::ReadText(const std::string& relative, std::string& out, std::string* why) const {
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (!InsideAssets(relative)) return fail("the path leaves the assets folder");
  const std::string path = AssetPath(relative);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fail("a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(std::filesystem::exists(path, ec) ? "file not readable" : "file not found");
  // Straight into the text by the file's size where it has one (a scene is read
  // twice per load); through a stream otherwise.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size >= 0 && in) {
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), size);
    if (in.bad()) return fail("read error");
    out.resize(static_cast<size_t>(in.gcount()));
    if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) return true;
    in.clear();  // changed while read: the rest as it comes
    std::ostringstream rest;
    rest << in.rdbuf();
    if (in.bad()) return fail("read error");
    out += rest.str();
    return true;
  }
  in.clear();
  in.seekg(0, std::ios::beg);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return fail("read error");
  out = ss.str();
  return true;
}

void Resources::RegisterTemplate(const std::string& path, Builder builder) {
  builders_[path] = std::move(builder);
}

bool Resources::HasTemplate(const std::string& path) const {
  const std::string rel = "templates/" + path + ".json";
  return builders_.count(path) || (InsideAssets(rel) && std::filesystem::exists(AssetPath(rel)));
}

bool Resources::CheckTemplate(const std::string& path) {
  if (builders_.count(path) || impl_->Template(*this, path)) return true;
  Impl::Broken& b = impl_->broken[path];
  if (!b.logged) Log::Error(b.error);
  b.logged = true;
  return false;
}

GameObject* Resources::InstantiateRaw(const std::string& path, Transform* parent, bool complete) {
  World& world = *world_;
  std::vector<Component*> local;
  bool outer = impl_->toComplete == nullptr;
  if (outer) impl_->toComplete = &local;
  GameObject* go = nullptr;
  if (auto b = builders_.find(path); b != builders_.end()) {
    go = b->second(world, parent);
  } else {
    // A local handle, not a reference into the cache: the parsed template stays
    // alive while it is being built.
    std::shared_ptr<json> cached = impl_->Template(*this, path);
    if (!cached) {
      Impl::Broken& b = impl_->broken[path];
      if (!b.stopped) Fail(b.error);
      b.logged = b.stopped = true;
    } else if (++impl_->depth > 16) {
      Fail("Template " + path + " nests too deep (from " + AssetPath("templates/" + path + ".json") + ")");
    } else {
      FileContext ctx{{}, this, &path, {}, {}, {}};
      ctx.warned = &impl_->templateWarnings[path];
      go = impl_->BuildNode(*this, world, parent, *cached, ctx);
      ctx.Resolve();
    }
    if (cached) --impl_->depth;
  }
  if (outer) {
    impl_->toComplete = nullptr;
    if (complete)
      for (Component* c : local) world.CompleteCreation(c);
  }
  return go;
}

GameObject* Resources::Instantiate(const std::string& path, Vector3 position, Quaternion rotation,
                                   Transform* parent) {
  // Completion waits until the pose is set, so OnCreate sees where the object is.
  std::vector<Component*> local;
  impl_->toComplete = &local;
  GameObject* go = InstantiateRaw(path, nullptr, false);
  impl_->toComplete = nullptr;
  if (go) {
    if (parent) go->transform().SetParent(parent, false);
    go->transform().SetPositionAndRotation(position, rotation);
  }
  for (Component* c : local) world_->CompleteCreation(c);
  return go;
}

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
  std::vector<Component*> local;
  impl_->toComplete = &local;
  GameObject* go = InstantiateRaw(path, parent, false);
  impl_->toComplete = nullptr;
  for (Component* c : local) world_->CompleteCreation(c);
  return go;
}

bool Resources::HasScene(const std::string& name) const {
  const std::string rel = "scenes/" + name + ".json";
  return InsideAssets(rel) && std::filesystem::exists(AssetPath(rel));
}

bool Resources::CheckScene(const std::string& name, std::string& why) const {
  impl_->checked = {};
  std::string text;
  if (!ReadText("scenes/" + name + ".json", text, &why)) return false;
  try {
    auto doc = std::make_shared<json>(json::parse(text));
    why = SceneProblem(*doc);
    if (why.empty()) impl_->checked = {name, std::move(text), std::move(doc)};
  } catch (const json::exception& e) {
    why = std::string("invalid JSON: ") + e.what();
  }
  return why.empty();
}

bool Resources::LoadScene(const std::string& name, World& world) {
  std::string text, why;
  if (!ReadText("scenes/" + name + ".json", text, &why)) {
    Log::Error("Scene " + name + " could not be loaded from " + AssetPath("scenes/" + name + ".json") + ": " +
               why);
    return false;
  }
  const std::string label = "scene " + name + " (" + AssetPath("scenes/" + name + ".json") + ")";
  Impl::CheckedScene checked = std::move(impl_->checked);
  impl_->checked = {};
  if (checked.doc && checked.name == name && checked.text == text)
    return impl_->BuildScene(*this, *checked.doc, world, label);
  return LoadSceneText(text, world, label);
}

bool Resources::LoadCheckedScene(const std::string& name, World& world) {
  if (!impl_->checked.doc || impl_->checked.name != name) return LoadScene(name, world);
  Impl::CheckedScene checked = std::move(impl_->checked);
  impl_->checked = {};
  const std::string label = "scene " + name + " (" + AssetPath("scenes/" + name + ".json") + ")";
  return impl_->BuildScene(*this, *checked.doc, world, label);
}

bool Resources::LoadSceneText(const std::string& text, World& world, const std::string& label) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    Log::Error(label + " could not be loaded: invalid JSON: " + e.what());
    return false;
  }
  if (std::string why = SceneProblem(doc); !why.empty()) {
    Log::Error(label + " could not be loaded: " + why);
    return false;
  }
  return impl_->BuildScene(*this, doc, world, label);
}

bool Resources::Impl::BuildScene(Resources& r, json& doc, World& world, const std::string& label) {
  std::vector<Component*> local;
  toComplete = &local;
  FileContext ctx{label, nullptr, nullptr, {}, {}, {}};
  for (auto& node : doc["objects"sv]) BuildNode(r, world, nullptr, node, ctx);
  ctx.Resolve();
  toComplete = nullptr;
  for (Component* c : local) world.CompleteCreation(c);
  return true;
}

void Resources::ClearCache() {
  impl_->templates.clear();
  impl_->broken.clear();
  impl_->templateWarnings.clear();
}

void Resources::Fail(const std::string& why) {
  if (failure_)
    failure_(why);
  else
    Log::Error(why);
}

}  // namespace isle
