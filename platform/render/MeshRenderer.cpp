/*
 * Ties a mesh and a material to a game object and decides whether it is drawn. Reflect keeps an
 * unknown mesh name after warning about it, and mesh() then falls back to the cube.
 */
#include "platform/MeshRenderer.h"

#include "platform/Log.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(MeshRenderer)

void MeshRenderer::Reflect(FieldVisitor& v) {
  std::string mesh = meshName;
  v.Field("mesh", mesh);
  if (mesh != meshName) {
    if (!Mesh::IsPrimitiveName(mesh)) Log::Warning("MeshRenderer: unknown mesh " + mesh + ", drawing a cube");
    meshName = mesh;
  }
  // A named material first, so "color" and the other fields may adjust it.
  std::string before = materialName_;
  v.Field("material", materialName_);
  // Fetched only when the visitor changed the name; fetching every time would wipe out colours and
  // other fields adjusted since.
  if (materialName_ != before && !materialName_.empty()) material = Material::Find(materialName_);
  v.Field("color", material.color);
  v.Field("texture", material.texture);
  v.Field("patternColor", material.patternColor);
  v.Field("patternScale", material.patternScale);
  v.Field("shader", material.shader);
  v.Field("emission", material.emission);
  v.Field("visible", visible);
  v.Field("castShadows", castShadows);
  v.Field("offset", offset);
  v.Field("size", size);
}

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
  // A mesh set directly on the renderer wins over meshName.
  if (mesh_) return mesh_;
  if (auto p = Mesh::Primitive(meshName)) return p;
  return Mesh::Primitive("cube");
}

bool MeshRenderer::IsDrawn() const {
  return enabled && visible && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace isle
