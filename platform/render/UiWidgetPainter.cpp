// The widget layer's draw list painted with ImGui: coloured rectangles (with the
// four fill methods), pictures tinted by their colour (a sprite with a picture; a
// radial fill paints its plain colour) and aligned, wrapped texts, each clipped to
// its scroll view.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UISystem.h"
#include "render/FontSet.h"
#include "render/SpriteTextures.h"
#include "render/UiPainter.h"

namespace isle::render {

namespace {

ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Engine rectangles are bottom-left based; ImGui's origin is the top-left corner.
ImVec2 TopLeft(const Rect& r, float height) { return ImVec2(r.x, height - r.yMax()); }
// The rectangle's y is its lower edge: on a screen 100 high, y 10 with height 20 runs from 70 down
// to 90 in ImGui's pixels.
ImVec2 BottomRight(const Rect& r, float height) { return ImVec2(r.xMax(), height - r.y); }

// Where a ray from the centre at angle a (radians, 0 = up, clockwise) leaves the box.
ImVec2 BoxEdge(ImVec2 c, ImVec2 half, float a) {
  // Angle 0 gives (0, -1), which is up because ImGui's y grows downwards.
  float dx = std::sin(a), dy = -std::cos(a);
  // A ray almost parallel to a pair of sides gets FLT_MAX for them, so the other pair decides and
  // nothing is divided by zero.
  float tx = std::fabs(dx) > 1e-6f ? half.x / std::fabs(dx) : FLT_MAX;
  float ty = std::fabs(dy) > 1e-6f ? half.y / std::fabs(dy) : FLT_MAX;
  // The nearer side is the one the ray meets first. With half sizes 50 and 20 at 45 degrees, tx is
  // about 70.7 and ty 28.3, so it leaves through the top, 20 to the right.
  float t = std::min(tx, ty);
  return ImVec2(c.x + dx * t, c.y + dy * t);
}

// A picture stretched over the rectangle; a horizontal or vertical fill shows the
// matching part of it.
void PaintPicture(ImDrawList* dl, const UIDrawCommand& c, float height, unsigned texture) {
  ImVec2 a = TopLeft(c.rect, height), b = BottomRight(c.rect, height);
  const float fill = std::clamp(c.fillAmount, 0.0f, 1.0f);
  ImVec2 uv0(0, 0), uv1(1, 1);
  if (c.fillMethod == FillMethod::Horizontal) {
    const float w = (b.x - a.x) * fill;
    // The rectangle and the texture coordinates are cut by the same share, so the picture is
    // revealed and not squeezed. At fill 0.25 a picture 200 wide shows its rightmost 50 pixels
    // here, with u from 0.75 to 1.
    if (c.fillOrigin == 1)
      a.x = b.x - w, uv0.x = 1 - fill;
    else
      b.x = a.x + w, uv1.x = fill;
  } else if (c.fillMethod == FillMethod::Vertical) {
    const float h = (b.y - a.y) * fill;
    // Origin 1 keeps the top edge and the upper part of the picture; other origins keep the
    // bottom.
    if (c.fillOrigin == 1)
      b.y = a.y + h, uv1.y = fill;
    else
      a.y = b.y - h, uv0.y = 1 - fill;
  }
  // A fill of 0 ends here with an empty rectangle.
  if (b.x <= a.x || b.y <= a.y) return;
  dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), a, b, uv0, uv1, ToU32(c.color));
}

void PaintImage(ImDrawList* dl, const UIDrawCommand& c, float height, unsigned texture) {
  if (texture && c.fillMethod != FillMethod::Radial) return PaintPicture(dl, c, height, texture);
  ImVec2 a = TopLeft(c.rect, height), b = BottomRight(c.rect, height);
  const float fill = std::clamp(c.fillAmount, 0.0f, 1.0f);
  const ImU32 col = ToU32(c.color);
  switch (c.fillMethod) {
    case FillMethod::None:
      dl->AddRectFilled(a, b, col);
      return;
    case FillMethod::Horizontal: {
      float w = (b.x - a.x) * fill;
      if (c.fillOrigin == 1)
        dl->AddRectFilled(ImVec2(b.x - w, a.y), b, col);
      else
        dl->AddRectFilled(a, ImVec2(a.x + w, b.y), col);
      return;
    }
    case FillMethod::Vertical: {
      float h = (b.y - a.y) * fill;
      if (c.fillOrigin == 1)
        dl->AddRectFilled(a, ImVec2(b.x, a.y + h), col);  // from the top
      else
        dl->AddRectFilled(ImVec2(a.x, b.y - h), b, col);  // from the bottom
      return;
    }
    case FillMethod::Radial: {
      if (fill <= 0) return;
      ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), half((b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f);
      // The origin counts quarter turns clockwise from the top: 1 starts at the right, 2 at the
      // bottom, 3 at the left. The mask keeps it within 0 to 3.
      const float start = (c.fillOrigin & 3) * Mathf::PI * 0.5f;
      const float sweep = fill * 2 * Mathf::PI * (c.fillClockwise ? 1.0f : -1.0f);
      // A full turn takes 64 triangles, and small fills still get 4. Half a turn takes 32, about
      // 5.6 degrees each.
      const int steps = std::max(4, int(64 * fill));
      ImVec2 prev = BoxEdge(centre, half, start);
      for (int i = 1; i <= steps; ++i) {
        ImVec2 next = BoxEdge(centre, half, start + sweep * i / steps);
        dl->AddTriangleFilled(centre, prev, next, col);
        // The next triangle starts on this one's edge, so the fan has no gaps.
        prev = next;
      }
      return;
    }
  }
}

