// The show window on SDL2. SDL wants its window and event pumping on the main thread, so the
// software device's frames travel through the frame mailbox: the presenting thread copies each
// one onto the window's own pixels (X11 shared memory where the server offers it; scaled only
// when the window's shape differs) and the main thread puts them on screen while the next frame
// is drawn. With "wait for retrace" (fullscreen only) frames are shown at the display's refresh
// rate. With OpenGL the device draws into the window itself: the window is its GL surface, whose
// context lives on the device's own drawing thread and swaps there.
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/stop_requests.h"
#include "platform/desktop/x11_errors.h"
#include "platform/frame_mailbox.h"
#include "platform/letterbox.h"
#include "platform/show_window.h"

namespace vesk::platform {

namespace {

// The window as the GL backend's surface. SDL's GL calls here run on the backend's thread;
// SDL's X11 driver makes Xlib thread-safe for that.
class SdlGlSurface final : public gfx::GlSurface {
  public:
    SdlGlSurface(SDL_Window* window, bool wanted, bool forced)
        : window_(window), wanted_(wanted), forced_(forced) {}
    ~SdlGlSurface() override { DestroyContext(); }

    bool Wanted() const override { return wanted_; }
    bool Forced() const override { return forced_; }
    bool CreateContext(std::string* reason) override {
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            *reason = SDL_GetError();
            return false;
        }
        return true;
    }
    void DestroyContext() override {
        if (!context_)
            return;
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    bool Offscreen() const override { return false; }
    void DrawableSize(int* width, int* height) override {
        SDL_GL_GetDrawableSize(window_, width, height);
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

  private:
    SDL_Window* window_;
    bool wanted_;
    bool forced_;
    SDL_GLContext context_ = nullptr;
};

class SdlShowWindow final : public ShowWindow, private FramePixels {
  public:
    ~SdlShowWindow() override {
        if (mailbox_)
            mailbox_->Close();
        glSurface_.reset();
        Display* x11 = X11Display();
        if (window_)
            SDL_DestroyWindow(window_);
        // Errors still queued (a window destroyed by another client) reach our handler now,
        // not the one SDL puts back before closing the connection.
        if (x11)
            XSync(x11, False);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const WindowOptions& options) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // as for the display system
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "vesk2002: no video: %s\n", SDL_GetError());
            return false;
        }
        CatchX11Errors();
        // The software device's frames go straight onto the window's pixels, not through a
        // texture SDL's renderer would draw.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Uint32 flags = SDL_WINDOW_SHOWN;
        int x = SDL_WINDOWPOS_UNDEFINED_DISPLAY(options.displayIndex);
        int y = SDL_WINDOWPOS_UNDEFINED_DISPLAY(options.displayIndex);
        if (options.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN;
        } else {
            // A normal window at the top-left of the chosen display, which the viewer may
            // move, resize and maximise; the frame is scaled into it.
            flags |= SDL_WINDOW_RESIZABLE;
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(options.displayIndex, &bounds) == 0) {
                x = bounds.x;
                y = bounds.y;
            }
        }
        bool openGl = false;
        if (options.openGl) {
            // The device draws into its own framebuffer object: the window needs no depth.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            window_ = SDL_CreateWindow(options.caption.c_str(), x, y, options.width, options.height,
                                       flags | SDL_WINDOW_OPENGL);
            openGl = window_ != nullptr;
            if (!openGl) {
                std::fprintf(stderr, "vesk2002: no OpenGL window (%s)\n", SDL_GetError());
            }
        }
        if (!window_) {
            window_ = SDL_CreateWindow(options.caption.c_str(), x, y, options.width, options.height,
                                       flags);
        }
        if (!window_) {
            std::fprintf(stderr, "vesk2002: cannot open the window: %s\n", SDL_GetError());
            return false;
        }
        SetIcon(options.icon);
        if (options.fullscreen) {
            SDL_DisplayMode wanted{};
            wanted.w = options.width;
            wanted.h = options.height;
            wanted.refresh_rate = options.refreshRate;
            wanted.format = options.sixteenBit ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
            SDL_DisplayMode closest{};
            if (SDL_GetClosestDisplayMode(options.displayIndex, &wanted, &closest)) {
                SDL_SetWindowDisplayMode(window_, &closest);
            }
        }
        paced_ = options.fullscreen && options.waitForRetrace;
        glSurface_ = std::make_unique<SdlGlSurface>(window_, openGl, options.forceOpenGl);
        SDL_GetWindowSize(window_, &width_, &height_);
        if (options.fullscreen) {
            width_ = options.width;
            height_ = options.height;
        }
        wakeEvent_ = SDL_RegisterEvents(2);
        quitEvent_ = wakeEvent_ + 1;
        mailbox_ =
            std::make_unique<FrameMailbox>(static_cast<FramePixels&>(*this), [wake = wakeEvent_] {
                SDL_Event event{};
                event.type = wake;
                SDL_PushEvent(&event);
            });
        // Tells us when another client destroys the window.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return true;
    }

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }

    WindowEvent NextEvent() override {
        SDL_Event event;
        while (true) {
            // Asked on every pass, whatever woke the wait: frames arrive far more often than
            // the wait times out.
            if (StopRequested() && !stopPassedOn_) {
                stopPassedOn_ = true;
                return {WindowEvent::Kind::CloseRequest, Key::Other};
            }
            // The wait wakes up on its own: a stop signal, or a window another client has
            // destroyed (whose wake-ups go nowhere), is noticed within this time.
            if (!SDL_WaitEventTimeout(&event, StopPollMilliseconds))
                continue;
            if (event.type == wakeEvent_) {
                ShowPendingFrame();
                return {};
            }
            if (event.type == quitEvent_)
                return {WindowEvent::Kind::Quit, Key::Other};
            switch (event.type) {
                case SDL_QUIT:
                    return {WindowEvent::Kind::CloseRequest, Key::Other};
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        return {WindowEvent::Kind::CloseRequest, Key::Other};
                    }
                    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        mailbox_->Drop();  // SDL makes new pixels at the new size
                    } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        mailbox_->Repaint([&] { SDL_UpdateWindowSurface(window_); });
                    }
                    return {};
                case SDL_SYSWMEVENT:
                    if (WindowDestroyed(*event.syswm.msg)) {
                        std::fputs("vesk2002: the show window was destroyed; stopping\n", stderr);
                        return {WindowEvent::Kind::CloseRequest, Key::Other};
                    }
                    return {};
                case SDL_KEYDOWN:
                    return {WindowEvent::Kind::KeyDown, KeyOf(event.key.keysym.sym)};
                default:
                    return {};
            }
        }
    }

    void PostQuit() override {
        SDL_Event event{};
        event.type = quitEvent_;
        SDL_PushEvent(&event);
    }

    bool StopAsked() override {
        if (StopRequested())
            return true;
        SDL_PumpEvents();
        // Only looked at: NextEvent takes them in order once the start-up is over.
        SDL_Event events[64];
        const struct {
            Uint32 first, last;
        } kinds[] = {{SDL_QUIT, SDL_QUIT},
                     {SDL_WINDOWEVENT, SDL_SYSWMEVENT},
                     {SDL_KEYDOWN, SDL_KEYDOWN},
                     {quitEvent_, quitEvent_}};
        for (const auto& kind : kinds) {
            const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, kind.first, kind.last);
            for (int i = 0; i < count; ++i) {
                const SDL_Event& event = events[i];
                if (event.type == SDL_QUIT || event.type == quitEvent_ ||
                    (event.type == SDL_WINDOWEVENT &&
                     event.window.event == SDL_WINDOWEVENT_CLOSE) ||
                    (event.type == SDL_SYSWMEVENT && WindowDestroyed(*event.syswm.msg)) ||
                    (event.type == SDL_KEYDOWN && KeyOf(event.key.keysym.sym) == Key::Escape)) {
                    return true;
                }
            }
        }
        return false;
    }

    Presenter& FramePresenter() override { return *mailbox_; }
    gfx::GlSurface* GlSurface() override { return glSurface_.get(); }
    void CloseFrames() override { mailbox_->Close(); }

    void ShowMessage(MessageKind kind, const std::string& caption,
                     const std::string& text) override {
        ShowMessageBox(kind, caption, text, window_);
    }

    void SetCursorVisible(bool visible) override {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
    void MoveCursor(int x, int y) override { SDL_WarpMouseInWindow(window_, x, y); }

  private:
    static constexpr Uint32 StopPollMilliseconds = 100;

    // The X connection under the window; null on another video driver.
    Display* X11Display() const {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window_ || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
            return nullptr;
        }
        return info.info.x11.display;
    }

    bool WindowDestroyed(const SDL_SysWMmsg& message) const {
        if (message.subsystem != SDL_SYSWM_X11)
            return false;
        const XEvent& x = message.msg.x11.event;
        if (x.type != DestroyNotify)
            return false;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 &&
               x.xdestroywindow.window == info.info.x11.window;
    }

    void SetIcon(const WindowIcon& icon) {
        if (!icon.Usable())
            return;
        // The bytes are red, green, blue, alpha in memory whatever the machine's byte order.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(icon.rgba.data()), icon.size, icon.size, 32, icon.size * 4,
            SDL_PIXELFORMAT_RGBA32);
        if (!surface)
            return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    static Key KeyOf(SDL_Keycode code) {
        switch (code) {
            case SDLK_ESCAPE:
                return Key::Escape;
            case SDLK_F1:
                return Key::F1;
            case SDLK_F2:
                return Key::F2;
            default:
                return Key::Other;
        }
    }

    // The window's pixels, made anew after the window changed size.
    bool Open() override {
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_ && !surfaceFailed_) {
            surfaceFailed_ = true;
            std::fprintf(stderr, "vesk2002: cannot draw to the window: %s\n", SDL_GetError());
        }
        layout_ = {};
        return surface_ != nullptr;
    }

    // Copies the frame onto the window's pixels, letterboxed; the bars are painted only when the
    // frame's place changes. Windows of another pixel format get SDL's converting blit.
    void Draw(const FrameView& frame) override {
        SDL_Surface* surface = surface_;
        const Placement place = Letterbox(frame.width, frame.height, surface->w, surface->h);
        const bool moved = place.x != layout_.x || place.y != layout_.y ||
                           place.width != layout_.width || place.height != layout_.height;
        layout_ = place;
        wholeWindow_ = moved;
        const Uint32 format = surface->format->format;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
                return;
            WindowPixels pixels{static_cast<std::uint32_t*>(surface->pixels), surface->w,
                                surface->h, surface->pitch};
            if (moved)
                ClearBars(place, pixels);
            CopyScaled(frame, place, pixels, columns_);
            if (SDL_MUSTLOCK(surface))
                SDL_UnlockSurface(surface);
            return;
        }
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(frame.pixels), frame.width, frame.height, 32,
            frame.pitchPixels * 4, SDL_PIXELFORMAT_RGB888);
        if (!source)
            return;
        if (moved)
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_Rect target{place.x, place.y, place.width, place.height};
        SDL_BlitScaled(source, nullptr, surface, &target);
        SDL_FreeSurface(source);
    }

    // The presenting thread drew a frame and waits to draw the next until this one is shown.
    void ShowPendingFrame() {
        if (!mailbox_->Service())
            return;
        if (wholeWindow_) {
            SDL_UpdateWindowSurface(window_);
        } else {
            SDL_Rect area{layout_.x, layout_.y, layout_.width, layout_.height};
            SDL_UpdateWindowSurfaceRects(window_, &area, 1);
        }
        if (paced_)
            WaitForRefresh();
        mailbox_->Shown();
    }

    // Without a swap to wait on, "wait for retrace" shows frames at the display's refresh rate.
    void WaitForRefresh() {
        using Clock = std::chrono::steady_clock;
        SDL_DisplayMode mode{};
        const int rate = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                             ? mode.refresh_rate
                             : 60;
        const auto period = std::chrono::nanoseconds(1'000'000'000 / rate);
        const Clock::time_point now = Clock::now();
        nextRefresh_ = nextRefresh_ + period;
        if (nextRefresh_ < now || nextRefresh_ > now + period)
            nextRefresh_ = now + period;
        std::this_thread::sleep_until(nextRefresh_);
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlGlSurface> glSurface_;
    // The pixels and where the last frame went on them: written under the mailbox's lock, read
    // by the main thread between the mailbox's Service and Shown, while no frame is drawn.
    SDL_Surface* surface_ = nullptr;  // owned by the window
    bool surfaceFailed_ = false;
    Placement layout_;
    bool wholeWindow_ = true;  // the last frame's bars were painted too
    std::vector<int> columns_;
    bool paced_ = false;
    std::chrono::steady_clock::time_point nextRefresh_;
    int width_ = 0;
    int height_ = 0;
    bool stopPassedOn_ = false;
    Uint32 wakeEvent_ = 0;
    Uint32 quitEvent_ = 0;
    std::unique_ptr<FrameMailbox> mailbox_;
};

}  // namespace

std::unique_ptr<ShowWindow> OpenSdlShowWindow(const WindowOptions& options) {
    auto window = std::make_unique<SdlShowWindow>();
    if (!window->Open(options))
        return nullptr;
    return window;
}

}  // namespace vesk::platform
