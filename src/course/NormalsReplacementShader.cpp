/*
 * Sets up a second camera that draws normals into a shared texture. The texture is created and
 * published first, then the child camera is made to fill it. All of this happens once at start, so
 * the texture keeps the size the camera had then.
 */
#include "course/NormalsReplacementShader.h"

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/RenderTexture.h"
#include "platform/World.h"

namespace isle {

ISLE_COMPONENT(NormalsReplacementShader)

void NormalsReplacementShader::Reflect(FieldVisitor& v) { v.Field("normalsShader", normalsShader); }

void NormalsReplacementShader::OnStart() {
  Camera* own = GetComponent<Camera>();
  if (!own) {
    Log::Warning("NormalsReplacementShader on " + gameObject()->name + ": no camera on the object");
    return;
  }
  renderTexture = std::make_shared<RenderTexture>(own->pixelWidth(), own->pixelHeight(), 24);
  renderTexture->name = TextureName;
  Shader::SetGlobalTexture(TextureName, renderTexture);

  GameObject* go = scene::Create("Normals camera");
  Camera* normals = go->AddComponent<Camera>();
  normals->CopyFrom(*own);
  // Settings only are copied: the child sits exactly on this camera so both see the
  // same view.
  go->transform().SetParent(transform(), false);
  go->transform().setLocalPosition(Vector3::zero());
  go->transform().setLocalRotation(Quaternion::identity());
  // Target, shader and depth are set after CopyFrom, so the copied settings cannot replace them.
  // An own depth of 0 gives -1 here, which draws the normals first.
  normals->targetTexture = renderTexture;
  normals->SetReplacementShader(normalsShader, ReplacementTag);
  normals->depth = own->depth - 1;
  camera = Ref<Camera>(normals);
}

}  // namespace isle
