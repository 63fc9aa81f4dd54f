#pragma once
// A fixture for tests that drive a real game window: a private Xvfb, the SDL video
// driver pointed at it, a window whose pause-menu "back to start" is counted, and a
// test engine for it to feed. The test is skipped when Xvfb is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Window.h"
#include "support/TestEngine.h"
#include "window/XvfbDisplay.h"

namespace isle::test {

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbDisplay>();
    if (!xvfb_->available()) GTEST_SKIP() << "Window tests need Xvfb: " << xvfb_->why();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    WindowOptions wo;
    wo.pauseOnFocusLoss = false;
    wo.pauseMenu.onBackToStart = [this](Engine&) { ++backToStart_; };
    std::string error;
    window_ = GameWindow::Create(wo, &error);
    ASSERT_TRUE(window_) << error;
  }
  void TearDown() override {
    window_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  int backToStart_ = 0;
  std::unique_ptr<XvfbDisplay> xvfb_;
  TestEngine te_;
  std::unique_ptr<GameWindow> window_;
};

}  // namespace isle::test
