#pragma once
// A text in the world that always faces the camera: racers' name labels and the
// score blocks' multipliers. Drawn over the 3D view at the projected position of
// its object (plus offset), centred, at a fixed size on the reference canvas.
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class TextLabel3D : public Component {
 public:
  ISLE_TYPE(TextLabel3D)
  void Reflect(FieldVisitor& v) override;

  std::string text;  // UTF-8
  Color color = Color::white();
  float fontSize = 40;  // pixels on the 1080 x 1920 reference canvas
  Vector3 offset;       // metres, world offset from the object's position
  bool outline = true;  // dark outline for reading over any background
  bool visible = true;
  float maxDistance = 80;  // metres; farther labels are not drawn
  // Shrink with distance: size = fontSize * referenceDistance / distance, capped at
  // fontSize; 0 keeps a constant size.
  float referenceDistance = 0;
};

}  // namespace isle
