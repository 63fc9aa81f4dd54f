#pragma once
// The number of the start countdown on the HUD: counts the seconds down while its
// object is shown, then shows the start word for the time the display lingers.
// The match controller shows and hides the object; this only writes its text.
//
// Set-up (when first shown): the clock starts at 0.
// Per frame: seconds left rounded up ("3", "2", "1"), then goText.
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Text;

class CountDownView : public Behaviour {
 public:
  ISLE_TYPE(CountDownView)
  Ref<Text> label;               // the number; none: the Text on this object
  float seconds = 3;             // length of the countdown, seconds
  std::string goText = "开始!";  // shown once the countdown has run out

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  // Text for t seconds after the countdown began.
  std::string TextAt(float t) const;

 private:
  float _elapsed = 0;  // seconds shown so far
};

}  // namespace isle
