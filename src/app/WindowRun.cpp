/*
 * Drives the engine one frame at a time: window events first, then the game step, drawing and
 * presenting. A screenshot path switches the loop to a fixed step and a finite frame count.
 * Without a window the same engine runs headless; without a sound device it plays on silently.
 */
#include "app/WindowRun.h"

#include <cstdio>

#include "core/Global.h"
#include "core/SceneMgr.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/ui/UISystem.h"

namespace isle::app {

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  // The fourth conversion catches trailing text: "1280x720" yields 3 and passes, "1280x720p"
  // yields 4 and is refused.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  // Both limits are inclusive, and the outputs stay untouched on failure.
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w, height = h;
  return true;
}

PauseMenu GamePauseMenu(const Catalogue* catalogue) {
  auto tr = [catalogue](const std::string& text) { return catalogue ? catalogue->Translate(text) : text; };
  PauseMenu menu;
  menu.title = tr("暂停");
  menu.resume = tr("继续游戏");
  menu.backToStart = tr("返回开始界面");
  menu.quit = tr("退出游戏");
  menu.quitQuestion = tr("确定要退出游戏吗？");
  menu.quitYes = tr("退出");
  menu.quitNo = tr("取消");
  // Back to the start screen of the saved level, as the result screen's OK loads it;
  // nothing is paid or saved on the way.
  menu.onBackToStart = [](Engine&) {
    // Read when the player chooses the entry, not when the menu is built, so it follows level
    // progress.
    const std::string name = Global::Instance().GetNextLevelSceneName();
    Log::Info("Start Scene (Pause):" + name);
    SceneMgr::Instance().LoadScene(name, [] {});
  };
  return menu;
}

int RunWindowed(Engine& engine, const WindowOptions& options, int frames, const std::string& screenshot) {
  const bool scripted = !screenshot.empty();
  WindowOptions wo = options;
  wo.pauseMenu = GamePauseMenu(engine.ui().catalogue());
  if (scripted) wo.pauseOnFocusLoss = false;
  std::string error;
  auto window = GameWindow::Create(wo, &error);
  if (!window) {
    Log::Warning("No window (" + error + "); running headless");
    for (int i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) engine.Frame();
    // With no window there is no picture, so a screenshot run fails here.
    return scripted ? 1 : 0;
  }
  if (auto audio = OpenSoundDevice(engine.resources().assetsDir(), &error))
    engine.SetAudio(std::move(audio));
  else
    Log::Warning("Sound: " + error + "; playing silently");

  // A negative count would never reach the last frame below, and zero would draw nothing.
  if (scripted && frames < 1) frames = 60;
  bool shot = false;
  for (int i = 0; frames < 0 || i < frames; ++i) {
    if (!window->PumpEvents(engine)) break;
    engine.Frame(scripted ? engine.options().headlessDeltaTime : window->MeasuredFrameTime());
    window->Render(engine);
    // Taken before Present, because a swapped back buffer need not keep its contents.
    if (scripted && i == frames - 1) shot = window->SaveScreenshot(screenshot);
    window->Present();
    if (engine.quitRequested()) break;
  }
  // Also reached when the window closes or the game quits before the last frame.
  if (scripted && !shot) {
    Log::Error("Screenshot not written: " + screenshot);
    return 1;
  }
  return 0;
}

}  // namespace isle::app
