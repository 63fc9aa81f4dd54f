#pragma once
// Every render data component in one include: meshes, materials, renderers,
// cameras, the sun, particle effects, labels in the world, debug lines.
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Light.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/RenderTexture.h"
#include "platform/TextLabel3D.h"
