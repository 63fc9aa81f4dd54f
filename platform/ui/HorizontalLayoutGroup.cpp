/*
 * Registers HorizontalLayoutGroup as a component and adds no behaviour of its own.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

namespace isle {

ISLE_COMPONENT(HorizontalLayoutGroup)

}  // namespace isle
