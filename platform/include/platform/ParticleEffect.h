#pragma once
// A particle effect on an object: played and stopped by the game, drawn by the
// window as small glowing billboards rising from the object. Headless only the
// playing state is kept. Particles are computed from the time since Play, so the
// same frame always looks the same.
//
// Kinds preset the look: "speed_flame" (orange flames trailing behind, for the speed
// shoes), "brick_buff" (green sparks circling, for the extra bricks), "generic"
// (uses the fields as given).
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class ParticleEffect : public Component {
 public:
  ISLE_TYPE(ParticleEffect)
  void Reflect(FieldVisitor& v) override;

  std::string kind = "generic";
  Color color{1, 0.6f, 0.1f, 1};  // start colour; fades out over the lifetime
  float size = 0.25f;             // metres, billboard width at birth
  float rate = 30;                // particles per second
  float lifetime = 0.6f;          // seconds each particle lives
  float speed = 1.5f;             // metres per second away from the emitter
  float radius = 0.3f;            // metres, spread of birth positions
  Vector3 offset;                 // local position of the emitter
  bool playOnAwake = false;       // starts playing when created
  bool loop = true;               // false: stops by itself after `duration`
  float duration = 1;             // seconds, for effects that do not loop

  void Play();
  void Stop();
  bool isPlaying() const;
  // Game seconds since the last Play (the window's particle clock).
  float playTime() const;

 protected:
  void OnAttached() override;

 private:
  bool playing_ = false;
  double startTime_ = 0;
};

}  // namespace isle
