#pragma once
// Assets by resource path: object templates ("model/Player" is
// assets/templates/model/Player.json, or a template built in code), scene files
// (assets/scenes/<name>.json) and plain files.
//
// Object node format, shared by scenes and templates:
//   { "name": "Road", "tag": "Road", "layer": "Road", "active": true, "id": 7,
//     "pos": [x,y,z], "rot": [ex,ey,ez], "scale": [x,y,z],
//     "template": "model/Brick",           // start from a template, then apply this node
//     "components": [ { "type": "BoxCollider", "size": [1,1,1] } ],
//     "children": [ ... ] }
// A scene file is { "objects": [ node, ... ] }. "id"s are local to one file; fields
// that reference objects are written { "ref": id }.
//
// Resource paths stay inside the assets folder: a path that is absolute or climbs
// out of it with ".." is refused like a missing file. A file whose structure the
// reader cannot follow (not JSON, an entry that is not an object, "components" or
// "children" that are not lists, a component without a known type) is broken as a
// whole: nothing of it is built. A field of the wrong type only keeps its default,
// with a warning.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class World;

class Resources {
 public:
  using Builder = std::function<GameObject*(World&, Transform* parent)>;
  Resources(std::string assetsDir, World& world);
  ~Resources();

  const std::string& assetsDir() const { return assetsDir_; }
  std::string AssetPath(const std::string& relative) const;
  // True when relative names a place inside the assets folder.
  static bool InsideAssets(const std::string& relative);
  // Reads a whole file under the assets folder; false (no log) when it cannot, with
  // the reason in why when given.
  bool ReadText(const std::string& relative, std::string& out, std::string* why = nullptr) const;

  // Receives the error of a scene or template the game needs and cannot build (the
  // engine stops the game with it). Without one, the error is only logged.
  void SetFailureHandler(std::function<void(const std::string&)> handler) { failure_ = std::move(handler); }

  // A template built in code; wins over a file of the same path.
  void RegisterTemplate(const std::string& path, Builder builder);
  bool HasTemplate(const std::string& path) const;

  // True when the template can be built; otherwise one error line names its file and
  // what is wrong, and the game goes on (for callers that have a stand-in).
  bool CheckTemplate(const std::string& path);

  // Null when the template is missing or broken: one error line names its file and
  // what is wrong, and the game stops (see SetFailureHandler). A template found
  // broken once is not read again.
  GameObject* Instantiate(const std::string& path, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  GameObject* Instantiate(const std::string& path, Transform* parent);

  // Creates the scene's objects in world; false, with an error line, when the file is
  // missing or not a valid scene (nothing is created then).
  bool LoadScene(const std::string& name, World& world);
  bool HasScene(const std::string& name) const;
  // True when the scene file exists and can be built; otherwise why says what is wrong.
  bool CheckScene(const std::string& name, std::string& why) const;
  // LoadScene for the scene CheckScene has just passed, built from what the check read
  // (the file is not read again); as LoadScene for any other.
  bool LoadCheckedScene(const std::string& name, World& world);

  // Builds objects from scene-file text (tests use it for small inline scenes); false,
  // with an error line, when the text is not a valid scene.
  bool LoadSceneText(const std::string& text, World& world, const std::string& label);
  void ClearCache();

 private:
  struct Impl;
  GameObject* InstantiateRaw(const std::string& path, Transform* parent, bool complete);
  void Fail(const std::string& why);
  std::string assetsDir_;
  World* world_;
  std::map<std::string, Builder> builders_;
  std::function<void(const std::string&)> failure_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace isle
