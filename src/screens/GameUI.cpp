#include "screens/GameUI.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/GameMgr.h"
#include "core/PlayerSaver.h"
#include "core/SaturatingAdd.h"
#include "platform/Reflect.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "racers/Player.h"
#include "racers/Role.h"
#include "screens/Util.h"

namespace isle {

using GameSaveData::PlayerSaver;

ISLE_COMPONENT(GameUI)

namespace {
const std::string kNoText;

// Most frames show what the last one did: a text is only written when it changes.
void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* txt = t.get(); txt && txt->text != s) txt->text = s;
}
void SetShown(const Ref<Image>& img, bool shown) {
  if (Image* i = img.get()) i->gameObject()->SetActive(shown);
}
template <class T>
const Ref<T>& At(const std::vector<Ref<T>>& v, size_t i) {
  static const Ref<T> none;
  return i < v.size() ? v[i] : none;
}
}  // namespace

void GameUI::Reflect(FieldVisitor& v) {
  v.Field("coinImg", coinImg);
  v.Field("coinTxt", coinTxt);
  v.Field("peopleTxt", peopleTxt);
  v.Field("scoreTxt", scoreTxt);
  v.Field("timerCountDown", timerCountDown);
  v.Field("readyObj", readyObj);
  v.Field("rankNode", rankNode);
  v.Field("myRankBgs", myRankBgs);
  v.Field("otherRankBgs", otherRankBgs);
  v.Field("rankNames", rankNames);
  v.Field("rankCoins", rankCoins);
  v.Field("myRankTxt", myRankTxt);
}

void GameUI::OnStart() {
  _coinCount = PlayerSaver::GetCoin();
  SetText(coinTxt, std::to_string(_coinCount));
  HideGameRank();
  for (Text* t : gameObject()->GetComponentsInChildren<Text>(true))
    if (const auto f = static_cast<float>(t->fontSize); f > 0 && (_smallestFont <= 0 || f < _smallestFont))
      _smallestFont = f;
  KeepReadable();
}

float GameUI::ReadableScale(float canvasScale, float smallestFont) {
  if (canvasScale <= 0 || smallestFont <= 0) return 1.0f;
  return std::max(1.0f, MinTextPixels / (canvasScale * smallestFont));
}

void GameUI::KeepReadable() {
  // The canvas above and the own rectangle are looked up again only when objects or
  // components came, went, were destroyed or were moved to another parent.
  const World* w = gameObject()->world();
  const unsigned long long structure = w ? w->structureStamp() : 0, activity = w ? w->activityStamp() : 0,
                           destroyed = w ? w->destroyStamp() : 0;
  if (!w || structure != _linksStructure || activity != _linksActivity || destroyed != _linksDestroyed) {
    Transform* parent = transform()->parent();
    _canvas = parent ? parent->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    _rect = GetComponent<RectTransform>();
    _linksStructure = structure;
    _linksActivity = activity;
    _linksDestroyed = destroyed;
  }
  Canvas* canvas = _canvas;
  if (!canvas) return;
  const float k = ReadableScale(canvas->scaleFactor(), _smallestFont);
  RectTransform* rt = _rect;
  if (!rt) {
    if (k == 1.0f) return;
    rt = _rect = gameObject()->AddComponent<RectTransform>();
    _linksStructure = w ? w->structureStamp() : 0;
  }
  // Spans the canvas at the larger scale: the anchors' span shrunk by 1/k.
  const Vector2 span = canvas->rect().size();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {span.x / k - span.x, span.y / k - span.y};
  const Vector3 scale{k, k, 1};
  if (!(transform()->localScale() == scale)) transform()->setLocalScale(scale);
}

void GameUI::OnUpdate() {
  KeepReadable();
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr || !rankNode || !rankNode->activeSelf() || mgr->gameState != GameState::Play) return;
  SortRank();
  ShowRankRows();
}

void GameUI::ShowRankRows() {
  GameMgr* mgr = GameMgr::Instance();
  const auto& list = mgr->roleRanks;
  const Role* player = mgr->player.get();
  const Role* top[3];
  for (size_t i = 0; i < 3; ++i) top[i] = i < list.size() ? list[i].get() : nullptr;
  int p = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (player && list[i].get() == player) {
      p = static_cast<int>(i);
      break;
    }
  const bool same = p == _shownPlace && player == _shownPlayer && std::equal(top, top + 3, _shownTop);
  for (size_t i = 0; i < 3; ++i) {
    const Role* r = top[i];
    SetText(At(rankNames, i), r ? r->roleName : kNoText);
    if (same) continue;
    // With fewer than three racers the spare rows stay empty.
    bool mine = r && r == player;
    SetShown(At(myRankBgs, i), mine);
    SetShown(At(otherRankBgs, i), r && !mine);
    SetText(At(rankCoins, i), kNoText);
    _shownTop[i] = r;
  }
  SetText(At(rankNames, 3), player ? player->roleName : kNoText);
  if (same) return;
  SetText(myRankTxt, std::string(p <= 2 ? "#" : "").append(std::to_string(p + 1)));
  SetText(At(rankCoins, 3), kNoText);
  _shownPlayer = player;
  _shownPlace = p;
}

void GameUI::ShowPeople() {
  GameMgr* mgr = GameMgr::Instance();
  SetText(peopleTxt, std::to_string(mgr ? mgr->GetAliveRoleCount() : 0));
}

void GameUI::ShowCoin() {
  _coinCount = PlayerSaver::GetCoin();
  SetText(coinTxt, Util::ShortNum(_coinCount));
}

void GameUI::UpdateCoin(int count) {
  _coinCount = std::min(SaturatingAdd(_coinCount, count), PlayerSaver::GetCoin());
  SetText(coinTxt, std::to_string(_coinCount));
}

void GameUI::ShowScore() {
  GameMgr* mgr = GameMgr::Instance();
  const Role* player = mgr ? mgr->player.get() : nullptr;
  if (player) SetText(scoreTxt, std::string("分数:").append(std::to_string(player->score)));
}

void GameUI::ShowGameRank() {
  if (rankNode) rankNode->SetActive(true);
}

void GameUI::HideGameRank() {
  if (rankNode) rankNode->SetActive(false);
}

void GameUI::SortRank() {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return;
  auto& list = mgr->roleRanks;
  // The racers as they stand, read once (the sort changes none of them), swapped along
  // (the list kept only for its storage).
  std::vector<const Role*>& roles = _sorting;
  roles.clear();
  for (const Ref<Role>& r : list) roles.push_back(r.get());
  // Mostly the order stands. With every racer there and every distance a number,
  // Compare is a strict weak order, so no neighbours out of order means no pair is,
  // and the swaps below would make none.
  bool ordered = true;
  for (size_t i = 0; ordered && i < roles.size(); ++i) ordered = roles[i] && !std::isnan(roles[i]->disEnd);
  for (size_t i = 1; ordered && i < roles.size(); ++i) ordered = !Compare(roles[i], roles[i - 1]);
  if (ordered) return;
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j)
      if (Compare(roles[j], roles[i])) {
        std::swap(list[i], list[j]);
        std::swap(roles[i], roles[j]);
      }
}

bool GameUI::Compare(const Role* a, const Role* b) {
  // A racer that is gone counts as a dead one.
  bool aliveA = a && a->isAlive;
  bool aliveB = b && b->isAlive;
  if (aliveA != aliveB) return aliveA;
  if (!a || !b) return false;
  if (a->rank >= 1) return b->rank <= 0 || a->rank < b->rank;
  if (b->rank > 0) return false;
  return a->disEnd < b->disEnd;
}

}  // namespace isle
