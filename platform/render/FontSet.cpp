/*
 * Collects the characters that texts need and bakes them into ImGui's font atlas, in a normal face
 * and, for large texts, a second one. The Want methods only add to the wanted sets and set dirty_
 * when something is not yet baked; Rebuild then does the work and copies the wanted sets to the
 * built ones. FontFor reads the built state, so a new large text uses the normal face until the
 * next Rebuild.
 */
#include "render/FontSet.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/Log.h"

namespace isle::render {

void DecodeUtf8(const std::string& s, std::set<unsigned>& out) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Stays U+FFFD with a length of one when the byte starts no sequence or the text ends inside
    // one, so the loop always advances. For example, E5 88 86 takes the three-byte case and gives
    // U+5206.
    unsigned cp = 0xFFFD;
    int len = 1;
    if (c < 0x80)
      cp = c;
    else if ((c >> 5) == 6 && i + 1 < s.size())
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), len = 2;
    else if ((c >> 4) == 14 && i + 2 < s.size())
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), len = 3;
    else if ((c >> 3) == 30 && i + 3 < s.size())
      cp = 0xFFFD, len = 4;  // beyond ImGui's 16-bit range
    out.insert(cp);
    i += len;
  }
}

FontSet::FontSet(std::string path, float bakeSize) : path_(std::move(path)), bakeSize_(bakeSize) {
  // Latin and the punctuation the screens use.
  for (unsigned c = 0x20; c <= 0xFF; ++c) wanted_.insert(c);
  Want("分数:：0123456789%×");
}

void FontSet::Want(const std::string& utf8) {
  std::set<unsigned> cps;
  DecodeUtf8(utf8, cps);
  for (unsigned c : cps) {
    // Control characters such as line breaks need no glyph.
    if (c < 0x20 || c > 0xFFFF) continue;
    if (wanted_.insert(c).second && !built_.count(c)) dirty_ = true;
  }
}

float FontSet::LargeBakeSizeFor(float size) {
  // Size 50 gives ceil(3.125) * 16 = 64, and 400 is capped at 320. The steps keep a text that
  // grows by a few pixels from asking for a new bake each time.
  return std::min(MaxLargeSize, std::ceil(std::max(size, 1.0f) / 16.0f) * 16.0f);
}

void FontSet::WantSized(const std::string& utf8, float size) {
  Want(utf8);
  if (size <= largeThreshold()) return;
  const float bake = LargeBakeSizeFor(size);
  // The size only grows, so one large face serves the largest text noted so far.
  if (bake > largeSize_) {
    largeSize_ = bake;
    if (largeSize_ > largeBuiltSize_) dirty_ = true;
  }
  std::set<unsigned> cps;
  DecodeUtf8(utf8, cps);
  for (unsigned c : cps) {
    if (c < 0x20 || c > 0xFFFF || largeWanted_.size() >= 256) continue;  // a few glyphs only
    if (largeWanted_.insert(c).second && !largeBuilt_.count(c)) dirty_ = true;
  }
}

ImFont* FontSet::FontFor(const std::string& utf8, float size) const {
  if (!large_ || size <= largeThreshold()) return font_;
  // One missing character sends the whole text to the normal face, so a text is not drawn in two
  // faces.
  std::set<unsigned> cps;
  DecodeUtf8(utf8, cps);
  for (unsigned c : cps)
    if (c >= 0x20 && !largeBuilt_.count(c)) return font_;
  return large_;
}

void FontSet::WantTextsUnder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  // Iterating a JSON object visits its values, so keys are not collected.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_string())
      Want(j.get<std::string>());
    else if (j.is_array() || j.is_object())
      for (auto& e : j) walk(e);
  };
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions off, a malformed file yields a discarded value and is skipped.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_discarded()) walk(j);
  }
}

bool FontSet::Rebuild() {
  if (!dirty_) return false;
  dirty_ = false;
  if (wanted_.size() > 6000) {
    // Keep the atlas bounded: past this many characters the rarest new ones wait.
    auto it = wanted_.begin();
    // The set is ordered by code point, so the cut keeps the 6000 lowest.
    std::advance(it, 6000);
    wanted_.erase(it, wanted_.end());
  }
  ImGuiIO& io = ImGui::GetIO();
  // This destroys the old faces: ImFont pointers taken from font() or FontFor before a rebuild
  // must be fetched again.
  io.Fonts->Clear();
  font_ = nullptr;
  large_ = nullptr;
  fallback_ = true;
  std::error_code ec;
  if (std::filesystem::exists(path_, ec)) {
    ImFontGlyphRangesBuilder builder;
    for (unsigned c : wanted_) builder.AddChar(static_cast<ImWchar>(c));
    static ImVector<ImWchar> ranges;  // must outlive the atlas build
    ranges.clear();
    builder.BuildRanges(&ranges);
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    font_ = io.Fonts->AddFontFromFileTTF(path_.c_str(), bakeSize_, &cfg, ranges.Data);
    fallback_ = font_ == nullptr;
    if (font_ && !largeWanted_.empty() && largeSize_ > 0) {
      ImFontGlyphRangesBuilder largeBuilder;
      for (unsigned c : largeWanted_) largeBuilder.AddChar(static_cast<ImWchar>(c));
      static ImVector<ImWchar> largeRanges;  // must outlive the atlas build
      largeRanges.clear();
      largeBuilder.BuildRanges(&largeRanges);
      ImFontConfig largeCfg = cfg;
      largeCfg.PixelSnapH = false;
      large_ = io.Fonts->AddFontFromFileTTF(path_.c_str(), largeSize_, &largeCfg, largeRanges.Data);
    }
  }
  if (fallback_) {
    if (!warned_) {
      Log::Warning("Font not found, using the default font: " + path_);
      warned_ = true;
    }
    ImFontConfig cfg;
    cfg.SizePixels = bakeSize_;
    font_ = io.Fonts->AddFontDefault(&cfg);
  }
  io.Fonts->Build();
  // Records what was asked for, not what the font file contained, so a character the font lacks
  // does not trigger another rebuild.
  built_ = wanted_;
  // The default font is a small bitmap face: it has no large face of its own.
  largeBuilt_ = large_ ? largeWanted_ : std::set<unsigned>{};
  // Zero without a large face.
  largeBuiltSize_ = large_ ? largeSize_ : 0;
  // The first atlas goes to the GPU with the backend's first frame; later ones here
  // (without a renderer backend, as in a test, there is nothing to upload).
  if (uploadedOnce_ && io.BackendRendererUserData) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  uploadedOnce_ = true;
  return true;
}

}  // namespace isle::render
