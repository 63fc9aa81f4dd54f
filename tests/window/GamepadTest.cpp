// A game controller through SDL, played with SDL's virtual joystick: the stick and the
// D-pad steer, the D-pad and A press the screens' buttons, Start pauses, and the pause
// menu answers the D-pad, A and B; controllers come and go while the game runs.
// Runs on a private Xvfb (skipped without it).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Engine.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TestEngine.h"
#include "window/GameWindowTest.h"

namespace isle {
namespace {

class Gamepad : public test::GameWindowTest {
 protected:
  void SetUp() override {
    test::GameWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Plug();
  }
  void TearDown() override {
    Unplug();
    test::GameWindowTest::TearDown();
  }
  // Plugs a virtual controller in (the window opens it from the event).
  void Plug() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_TRUE(pad_) << SDL_GetError();
    Step();
  }
  void Unplug() {
    if (!pad_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    if (window_) Step();
  }
  // Reads the events, runs a frame and draws it (the overlays act as they draw).
  void Step() {
    window_->PumpEvents(te_.engine());
    te_->Frame();
    window_->Render(te_.engine());
  }
  // A press and release of a button, each read by its own frame.
  void Press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad_, b, 1);
    Step();
    SDL_JoystickSetVirtualButton(pad_, b, 0);
    Step();
  }
  float SteerWithStick(float x) {
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x * 32767));
    Step();
    return te_->input().steerAxis();
  }
  SDL_Joystick* pad_ = nullptr;
};

TEST_F(Gamepad, StickAndDpadSteerAndControllersComeAndGo) {
  struct Case {
    float stick, steer;
  } cases[] = {{0, 0}, {0.2f, 0}, {-0.2f, 0}, {0.62f, 0.5f}, {-0.62f, -0.5f}, {1, 1}, {-1, -1}};
  for (const Case& c : cases) EXPECT_NEAR(SteerWithStick(c.stick), c.steer, 0.01f) << "stick " << c.stick;
  SteerWithStick(0);
  SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  Step();
  EXPECT_EQ(te_->input().steerAxis(), -1) << "the D-pad steers like the arrow keys";
  SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
  Step();
  EXPECT_EQ(te_->input().steerAxis(), 0);

  // Pulled out while pushed: the steering stops; plugged in again, it works again.
  SteerWithStick(1);
  Unplug();
  EXPECT_EQ(te_->input().steerAxis(), 0);
  Plug();
  EXPECT_NEAR(SteerWithStick(-1), -1, 0.01f);
}

TEST_F(Gamepad, DpadAndAPressTheScreensButtons) {
  World& world = te_->world();
  GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  int clicks[2] = {};
  for (int i = 0; i < 2; ++i) {
    GameObject* go = world.CreateObject("Button" + std::to_string(i), &canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = {0, i * -300.0f};
    rt->sizeDelta = {400, 150};
    go->AddComponent<Image>();
    go->AddComponent<Button>()->AddListener([&clicks, i] { ++clicks[i]; });
  }
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the highlight on the first
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[1], 1);
}

TEST_F(Gamepad, StartPausesAndThePauseMenuTakesTheDpadAAndB) {
  Press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(te_->paused());
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(backToStart_, 1) << "continue, then back to the start";
  EXPECT_FALSE(te_->paused());

  Press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(te_->paused()) << "each pause starts on continue";
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // wraps to quit
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_A);  // the question starts on cancel
  EXPECT_FALSE(te_->quitRequested());
  EXPECT_TRUE(te_->paused());
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(te_->paused()) << "B closes the menu";
  // Start leaves the question: the next pause opens on the menu again.
  Press(SDL_CONTROLLER_BUTTON_START);
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(te_->paused());
  Press(SDL_CONTROLLER_BUTTON_START);
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(te_->paused()) << "A on continue";

  Press(SDL_CONTROLLER_BUTTON_START);
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_B);  // back from the question to the menu
  EXPECT_TRUE(te_->paused());
  EXPECT_FALSE(te_->quitRequested());
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // from cancel to quit
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(te_->quitRequested());
  EXPECT_EQ(backToStart_, 1);
}

}  // namespace
}  // namespace isle
