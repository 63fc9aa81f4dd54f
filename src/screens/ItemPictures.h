#pragma once
// The store's item pictures: each skin's figure and each brick style drawn once into
// a small picture with a render texture, and shown by the store's item images under
// the sprite names "skin/<skin name>" and "brick/<index>".
//
// The pictures are drawn in a small studio world of their own (the figure or a stack
// of three bricks, a camera, a sun) so nothing of the level sees them. They are kept
// in memory and, when the engine has a cache folder, as PNG files in
// <cache>/pictures/<key>/, where key is a hash of everything they are drawn from (the
// skin templates, the brick styles and the studio itself): a changed template gives
// a new key, and the pictures are drawn again (the folders of other keys go then).
//
// Without a window nothing can draw (headless runs): Ensure does nothing and the
// item images paint their plain colours, as the store's behaviour never depends on
// the pictures.
#include <string>
#include <vector>

namespace isle {

class Engine;
class Resources;

class ItemPictures {
 public:
  static constexpr int Size = 256;  // pixels per side of a picture

  // Makes sure the item pictures exist for the current templates and are registered
  // as sprites: from memory when the key is unchanged, else from the cache folder,
  // else drawn, at most drawBudget of them in this call, the sprites in first before
  // the others. A picture still to come shows nothing over its item until then. True
  // when nothing is left to do; false while pictures are still to come, and when
  // nothing can draw.
  static bool Ensure(Engine& engine, int drawBudget = 1 << 30, const std::vector<std::string>& first = {});
  // The sprites of one page (skins or bricks), nearest to the item centre first.
  static std::vector<std::string> PageOrder(bool bricks, int centre);
  // Hex digest of everything the pictures are drawn from.
  static std::string TemplatesKey(const Resources& resources);

  static std::string SkinSprite(int skin);    // "skin/aoteman1"
  static std::string BrickSprite(int brick);  // "brick/3"

  // Pictures drawn (not read back from memory or files) since the start (tests).
  static int drawnCount();
  // Pictures read from the cache folder since the start (tests).
  static int readCount();
  // Forgets the pictures kept in memory (and their sprites).
  static void Forget();
};

}  // namespace isle
