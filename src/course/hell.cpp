#include "course/hell.h"

namespace isle {

// Registered so scene files can put it on the water by name.
ISLE_COMPONENT(hell)

}  // namespace isle
