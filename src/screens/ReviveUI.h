#pragma once
// The one revive offer of a level, opened by the player's first fall: a countdown
// ring, a revive-by-video button and a refuse button. The race goes on meanwhile.
//
// Set-up: the time taken starts at 0, the drop sound plays.
// Per frame: the time taken grows by the frame time; past reviveTime the race ends
// for the player (Balance), otherwise the ring shows the time left.
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"
#include "platform/ui/UIHandler.h"
#include "services/IAdResultListener.h"

namespace isle {

class Image;

class ReviveUI : public Behaviour, public UIHandler, public IAdResultListener {
 public:
  ISLE_TYPE(ReviveUI)
  Ref<Image> proImg;     // countdown ring: fill 1 with the full time left, 0 at the end
  float reviveTime = 5;  // seconds the offer stands (template value)
  float takeTime = 0;    // seconds the offer has been open

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  bool OnUIEvent(const std::string& call, const std::string& text) override;

  // Asks for the revive video.
  void OnReviveClick();
  void OnNoReviveClick();
  // The end without revive: closes the offer, the racer falls for good, the level
  // ends as a loss. Harmless once the offer is closed.
  void Balance();

  void OnAdShow() override {}
  // The video paid: closes the offer and brings the racer back.
  void OnAdCompleted() override;
  void OnAdFailed() override {}
  void OnAdClosed() override {}
};

}  // namespace isle
