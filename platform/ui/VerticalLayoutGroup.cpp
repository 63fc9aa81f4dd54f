/*
 * Applies the ISLE_COMPONENT macro to VerticalLayoutGroup inside the isle namespace.
 */
#include "platform/ui/VerticalLayoutGroup.h"

namespace isle {

ISLE_COMPONENT(VerticalLayoutGroup)

}  // namespace isle
