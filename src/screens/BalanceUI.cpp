#include "screens/BalanceUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "core/SaturatingAdd.h"
#include "core/SceneMgr.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Reflect.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/AdRelay.h"
#include "screens/GameUI.h"
#include "screens/RankView.h"
#include "screens/ScreenParts.h"
#include "services/AdMgr.h"
#include "services/AnalyticsMgr.h"
#include "services/AudioConst.h"
#include "services/AudioMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;

ISLE_COMPONENT(BalanceUI)

void BalanceUI::Reflect(FieldVisitor& v) {
  v.Field("winObj", winObj);
  v.Field("loseObj", loseObj);
  v.Field("curLevelTxt", curLevelTxt);
  v.Field("nxtLevelTxt", nxtLevelTxt);
  v.Field("fromChapters", fromChapters);
  v.Field("toChapters", toChapters);
  v.Field("proBar", proBar);
  v.Field("proPoints", proPoints);
  v.Field("proHead", proHead);
  v.Field("proTail", proTail);
  v.Field("proColor", proColor);
  v.Field("rankContainer", rankContainer);
  v.Field("rankPfb", rankPfb);
  v.Field("myRankPfb", myRankPfb);
  v.Field("winRankText", winRankText);
  v.Field("failCoinText", failCoinText);
  v.Field("trebleBtn", trebleBtn);
  v.Field("elements", elements);
  v.Field("bg", bg);
}

void BalanceUI::Init(int fromLevel) { _curLevelId = fromLevel; }

void BalanceUI::OnStart() {
  // Theme pictures: four themes in turn, the next one wrapping to the first.
  int c = ((_curLevelId % 4) + 4) % 4;
  int n = c < 3 ? c + 2 : 1;
  Log::Info("Cur Scene:" + std::to_string(c + 1) + " Nxt Scene:" + std::to_string(n));
  for (size_t i = 0; i < fromChapters.size(); ++i) {
    screen::SetShown(fromChapters[i], static_cast<int>(i) == c);
    screen::SetShown(screen::At(toChapters, i), static_cast<int>(i) == n - 1);
  }

  GameMgr* mgr = GameMgr::Instance();
  std::optional<Rank> mine = mgr ? mgr->GetPlayerRank() : std::nullopt;
  if (!mine) Log::Warning("BalanceUI: the player has no finishing record");
  int r = mine ? mine->rank : 0;
  int level = PlayerSaver::GetLevelId();
  if (!mgr || mgr->isWin) {
    screen::SetShown(winObj, true);
    screen::SetShown(loseObj, false);
    if (winRankText)
      winRankText->text = r <= 3 ? std::string("#").append(std::to_string(r)) : std::to_string(r);
    AudioMgr::PlayEffect(AudioConst::AudioWin);
    // The saved level was advanced at the finish: level - 1 is the one just won.
    AnalyticsMgr::OnMissionCompleted(level - 1);
    AnalyticsMgr::OnEvent("Level" + std::to_string(level - 1), std::to_string(level - 1));
  } else {
    screen::SetShown(winObj, false);
    screen::SetShown(loseObj, true);
    if (failCoinText) failCoinText->text = std::to_string(mgr->GetCoinByRank(r));
    AudioMgr::PlayEffect(AudioConst::AudioDie);
    AnalyticsMgr::OnMissionFailed(level);
  }

  // Chapters of ten levels; the bar fills to the reported level's place in its chapter.
  int h = _curLevelId / 10 + 1;
  _fromPercent = 0;
  _toPercent =
      std::min((static_cast<float>(_curLevelId + 1) - static_cast<float>(h - 1) * 10.0f) * 10.0f, 100.0f);
  if (proBar) {
    _barRect = proBar->rect();
    _barWidth = _barRect.width;
  }
  ShowBarWidth(0);
  if (curLevelTxt) curLevelTxt->text = std::to_string(h);
  if (nxtLevelTxt) nxtLevelTxt->text = std::to_string(h + 1);

  // The list as it stands now: racers who reached their podiums before the screen
  // opened (during the winner's sprint) are not rebuilt by their own arrival.
  UpdateShowRank();
}

