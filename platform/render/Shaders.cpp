#include "render/Shaders.h"

#include <string>

namespace isle::render::shaders {

// Instanced lit surfaces: per-instance model matrix (locations 3-6) and colour (7).
// Compiled in variants (see LitDefines): WATER moves the vertices in slow waves,
// SHADOWS passes the light-space position on.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLocal;
#ifdef SHADOWS
out vec4 vLight;
#endif
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 w = M * vec4(aPos, 1.0);
#ifdef WATER
  float a = w.x * 0.35 + uTime * 1.6, b = w.z * 0.27 + uTime * 1.1;
  w.y += sin(a) * 0.10 + cos(b) * 0.08;
  vec3 n = normalize(vec3(-cos(a) * 0.035, 1.0, sin(b) * 0.0216));
#else
  vec3 s2 = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
  vec3 n = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-8))));
#endif
  vWorld = w.xyz;
  vNormal = n;
  vColor = aColor * iColor;
#ifdef SHADOWS
  vLight = uLightViewProj * w;
#endif
  vLocal = aPos;
  gl_Position = uViewProj * w;
}
)";

// The surface shader in variants, so a software rasteriser runs only the code a batch
// needs: PATTERN 0 plain, 1 stripes, 2 checker, 3 dots, 4 grid; WATER or UNLIT or
// neither (sun-lit); SHADOWS samples the sun's shadow map.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLocal;
#ifdef SHADOWS
in vec4 vLight;
uniform sampler2DShadow uShadowMap;
#endif
uniform vec3 uSunDir;      // direction the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uTime;
uniform vec4 uPatternColor;
uniform float uPatternScale;
uniform float uEmission;
out vec4 fragColor;

#ifdef SHADOWS
float Shadow(vec3 n) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = max(0.0025 * (1.0 - dot(n, -uSunDir)), 0.0008);
  // Four filtered compares half a texel apart: a soft edge for little cost.
  vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
  float lit = 0.0;
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z - bias));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z - bias));
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z - bias));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z - bias));
  return lit * 0.25;
}
#endif

#if PATTERN == 1 || PATTERN == 2
// Integral of a square wave of period 2 (0 on [0,1), 1 on [1,2)) averaged over a
// footprint w around p: patterns fade to their mean where a pixel covers several
// cells instead of shimmering, and stay sharp up close.
vec2 FilteredSquare(vec2 p, vec2 w) {
  w = max(w, vec2(1e-4));
  vec2 i = 2.0 * (abs(fract((p - 0.5 * w) * 0.5) - 0.5) - abs(fract((p + 0.5 * w) * 0.5) - 0.5)) / w;
  return 0.5 - 0.5 * i;
}
#endif

#if PATTERN != 0
float Pattern() {
  vec3 q = vLocal * uPatternScale;
#if PATTERN == 1
  float s = (q.x + q.y * 0.5 + q.z) * 2.0;
  return FilteredSquare(vec2(s), vec2(fwidth(s))).x;
#elif PATTERN == 2
  // The checker of the face's own two axes: a face lying on a cell boundary (the
  // top of a unit box, say) would otherwise flip cells with rounding noise.
  vec3 ln = abs(cross(dFdx(q), dFdy(q)));
  vec2 uv = (ln.x >= ln.y && ln.x >= ln.z) ? q.yz : (ln.y >= ln.z ? q.xz : q.xy);
  vec2 c = 1.0 - 2.0 * FilteredSquare(uv, fwidth(uv));  // +1 / -1 per cell, 0 when blurred
  return 0.5 - 0.5 * c.x * c.y;
#elif PATTERN == 3
  return 1.0 - step(0.22, length(fract(q.xz) - 0.5));
#else
  vec3 g = vWorld * uPatternScale * 0.25;
  vec2 f = abs(fract(g.xz) - 0.5);
  float m = max(f.x, f.y);
  float e = max(fwidth(m), 1e-4);
  // Thin lines: keep their average coverage where they get thinner than a pixel.
  float line = smoothstep(0.46 - e, 0.46 + e, m);
  return mix(line, 0.15, clamp(e * 8.0 - 0.5, 0.0, 1.0));
#endif
}
#endif

void main() {
  vec4 base = vColor;
#if PATTERN != 0
  base.rgb = mix(base.rgb, uPatternColor.rgb, Pattern() * uPatternColor.a);
#endif
  vec3 color;
  float alpha = base.a;
#if defined(WATER)
  // Ripples in two directions, a lighter crest colour and the sun's glitter.
  vec3 n = normalize(vNormal);
  vec3 viewDir = normalize(uCameraPos - vWorld);
  float r = sin(vWorld.x * 1.3 + uTime * 2.0) * sin(vWorld.z * 1.1 - uTime * 1.7);
  float r2 = sin((vWorld.x + vWorld.z) * 0.6 + uTime * 1.2);
  vec3 deep = base.rgb * 0.75;
  vec3 crest = mix(base.rgb, vec3(1.0), 0.35);
  color = mix(deep, crest, clamp(0.5 + 0.35 * r + 0.25 * r2, 0.0, 1.0));
  vec3 h = normalize(viewDir - uSunDir);
  float specular = pow(max(dot(n, h), 0.0), 80.0);
  color = color * (uAmbient + uSunColor * 0.6) + uSunColor * specular * 0.6;
  float fres = pow(1.0 - max(dot(n, viewDir), 0.0), 3.0);
  color = mix(color, uFogColor, fres * 0.4);
#elif defined(UNLIT)
  color = base.rgb;
#else
  vec3 n = normalize(vNormal);
  float diff = max(dot(n, -uSunDir), 0.0);
#ifdef SHADOWS
  diff *= Shadow(n);
#endif
  // Sky light: tops brighter than sides and bottoms.
  float sky = 0.75 + 0.25 * n.y;
  color = base.rgb * (uAmbient * sky * 0.85 + uSunColor * diff * 0.75);
  color = mix(color, base.rgb, uEmission);
#endif
  float d = length(uCameraPos - vWorld);
  float fog = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 1.0), 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog), alpha);
}
)";

std::string LitDefines(int pattern, int kind, bool shadows) {
  std::string d = "#define PATTERN " + std::to_string(pattern < 0 || pattern > 4 ? 0 : pattern) + "\n";
  if (kind == kWater) d += "#define WATER\n";
  if (kind == kUnlit) d += "#define UNLIT\n";
  if (shadows && kind == kSunLit) d += "#define SHADOWS\n";
  return d;
}

std::string WithDefines(const char* source, const std::string& defines) {
  std::string s(source);
  const size_t eol = s.find('\n');  // after the #version line
  if (eol == std::string::npos) return defines + s;
  return s.insert(eol + 1, defines);
}

std::string ForGles(const std::string& source) {
  static const std::string kDesktop = "#version 330 core";
  if (source.compare(0, kDesktop.size(), kDesktop) != 0) return source;
  const size_t eol = source.find('\n');
  const std::string rest = eol == std::string::npos ? std::string("\n") : source.substr(eol);
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;" +
         rest;
}

const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Camera-facing particles: one quad corner per vertex, per-instance centre + size
// and colour.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 p = iCentreSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * iCentreSize.w;
  vUv = aCorner * 2.0;
  vColor = iColor;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float d = length(vUv);
  if (d > 1.0) discard;
  float a = (1.0 - d * d);
  fragColor = vec4(mix(vColor.rgb, vec3(1.0), (1.0 - d) * 0.5), vColor.a * a);
}
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace isle::render::shaders
