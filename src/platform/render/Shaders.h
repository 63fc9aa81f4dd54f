#pragma once
// GLSL sources of the scene renderer (GL 3.3 core).
namespace isle::render::shaders {
extern const char* kLitVertex;
extern const char* kLitFragment;
extern const char* kShadowVertex;
extern const char* kShadowFragment;
extern const char* kParticleVertex;
extern const char* kParticleFragment;
extern const char* kLineVertex;
extern const char* kLineFragment;
}  // namespace isle::render::shaders
