/*
 * Holds the scene renderer's GLSL programs as string constants and fits them to one variant and
 * one GL flavour before they are compiled. LitDefines picks the switches of a lit variant,
 * WithDefines puts them into a source, and ForGles swaps the version line when the context is ES.
 * Both lit stages need the same defines, because the switches decide which values pass from one
 * stage to the other. The shaders also agree on attribute locations, on one light matrix for the
 * shadow map and its lookup, and on SHORE_RANGE as the scale of the shore map.
 */
#include "render/Shaders.h"

#include <string>

namespace isle::render::shaders {

// Instanced lit surfaces: per-instance model matrix (locations 3-6) and colour (7).
// Compiled in variants (see LitDefines): WATER moves the vertices in slow waves,
// SHADOWS passes the light-space position on, BOX (the cube primitive) passes each
// face's two edge axes on for the rounded edges.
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
uniform vec3 uEyePos;  // the camera; the fragment stage has its own uCameraPos (precisions may differ)
uniform float uFogStart;
uniform float uFogEnd;
out vec3 vWorld;
out float vFog;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLocal;
#ifdef SHADOWS
out vec4 vLight;
#endif
#if !defined(WATER) && !defined(UNLIT)
out float vRim;
#endif
#ifdef BOX
// The face's first axis (world direction) and the position along both of its axes,
// in edge radii: .w and vEdgeQ.x; vEdgeQ.yz: 1 - the half lengths in edge radii.
out vec4 vEdgeA;
out vec3 vEdgeQ;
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
#if !defined(WATER) && !defined(UNLIT)
  // Small things (racers, bricks) get a rim light and a soft outline; pads, islands
  // and the ground do not.
  vec3 len = sqrt(s2);
  vRim = 1.0 - smoothstep(0.8, 1.6, max(max(len.x, len.y), len.z));
#endif
#ifdef BOX
  // The face's two axes: y on an x face, x on the others, and the normal's cross
  // product with it (the fragment shader makes the same cross product in the world).
  vec3 ea = mix(vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), step(0.5, abs(aNormal.x)));
  vec3 eb = cross(aNormal, ea);
  float la = dot(len, ea), lb = dot(len, abs(eb));
  // An edge radius that reads on a brick and stays small on an island.
  float r = max(min(0.3 * min(min(len.x, len.y), len.z), 0.22), 1e-4);
  vEdgeA = vec4(normalize(mat3(M) * ea), dot(aPos, ea) * la / r);
  vEdgeQ = vec3(dot(aPos, eb) * lb / r, 1.0 - 0.5 * la / r, 1.0 - 0.5 * lb / r);
#endif
  // Fog in the sky's colour at the horizon: with distance, and thicker where the view
  // grazes the sea, so the far water melts into the sky instead of ending in a line.
  // Per corner: it changes slowly over a face, and the far, small faces are where it
  // changes fastest.
  vec3 toEye = uEyePos - w.xyz;
  float d = length(toEye);
  float fog = smoothstep(uFogStart, max(uFogEnd, uFogStart + 1.0), d);
  float grazing = 1.0 - smoothstep(0.02, 0.16, toEye.y / max(d, 1e-3));
  vFog = max(fog, grazing * smoothstep(uFogStart, uFogStart * 3.0, d));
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
// neither (sun-lit); SHADOWS samples the sun's shadow map; BOX rounds a sun-lit
// box's edges. Sun-lit surfaces of small things get a rim light; the water a shore.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in float vFog;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLocal;
#ifdef SHADOWS
in vec4 vLight;
uniform sampler2DShadow uShadowMap;
#endif
#if !defined(WATER) && !defined(UNLIT)
in float vRim;
#endif
#ifdef BOX
in vec4 vEdgeA;
in vec3 vEdgeQ;
#endif
#ifdef WATER
uniform sampler2D uShoreMap;  // distance to land over kShoreRange metres
uniform vec4 uShoreRect;      // the map's corner (x, z) and 1 / its size (metres)
#endif
uniform vec3 uSunDir;      // direction the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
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

