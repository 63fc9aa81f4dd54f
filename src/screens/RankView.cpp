/*
 * Fills a row's three labels from one record, skipping a label that is not set, so a row may lack
 * some of them.
 */
#include "screens/RankView.h"

#include "platform/Reflect.h"
#include "platform/ui/Text.h"

namespace isle {

ISLE_COMPONENT(RankView)

void RankView::Reflect(FieldVisitor& v) {
  v.Field("rankTxt", rankTxt);
  v.Field("nameTxt", nameTxt);
  v.Field("coinTxt", coinTxt);
}

void RankView::ShowRank(int rank, const std::string& name, int coin) {
  bool podium = rank >= 1 && rank <= 3;
  if (rankTxt) {
    if (rank <= 0)
      rankTxt->text = "#?";
    else if (podium)
      rankTxt->text = std::string("#").append(std::to_string(rank));
    else
      rankTxt->text = std::to_string(rank);
    // Read before the colour is set below: a row first shown at place 5 turns white, and place 2
    // later needs the original.
    if (!_ownColorTaken) {
      _ownColor = rankTxt->color;
      _ownColorTaken = true;
    }
    rankTxt->color = podium ? _ownColor : Color::white();
  }
  if (nameTxt) nameTxt->text = name;
  if (coinTxt) coinTxt->text = coin >= 1 ? std::string("+").append(std::to_string(coin)) : std::string();
}

}  // namespace isle