void BalanceUI::ShowBarWidth(float percent) {
  if (!proBar) return;
  proBar->SetWidth(percent * _barWidth / 100.0f);
  proBar->SetHeight(_barRect.height);
}

void BalanceUI::OnUpdate() {
  if (_fromPercent > _toPercent || _isOver) return;
  _fromPercent = std::min(_fromPercent + BarStep, _toPercent);
  ShowBarWidth(_fromPercent);
  int k = static_cast<int>(_fromPercent / 10.0f);
  int m = k + 1;
  // The fill is less than one step short of mark m.
  if (_fromPercent / 10.0f <= static_cast<float>(m) &&
      (_fromPercent + BarStep) / 10.0f > static_cast<float>(m)) {
    if (m == 10) {
      if (proTail) proTail->color = proColor;
    } else {
      screen::SetShown(screen::At(proPoints, static_cast<size_t>(k)), true);
    }
  }
  if (std::fabs(_fromPercent - _toPercent) < std::numeric_limits<float>::denorm_min()) _isOver = true;
}

bool BalanceUI::OnUIEvent(const std::string& call, const std::string& /*text*/) {
  if (call == "OnAdCLick")
    OnAdCLick();
  else if (call == "OnOkCLick")
    OnOkCLick();
  else
    return false;
  return true;
}

void BalanceUI::UpdateShowRank() {
  GameMgr* mgr = GameMgr::Instance();
  GameObject* box = rankContainer.get();
  if (!mgr || !box) {
    Log::Warning("BalanceUI: no match controller or rank container; the rank list stays as it is");
    return;
  }
  // Every racer that finishes while the screen is up rebuilds the list. The rows of
  // the last build are kept while the container still holds exactly those: a row
  // whose template is wanted again at its place only shows the new record, and from
  // the first place that wants another template on, the rows are built anew.
  const auto& rows = box->transform().children();
  size_t live = 0;
  bool kept = true;
  for (Transform* t : rows) {
    if (t->gameObject()->IsDestroyed()) continue;
    if (live >= _rows.size() || _rows[live].object.get() != t->gameObject() || !_rows[live].view) {
      kept = false;
      break;
    }
    ++live;
  }
  if (!kept || live != _rows.size()) {
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
      scene::Destroy(rows[static_cast<size_t>(i)]->gameObject());
    _rows.clear();
  }

  size_t next = 0;  // place of the next row in the list
  auto dropFrom = [&](size_t first) {
    for (size_t k = _rows.size(); k > first; --k)
      if (GameObject* g = _rows[k - 1].object.get()) scene::Destroy(g);
    _rows.resize(first);
  };
  auto addRow = [&](const std::string& pfb, int rank, const std::string& name, int coin) {
    if (next < _rows.size() && _rows[next].pfb == pfb) {
      _rows[next++].view->ShowRank(rank, name, coin);
      return;
    }
    dropFrom(next);
    GameObject* row = scene::Instantiate(pfb, &box->transform());
    RankView* view = row ? row->GetComponent<RankView>() : nullptr;
    if (!view) {
      // A row template that could not be built has already stopped the game.
      if (row) Log::Error("BalanceUI: row template " + pfb + " has no RankView");
      return;
    }
    _rows.push_back(Row{Ref<GameObject>(row), Ref<RankView>(view), pfb});
    ++next;
    view->ShowRank(rank, name, coin);
  };

  bool listed = false;
  for (int i = 1; i <= mgr->GetRoleNum(); ++i) {
    std::optional<Rank> rec = mgr->GetRank(i);
    if (!rec) {
      addRow(rankPfb, -1, GenRandomRank(i), 0);
    } else if (rec->isPlayer) {
      addRow(myRankPfb, rec->rank, rec->name, mgr->GetCoinByRank(i));
      listed = true;
    } else {
      addRow(rankPfb, rec->rank, rec->name, mgr->GetCoinByRank(i));
    }
  }
  if (!listed) {
    std::optional<Rank> mine = mgr->GetPlayerRank();
    int rank = mine ? mine->rank : -1;
    Log::Info("不在前10 =》" + std::to_string(rank));
    std::string name = mine ? mine->name : (mgr->player ? mgr->player->roleName : std::string());
    addRow(myRankPfb, rank, name, mine ? mgr->GetCoinByRank(rank) : 0);
  }
  dropFrom(next);
}

