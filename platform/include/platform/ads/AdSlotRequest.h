#pragma once
// One slot request of the ad stand-in: which slot to fill and how. Built step by step
// with AdSlotRequest::Builder, then handed to the AdLoader. Fields a request does
// not set keep their defaults (no reward, no user).
#include <string>

namespace isle {

enum class AdOrientation { Vertical, Horizontal };

class AdSlotRequest {
 public:
  std::string codeId;  // the slot code at the ad network
  bool supportDeepLink = false;
  int imageWidth = 0;  // accepted image size, pixels
  int imageHeight = 0;
  std::string rewardName;  // rewarded videos only
  int rewardAmount = 0;
  std::string userId;
  std::string mediaExtra;
  AdOrientation orientation = AdOrientation::Vertical;

  class Builder;
};

class AdSlotRequest::Builder {
 public:
  Builder& SetCodeId(std::string code) {
    r_.codeId = std::move(code);
    return *this;
  }
  Builder& SetSupportDeepLink(bool on) {
    r_.supportDeepLink = on;
    return *this;
  }
  Builder& SetAcceptedImageSize(int width, int height) {
    r_.imageWidth = width;
    r_.imageHeight = height;
    return *this;
  }
  Builder& SetRewardName(std::string name) {
    r_.rewardName = std::move(name);
    return *this;
  }
  Builder& SetRewardAmount(int amount) {
    r_.rewardAmount = amount;
    return *this;
  }
  Builder& SetUserId(std::string id) {
    r_.userId = std::move(id);
    return *this;
  }
  Builder& SetMediaExtra(std::string extra) {
    r_.mediaExtra = std::move(extra);
    return *this;
  }
  Builder& SetOrientation(AdOrientation o) {
    r_.orientation = o;
    return *this;
  }
  AdSlotRequest Build() const { return r_; }

 private:
  AdSlotRequest r_;
};

}  // namespace isle
