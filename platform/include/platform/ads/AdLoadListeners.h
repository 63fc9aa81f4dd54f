#pragma once
// What the ad stand-in reports about a load request, one interface per video kind.
// The loader holds the listener until its answer has been delivered; every call
// arrives on the main thread, from the frame loop.
#include <memory>
#include <string>

namespace isle {

class RewardVideo;
class FullScreenVideo;

class IRewardVideoLoadListener {
 public:
  virtual ~IRewardVideoLoadListener() = default;
  virtual void OnLoadError(int code, const std::string& message) = 0;
  virtual void OnLoaded(std::shared_ptr<RewardVideo> video) = 0;
  virtual void OnExpressLoaded(std::shared_ptr<RewardVideo> video) = 0;
  virtual void OnCached() = 0;
};

class IFullScreenVideoLoadListener {
 public:
  virtual ~IFullScreenVideoLoadListener() = default;
  virtual void OnLoadError(int code, const std::string& message) = 0;
  virtual void OnLoaded(std::shared_ptr<FullScreenVideo> video) = 0;
  virtual void OnExpressLoaded(std::shared_ptr<FullScreenVideo> video) = 0;
  virtual void OnCached() = 0;
};

}  // namespace isle
