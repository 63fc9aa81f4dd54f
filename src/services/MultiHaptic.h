#pragma once
// Companion type of the native utility library; it carries nothing in this game.
namespace isle {

class MultiHaptic {
 public:
  MultiHaptic() = default;
};

}  // namespace isle
