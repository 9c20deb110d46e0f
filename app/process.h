// The process path of the show: setup, display, start-up, show thread, message loop, stop.
#pragma once

#include <functional>

#include "app/display.h"
#include "app/show_settings.h"
#include "app/show_signals.h"
#include "platform/clock.h"

namespace vesk::app {

// The show thread's routine: draws every frame on the process's clock until the quit signal,
// then raises showFinished (and only after that releases what it owns, such as the music player).
using ShowThreadRoutine = std::function<void(Display& display, const ShowSettings& settings,
                                             ShowSignals& signals, platform::Clock& clock)>;

struct ProcessEnvironment {
    // Fills the settings from the display system's adapters and modes (null when the
    // environment opens none); false when the viewer cancelled (the process then ends with 1).
    std::function<bool(platform::DisplaySystem* displays, ShowSettings& settings)> runSetup;
    // Opens the display system before the setup (null result: no display, exit code 1).
    // Unset: the software-only display system of CreateDisplay.
    std::function<std::unique_ptr<platform::DisplaySystem>()> openDisplaySystem;
    WindowOpener openWindow;
    ShowThreadRoutine showThread;
    // The process's clock: the message loop sleeps on it and the show thread runs on it.
    // Null: a steady clock.
    platform::Clock* clock = nullptr;
    ShowSignals* signals = nullptr;  // null: the process's own
};

// The start-up between the setup and the show thread: opens the window and creates the device
// (CreateDisplay), builds the textures and the glyph atlas, sets the show's device state and
// shows the blank frames. False when no device can be created, or when `stopped` is given and
// a stop arrived at the window meanwhile (then set; the caller releases the show).
bool PrepareShow(Display& display, const WindowOpener& openWindow, const ShowSettings& settings,
                 bool* stopped = nullptr);
// Releases what PrepareShow made, the display last.
void ReleaseShow(Display& display);

// Runs the whole show and returns the process exit code: 1 after a normal stop or a cancelled
// setup, -1 when no device can be created.
int RunProcess(const ProcessEnvironment& environment);

// What the show window does with one event from the main thread's message loop: close and
// Escape post the quit message, F1 and F2 set solid and wireframe fill; nothing else.
void HandleShowWindowEvent(Display& display, const platform::WindowEvent& event);

}  // namespace vesk::app
