// The show window on SDL2. SDL wants its window, rendering and event pumping on the main
// thread, so the show thread's frames travel through a one-frame mailbox: Present copies the
// frame in and wakes the main thread with an event; the main thread blits it when it takes
// that event. With "wait for retrace" (fullscreen only) Present waits until the main thread
// has shown the previous frame on the retrace, so the show is paced by the display.
// With OpenGL the device draws into the window itself: the window is its GL surface, whose
// context lives on the device's own drawing thread and swaps there.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/show_window.h"
#include "platform/stop_requests.h"
#include "platform/x11_errors.h"

namespace vesk::platform {

namespace {

class FrameMailbox final : public Presenter {
  public:
    FrameMailbox(Uint32 wakeEvent, bool waitForShown)
        : wakeEvent_(wakeEvent),
          waitForShown_(waitForShown),
          mainThread_(std::this_thread::get_id()) {}

    void Present(const FrameView& frame) override {
        std::unique_lock lock(mutex_);
        if (closed_)
            return;
        // The main thread's own presents (the blank frames of the start-up) cannot wait for
        // itself; they are shown when its loop runs.
        if (waitForShown_ && std::this_thread::get_id() != mainThread_) {
            shown_.wait(lock, [&] { return !pending_ || closed_; });
            if (closed_)
                return;
        }
        width_ = frame.width;
        height_ = frame.height;
        pixels_.resize(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            const std::uint32_t* row =
                frame.pixels + static_cast<std::size_t>(y) * frame.pitchPixels;
            std::copy(row, row + frame.width,
                      pixels_.begin() + static_cast<std::size_t>(y) * frame.width);
        }
        if (!pending_) {
            pending_ = true;
            SDL_Event event{};
            event.type = wakeEvent_;
            SDL_PushEvent(&event);
        }
    }

    // Main thread: takes the pending frame into `out`; false when none is pending.
    bool Take(std::vector<std::uint32_t>& out, int& width, int& height) {
        std::lock_guard lock(mutex_);
        if (!pending_)
            return false;
        out.swap(pixels_);
        width = width_;
        height = height_;
        return true;
    }

    // Main thread: the frame taken last is now on the screen.
    void Shown() {
        {
            std::lock_guard lock(mutex_);
            pending_ = false;
        }
        shown_.notify_all();
    }

    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        shown_.notify_all();
    }

  private:
    Uint32 wakeEvent_;
    bool waitForShown_;
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::condition_variable shown_;
    bool pending_ = false;
    bool closed_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// The window as the GL backend's surface. SDL's GL calls here run on the backend's thread;
// SDL's X11 driver makes Xlib thread-safe for that.
class SdlGlSurface final : public gfx::GlSurface {
  public:
    SdlGlSurface(SDL_Window* window, bool wanted) : window_(window), wanted_(wanted) {}
    ~SdlGlSurface() override { DestroyContext(); }

    bool Wanted() const override { return wanted_; }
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
    SDL_GLContext context_ = nullptr;
};

class SdlShowWindow final : public ShowWindow {
  public:
    ~SdlShowWindow() override {
        if (mailbox_)
            mailbox_->Close();
        glSurface_.reset();
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "vesk2002: no video: %s\n", SDL_GetError());
            return false;
        }
        CatchX11Errors();
        fullscreen_ = options.fullscreen;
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
        bool vsync = options.fullscreen && options.waitForRetrace;
        rendererFlags_ = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        // A window that may draw with OpenGL gets SDL's renderer only once a software frame
        // arrives, so the two never share the window's context.
        glSurface_ = std::make_unique<SdlGlSurface>(window_, openGl);
        if (!openGl && !OpenRenderer())
            return false;
        SDL_GetWindowSize(window_, &width_, &height_);
        if (options.fullscreen) {
            width_ = options.width;
            height_ = options.height;
        }
        wakeEvent_ = SDL_RegisterEvents(2);
        quitEvent_ = wakeEvent_ + 1;
        mailbox_ = std::make_unique<FrameMailbox>(wakeEvent_, vsync);
        // Tells us when another client destroys the window.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return true;
    }

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }

    WindowEvent NextEvent() override {
        SDL_Event event;
        while (true) {
            // The wait wakes up on its own: a stop signal, or a window another client has
            // destroyed (whose wake-ups go nowhere), is noticed within this time.
            if (!SDL_WaitEventTimeout(&event, StopPollMilliseconds)) {
                if (StopRequested() && !stopPassedOn_) {
                    stopPassedOn_ = true;
                    return {WindowEvent::Kind::CloseRequest, Key::Other};
                }
                continue;
            }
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
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        Redraw();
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

    bool OpenRenderer() {
        renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags_);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::fprintf(stderr, "vesk2002: cannot draw to the window: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    void ShowPendingFrame() {
        int width = 0;
        int height = 0;
        if (!mailbox_->Take(frame_, width, height))
            return;
        if (!renderer_ && !OpenRenderer()) {
            mailbox_->Shown();
            return;
        }
        if (!texture_ || width != textureWidth_ || height != textureHeight_) {
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
            textureWidth_ = width;
            textureHeight_ = height;
            // Scaled into whatever size the window has, keeping its aspect (black bars).
            SDL_RenderSetLogicalSize(renderer_, width, height);
        }
        if (texture_) {
            SDL_UpdateTexture(texture_, nullptr, frame_.data(), width * 4);
            Redraw();
        }
        mailbox_->Shown();
    }

    void Redraw() {
        if (!texture_ || !renderer_)
            return;
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlGlSurface> glSurface_;
    Uint32 rendererFlags_ = 0;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;
    bool stopPassedOn_ = false;
    Uint32 wakeEvent_ = 0;
    Uint32 quitEvent_ = 0;
    std::unique_ptr<FrameMailbox> mailbox_;
    std::vector<std::uint32_t> frame_;
};

}  // namespace

std::unique_ptr<ShowWindow> OpenSdlShowWindow(const WindowOptions& options) {
    auto window = std::make_unique<SdlShowWindow>();
    if (!window->Open(options))
        return nullptr;
    return window;
}

}  // namespace vesk::platform
