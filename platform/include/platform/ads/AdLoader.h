#pragma once
// The ad stand-in's loader: answers a load request after the configured delay with
// a video (at the fill rate) or a load error, through the request's load listener.
#include <memory>

#include "platform/ads/AdLoadListeners.h"
#include "platform/ads/AdSlotRequest.h"

namespace isle {

class AdLoader {
 public:
  // Error code and message of a load that found no video.
  static constexpr int NoFillCode = 20001;
  static constexpr const char* NoFillMessage = "no video available for this slot";

  void LoadRewardVideo(const AdSlotRequest& request, std::shared_ptr<IRewardVideoLoadListener> listener);
  void LoadFullScreenVideo(const AdSlotRequest& request,
                           std::shared_ptr<IFullScreenVideoLoadListener> listener);
};

}  // namespace isle
