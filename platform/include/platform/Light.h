#pragma once
// The sun: a directional light shining along its object's forward, plus the
// ambient colour that lights the shaded sides. With no light in the scene the
// renderer uses a default sun from above and behind the camera.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class Light : public Component {
 public:
  ISLE_TYPE(Light)
  void Reflect(FieldVisitor& v) override;

  Color color{1, 0.97f, 0.9f, 1};       // sun colour
  float intensity = 1;                  // multiplies the sun colour
  Color ambient{0.45f, 0.5f, 0.6f, 1};  // light from the sky on every side

  // The first active, enabled light of the current scene, or null.
  static Light* Sun();
};

}  // namespace isle
