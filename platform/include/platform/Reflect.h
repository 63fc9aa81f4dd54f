#pragma once
// Field reflection: a component lists its settable fields in Reflect(FieldVisitor&),
// and the scene and template reader sets them by name from the file.
//
//   void Reflect(FieldVisitor& v) override {
//     v.Field("speed", speed);        // a number, bool, string, vector or colour
//     v.Field("target", target);      // Ref<T>: {"ref": id} of an object in the file
//   }
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(const char* name, int& v) = 0;
  virtual void Field(const char* name, float& v) = 0;
  virtual void Field(const char* name, bool& v) = 0;
  virtual void Field(const char* name, std::string& v) = 0;
  virtual void Field(const char* name, Vector2& v) = 0;
  virtual void Field(const char* name, Vector3& v) = 0;
  virtual void Field(const char* name, Color& v) = 0;
  virtual void Field(const char* name, std::vector<int>& v) = 0;
  virtual void Field(const char* name, std::vector<float>& v) = 0;
  virtual void Field(const char* name, std::vector<std::string>& v) = 0;
  virtual void Field(const char* name, std::vector<Vector3>& v) = 0;

  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  void Field(const char* name, E& e) {
    int i = static_cast<int>(e);
    Field(name, i);
    e = static_cast<E>(i);
  }
  template <class T>
  void Field(const char* name, Watched<T>& w) {
    T v = w;
    Field(name, v);
    w = v;
  }
  template <class T>
  void Field(const char* name, LayoutValue<T>& w) {
    T v = w;
    Field(name, v);
    w = v;
  }
  // Rotation as Euler angles in degrees.
  void Field(const char* name, Quaternion& q) {
    Vector3 e = q.eulerAngles();
    Vector3 before = e;
    Field(name, e);
    if (!(e == before)) q = Quaternion::Euler(e);
  }

  // A reference to an object of the same file; assigned once every object exists.
  template <class T>
  void Field(const char* name, Ref<T>& ref) {
    ObjectRef(name, [&ref](GameObject* go) { ref = Resolve<T>(go); });
  }
  template <class T>
  void Field(const char* name, std::vector<Ref<T>>& refs) {
    ObjectRefList(name, [&refs](const std::vector<GameObject*>& gos) {
      refs.clear();
      for (GameObject* go : gos) refs.push_back(Resolve<T>(go));
    });
  }

 protected:
  virtual void ObjectRef(const char* name, std::function<void(GameObject*)> assign) = 0;
  virtual void ObjectRefList(const char* name,
                             std::function<void(const std::vector<GameObject*>&)> assign) = 0;

 private:
  template <class T>
  static Ref<T> Resolve(GameObject* go) {
    if (!go) return {};
    if constexpr (std::is_same_v<T, GameObject>) {
      return Ref<GameObject>(go);
    } else {
      return Ref<T>(go->GetComponent<T>());
    }
  }
};

}  // namespace isle