#ifdef BOX
// A rounded edge on a flat face: within the edge radius of a side the normal turns
// towards the neighbouring face, reaching half way at the edge itself, so both faces
// meet at the same normal and the edge catches light like a bevel. edge: how far
// into the rounding the point is (0 on the flat part, 1 at the edge).
vec3 RoundedEdges(vec3 n, out float edge) {
  vec2 q = vec2(vEdgeA.w, vEdgeQ.x);
  vec2 t = clamp(vEdgeQ.yz + abs(q), 0.0, 1.0);
  edge = max(t.x, t.y);
  vec2 s = sign(q) * t * t;
  return normalize(n + vEdgeA.xyz * s.x + cross(n, vEdgeA.xyz) * s.y);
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
#if !defined(UNLIT)
  vec3 viewDir = normalize(uCameraPos - vWorld);
#endif
#if defined(WATER)
  // Ripples in two directions, a lighter crest colour and the sun's glitter.
  vec3 n = normalize(vNormal);
  float r = sin(vWorld.x * 1.3 + uTime * 2.0) * sin(vWorld.z * 1.1 - uTime * 1.7);
  float r2 = sin((vWorld.x + vWorld.z) * 0.6 + uTime * 1.2);
  vec3 deep = base.rgb * 0.75;
  vec3 crest = mix(base.rgb, vec3(1.0), 0.35);
  color = mix(deep, crest, clamp(0.5 + 0.35 * r + 0.25 * r2, 0.0, 1.0));
  vec3 h = normalize(viewDir - uSunDir);
  // The glitter's power 80 and the Fresnel term's power 3 by multiplying: pow is
  // costly on a software rasteriser.
  float s1 = max(dot(n, h), 0.0);
  float s16 = s1 * s1;
  s16 *= s16;
  s16 *= s16;
  s16 *= s16;
  float s64 = s16 * s16;
  s64 *= s64;
  float specular = s64 * s16;
  color = color * (uAmbient + uSunColor * 0.6) + uSunColor * specular * 0.6;
  float f1 = 1.0 - max(dot(n, viewDir), 0.0);
  color = mix(color, uFogColor, f1 * f1 * f1 * 0.4);
  // The shore: lighter shallow water near land and a band of foam along it that
  // wobbles, with a thinner ring running out from it now and then.
  float shore = texture(uShoreMap, (vWorld.xz - uShoreRect.xy) * uShoreRect.zw).r * SHORE_RANGE;
  float shallow = 1.0 - smoothstep(0.0, 3.5, shore);
  color = mix(color, vec3(0.3, 0.75, 0.8), shallow * shallow * 0.5);
  float edge = 0.3 + 0.15 * sin(vWorld.x * 1.7 + vWorld.z * 1.3 + uTime * 1.5) * r;
  float foam = 1.0 - smoothstep(edge - 0.08, edge + 0.04, shore);
  float wave = fract(uTime * 0.3);
  float ring = 1.0 - smoothstep(0.0, 0.1, abs(shore - (0.45 + 1.8 * wave)));
  foam = max(foam, ring * (1.0 - wave) * 0.6);
  color = mix(color, vec3(0.95, 0.98, 1.0), foam * 0.85);
  alpha = max(alpha, foam);
#elif defined(UNLIT)
  color = base.rgb;
#else
  vec3 n = normalize(vNormal);
  float rimWeight = vRim;
#ifdef BOX
  // A box's flat faces seen edge-on get no rim: only its rounded edges do.
  float edge;
  n = RoundedEdges(n, edge);
  rimWeight *= edge;
#endif
  float diff = max(dot(n, -uSunDir), 0.0);
#ifdef SHADOWS
  diff *= Shadow(n);
#endif
  // Sky light: tops brighter than sides and bottoms.
  float sky = 0.75 + 0.25 * n.y;
  color = base.rgb * (uAmbient * sky * 0.85 + uSunColor * diff * 0.75);
  // Small things: a rim of the sky's light where their surface turns away from the view.
  float rim = 1.0 - max(dot(n, viewDir), 0.0);
  color += uFogColor * (rim * rim * rimWeight * 0.7);
  color = mix(color, base.rgb, uEmission);
#endif
  fragColor = vec4(mix(color, uFogColor, vFog), alpha);
}
)";

// Switches that a surface kind cannot use are dropped here, so callers may pass their flags as
// they are. Pattern 2 with kSunLit, shadows and box gives PATTERN 2, SHADOWS and BOX; pattern 7
// with kWater and shadows gives PATTERN 0, WATER and SHORE_RANGE 6.0.
std::string LitDefines(int pattern, int kind, bool shadows, bool box) {
  // PATTERN is written for every variant because the fragment shader tests it in #if lines, where
  // GLSL ES rejects an undefined name. Numbers outside 0 to 4 become 0: Pattern() ends in a plain
  // #else, so a 5 would otherwise draw the grid.
  std::string d = "#define PATTERN " + std::to_string(pattern < 0 || pattern > 4 ? 0 : pattern) + "\n";
  // The added ".0" turns the integer constant into a float literal, since ES does not multiply a
  // float by an int. The shader scales the map's 0..1 value by it, so a texel of 128 reads as 128
  // / 255 * 6, about 3 m. The map has to be built with the same range or the foam and shallows
  // shift.
  if (kind == kWater) d += "#define WATER\n#define SHORE_RANGE " + std::to_string(kShoreRange) + ".0\n";
  // Unlit surfaces skip the sun, sky and rim terms but keep their pattern and the fog.
  if (kind == kUnlit) d += "#define UNLIT\n";
  // Only the sun-lit branch calls Shadow(); in the other kinds the switch would just carry an
  // unused light-space position and sampler.
  if (shadows && kind == kSunLit) d += "#define SHADOWS\n";
  // The BOX code in the vertex shader reads len, which exists only in sun-lit variants, so a water
  // or unlit box would not compile with it. For a 1 m cube the edge radius is min(0.3, 0.22) =
  // 0.22 m: at the middle of a face the rounding is 0, and at a side it reaches 1, which tilts the
  // normal 45 degrees towards the neighbouring face.
  if (box && kind == kSunLit) d += "#define BOX\n";
  // Each define ends in a newline, so the shader text can follow directly without becoming part of
  // a directive.
  return d;
}

