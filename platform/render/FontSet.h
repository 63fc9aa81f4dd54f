#pragma once
// The screens' font for ImGui: one face (the CJK font when it can be read, else
// ImGui's default) baked at one size with only the glyphs in use: the default
// Latin range, the texts of the game's screen templates and static data, and every
// character met while drawing (the atlas is rebuilt between frames when new ones
// appear). Baking the whole CJK range would cost tens of megabytes.
//
// Large texts (a countdown, a title) would show jagged edges scaled up from that
// size, so their few glyphs are baked a second time, at the largest size such a
// text is drawn at (rounded up to 16 px steps, at most MaxLargeSize), and drawn from
// that face once it holds all their characters.
#include <set>
#include <string>

struct ImFont;

namespace isle::render {

class FontSet {
 public:
  // path: the font file; bakeSize: pixels the atlas is baked at.
  FontSet(std::string path, float bakeSize);
  // Adds the characters of a UTF-8 text to the wanted set.
  void Want(const std::string& utf8);
  // Adds every string value found in the JSON files under a folder (recursive).
  void WantTextsUnder(const std::string& folder);
  // Builds (or rebuilds, when characters were added) the atlas; call between frames,
  // before ImGui's NewFrame. True when the atlas changed.
  bool Rebuild();
  ImFont* font() const { return font_; }
  float bakeSize() const { return bakeSize_; }

  // Texts drawn taller than this many pixels use the large face.
  float largeThreshold() const { return bakeSize_ * 1.5f; }
  static constexpr float MaxLargeSize = 320.0f;
  // Notes a text drawn at size pixels: a large one adds its characters and its size
  // to the large face's wants.
  void WantSized(const std::string& utf8, float size);
  // The face to draw a text at size pixels with: the large face when the text is
  // large and the large face holds every character of it, else font().
  ImFont* FontFor(const std::string& utf8, float size) const;
  // The large face's baked size (0 before it is built).
  float largeBakeSize() const { return largeBuiltSize_; }
  // The size the large face would be baked at for a text drawn at size pixels.
  static float LargeBakeSizeFor(float size);
  bool usingFallback() const { return fallback_; }
  size_t glyphCount() const { return built_.size(); }

 private:
  std::string path_;
  float bakeSize_;
  std::set<unsigned> wanted_, built_;
  std::set<unsigned> largeWanted_, largeBuilt_;
  float largeSize_ = 0, largeBuiltSize_ = 0;
  ImFont* font_ = nullptr;
  ImFont* large_ = nullptr;
  bool fallback_ = false;
  bool warned_ = false;
  bool dirty_ = true;
  bool uploadedOnce_ = false;
};

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
void DecodeUtf8(const std::string& s, std::set<unsigned>& out);

}  // namespace isle::render
