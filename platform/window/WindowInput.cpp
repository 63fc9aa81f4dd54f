#include "window/WindowInput.h"

#include "platform/Engine.h"
#include "platform/Replay.h"
#include "render/UiText.h"

namespace isle::render {

void WindowInput::TogglePause(Engine& engine) {
  if (engine.paused()) {
    engine.SetPaused(false);
    ClearPause();
  } else {
    engine.SetPaused(true);
    pausedByUser_ = true;
  }
}

void WindowInput::Handle(const SDL_Event& e, Engine& engine, int w, int h) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      // Escape belongs to the video while one is on screen, not to the game's pause.
      if (e.key.keysym.sym == SDLK_ESCAPE) {
        if (!engine.videoOnScreen()) TogglePause(engine);
      } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
        ReplayRecorder::Note(ReplayEventKind::Backspace);
        UiBackspace(engine);
      } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
        ReplayRecorder::Note(ReplayEventKind::Submit);
        UiSubmit(engine);
      }
      break;
    case SDL_TEXTINPUT:
      // Keys that steer type text too; only what reaches a field is worth keeping.
      if (UiHasTextFocus(engine)) ReplayRecorder::Note(ReplayEventKind::TypeText, e.text.text);
      UiTypeText(engine, e.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pauseOnFocusLoss && !engine.paused()) {
        engine.SetPaused(true);
        pausedByFocus_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && pausedByFocus_ && !pausedByUser_) {
        engine.SetPaused(false);
        pausedByFocus_ = false;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
      pressSinceFeed_ = pressSinceFeed_ || mouseDown_;
      SetPointer(float(e.button.x), float(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
      SetPointer(float(e.motion.x), float(e.motion.y));
      break;
    case SDL_FINGERDOWN:
      if (fingerDown_) break;  // the first finger steers; others are ignored
      fingerDown_ = true;
      pressSinceFeed_ = true;
      finger_ = e.tfinger.fingerId;
      SetPointer(e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.fingerId == finger_) SetPointer(e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && e.tfinger.fingerId == finger_) {
        fingerDown_ = false;
        SetPointer(e.tfinger.x * w, e.tfinger.y * h);
      }
      break;
    default:
      break;
  }
}

void WindowInput::Feed(Engine& engine, int w, int h, bool overlayHasPointer) {
  InputSample s;
  s.pointerDown = (mouseDown_ || fingerDown_ || pressSinceFeed_) && !engine.paused() && !overlayHasPointer;
  pressSinceFeed_ = false;
  s.pointer = {x_, float(h) - y_};
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  if (!UiHasTextFocus(engine)) {
    float right = (keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D]) ? 1.0f : 0.0f;
    float left = (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A]) ? 1.0f : 0.0f;
    s.steerAxis = engine.paused() ? 0.0f : right - left;
  }
  engine.input().setScreenSize({float(w), float(h)});
  engine.input().Feed(s);
}

}  // namespace isle::render
