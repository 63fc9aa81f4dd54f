/*
 * Counts down in a text label: frame times add up from set-up, and TextAt turns the sum into a
 * number or the closing text.
 */
#include "screens/CountDownView.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/Reflect.h"
#include "platform/ui/Text.h"

namespace isle {

ISLE_COMPONENT(CountDownView)

void CountDownView::Reflect(FieldVisitor& v) {
  v.Field("label", label);
  v.Field("seconds", seconds);
  v.Field("goText", goText);
}

void CountDownView::OnStart() {
  if (!label) label = gameObject()->GetComponent<Text>();
  _elapsed = 0;
  if (label) label->text = TextAt(0);
}

void CountDownView::OnUpdate() {
  _elapsed += Time::deltaTime();
  if (label) label->text = TextAt(_elapsed);
}

std::string CountDownView::TextAt(float t) const {
  float left = seconds - t;
  if (left <= 0) return goText;
  // Rounds up, so 2.5 seconds left shows 3 and 0 never appears.
  return std::to_string(static_cast<int>(std::ceil(left)));
}

}  // namespace isle
