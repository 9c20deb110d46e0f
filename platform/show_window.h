// The show window as the shell sees it: a source of plain window events for the main thread's
// message loop, a presenter through which the show thread's frames reach the screen, and the
// cursor. The SDL window is the real one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/gl_surface.h"
#include "platform/message_box.h"
#include "platform/presenter.h"
#include "platform/window_icon.h"

namespace vesk::platform {

enum class Key { Escape, F1, F2, Other };

struct WindowEvent {
    enum class Kind {
        Quit,          // the quit message: the message loop ends
        CloseRequest,  // the window manager's close button or Alt+F4
        KeyDown,
        Other,  // anything else (frames shown, focus, expose, ...)
    };
    Kind kind = Kind::Other;
    Key key = Key::Other;
};

struct WindowOptions {
    std::string caption;
    int width = 640;
    int height = 480;
    bool fullscreen = false;
    int displayIndex = 0;         // the adapter
    int refreshRate = 0;          // fullscreen mode's refresh rate (0: any)
    bool sixteenBit = false;      // fullscreen mode's colour depth
    bool waitForRetrace = false;  // fullscreen only: show frames on the vertical retrace
    bool openGl = true;           // draw with OpenGL where it works (else the software device)
    bool forceOpenGl = false;     // ... even where OpenGL is itself a software rasteriser
    WindowIcon icon;
};

class ShowWindow {
  public:
    virtual ~ShowWindow() = default;

    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;

    // The main thread's message loop: blocks until the next event.
    virtual WindowEvent NextEvent() = 0;
    // Posts the quit message; NextEvent returns it after the events already queued.
    virtual void PostQuit() = 0;
    // Without waiting, while the main thread is busy elsewhere (making the textures): true once
    // a stop has arrived (Escape, a close request, a stop from outside). The events stay queued
    // for NextEvent.
    virtual bool StopAsked() { return false; }

    // Frames presented here (on any thread) are shown by the main thread.
    virtual Presenter& FramePresenter() = 0;
    // Releases a presenter waiting for the main thread and drops later frames; used by the
    // stop so the show thread can never block on a main thread that no longer shows frames.
    virtual void CloseFrames() = 0;

    virtual void SetCursorVisible(bool visible) = 0;
    virtual void MoveCursor(int x, int y) = 0;

    // The OpenGL surface of the window (null: the window shows only presented frames).
    virtual gfx::GlSurface* GlSurface() { return nullptr; }

    // A modal message box over this window.
    virtual void ShowMessage(MessageKind kind, const std::string& caption,
                             const std::string& text) {
        ShowMessageBox(kind, caption, text);
    }
};

// Opens the SDL show window; null (with the reason on stderr) when it cannot be opened.
std::unique_ptr<ShowWindow> OpenSdlShowWindow(const WindowOptions& options);

}  // namespace vesk::platform
