#pragma once
// The graphics card's copies of the pictures the widgets paint, by sprite name: a
// picture registered with Sprites, else the file sprites/<name>.png of the assets
// folder (looked for once per name). A copy follows its picture when the picture
// changes. Needs the window's GL context; the window releases them before it goes.
#include <string>

namespace isle {
class Resources;
}

namespace isle::render {

// The GL texture of a sprite's picture, and its size in pixels; 0 when the sprite has
// no picture (the image paints its plain colour then).
unsigned SpriteTexture(const std::string& name, const Resources& resources, int* width = nullptr,
                       int* height = nullptr);
// Frees every copy (the context is about to go) and forgets the files looked for.
void ReleaseSpriteTextures();

}  // namespace isle::render
