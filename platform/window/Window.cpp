/*
 * Opens an SDL window with an OpenGL or OpenGL ES context, passes its events to the engine and
 * draws the game with ImGui screens on top. Create builds everything or returns null; a frame then
 * goes through PumpEvents, Render and Present, with SaveScreenshot between the last two. Render
 * draws the world, then the painter, video panel and pause menu share one ImGui frame over it.
 * Present shows the result, times it and feeds that time to the render scale, which Render reads
 * for its sizes. A replay viewer calls PumpViewerEvents in place of PumpEvents.
 */
#include "platform/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Replay.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/ads/AdOverlay.h"
#include "render/FontSet.h"
#include "render/GlProgram.h"
#include "render/Offscreen.h"
#include "render/RenderScale.h"
#include "render/SceneRenderer.h"
#include "render/SpriteTextures.h"
#include "render/UiPainter.h"
#include "window/WindowInput.h"

namespace isle {

// All state of one window. Create fills it step by step and may give up at any point, so the
// handles start null and the destructor tests them before use.
struct GameWindow::Impl {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;
  // Made before there is a GL context; its Init waits until Create has made one current.
  std::unique_ptr<render::SceneRenderer> scene = std::make_unique<render::SceneRenderer>();
  // Declared before painter, which is built on it, so that it is destroyed after painter.
  std::unique_ptr<render::FontSet> fonts;
  std::unique_ptr<render::UiPainter> painter;
  render::WindowInput input;
  // At full scale everything is drawn into this framebuffer, then copied to the
  // window, so a screenshot reads defined pixels even when the window is covered or
  // hidden (screenshots are taken at full scale unless asked otherwise).
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  int fbW = 0, fbH = 0;
  // Below full scale the scene is drawn into this smaller one and scaled up straight
  // into the window's back buffer, where the screens are drawn over it: one
  // full-resolution copy less on the frames that are short of time.
  GLuint sceneFbo = 0, sceneColorRb = 0, sceneDepthRb = 0;
  int sceneW = 0, sceneH = 0;
  bool inWindow = false;  // the last frame was put together in the back buffer
  // Drawable size of the last frame in pixels, zero until Render has drawn one; SaveScreenshot
  // refuses to run while it is zero.
  int frameW = 0, frameH = 0;
  render::RenderScaleControl scale;
  // What the created context reports, which Create requires to match the option asked for.
  bool gles = false;
  bool fontsSeeded = false;
  // ImGui draw commands of the last frame, added to the scene's count in drawCalls().
  int uiDrawCalls = 0;
  // Performance counter reading at the last swap, or at the end of Create before the first one.
  Uint64 lastPresent = 0;
  // Seconds between the last two swaps; a 60 Hz frame is assumed until Present has measured one.
  float frameTime = 1.0f / 60.0f;
  // Once set it stays set, so both event pumps keep returning false.
  bool quit = false;
  bool confirmQuit = false;   // the pause menu asks before quitting
  int menuFocus = 0;          // the pause menu's button under the gamepad highlight
  bool menuQuestion = false;  // the focus above belongs to the quit question
  // Where cameras with a target texture draw (Camera::Render), sized to the last one.
  GLuint offFbo = 0, offColorRb = 0, offDepthRb = 0;
  // The size starts at zero, so the first DrawOffscreen always sees a change and allocates
  // storage.
  int offW = 0, offH = 0;
  bool viewer = false;  // a replay plays: the overlays take no pointer

