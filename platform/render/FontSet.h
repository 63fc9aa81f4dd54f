#pragma once
// The screens' font for ImGui: one face (the CJK font when it can be read, else
// ImGui's default) baked at one size with only the glyphs in use: the default
// Latin range, the texts of the game's screen templates and static data, and every
// character met while drawing (the atlas is rebuilt between frames when new ones
// appear). Baking the whole CJK range would cost tens of megabytes.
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
  bool usingFallback() const { return fallback_; }
  size_t glyphCount() const { return built_.size(); }

 private:
  std::string path_;
  float bakeSize_;
  std::set<unsigned> wanted_, built_;
  ImFont* font_ = nullptr;
  bool fallback_ = false;
  bool warned_ = false;
  bool dirty_ = true;
  bool uploadedOnce_ = false;
};

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
void DecodeUtf8(const std::string& s, std::set<unsigned>& out);

}  // namespace isle::render