std::string BalanceUI::GenRandomRank(int r) {
  GameMgr* mgr = GameMgr::Instance();
  if (_randRankNames.empty() && mgr) {
    std::vector<std::string> pool;
    for (const Ref<Robot>& robot : mgr->robots)
      if (robot) pool.push_back(robot->roleName);
    Log::Info("生成随机排行榜，当前有Robot数量:" + std::to_string(mgr->robots.size()));
    for (size_t k = 0; k < 10 && k < mgr->robots.size() && !pool.empty(); ++k) {
      int j = Random::Range(0, static_cast<int>(pool.size()));
      _randRankNames.push_back(pool[static_cast<size_t>(j)]);
      pool.erase(pool.begin() + j);
    }
  }
  // Past the end of the placeholders (racers still running at the last places) the
  // row carries no name.
  if (r < 1 || static_cast<size_t>(r) > _randRankNames.size()) return std::string();
  return _randRankNames[static_cast<size_t>(r - 1)];
}

bool BalanceUI::IsInRandomRank(const std::string& name) const {
  return std::find(_randRankNames.begin(), _randRankNames.end(), name) != _randRankNames.end();
}

void BalanceUI::ReplaceRandomRankName(int r, const std::string& name) {
  if (r < 1 || _randRankNames.size() < static_cast<size_t>(r)) return;
  _randRankNames.erase(_randRankNames.begin() + (r - 1));
  auto found = std::find(_randRankNames.rbegin(), _randRankNames.rend(), name);
  if (found == _randRankNames.rend()) return;
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return;
  std::vector<std::string> absent;
  for (const Ref<Robot>& robot : mgr->robots)
    if (robot && !IsInRandomRank(robot->roleName)) absent.push_back(robot->roleName);
  if (absent.empty()) return;
  *found = absent[static_cast<size_t>(Random::Range(0, static_cast<int>(absent.size())))];
}

int BalanceUI::TrebleCoins() const {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return 0;
  std::optional<Rank> mine = mgr->GetPlayerRank();
  if (!mine) {
    Log::Warning("BalanceUI: the player has no finishing record; the treble pays nothing");
    return 0;
  }
  return 3 * mgr->GetCoinByRank(mine->rank);
}

void BalanceUI::PayTreble(int coins) {
  PlayerSaver::SetCoin(SaturatingAdd(PlayerSaver::GetCoin(), coins));
  if (GameUI* hud = screen::Find<GameUI>("GameUI")) hud->UpdateCoin(coins);
  int count = SaturatingAdd(PlayerSaver::GetAdBalanceAward(), 1);
  PlayerSaver::SetAdBalanceAward(count);
  AnalyticsMgr::OnEvent("X3AD" + std::to_string(count), "X3AD" + std::to_string(count));
}

void BalanceUI::OnAdCLick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // The amount is fixed now: when the video ends after the next level has replaced
  // this screen, the coins still reach the saved balance.
  int coins = TrebleCoins();
  AdMgr::Instance().ShowAd(AdType::RewardTreble, AdRelay::For(this, [coins] {
                             Log::Info("BalanceUI: treble paid after the result screen closed");
                             PayTreble(coins);
                           }));
}

void BalanceUI::OnAdCompleted() {
  PayTreble(TrebleCoins());
  screen::SetShown(trebleBtn, false);
}

void BalanceUI::OnOkCLick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // One load per result screen, however often OK is tapped.
  if (_okTapped) return;
  _okTapped = true;
  screen::SetShown(elements, false);
  screen::SetShown(bg, true);
  Tweens().DelayedCall(
      OkDelay,
      [] {
        std::string name = Global::Instance().GetNextLevelSceneName();
        Log::Info("Start Scene (Balance):" + name);
        SceneMgr::Instance().LoadScene(name, [] {
          Log::Info("加载完成。。。");
          float chance = Random::Value();
          if (chance <= FullScreenChance || AdMgr::Instance().IsDebug())
            AdMgr::Instance().ShowAd(AdType::FullScreen, nullptr);
        });
      },
      Ref<Object>(this));
}

}  // namespace isle
