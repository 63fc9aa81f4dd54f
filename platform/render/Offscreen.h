#pragma once
// The window's way of drawing a camera into its target texture (Camera::Render):
// installed while the window's GL context lives, absent headless.
#include <cstdint>
#include <functional>
#include <vector>

namespace isle {
class World;
class Camera;
class RenderTexture;
}  // namespace isle

namespace isle::render {

// Draws world through camera into texture and stores the pixels in it; false when
// it could not.
using OffscreenDraw = std::function<bool(World& world, Camera& camera, RenderTexture& texture)>;
// Installs (or, with an empty function, removes) the drawing.
void SetOffscreenDraw(OffscreenDraw draw);
// The installed drawing; empty headless.
const OffscreenDraw& GetOffscreenDraw();

// Averages an RGBA picture of (width x factor) x (height x factor) pixels down to
// width x height, weighting colours by alpha so see-through pixels do not darken
// the edges. Rows stay in their order.
std::vector<uint8_t> Downsample(const std::vector<uint8_t>& big, int width, int height, int factor);

}  // namespace isle::render
