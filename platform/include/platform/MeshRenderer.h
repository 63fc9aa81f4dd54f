#pragma once
// Draws one mesh with one material at its object's transform. The mesh is a
// primitive named in the file ("cube", "sphere", "capsule", "cylinder", "plane",
// "quad") or a Mesh built in code. Headless it is only data.
//
// Scene-file fields: "mesh" (primitive name), "color", "material" (a named material,
// applied before "color" when both are given), "texture", "shader", "visible",
// "castShadows", "offset" (local centre, metres), "size" (local scale of the mesh).
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/Object.h"

namespace isle {

class MeshRenderer : public Component {
 public:
  ISLE_TYPE(MeshRenderer)
  void Reflect(FieldVisitor& v) override;

  std::string meshName = "cube";  // primitive name; ignored while a built mesh is set
  Material material;              // colour, pattern, shader
  bool visible = true;            // hidden renderers draw nothing
  bool castShadows = true;        // draws a soft blob shadow on the ground below
  Vector3 offset;                 // metres, local centre of the mesh
  Vector3 size{1, 1, 1};          // local scale applied to the mesh before the transform

  // A mesh built in code replaces the primitive; null goes back to the primitive.
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  const std::shared_ptr<Mesh>& builtMesh() const { return mesh_; }
  // The mesh drawn: the built one, else the primitive (null for an unknown name).
  std::shared_ptr<const Mesh> mesh() const;

  Color color() const { return material.color; }
  void setColor(Color c) { material.color = c; }
  // Replaces the whole material with a named one (a brick style, say).
  void SetMaterial(const Material& m) { material = m; }
  // Drawn this frame: enabled, visible and its object active.
  bool IsDrawn() const;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::string materialName_;
};

}  // namespace isle