struct Line {
  // Both pointers point into the command's text, so a Line is good only while that string stays
  // unchanged.
  const char* begin;
  const char* end;
  float width;
};

void PaintText(ImDrawList* dl, const FontSet& fonts, const UIDrawCommand& c, float height, double time) {
  // An empty text with a caret goes on, since the loop below gives it one empty line to carry the
  // caret.
  if (c.text.empty() && !c.caret) return;
  const float size = std::max(1.0f, c.fontSize);
  ImFont* font = fonts.FontFor(c.text, size);
  // The wrap function takes a scale of the font's own size, not a pixel size: 30 pixels from a
  // font of 20 is 1.5.
  const float scale = size / font->FontSize;
  const float wrap = std::max(1.0f, c.rect.width);
  // Lines: explicit breaks, then word wrap at the rectangle's width.
  std::vector<Line> lines;
  const char* s = c.text.c_str();
  const char* end = s + c.text.size();
  // The test includes end so that empty text, or text ending in a break, still gets its last empty
  // line: "a\n" makes two lines.
  while (s <= end) {
    const char* nl = std::find(s, end, '\n');
    const char* p = s;
    do {
      const char* brk = p < nl ? font->CalcWordWrapPositionA(scale, p, nl, wrap) : nl;
      if (brk == p && p < nl) ++brk;  // one glyph wider than the box still moves on
      float w = font->CalcTextSizeA(size, FLT_MAX, 0, p, brk).x;
      lines.push_back({p, brk, w});
      // Spaces at a wrap are dropped, so the next line starts with a word, and trailing spaces do
      // not add a line of their own.
      p = brk;
      while (p < nl && *p == ' ') ++p;
    } while (p < nl);
    if (nl == end) break;
    s = nl + 1;
  }
  const float lineH = size * 1.1f;
  const float total = lineH * lines.size();
  // Alignments are numbered row by row, three columns each: 5 is row 1, column 2, the middle
  // right.
  const int a = static_cast<int>(c.alignment);
  const int row = a / 3, column = a % 3;  // row 0 upper, 1 middle, 2 lower
  ImVec2 tl = TopLeft(c.rect, height), br = BottomRight(c.rect, height);
  // Two lines of size 20 are 44 high, so in a box 100 high the middle row starts 28 below the top.
  // Text taller than the box spills over both ends when centred and over the top when lower.
  float y = row == 0 ? tl.y : row == 1 ? (tl.y + br.y - total) * 0.5f : br.y - total;
  const ImU32 col = ToU32(c.color), outline = ToU32(c.outlineColor);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    float x = column == 0 ? tl.x : column == 1 ? (tl.x + br.x - l.width) * 0.5f : br.x - l.width;
    // The spare tenth of the line height is split above and below the text: 1 pixel each at size
    // 20.
    ImVec2 pos(x, y + lineH * i + (lineH - size) * 0.5f);
    if (c.outline) {
      const float o = std::max(1.0f, size * 0.06f);
      for (ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o)})
        dl->AddText(font, size, ImVec2(pos.x + d.x, pos.y + d.y), outline, l.begin, l.end);
    }
    dl->AddText(font, size, pos, col, l.begin, l.end);
    // Bold is a second copy shifted right by 3% of the size, at least one pixel; the measured
    // width does not count it.
    if (c.bold)
      dl->AddText(font, size, ImVec2(pos.x + std::max(1.0f, size * 0.03f), pos.y), col, l.begin, l.end);
    // The caret follows the last line and shows for the first 0.6 of each second of engine time.
    if (c.caret && i + 1 == lines.size() && std::fmod(time, 1.0) < 0.6) {
      float cx = pos.x + l.width + 2;
      dl->AddLine(ImVec2(cx, pos.y), ImVec2(cx, pos.y + size), col, std::max(1.0f, size * 0.08f));
    }
  }
}

}  // namespace

void UiPainter::PrepareWidgets(Engine& engine) {
  // The list is kept until PaintWidgets, so what is painted is the same list whose texts and sizes
  // the fonts were asked for.
  commands_ = engine.ui().BuildDrawList();
  for (const UIDrawCommand& c : commands_)
    if (c.kind == UIDrawCommand::Kind::Text) fonts_.WantSized(c.text, c.fontSize);
}

void UiPainter::PaintWidgets(Engine& engine, float, float height) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const double time = engine.time();
  for (const UIDrawCommand& c : commands_) {
    if (c.clipped) {
      // Skipping before the push keeps pushes and pops paired.
      if (c.clip.empty()) continue;
      dl->PushClipRect(TopLeft(c.clip, height), BottomRight(c.clip, height), true);
    }
    if (c.kind == UIDrawCommand::Kind::Image)
      PaintImage(dl, c, height, c.sprite.empty() ? 0u : SpriteTexture(c.sprite, engine.resources()));
    else
      PaintText(dl, fonts_, c, height, time);
    if (c.clipped) dl->PopClipRect();
  }
}

}  // namespace isle::render
