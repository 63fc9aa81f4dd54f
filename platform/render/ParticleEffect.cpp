#include "platform/ParticleEffect.h"

#include "platform/Engine.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(ParticleEffect)

namespace {
double Now() { return Engine::HasCurrent() ? Engine::Current().time() : 0.0; }
}  // namespace

void ParticleEffect::Reflect(FieldVisitor& v) {
  std::string before = kind;
  v.Field("kind", kind);
  if (kind != before) {
    // Presets first; explicit fields below may still adjust them.
    if (kind == "speed_flame") {
      color = {1.0f, 0.55f, 0.1f, 1};
      size = 0.3f, rate = 40, lifetime = 0.45f, speed = 2.0f, radius = 0.25f;
    } else if (kind == "brick_buff") {
      color = {0.35f, 1.0f, 0.4f, 1};
      size = 0.2f, rate = 25, lifetime = 0.9f, speed = 1.2f, radius = 0.6f;
    }
  }
  v.Field("color", color);
  v.Field("size", size);
  v.Field("rate", rate);
  v.Field("lifetime", lifetime);
  v.Field("speed", speed);
  v.Field("radius", radius);
  v.Field("offset", offset);
  v.Field("playOnAwake", playOnAwake);
  v.Field("loop", loop);
  v.Field("duration", duration);
}

void ParticleEffect::OnAttached() {
  if (playOnAwake) Play();
}

void ParticleEffect::Play() {
  playing_ = true;
  startTime_ = Now();
}

void ParticleEffect::Stop() { playing_ = false; }

bool ParticleEffect::isPlaying() const {
  if (!playing_) return false;
  return loop || playTime() < duration + lifetime;
}

float ParticleEffect::playTime() const { return static_cast<float>(Now() - startTime_); }

}  // namespace isle
