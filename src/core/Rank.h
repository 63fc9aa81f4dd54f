#pragma once
// One entry of a level's finishing order, kept newest first by the match controller.
#include <string>

namespace isle {

struct Rank {
  int rank = 0;           // place, 1 for the first racer to finish
  std::string name;       // the racer's display name
  bool isPlayer = false;  // true for the player's racer
};

}  // namespace isle
