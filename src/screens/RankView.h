#pragma once
// One row of a rank list: place label, name and coin reward. The result screen
// creates these rows from its row templates.
//
// No per-frame work.
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class Text;

class RankView : public Behaviour {
 public:
  ISLE_TYPE(RankView)
  Ref<Text> rankTxt;  // the place label
  Ref<Text> nameTxt;  // the name
  Ref<Text> coinTxt;  // the coin reward

  void Reflect(FieldVisitor& v) override;

  // "#?" for no place, "#1" to "#3" in the row's own colour, the bare number in
  // white from 4 on; "+" and the coins when there are any.
  // A row can be shown again with another record.
  void ShowRank(int rank, const std::string& name, int coin);

 private:
  Color _ownColor;  // the place label's colour as built, taken at the first show
  bool _ownColorTaken = false;
};

}  // namespace isle
