#include "platform/NavMeshSurface.h"

namespace isle {

ISLE_COMPONENT(NavMeshSurface)

}  // namespace isle