// GLSL allows nothing but comments and white space before #version, so the defines cannot simply
// go in front of the source.
std::string WithDefines(const char* source, const std::string& defines) {
  std::string s(source);
  // The first newline is taken as the end of the #version line without looking at the text. This
  // holds for the sources here because each raw string starts with #version right after its
  // opening bracket.
  const size_t eol = s.find('\n');  // after the #version line
  // A source of a single line has no place after its first line, so the defines go before it.
  if (eol == std::string::npos) return defines + s;
  // Inserting one past the newline keeps the #version line whole: in "#version 330 core" the
  // newline is at index 17 and the defines start at 18.
  return s.insert(eol + 1, defines);
}

// Works before or after WithDefines: the defines then stand either behind the precision lines or
// between them and the version line, and both are legal. Running it on its own result changes
// nothing, as the desktop version line is gone.
std::string ForGles(const std::string& source) {
  static const std::string kDesktop = "#version 330 core";
  // The match must be at the very start. A source that is shorter, names another version or has a
  // comment in front is returned unchanged.
  if (source.compare(0, kDesktop.size(), kDesktop) != 0) return source;
  const size_t eol = source.find('\n');
  // The rest keeps its leading newline, which ends the last precision line below. A source that is
  // only a version line gets a newline of its own for the same reason.
  const std::string rest = eol == std::string::npos ? std::string("\n") : source.substr(eol);
  // ES fragment shaders have no default precision for floats, and sampler2DShadow has none in
  // either stage, so the sources would not compile without these lines. They come straight after
  // the version line because a precision has to be set before the declarations that rely on it.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;" +
         rest;
}

// The sky behind everything: a grid over the screen at the far plane, coloured per
// corner from the direction it looks in (a gradient from the horizon to the zenith
// and a broad glow around the sun), so a pixel only blends its corners' colours.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyZenith;
uniform vec3 uSunDir;  // direction the light travels
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  vec4 far = uInvViewProj * vec4(aCorner, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPos);
  float h = 1.0 - clamp(dir.y, 0.0, 1.0);
  vec3 c = mix(uSkyZenith, uSkyHorizon, h * h * h);
  float glow = max(dot(dir, -uSunDir), 0.0);
  glow *= glow;
  glow *= glow;
  glow *= glow;
  vColor = c + uSunColor * (glow * 0.18);
  gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";

// Only passes on the colour blended from the corners, so the fineness of the grid sets how smooth
// the glow looks. The vertex stage puts z and w at 1, which is depth 1.0: a GL_LESS test against a
// buffer cleared to 1.0 would reject the sky. Its glow is the cosine to the power 8, so 45 degrees
// from the sun it has fallen to a sixteenth.
const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Position and model matrix use the same locations as in kLitVertex, so the same vertex and
// instance layout serves both passes. The transform must also stay the same as the one behind
// vLight there: Shadow() compares the two depths with a bias of only 0.0008 to 0.0025, and a
// larger difference would show as false or missing shadows. The water's waves are not repeated
// here.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Empty because the pass needs depth alone, which the rasteriser writes by itself. The stage still
// has to exist, since an ES program does not link without one. No colour or alpha is read, so
// whatever is drawn with it casts a full shadow.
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

// Shapes the quad into a soft disc whose radius is half the particle's size. Halfway out (d = 0.5)
// the alpha is 0.75 of the particle's and the colour is a quarter of the way to white; the centre
// is half white. Beyond d = 1 the factor 1 - d * d would turn negative, hence the discard. The
// colour is not multiplied by alpha, so the fade shows only if the blend function uses source
// alpha.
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

// Positions are already in world space, so there is no model matrix. Location 1 is the colour here
// but the normal in kLitVertex, so lines need a vertex layout of their own.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// Neither light nor fog is applied, so a debug line keeps its colour at any distance; its alpha
// matters only while blending is on.
const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace isle::render::shaders
