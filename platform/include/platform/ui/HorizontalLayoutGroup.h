#pragma once
// Places the children side by side, left to right (see LinearLayoutGroup).
#include "platform/ComponentRegistry.h"
#include "platform/ui/LinearLayoutGroup.h"

namespace isle {

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  ISLE_TYPE(HorizontalLayoutGroup)
  HorizontalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace isle
