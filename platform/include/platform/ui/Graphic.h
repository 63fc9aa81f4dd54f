#pragma once
// Base of the widgets that paint something (images, text labels). A graphic with
// raycastTarget takes the pointer: a press on it belongs to the widgets, and goes to
// the nearest button, input field, toggle or scroll view at or above it.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class Graphic : public Component {
 public:
  Color color = Color::white();
  LayoutValue<bool> raycastTarget{true};

  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