  // Tears down in reverse order of creation. Everything that owns GL objects has to go while the
  // context is current, so the context and the window come last.
  ~Impl() {
    if (gl) SDL_GL_MakeCurrent(window, gl);
    // The hook installed by Create captures this object, so it is cleared before any of its
    // members go.
    if (gl) render::SetOffscreenDraw({});
    scene.reset();  // its GL objects go while the context is still there
    if (gl) {
      render::ReleaseSpriteTextures();
      // GL ignores the name 0 here, so framebuffers that were never made need no test of their
      // own.
      glDeleteFramebuffers(1, &fbo);
      glDeleteRenderbuffers(1, &colorRb);
      glDeleteRenderbuffers(1, &depthRb);
      glDeleteFramebuffers(1, &offFbo);
      glDeleteRenderbuffers(1, &offColorRb);
      glDeleteRenderbuffers(1, &offDepthRb);
      glDeleteFramebuffers(1, &sceneFbo);
      glDeleteRenderbuffers(1, &sceneColorRb);
      glDeleteRenderbuffers(1, &sceneDepthRb);
    }
    // The two ImGui backends shut down before the ImGui context they belong to, and before the GL
    // context whose objects the renderer backend deletes.
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (window || gl) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // Reallocates only when the size changes, so a steady window costs nothing here. MakeFramebuffer
  // leaves the window's framebuffer bound, so the caller binds fbo itself afterwards.
  void EnsureFramebuffer(int w, int h) {
    if (fbo && w == fbW && h == fbH) return;
    MakeFramebuffer(fbo, colorRb, depthRb, w, h);
    fbW = w, fbH = h;
  }
  void EnsureSceneFramebuffer(int w, int h) {
    if (sceneFbo && w == sceneW && h == sceneH) return;
    MakeFramebuffer(sceneFbo, sceneColorRb, sceneDepthRb, w, h);
    sceneW = w, sceneH = h;
  }
  // Creates the three names on first use and gives them new storage on every call, so a resize
  // keeps the same names. Colour and depth are renderbuffers, not textures: the results are only
  // copied or read back, never sampled. An incomplete framebuffer is logged, not reported to the
  // caller.
  static void MakeFramebuffer(GLuint& fb, GLuint& color, GLuint& depth, int w, int h) {
    if (!fb) {
      glGenFramebuffers(1, &fb);
      glGenRenderbuffers(1, &color);
      glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Window: the frame buffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Draws a camera's world into its target texture (at antiAliasing times the size,
  // averaged down) and keeps the pixels in the texture. The caller's framebuffer and
  // viewport are left as they were.
  bool DrawOffscreen(World& world, Camera& camera, RenderTexture& texture) {
    // Example: a 256x256 texture with antiAliasing 4 is drawn at 1024x1024 and averaged down. A
    // width of 2048 passes at factor 2 (4096) and is refused at factor 4 (8192).
    const int factor = std::clamp(texture.antiAliasing, 1, 4);
    const int w = texture.width * factor, h = texture.height * factor;
    if (texture.width <= 0 || texture.height <= 0 || w > 4096 || h > 4096) {
      Log::Error("Window: a render texture of " + std::to_string(texture.width) + "x" +
                 std::to_string(texture.height) + " cannot be drawn");
      return false;
    }
    // A camera can be drawn while another framebuffer is in use, so the binding and viewport are
    // saved here and put back on every path that changed them.
    GLint previous = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!offFbo) {
      glGenFramebuffers(1, &offFbo);
      glGenRenderbuffers(1, &offColorRb);
      glGenRenderbuffers(1, &offDepthRb);
    }
    // One set of buffers serves all target textures. Cameras that alternate between sizes
    // reallocate it on each draw; cameras of equal size share it unchanged.
    if (w != offW || h != offH) {
      offW = w, offH = h;
      glBindRenderbuffer(GL_RENDERBUFFER, offColorRb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, offDepthRb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, offFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offColorRb);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, offDepthRb);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, offFbo);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
      // The scene renderer is the one Render uses, so the setting is applied again here. Time is
      // passed as 0 and debug lines are off, unlike in Render.
      scene->shadows = shadowsOn;
      scene->Draw(world, &camera, w, h, 0.0, false);
      // Four bytes a pixel at the enlarged size: 1024x1024 takes 4 MB, and the flipped copy below
      // takes as much again.
      std::vector<uint8_t> big(static_cast<size_t>(w) * h * 4);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, offFbo);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
      // GL rows run bottom-up; the texture's from the top.
      std::vector<uint8_t> rows(big.size());
      // Row y of the output comes from row h - 1 - y of the read-back: with h = 4, row 0 is copied
      // from row 3.
      const size_t stride = static_cast<size_t>(w) * 4;
      for (int y = 0; y < h; ++y)
        std::copy_n(&big[static_cast<size_t>(h - 1 - y) * stride], stride,
                    &rows[static_cast<size_t>(y) * stride]);
      // At factor 1 the rows already have the texture's size and are moved in; otherwise
      // Downsample brings them down to it first. The outcome of SetPixels becomes the return
      // value.
      ok = texture.SetPixels(factor == 1 ? std::move(rows)
                                         : render::Downsample(rows, texture.width, texture.height, factor));
    } else {
      Log::Error("Window: the render texture's frame buffer is incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return ok;
  }
  // Copy of GameWindow::shadows, refreshed by each Render, because DrawOffscreen runs on Impl and
  // cannot see the window's own member.
  bool shadowsOn = true;

  // The stand-in video: a full-screen panel with a countdown and, once allowed, a
  // close button. It covers the game, which gets no pointer meanwhile.
  void AdPanel() {
    AdOverlayState ad = AdOverlay::Current();
    if (!ad.active) return;
    ImGuiIO& io = ImGui::GetIO();
    // Layout unit: 1 at a window height of 960, 0.75 at 720, and never below 0.5 so that small
    // windows stay readable.
    const float s = std::max(0.5f, io.DisplaySize.y / 960.0f);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(12, 14, 24, 245));
    ImGui::Begin("##video", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    // Font scale is relative to the baked size, so dividing by it gives text 22 units high
    // whatever size the glyphs were baked at.
    ImGui::SetWindowFontScale(s * 22.0f / fonts->bakeSize());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 size = io.DisplaySize;
    // A slowly turning colour wheel stands for the video picture.
    const float t = ad.duration - ad.secondsLeft;
    const ImVec2 c(size.x * 0.5f, size.y * 0.42f);
    // Twelve wedges of 30 degrees close the circle, each with its own hue. The angle grows by 0.8
    // radians per second of video played.
    for (int i = 0; i < 12; ++i) {
      float a0 = t * 0.8f + i * Mathf::PI / 6, a1 = a0 + Mathf::PI / 6;
      ImVec4 col = ImColor::HSV(i / 12.0f, 0.6f, 0.9f);
      float r = size.x * 0.3f;
      dl->AddTriangleFilled(c, ImVec2(c.x + std::cos(a0) * r, c.y + std::sin(a0) * r),
                            ImVec2(c.x + std::cos(a1) * r, c.y + std::sin(a1) * r),
                            ImGui::ColorConvertFloat4ToU32(col));
    }
    // Taken whether or not the video may be closed yet; the presses count only in the closable
    // branch below.
    const render::WindowInput::OverlayPad pad = input.TakeOverlayPad();
    ImGui::SetCursorPos(ImVec2(20 * s, 20 * s));
    ImGui::Text("%s  %s", ad.rewarded ? "Rewarded video" : "Video", ad.slotId.c_str());
    ImGui::SetCursorPos(ImVec2(20 * s, size.y * 0.78f));
    // Once the reward is earned the format has no placeholder, and the extra argument is ignored.
    ImGui::Text(ad.watched ? "Reward earned" : "%.0f s", ad.secondsLeft);
    ImGui::SetCursorPos(ImVec2(20 * s, size.y * 0.78f + 36 * s));
    // With 30 s in all and 12 s left the bar stands at 0.6. A duration of zero shows a full bar,
    // which avoids the division.
    ImGui::ProgressBar(ad.duration > 0 ? 1.0f - ad.secondsLeft / ad.duration : 1.0f,
                       ImVec2(size.x - 40 * s, 10 * s), "");
    if (ad.closable) {
      ImGui::SetCursorPos(ImVec2(size.x - 130 * s, 20 * s));
      // The gamepad's A or B closes it as well.
      const bool clicked = ImGui::Button("Close", ImVec2(110 * s, 44 * s));
      if (input.padInUse()) PadHighlight(s);
      if (clicked || pad.press || pad.back) {
        // The close is noted for the replay as an event of its own, because the overlay's pointer
        // and gamepad presses are kept out of the game's input.
        ReplayRecorder::Note(ReplayEventKind::CloseVideo);
        AdOverlay::Close();
      }
    }
    ImGui::End();
    ImGui::PopStyleColor();
  }

  // A button in the screens' style: a flat coloured block with centred white text.
  // focused: under the gamepad highlight (drawn when the gamepad is in use); padPress:
  // A was pressed this frame, which presses the focused button.
  bool MenuButton(const char* id, const std::string& label, ImU32 colour, ImVec2 size, bool focused,
                  bool padPress) {
    // The hovered and pressed shades derive from the one colour given, so a caller picks a single
    // value. The four pushes must match the count popped below.
    ImGui::PushStyleColor(ImGuiCol_Button, colour);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Lighter(colour, 18));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, Lighter(colour, -18));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    // ImGui shows only the part before "##" but builds the widget's identity from the whole
    // string, so two buttons with equal labels stay distinct.
    const bool pressed = ImGui::Button((label + "##" + id).c_str(), size);
    ImGui::PopStyleColor(4);
    // Menu buttons are 64 units high, so the height gives back the layout scale for the highlight.
    if (focused && input.padInUse()) PadHighlight(size.y / 64.0f);
    return pressed || (focused && padPress);
  }
  // The gamepad highlight around the last item, as the screens draw theirs.
  static void PadHighlight(float s) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // A stroke is centred on its path. At s = 1 the white frame's path lies 2.5 px outside the
    // item and is 5 px wide, so it covers 0 to 5 px from the edge without touching the label; the
    // dark rim lies outside it.
    const float w = 5 * s, rim = 2.5f * s;
    dl->AddRect(ImVec2(a.x - w - rim, a.y - w - rim), ImVec2(b.x + w + rim, b.y + w + rim),
                IM_COL32(15, 20, 40, 190), 0, 0, rim);
    dl->AddRect(ImVec2(a.x - w * 0.5f, a.y - w * 0.5f), ImVec2(b.x + w * 0.5f, b.y + w * 0.5f),
                IM_COL32(255, 255, 255, 255), 0, 0, w);
  }
  // Shifts each channel by the same amount and clamps it, always returning an opaque colour.
  // Orange (247, 148, 29) with 18 becomes (255, 166, 47); a negative amount darkens.
  static ImU32 Lighter(ImU32 c, int by) {
    auto ch = [&](int shift) { return std::clamp(int((c >> shift) & 0xff) + by, 0, 255); };
    return IM_COL32(ch(IM_COL32_R_SHIFT), ch(IM_COL32_G_SHIFT), ch(IM_COL32_B_SHIFT), 255);
  }

  // The pause menu over the dimmed game: the title, continue, back to the start (when
  // the game gave that action), quit; quit asks first. A gamepad's D-pad moves the
  // highlight, A presses, B goes back (the question to the menu, the menu to the game).
  void PausePanel(Engine& engine) {
    const PauseMenu& menu = options.pauseMenu;
    const render::WindowInput::OverlayPad pad = input.TakeOverlayPad();
    // B goes up one level per press: from the question to the menu, or from the menu back to the
    // game, where nothing of the panel is drawn this frame.
    if (pad.back) {
      if (confirmQuit) {
        confirmQuit = false;
      } else {
        engine.SetPaused(false);
        input.ClearPause();
        return;
      }
    }
    // Runs once on each switch between menu and question, because the two lists have different
    // lengths and a focus from one means nothing in the other.
    if (menuQuestion != confirmQuit) {
      menuQuestion = confirmQuit;
      menuFocus = confirmQuit ? 1 : 0;  // the question starts on cancel
    }
    // Must equal the number of item() calls made below: yes and no, or resume, optionally start,
    // and quit.
    const int count = confirmQuit || !menu.onBackToStart ? 2 : 3;
    // Wraps both ways. C++ keeps the sign of a remainder, hence the added count: with 3 buttons,
    // focus 0 and step -1, -1 + 3 gives 2, the last button. The step is applied before A is looked
    // at, so A presses the newly focused button.
    menuFocus = ((menuFocus + pad.step) % count + count) % count;
    ImGuiIO& io = ImGui::GetIO();
    const float s = std::max(0.5f, io.DisplaySize.y / 960.0f);
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(10, 16, 32, 150));
    const float width = std::min(io.DisplaySize.x - 40 * s, 400 * s);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // A height of 0 lets ImGui fit the window to its contents, which differ between the menu and
    // the question.
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(30, 42, 68, 245));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(58, 78, 118, 255));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24 * s, 20 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 14 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4 * s);
    ImGui::Begin("##pause", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
    // Width left between the two side paddings of 24 units.
    const float inner = width - 48 * s;
    // Centres by moving the cursor: with an inner width of 352 and text 152 wide at s = 1, it
    // starts at 24 + 100. Text wider than the panel starts at the left padding. The font scale it
    // sets stays on, so the buttons set theirs again afterwards.
    auto centred = [&](const std::string& text, float px, ImU32 colour) {
      ImGui::SetWindowFontScale(s * px / fonts->bakeSize());
      const float w = ImGui::CalcTextSize(text.c_str()).x;
      ImGui::SetCursorPosX(24 * s + std::max(0.0f, (inner - w) * 0.5f));
      ImGui::PushStyleColor(ImGuiCol_Text, colour);
      ImGui::TextUnformatted(text.c_str());
      ImGui::PopStyleColor();
    };
    const ImVec2 button(inner, 64 * s);
    const ImU32 green = IM_COL32(47, 179, 90, 255), orange = IM_COL32(247, 148, 29, 255),
                grey = IM_COL32(120, 132, 150, 255), red = IM_COL32(214, 68, 58, 255);
    // The menu's buttons in order; the one at menuFocus is under the gamepad highlight.
    int index = 0;
    // Each call takes the next index, so the calls must follow the order on screen. When there is
    // no back-to-start action, the && below skips that call and quit takes index 1, in step with a
    // count of 2.
    auto item = [&](const char* id, const std::string& label, ImU32 colour) {
      const bool focused = index++ == menuFocus;
      return MenuButton(id, label, colour, button, focused, pad.press);
    };
    if (!confirmQuit) {
      centred(menu.title, 40, IM_COL32(255, 208, 48, 255));
      ImGui::SetWindowFontScale(s * 26 / fonts->bakeSize());
      if (item("resume", menu.resume, green)) {
        engine.SetPaused(false);
        input.ClearPause();
      }
      if (menu.onBackToStart && item("start", menu.backToStart, orange)) {
        // The pause is lifted and the event noted before the action runs, so the action meets a
        // running engine.
        engine.SetPaused(false);
        input.ClearPause();
        ReplayRecorder::Note(ReplayEventKind::BackToStart);
        menu.onBackToStart(engine);
      }
      // Only sets the flag; the question itself appears in the next frame, with the focus reset
      // above.
      if (item("quit", menu.quit, grey)) confirmQuit = true;
    } else {
      centred(menu.quitQuestion, 30, IM_COL32(255, 255, 255, 255));
      ImGui::SetWindowFontScale(s * 26 / fonts->bakeSize());
      if (item("yes", menu.quitYes, red)) {
        // Both are needed: the flag ends the window's event pumps, and the call tells the engine.
        quit = true;
        engine.Quit();
      }
      if (item("no", menu.quitNo, green)) confirmQuit = false;
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    // Resuming by any button drops an open question.
    if (!engine.paused()) confirmQuit = false;
  }
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
GameWindow::~GameWindow() = default;

// Returns null on failure with the reason in error, when given, and in the log. The half-built
// window is then destroyed on return, and ~Impl releases whatever had been made by that point.
std::unique_ptr<GameWindow> GameWindow::Create(const WindowOptions& options, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    Log::Error("Window: " + why);
    return std::unique_ptr<GameWindow>();
  };
  std::unique_ptr<GameWindow> w(new GameWindow());
  Impl& m = *w->impl_;
  m.options = options;
  m.input.pauseOnFocusLoss = options.pauseOnFocusLoss;
  // Has to precede SDL's start. It keeps SDL from catching interrupt and terminate signals and
  // turning them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("SDL video could not start: ") + SDL_GetError());
  // Context attributes take effect only for windows and contexts created after they are set.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // Sizes outside 64 to 8192 are pulled into range, not refused.
  const int width = std::clamp(options.width, 64, 8192), height = std::clamp(options.height, 64, 8192);
  m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  if (!m.window) return fail(std::string("the window could not be opened: ") + SDL_GetError());
  m.gl = SDL_GL_CreateContext(m.window);
  if (!m.gl)
    return fail(std::string(options.gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
                SDL_GetError());
  SDL_GL_MakeCurrent(m.window, m.gl);
  m.gles = render::ContextIsGles();
  // A driver may hand out another kind of context than requested, and the GLSL version chosen
  // below would then not compile.
  if (m.gles != options.gles)
    return fail(std::string("asked for OpenGL ") + (options.gles ? "ES" : "core") + ", got " +
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  m.scale.SetFixed(options.renderScale);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // may be refused (offscreen); not an error

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Keeps ImGui from writing its settings and log files to the working directory.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 8;
  ImGui::GetStyle().FrameRounding = 6;
  ImGui_ImplSDL2_InitForOpenGL(m.window, m.gl);
  ImGui_ImplOpenGL3_Init(m.gles ? "#version 300 es" : "#version 330 core");
  // Set only after both backends are up, since the destructor shuts both down when it is true.
  m.imgui = true;
  m.fonts = std::make_unique<render::FontSet>(options.fontPath, 40.0f);
  m.painter = std::make_unique<render::UiPainter>(*m.fonts);

  std::string why;
  if (!m.scene->Init(&why)) return fail("the scene shaders do not build: " + why);
  // Capturing m by reference works because Impl sits on the heap: its address stays the same when
  // the window is handed to the caller. ~Impl removes the hook.
  render::SetOffscreenDraw([&m](World& world, Camera& camera, RenderTexture& texture) {
    return m.DrawOffscreen(world, camera, texture);
  });
  Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", GL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", video driver " +
            SDL_GetCurrentVideoDriver());
  m.input.OpenGamepads();
  SDL_StartTextInput();
  // Starting the clock here keeps the loading time above out of the first measured frame.
  m.lastPresent = SDL_GetPerformanceCounter();
  return w;
}

// Returns false once the window or the engine has asked to quit. Call it before Render: all
// waiting events are handled first, and then one input sample is fed to the engine.
bool GameWindow::PumpEvents(Engine& engine) {
  Impl& m = *impl_;
  int w = 0, h = 0;
  SDL_GetWindowSize(m.window, &w, &h);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // ImGui sees each event first, but nothing is withheld from the game; who owns the pointer is
    // settled once, below.
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT) m.quit = true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) debugLines = !debugLines;
    m.input.Handle(e, engine, w, h);
  }
  if (m.quit) engine.Quit();
  // The game loses the pointer while a video is active, or while the game is paused and ImGui
  // claims the mouse. The claim dates from the last ImGui frame, as this frame's has not begun.
  const bool overlay = AdOverlay::Current().active || (ImGui::GetIO().WantCaptureMouse && engine.paused());
  m.input.Feed(engine, w, h, overlay);
  return !m.quit && !engine.quitRequested();
}

