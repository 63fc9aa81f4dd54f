/*
 * Maps each saved value of the player to one key in Prefs, with a default for a key that was never
 * written. Numbers are stored as integers, while owned skins and bricks are stored as one string
 * of ids joined by '|', written by EncodeIds and read by DecodeIds. Nothing is cached here, so
 * each getter reads Prefs again. Whether an id exists or is owned isn't checked here; Global::Init
 * does that after loading.
 */
#include "core/PlayerSaver.h"

#include <charconv>

#include "core/GameConst.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace isle::GameSaveData {

namespace {
// These strings are the storage format: with a changed key, existing saves would no longer be
// found and the getter would return its default.
constexpr const char* kName = "Name";
constexpr const char* kLevelId = "LevelId";
constexpr const char* kCoin = "Coin";
constexpr const char* kCoinLevel = "CoinLevel";
constexpr const char* kBalanceLevel = "BalanceLevel";
constexpr const char* kScore = "Score";
constexpr const char* kSkins = "Skins";
constexpr const char* kCurSkin = "CurSkin";
constexpr const char* kBricks = "Bricks";
constexpr const char* kCurBrick = "CurBrick";
// The stored spelling differs from the constant's name and has to stay as it is for existing
// saves.
constexpr const char* kAdDraw = "ADaward";
constexpr const char* kAdBalanceAward = "AdBalanceAward";
constexpr const char* kCoinBuySkin = "CoinBuySkin";
constexpr const char* kCoinBuyBrick = "CoinBuyBrick";
constexpr const char* kCoinBuy = "CoinBuy";

// Strict decimal: optional '-', digits only, within 32 bits.
bool ParseId(const std::string& piece, int& out) {
  if (piece.empty()) return false;
  const char* first = piece.data();
  const char* last = first + piece.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  // Both tests are needed: "12a" parses as 12 but stops before the end, and a number beyond 32
  // bits reports an error although all its digits are consumed.
  return ec == std::errc() && ptr == last;
}

// The default id goes in as text, so a first run takes the same decoding path as a saved list. The
// result can still be empty when no piece parses.
std::vector<int> ReadIdList(const char* key, int defaultId, const char* logPrefix) {
  std::string text = Prefs::GetString(key, std::to_string(defaultId));
  std::vector<int> ids = PlayerSaver::DecodeIds(text, key);
  for (int id : ids) Log::Info(logPrefix + std::to_string(id));
  return ids;
}
}  // namespace

std::string PlayerSaver::EncodeIds(const std::vector<int>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    out += std::to_string(ids[i]);
    // The bar goes only between ids, as a trailing one would decode as an extra empty piece: {0,
    // 3, 7} becomes "0|3|7".
    if (i + 1 < ids.size()) out += '|';
  }
  return out;
}

// Bad pieces are skipped and the rest kept in order: "0|x|7" gives {0, 7} and a warning naming
// 'x'. Repeated or out-of-range ids pass through unchanged.
std::vector<int> PlayerSaver::DecodeIds(const std::string& text, const std::string& key) {
  std::vector<int> ids;
  std::vector<std::string> bad;
  size_t start = 0;
  while (true) {
    size_t bar = text.find('|', start);
    std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    int id = 0;
    if (ParseId(piece, id))
      ids.push_back(id);
    else
      bad.push_back(piece);
    // Tested after the piece is handled, so the text behind the last bar, or a text with no bar at
    // all, still counts as a piece.
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (!bad.empty()) {
    std::string list;
    for (auto& b : bad) list += (list.empty() ? "'" : ", '") + b + "'";
    Log::Warning("Saved id list " + key + " \"" + text + "\" has pieces that are not ids (" + list +
                 "); kept the " + std::to_string(ids.size()) + " that parse");
  }
  return ids;
}

std::string PlayerSaver::GetName() { return Prefs::GetString(kName, "Player"); }
void PlayerSaver::SetName(const std::string& name) { Prefs::SetString(kName, name); }
// Below 1 plays as level 1; the store itself holds a value beyond 32 bits at the top.
int PlayerSaver::GetLevelId() { return Prefs::GetInt(kLevelId, 1, 1); }
// Stores the number as given; the lower bound of 1 applies only when it is read.
void PlayerSaver::SetLevelId(int combatId) { Prefs::SetInt(kLevelId, combatId); }
int PlayerSaver::GetCoin() { return Prefs::GetInt(kCoin, 0, 0); }  // a debt reads as 0
void PlayerSaver::SetCoin(int coin) { Prefs::SetInt(kCoin, coin); }
int PlayerSaver::GetCoinLevel() { return Prefs::GetInt(kCoinLevel, 1); }
void PlayerSaver::SetCoinLevel(int coinLevel) { Prefs::SetInt(kCoinLevel, coinLevel); }
int PlayerSaver::GetBalanceLevel() { return Prefs::GetInt(kBalanceLevel, 1); }
void PlayerSaver::SetBalanceLevel(int balanceLevel) { Prefs::SetInt(kBalanceLevel, balanceLevel); }
int PlayerSaver::GetScore() { return Prefs::GetInt(kScore, 0); }
void PlayerSaver::SetScore(int score) { Prefs::SetInt(kScore, score); }

std::vector<int> PlayerSaver::GetSkins() { return ReadIdList(kSkins, GameConst::SkinDefault, "拥有皮肤:"); }
void PlayerSaver::SetSkins(const std::vector<int>& skins) { Prefs::SetString(kSkins, EncodeIds(skins)); }
// May name a skin that isn't owned; Global::Init compares it with the list and falls back to the
// default.
int PlayerSaver::GetCurSkin() { return Prefs::GetInt(kCurSkin, GameConst::SkinDefault); }
void PlayerSaver::SetCurSkin(int skin) { Prefs::SetInt(kCurSkin, skin); }
std::vector<int> PlayerSaver::GetBricks() {
  return ReadIdList(kBricks, GameConst::BrickDefault, "拥有砖块ID:");
}
// Replaces the whole stored list, so callers pass every owned id and not just the new one.
void PlayerSaver::SetBricks(const std::vector<int>& bricks) { Prefs::SetString(kBricks, EncodeIds(bricks)); }
int PlayerSaver::GetCurBrick() { return Prefs::GetInt(kCurBrick, GameConst::BrickDefault); }
void PlayerSaver::SetCurBrick(int skin) { Prefs::SetInt(kCurBrick, skin); }

int PlayerSaver::GetAdDraw() { return Prefs::GetInt(kAdDraw, 0); }
void PlayerSaver::SetAdDraw(int count) { Prefs::SetInt(kAdDraw, count); }
int PlayerSaver::GetAdBalanceAward() { return Prefs::GetInt(kAdBalanceAward, 0); }
void PlayerSaver::SetAdBalanceAward(int count) { Prefs::SetInt(kAdBalanceAward, count); }
int PlayerSaver::GetCoinBuySkin() { return Prefs::GetInt(kCoinBuySkin, 0); }
void PlayerSaver::SetCoinBuySkin(int count) { Prefs::SetInt(kCoinBuySkin, count); }
int PlayerSaver::GetCoinBuyBrick() { return Prefs::GetInt(kCoinBuyBrick, 0); }
void PlayerSaver::SetCoinBuyBrick(int count) { Prefs::SetInt(kCoinBuyBrick, count); }
int PlayerSaver::GetCoinBuy() { return Prefs::GetInt(kCoinBuy, 0); }
void PlayerSaver::SetCoinBuy(int count) { Prefs::SetInt(kCoinBuy, count); }

}  // namespace isle::GameSaveData
