// Window events into the engine's input: the pointer with the y axis flipped to the
// engine's bottom-left origin, touch as the pointer, Escape pausing and resuming, a
// paused game getting no press. Runs on a private Xvfb (skipped without it).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Engine.h"
#include "platform/Window.h"
#include "support/TestEngine.h"
#include "window/GameWindowTest.h"

namespace isle {
namespace {

class WindowInput : public test::GameWindowTest {
 protected:
  void SetUp() override {
    test::GameWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The window's own first events (mapping, the pointer entering) go first.
    for (int i = 0; i < 5; ++i) {
      SDL_Delay(20);
      window_->PumpEvents(te_.engine());
    }
  }
  // Pushes the events, then one frame reads them.
  void Step() {
    window_->PumpEvents(te_.engine());
    te_->Frame();
  }
  static void Mouse(Uint32 type, int x, int y) {
    // The X server may report the real pointer entering the new window; drop such
    // motion so only the synthetic events below are read.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x, e.button.y = y;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  }
  static void Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x, e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  static void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // A quick click at window pixels (x, y): press and release, each read by one
  // drawn frame, as the pause menu's buttons need.
  void Click(int x, int y) {
    Mouse(SDL_MOUSEMOTION, x, y);
    Step();
    window_->Render(te_.engine());
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Step();
    window_->Render(te_.engine());
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    Step();
    window_->Render(te_.engine());
  }
};

TEST_F(WindowInput, MouseDragIsThePointerWithTheOriginBottomLeft) {
  InputState& in = te_->input();
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  Step();
  EXPECT_TRUE(in.GetMouseButtonDown());
  EXPECT_EQ(in.mousePosition(), Vector2(100, 960 - 200));
  Mouse(SDL_MOUSEMOTION, 300, 250);
  Step();
  EXPECT_TRUE(in.GetMouseButton());
  EXPECT_FALSE(in.GetMouseButtonDown()) << "pressed only in the first frame";
  EXPECT_EQ(in.mousePosition(), Vector2(300, 710));
  Mouse(SDL_MOUSEBUTTONUP, 300, 250);
  Step();
  EXPECT_TRUE(in.GetMouseButtonUp());
  EXPECT_EQ(in.screenSize(), Vector2(540, 960));
}

TEST_F(WindowInput, AClickBetweenTwoFramesIsHeldOneFrameThenReleased) {
  // A quick click or tap: press and release both arrive before the next frame.
  InputState& in = te_->input();
  for (bool touch : {false, true}) {
    if (touch) {
      Finger(SDL_FINGERDOWN, 0.25f, 0.5f);
      Finger(SDL_FINGERUP, 0.25f, 0.5f);
    } else {
      Mouse(SDL_MOUSEBUTTONDOWN, 135, 480);
      SDL_Event up{};
      up.type = SDL_MOUSEBUTTONUP;
      up.button.button = SDL_BUTTON_LEFT;
      up.button.x = 135, up.button.y = 480;
      SDL_PushEvent(&up);
    }
    Step();
    EXPECT_TRUE(in.GetMouseButtonDown()) << (touch ? "tap" : "click");
    EXPECT_EQ(in.mousePosition(), Vector2(135, 480));
    Step();
    EXPECT_TRUE(in.GetMouseButtonUp()) << (touch ? "tap" : "click");
    Step();
    EXPECT_FALSE(in.GetMouseButton());
  }
}

TEST_F(WindowInput, FirstFingerIsThePointer) {
  InputState& in = te_->input();
  Finger(SDL_FINGERDOWN, 0.5f, 0.25f);
  Step();
  EXPECT_TRUE(in.GetMouseButtonDown());
  EXPECT_EQ(in.mousePosition(), Vector2(270, 720));
  Finger(SDL_FINGERUP, 0.5f, 0.25f);
  Step();
  EXPECT_FALSE(in.GetMouseButton());
}

TEST_F(WindowInput, EscapePausesAndResumesAndAPausedGameGetsNoPress) {
  Key(SDLK_ESCAPE);
  Step();
  EXPECT_TRUE(te_->paused());
  const double t = te_->time();
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  Step();
  EXPECT_FALSE(te_->input().GetMouseButton()) << "no steering while paused";
  EXPECT_EQ(te_->time(), t) << "the game stands still";
  window_->Render(te_.engine());  // the pause overlay paints without trouble
  Key(SDLK_ESCAPE);
  Step();
  EXPECT_FALSE(te_->paused());
  EXPECT_TRUE(te_->input().GetMouseButton()) << "the held button counts again";
}

TEST_F(WindowInput, PauseMenuGoesBackToTheStartAndAsksBeforeQuitting) {
  // The menu's buttons at 540x960, centred: continue, back to the start, quit; after
  // quit, the question's quit and cancel.
  const int x = 270, resumeY = 429, startY = 507, quitY = 585, cancelY = 543;
  Key(SDLK_ESCAPE);
  Step();
  ASSERT_TRUE(te_->paused());
  Click(x, quitY);
  EXPECT_TRUE(te_->paused()) << "quit asks first";
  EXPECT_FALSE(te_->quitRequested());
  Click(x, cancelY);
  EXPECT_FALSE(te_->quitRequested()) << "cancel keeps the game";
  Click(x, startY);
  EXPECT_EQ(backToStart_, 1);
  EXPECT_FALSE(te_->paused()) << "the start screen is not paused";
  Key(SDLK_ESCAPE);
  Step();
  Click(x, resumeY);
  EXPECT_FALSE(te_->paused());
  EXPECT_EQ(backToStart_, 1);
}

}  // namespace
}  // namespace isle
