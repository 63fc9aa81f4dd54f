/*
 * Gathers keyboard, mouse, touch and gamepad events and turns them into one InputSample per frame.
 * Handle takes each SDL event and either acts at once (pause, text, focus) or stores it; Feed then
 * combines the stored state with the keys and sticks held now, and clears what was counted.
 * Gamepad presses go to the game's screens or, while a video or the pause is up, to a separate set
 * for the overlays. OpenGamepads must run first for controllers to be seen.
 */
#include "window/WindowInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Replay.h"
#include "render/UiText.h"

namespace isle::render {

namespace {
// Stick pushes below this share of the full range are rest (sticks seldom centre exactly).
constexpr float kStickDeadZone = 0.24f;

std::string PadName(SDL_GameController* pad) {
  // SDL may have no name for a controller and then returns null, which must not reach std::string.
  const char* name = SDL_GameControllerName(pad);
  return name ? name : "a controller";
}
}  // namespace

WindowInput::~WindowInput() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (virtualPad_) {
    // The id is read before the handle is closed. Detaching needs a device index, and indexes
    // shift as devices come and go, so the device is found again by its id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(virtualPad_);
    SDL_JoystickClose(virtualPad_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Controllers are not opened here: SDL announces each, even those already plugged in, as an added
// event that Handle opens. Failure only means playing without gamepads.
void WindowInput::OpenGamepads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Gamepad: game controllers are not available: ") + SDL_GetError());
    return;
  }
  // Set only on success, so the destructor's quit matches a start.
  padsStarted_ = true;
  const char* wanted = std::getenv("ISLE_VIRTUAL_GAMEPAD");
  // The virtual pad needs the variable to be exactly "1"; any other value leaves it out.
  if (!wanted || std::strcmp(wanted, "1") != 0) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual gamepad (keypad)";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  // If opening fails virtualPad_ is null, and each use of it is behind a null test.
  if (index < 0 || !(virtualPad_ = SDL_JoystickOpen(index))) {
    Log::Warning(std::string("Gamepad: no virtual gamepad: ") + SDL_GetError());
    return;
  }
  Log::Info("Gamepad: a virtual gamepad is attached (the keypad drives it)");
}

// Plays a keypad key on the virtual pad and tells whether it was one of the pad's keys. Handles
// press and release alike: a release lifts the button or centres the stick. virtualPad_ must not
// be null.
bool WindowInput::VirtualPadKey(const SDL_KeyboardEvent& k) {
  const bool down = k.type == SDL_KEYDOWN;
  auto button = [&](SDL_GameControllerButton b) { SDL_JoystickSetVirtualButton(virtualPad_, b, down); };
  auto stick = [&](float x) {
    SDL_JoystickSetVirtualAxis(virtualPad_, SDL_CONTROLLER_AXIS_LEFTX, down ? Sint16(x * 32767) : Sint16(0));
  };
  switch (k.keysym.scancode) {
    case SDL_SCANCODE_KP_8:
      button(SDL_CONTROLLER_BUTTON_DPAD_UP);
      break;
    case SDL_SCANCODE_KP_2:
      button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
      break;
    case SDL_SCANCODE_KP_4:
      button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
      break;
    case SDL_SCANCODE_KP_6:
      button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
      break;
    case SDL_SCANCODE_KP_5:
      button(SDL_CONTROLLER_BUTTON_A);
      break;
    case SDL_SCANCODE_KP_0:
      button(SDL_CONTROLLER_BUTTON_B);
      break;
    case SDL_SCANCODE_KP_PLUS:
      button(SDL_CONTROLLER_BUTTON_START);
      break;
    case SDL_SCANCODE_KP_7:
      // Half a push: after the dead zone PadSteer turns 0.5 into about 0.34.
      stick(-0.5f);
      break;
    case SDL_SCANCODE_KP_9:
      stick(0.5f);
      break;
    case SDL_SCANCODE_KP_1:
      stick(-1.0f);
      break;
    case SDL_SCANCODE_KP_3:
      stick(1.0f);
      break;
    default:
      return false;
  }
  return true;
}

void WindowInput::PadButton(const SDL_ControllerButtonEvent& b, Engine& engine) {
  padInUse_ = true;
  int step = 0;
  switch (b.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      step = -1;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      step = 1;
      break;
    default:
      break;
  }
  // Decides who gets the press: the overlays while a video or the pause is up, otherwise the
  // game's screens.
  const bool overlay = engine.videoOnScreen() || engine.paused();
  if (b.button == SDL_CONTROLLER_BUTTON_START) {
    // As Escape: a video on screen holds the game by itself.
    if (!engine.videoOnScreen()) TogglePause(engine);
  } else if (step != 0) {
    (overlay ? overlayPad_.step : uiStep_) += step;
  } else if (b.button == SDL_CONTROLLER_BUTTON_A) {
    if (overlay)
      overlayPad_.press = true;
    else
      ++uiPress_;
  } else if (b.button == SDL_CONTROLLER_BUTTON_B && overlay) {
    overlayPad_.back = true;
  }
}

// The strongest push over all pads wins, stick or D-pad, with its sign; pads do not add up. No
// pads gives 0.
float WindowInput::PadSteer() const {
  float best = 0;
  for (SDL_GameController* pad : pads_) {
    float x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
    // SDL's range reaches -32768, slightly beyond -1 after the division, hence the cap. The rest
    // is stretched so steering starts from 0 at the dead zone's edge: 0.62 gives (0.62 - 0.24) /
    // 0.76 = 0.5.
    const float push = std::min(1.0f, std::fabs(x));
    x = push < kStickDeadZone ? 0.0f : std::copysign((push - kStickDeadZone) / (1 - kStickDeadZone), x);
    const float dpad = float(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) -
                       float(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    for (float v : {x, dpad})
      if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// A pause made here is marked as the user's, so regaining the window's focus does not end it.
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
      // Key repeats are dropped, so holding Backspace removes one character per press.
      if (e.key.repeat) break;
      // A keypad key that drives the virtual pad types nothing into a field.
      swallowText_ = virtualPad_ && VirtualPadKey(e.key);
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
    case SDL_KEYUP:
      if (virtualPad_ && !e.key.repeat) VirtualPadKey(e.key);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device "which" is a device index, while for a removed one it is an instance
      // id, as compared below.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        const bool known = std::any_of(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
          return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
        });
        if (known) {
          SDL_GameControllerClose(pad);  // the open above only added a reference
        } else {
          pads_.push_back(pad);
          Log::Info("Gamepad: " + PadName(pad) + " connected");
        }
      } else {
        Log::Warning(std::string("Gamepad: a controller could not be opened: ") + SDL_GetError());
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != e.cdevice.which) continue;
        Log::Info("Gamepad: " + PadName(*it) + " removed");
        SDL_GameControllerClose(*it);
        // Erasing invalidates the iterator, so the loop has to end right here.
        pads_.erase(it);
        break;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      PadButton(e.cbutton, engine);
      break;
    case SDL_TEXTINPUT:
      // SDL sends the text after its key press, so the flag set there swallows just that one text.
      if (std::exchange(swallowText_, false)) break;
      // Keys that steer type text too; only what reaches a field is worth keeping.
      if (UiHasTextFocus(engine)) ReplayRecorder::Note(ReplayEventKind::TypeText, e.text.text);
      UiTypeText(engine, e.text.text);
      break;
    case SDL_WINDOWEVENT:
      // Only a pause started by the focus loss is marked so, and only that one ends when focus
      // returns.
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
      // SDL also reports touches as mouse events under this id; the finger cases handle them, so
      // they are skipped here.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
      pressSinceFeed_ = pressSinceFeed_ || mouseDown_;
      // A press hands control back to the pointer; a release changes nothing.
      padInUse_ = padInUse_ && !mouseDown_;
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
      padInUse_ = false;
      finger_ = e.tfinger.fingerId;
      // Finger positions run from 0 to 1 and are scaled to window units: 0.5 in a window 540 wide
      // is 270.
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

// Call once per frame after all events are handled, since it clears the counted presses and steps.
void WindowInput::Feed(Engine& engine, int w, int h, bool overlayHasPointer) {
  InputSample s;
  // pressSinceFeed_ keeps a tap that began and ended between two calls: the game still sees the
  // pointer down for one sample.
  s.pointerDown = (mouseDown_ || fingerDown_ || pressSinceFeed_) && !engine.paused() && !overlayHasPointer;
  pressSinceFeed_ = false;
  // SDL measures y from the top, the sample from the bottom: y = 100 in a window 960 high becomes
  // 860.
  s.pointer = {x_, float(h) - y_};
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  // While a text field has focus the letter keys type and do not steer; the gamepad still does.
  if (!UiHasTextFocus(engine)) {
    float right = (keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D]) ? 1.0f : 0.0f;
    float left = (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A]) ? 1.0f : 0.0f;
    s.steerAxis = right - left;
  }
  // Keys and pad add up within -1 to 1: right key plus half left on the stick gives 0.5.
  s.steerAxis = engine.paused() ? 0.0f : std::clamp(s.steerAxis + PadSteer(), -1.0f, 1.0f);
  if (!engine.paused()) {
    s.uiStep = uiStep_;
    s.uiPress = uiPress_;
  }
  // Cleared even when paused, so presses from before a pause do not fire after it.
  uiStep_ = uiPress_ = 0;
  // Overlay presses wait only while an overlay is up to take them.
  if (!engine.paused() && !engine.videoOnScreen()) overlayPad_ = {};
  engine.input().setScreenSize({float(w), float(h)});
  engine.input().Feed(s);
}

}  // namespace isle::render
