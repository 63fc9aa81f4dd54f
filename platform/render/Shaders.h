#pragma once
// GLSL sources of the scene renderer, written for GL 3.3 core in the part of GLSL
// that OpenGL ES 3.0 shares (no implicit int-to-float conversions, no desktop-only
// built-ins); ForGles turns one into its ES form when the shader is compiled.
#include <string>

namespace isle::render::shaders {
// Surface kinds of the lit shader's variants.
enum SurfaceKind { kSunLit = 0, kUnlit = 1, kWater = 2 };
// Metres of distance to land the water's shore map holds.
constexpr int kShoreRange = 6;
// The #define lines of one variant of kLitVertex / kLitFragment (box: the mesh is
// the cube primitive, whose edges the sun-lit variants round).
std::string LitDefines(int pattern, int kind, bool shadows, bool box = false);
// A shader source with defines inserted after its #version line.
std::string WithDefines(const char* source, const std::string& defines);
// The source for an OpenGL ES 3.0 context: "#version 330 core" becomes
// "#version 300 es" with high precision for floats, ints and shadow samplers (what
// desktop GL computes in); other sources are returned as they are.
std::string ForGles(const std::string& source);
extern const char* kLitVertex;
extern const char* kLitFragment;
extern const char* kSkyVertex;
extern const char* kSkyFragment;
extern const char* kShadowVertex;
extern const char* kShadowFragment;
extern const char* kParticleVertex;
extern const char* kParticleFragment;
extern const char* kLineVertex;
extern const char* kLineFragment;
}  // namespace isle::render::shaders