// Event pump for watching a replay: events go to the viewer's controls, and none reach the engine
// or ImGui.
bool GameWindow::PumpViewerEvents(ViewerInput& out) {
  Impl& m = *impl_;
  // From here on Render keeps the pointer away from the overlays; nothing sets this back.
  m.viewer = true;
  // Cleared on every call, so a toggle is true for one call only and the mouse turn holds just the
  // motion since the last call.
  out = ViewerInput{};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) m.quit = true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
          m.quit = true;
          break;
        case SDLK_SPACE:
          out.togglePause = true;
          break;
        case SDLK_2:
          out.toggleSpeed = true;
          break;
        case SDLK_c:
          out.toggleCamera = true;
          break;
        case SDLK_F1:
          debugLines = !debugLines;
          break;
        default:
          break;
      }
    }
    // Turns only while the left button is held; several motion events in one call add up.
    if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
      out.turnX += float(e.motion.xrel);
      out.turnY += float(e.motion.yrel);
    }
  }
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  // The first two keys push to +1 and the last two to -1; opposite keys held together cancel to 0.
  // The state is read after polling, which is what updates it.
  auto axis = [k](SDL_Scancode a, SDL_Scancode b, SDL_Scancode c, SDL_Scancode d) {
    return float((k[a] || k[b]) ? 1 : 0) - float((k[c] || k[d]) ? 1 : 0);
  };
  out.forward = axis(SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_DOWN);
  out.right = axis(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_SCANCODE_A, SDL_SCANCODE_LEFT);
  // One key each way, named twice to fill the pairs that axis takes.
  out.up = axis(SDL_SCANCODE_E, SDL_SCANCODE_E, SDL_SCANCODE_Q, SDL_SCANCODE_Q);
  return !m.quit;
}

