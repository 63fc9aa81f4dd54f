#pragma once
// The behaviour of the boot scene. Once, before its first frame: reads the rival
// name table, whose completion step asks for the scene of the saved level; then
// initialises the collection, the ad service and analytics. The scene switch
// happens after the frame, so all four are done before the level scene exists.
// Nothing per frame.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class StartScene : public Behaviour {
 public:
  ISLE_TYPE(StartScene)
  void OnStart() override;
};

}  // namespace isle
