#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context (or OpenGL ES 3.0,
// the phones' API; vsync on), the 3D scene drawn through Camera::main() at the render
// scale, the widget screens painted over it at full resolution with Dear ImGui,
// pointer / touch / keyboard input fed to the engine, and screenshots.
// SDL, GL and ImGui stay inside the .cpp files.
//
// One frame of a windowed run:
//   window->PumpEvents(engine);           // input -> engine.input(); false: quit
//   engine.Frame(window->MeasuredFrameTime());
//   window->Render(engine);               // scene, labels, widgets, overlays
//   window->SaveScreenshot("shot.png");   // optional: the frame just drawn
//   window->Present();                    // swap buffers, measure the frame time
//
// Keys: Escape pauses and resumes (the pause menu: continue, back to the start, quit
// after a question; not while a video is on screen, which holds the game by itself);
// losing focus pauses; F1 shows the debug lines; arrows and A/D steer. A game
// controller steers with its left stick and D-pad, steps the screens' button highlight
// with the D-pad and presses with A, pauses with Start (window/WindowInput.h).
// With no X server, SDL_VIDEODRIVER=offscreen draws through EGL (screenshots work).
#include <functional>
#include <memory>
#include <string>

namespace isle {

class Engine;

// The pause menu: a platform overlay over the paused game, outside the game's screens.
// The game gives its texts and what "back to the start" does; without that action the
// menu leaves the button out.
struct PauseMenu {
  std::string title = "Paused";
  std::string resume = "Continue";
  std::string backToStart = "Back to the start";
  std::string quit = "Quit";
  std::string quitQuestion = "Quit the game?";
  std::string quitYes = "Quit";
  std::string quitNo = "Cancel";
  std::function<void(Engine&)> onBackToStart;  // runs once the game is unpaused, as the menu draws
};

struct WindowOptions {
  int width = 540;  // window size in screen pixels (portrait by default)
  int height = 960;
  bool fullscreen = false;  // desktop-sized fullscreen
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;           // no window on screen (tests, benchmarks)
  bool pauseOnFocusLoss = true;  // off for scripted runs (screenshots)
  bool gles = false;             // an OpenGL ES 3.0 context instead of GL 3.3 core
  // Share of the window's resolution the 3D scene is drawn at, 0.6 to 1, scaled up to
  // the window (the screens stay at full resolution); 0: chosen by the measured frame
  // time (drops when frames run over 1/60 s, never below 0.6). Full scale unless asked,
  // so tests and benchmarks draw the same pixels on any machine; the game asks for 0.
  float renderScale = 1;
  std::string title = "Isle Pavers";
  // Font for the screens; the default font (with a warning) when it cannot be read.
  std::string fontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  PauseMenu pauseMenu;
};

// The keys of a replay viewer, read by GameWindow::PumpViewerEvents: Space pauses,
// 2 toggles double speed, C the free camera, which W/S/A/D/Q/E (or the arrows) move
// and a drag turns; Escape or closing the window ends the replay.
struct ViewerInput {
  bool togglePause = false;
  bool toggleSpeed = false;
  bool toggleCamera = false;
  float forward = 0, right = 0, up = 0;  // keys held, -1 to 1
  float turnX = 0, turnY = 0;            // pointer drag this frame, pixels
};

class GameWindow {
 public:
  // Opens the window and the GL context; null with *error set when it cannot.
  static std::unique_ptr<GameWindow> Create(const WindowOptions& options, std::string* error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Reads every pending event and feeds this frame's input to the engine (pointer,
  // steering, text to the widgets, pause). False once the window was closed or Quit
  // was chosen; the engine is asked to quit then too.
  bool PumpEvents(Engine& engine);
  // Instead of PumpEvents while a replay plays: the events go to the viewer's keys
  // only, never to the game or the overlays (their buttons cannot be pressed). False
  // once the window was closed or Escape pressed.
  bool PumpViewerEvents(ViewerInput& out);
  // Draws the frame into the back buffer: scene, debug lines, labels, widgets, overlays.
  void Render(Engine& engine);
  // Writes the back buffer (the frame Render just drew) as a PNG; call before Present.
  bool SaveScreenshot(const std::string& path);
  // Shows the frame and measures the time since the previous one.
  void Present();
  // Waits until the GPU has finished every command so far (benchmarks).
  void Finish();
  // Seconds between the last two Presents (1/60 before the second one).
  float MeasuredFrameTime() const;
  // The window's title bar text (a replay shows where it is).
  void SetTitle(const std::string& title);

  // GL draw calls of the last Render (scene and screens).
  int drawCalls() const;
  int sceneDrawCalls() const;
  // Instanced batches and instances of the last Render.
  int batchCount() const;
  int instanceCount() const;
  // The scale the next frame's scene is drawn at; SetRenderScale fixes it (0.6 to 1)
  // or makes it automatic (0).
  float renderScale() const;
  void SetRenderScale(float scale);
  bool gles() const;  // the context is OpenGL ES
  int width() const;  // window size in screen pixels
  int height() const;
  bool debugLines = false;  // F1
  bool shadows = true;

 private:
  struct Impl;
  GameWindow();
  std::unique_ptr<Impl> impl_;
};

}  // namespace isle