// Draws one complete frame without showing it; Present does that. Drawable pixels (dw, dh) size
// the framebuffers, while window units (ww, wh) lay out the screens; the two differ on high-DPI
// displays.
void GameWindow::Render(Engine& engine) {
  Impl& m = *impl_;
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(m.window, &dw, &dh);
  SDL_GetWindowSize(m.window, &ww, &wh);
  // A window without area leaves the previous frame's state as it was.
  if (dw <= 0 || dh <= 0) return;
  m.scene->shadows = m.shadowsOn = shadows;
  // The scene at the render scale; the screens below at full resolution.
  const float s = m.scale.scale();
  // At scale 0.75 a 1280x720 drawable gives a 960x540 scene. Either side being smaller selects the
  // back-buffer path, and the floor of 1 keeps the framebuffer valid.
  const int sw = std::max(1, static_cast<int>(std::lround(dw * s)));
  const int sh = std::max(1, static_cast<int>(std::lround(dh * s)));
  m.inWindow = sw < dw || sh < dh;
  m.frameW = dw, m.frameH = dh;
  // Lines are kept only while they are shown: from this frame's game code on.
  Debug::SetRecording(debugLines);
  if (m.inWindow) {
    m.EnsureSceneFramebuffer(sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo);
    m.scene->Draw(engine.world(), Camera::main(), sw, sh, engine.time(), debugLines);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is copied, with linear filtering because the sizes differ. The back buffer stays
    // bound for the screens.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    m.EnsureFramebuffer(dw, dh);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    m.scene->Draw(engine.world(), Camera::main(), dw, dh, engine.time(), debugLines);
    // Bound again so the screens land in the same framebuffer whatever binding Draw left behind.
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  }

  // Glyphs for every text of this frame, before the ImGui frame begins.
  if (!m.fontsSeeded) {
    // Done once, on the first frame, because the engine and its resources are not at hand in
    // Create.
    m.fonts->WantTextsUnder(engine.resources().AssetPath("templates"));
    m.fonts->WantTextsUnder(engine.resources().AssetPath("StaticData"));
    const PauseMenu& pm = m.options.pauseMenu;
    for (const std::string* t :
         {&pm.title, &pm.resume, &pm.backToStart, &pm.quit, &pm.quitQuestion, &pm.quitYes, &pm.quitNo})
      m.fonts->Want(*t);
    m.fontsSeeded = true;
  }
  // Prepare comes before Rebuild so that the texts it finds are in the font when Paint draws them.
  // It gets the scene's view as it stands after the draw above.
  m.painter->Prepare(engine, m.scene->view(), float(ww), float(wh));
  m.fonts->Rebuild();

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The overlays (video close button, pause menu) hit-test where the window's own events
  // put the pointer, as the game does. The backend's global-pointer reading depends on
  // the window position the system reports, which can be stale (seen without a window
  // manager), and then no overlay button can be pressed.
  float px = 0, py = 0;
  // Must sit between the SDL backend's NewFrame, which writes its own position, and
  // ImGui::NewFrame, which reads it.
  if (m.input.PointerInWindow(&px, &py)) {
    ImGui::GetIO().MousePos = ImVec2(px, py);
  }
  if (m.viewer) {
    // ImGui takes this position to mean that there is no mouse. It comes last so that it overrides
    // both positions set before.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    for (bool& down : ImGui::GetIO().MouseDown) down = false;
  }
  ImGui::NewFrame();
  ImGui::PushFont(m.fonts->font());
  m.painter->Paint(engine, m.scene->view(), float(ww), float(wh));
  m.AdPanel();
  // A video holds the screen: the pause overlay (and its Resume) waits until it closes.
  if (engine.paused() && !engine.videoOnScreen()) {
    m.PausePanel(engine);
  } else {
    // The next pause opens on the menu (not a question left open), on continue.
    m.confirmQuit = m.menuQuestion = false;
    m.menuFocus = 0;
  }
  ImGui::PopFont();
  ImGui::Render();
  ImDrawData* dd = ImGui::GetDrawData();
  // Counts the draw commands of all ImGui lists; the total is kept for drawCalls().
  m.uiDrawCalls = 0;
  for (int i = 0; i < dd->CmdListsCount; ++i) m.uiDrawCalls += dd->CmdLists[i]->CmdBuffer.Size;
  ImGui_ImplOpenGL3_RenderDrawData(dd);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Writes the last rendered frame as a PNG at drawable size. Call it after Render and, when the
// frame was put together in the back buffer, before Present, because a swap leaves that buffer's
// contents undefined.
bool GameWindow::SaveScreenshot(const std::string& path) {
  Impl& m = *impl_;
  if (m.frameW <= 0 || m.frameH <= 0) {
    Log::Error("Screenshot: nothing drawn yet");
    return false;
  }
  const int fbW = m.frameW, fbH = m.frameH;
  std::vector<unsigned char> rgba(static_cast<size_t>(fbW) * fbH * 4);
  // The same choice Render made: the back buffer below full scale, otherwise the framebuffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.inWindow ? 0 : m.fbo);
  if (m.inWindow) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, fbW, fbH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; PNG rows top-down. Alpha is dropped (the frame is opaque).
  std::vector<unsigned char> rgb(static_cast<size_t>(fbW) * fbH * 3);
  for (int y = 0; y < fbH; ++y) {
    // Output row 0 is read from row fbH - 1, stepping 4 bytes a pixel in the source and 3 in the
    // target.
    const unsigned char* src = &rgba[static_cast<size_t>(fbH - 1 - y) * fbW * 4];
    unsigned char* dst = &rgb[static_cast<size_t>(y) * fbW * 3];
    for (int x = 0; x < fbW; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // A path without a folder needs none made. An error here is not reported by itself; it shows
  // when the write below fails.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), fbW, fbH, 3, rgb.data(), fbW * 3)) {
    Log::Error("Screenshot: cannot write " + path);
    return false;
  }
  Log::Info("Screenshot: " + path);
  return true;
}

// Shows the frame Render made, then measures the time since the previous call.
void GameWindow::Present() {
  Impl& m = *impl_;
  // A frame put together in the back buffer is already in place. Otherwise it is copied, stretched
  // if the window was resized since Render.
  if (m.fbo && !m.inWindow) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m.window, &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m.fbW, m.fbH, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  SDL_GL_SwapWindow(m.window);
  Uint64 now = SDL_GetPerformanceCounter();
  // Swap to swap, so a wait for vertical sync is part of the time.
  m.frameTime = static_cast<float>(double(now - m.lastPresent) / double(SDL_GetPerformanceFrequency()));
  m.lastPresent = now;
  // The render scale gets every frame's time; Render reads the resulting scale when it next runs.
  m.scale.Feed(m.frameTime);
}

// Blocks until GL has carried out all commands given so far.
void GameWindow::Finish() { glFinish(); }

float GameWindow::MeasuredFrameTime() const { return impl_->frameTime; }
void GameWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }
// Scene and screens together; sceneDrawCalls leaves out the ImGui part.
int GameWindow::drawCalls() const { return impl_->scene->drawCalls() + impl_->uiDrawCalls; }
int GameWindow::sceneDrawCalls() const { return impl_->scene->drawCalls(); }
int GameWindow::batchCount() const { return static_cast<int>(impl_->scene->batcher().batchCount()); }
int GameWindow::instanceCount() const { return static_cast<int>(impl_->scene->batcher().instanceCount()); }
float GameWindow::renderScale() const { return impl_->scale.scale(); }
void GameWindow::SetRenderScale(float scale) { impl_->scale.SetFixed(scale); }
bool GameWindow::gles() const { return impl_->gles; }
// In window units, the same as pointer positions, not in drawable pixels.
int GameWindow::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}
int GameWindow::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}

}  // namespace isle
