#pragma once
// Places the children one under another, top to bottom (see LinearLayoutGroup).
#include "platform/ComponentRegistry.h"
#include "platform/ui/LinearLayoutGroup.h"

namespace isle {

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  ISLE_TYPE(VerticalLayoutGroup)
  VerticalLayoutGroup() : LinearLayoutGroup(false) {}
};

}  // namespace isle
