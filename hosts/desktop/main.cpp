// The show's process entry: the display system, the setup window, the SDL show window and the
// show thread on the steady clock with its music on the sound card. The one option picks the
// graphics device; the setup window makes every other choice.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/process.h"
#include "app/setup_model.h"
#include "data/embedded.h"
#include "music/music_player.h"
#include "platform/clock.h"
#include "platform/desktop/sdl_wave_output.h"
#include "platform/desktop/stop_requests.h"
#include "platform/desktop/x11_errors.h"
#include "platform/display_system.h"
#include "platform/setup_window.h"
#include "show/show_thread.h"

namespace {

constexpr const char* Credits = "code, music, pixels: the Vesk crew";

// The icon both windows carry (made by tools/icon from the show's logo).
vesk::platform::WindowIcon ProgramIcon() {
    return {vesk::data::FindEmbedded("icons/vesk2002-64.rgba"), 64};
}

bool RunSetup(vesk::platform::DisplaySystem* displays, vesk::app::ShowSettings& settings) {
    if (!displays)
        return false;
    vesk::app::SetupModel model(*displays, settings);
    return vesk::platform::RunSetupWindow(model, "Vesk2002, where toruses are sexy", Credits,
                                          ProgramIcon()) == vesk::platform::SetupOutcome::Accepted;
}

constexpr const char* Usage =
    "usage: vesk2002 [--device gl|software]\n"
    "The show opens a setup window to choose the display, the mode and the options,\n"
    "then plays; Escape or closing the window ends it (F1/F2: solid/wireframe).\n"
    "By default it draws with OpenGL, or with its own software device where OpenGL fails\n"
    "or is itself a software rasteriser (Mesa's llvmpipe, softpipe, swrast).\n"
    "  --device gl        draw with OpenGL, even a software rasteriser's\n"
    "  --device software  draw with the software device\n"
    "  --help             this text\n"
    "  --version          the version\n";

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Reads the command line into whether to draw with OpenGL; false (with a message) when it
// makes no sense, true with `exit` set for --help.
bool ParseArguments(int argc, char** argv, bool& openGl, bool& forceOpenGl, bool& exit) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            exit = true;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vesk2002 %s\n", VESK_VERSION);
            exit = true;
            return true;
        }
        if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
            const char* device = argv[++i];
            if (std::strcmp(device, "gl") == 0) {
                openGl = true;
                forceOpenGl = true;
                continue;
            }
            if (std::strcmp(device, "software") == 0) {
                openGl = false;
                forceOpenGl = false;
                continue;
            }
            std::fprintf(stderr, "vesk2002: unknown device '%s'\n%s", device, Usage);
            return false;
        }
        std::fprintf(stderr, "vesk2002: unknown option '%s'\n%s", argv[i], Usage);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool openGl = true;
    bool forceOpenGl = false;
    bool exit = false;
    if (!ParseArguments(argc, argv, openGl, forceOpenGl, exit))
        return 2;
    if (exit)
        return 0;
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fputs(
            "vesk2002: no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) "
            "is set; run it on a desktop\n",
            stderr);
        return 1;
    }
    // Before any thread or toolkit starts: stop signals and X errors lead to the orderly stop.
    vesk::platform::CatchStopSignals();
    vesk::platform::CatchX11Errors();
    vesk::app::ProcessEnvironment environment;
    environment.openDisplaySystem = [] { return vesk::platform::CreateSdlDisplaySystem(); };
    environment.runSetup = RunSetup;
    environment.openWindow = [openGl, forceOpenGl](vesk::platform::WindowOptions options) {
        options.openGl = openGl;
        options.forceOpenGl = forceOpenGl;
        options.icon = ProgramIcon();
        auto window = vesk::platform::OpenSdlShowWindow(options);
        vesk::platform::EndSetupWindow();
        return window;
    };
    vesk::platform::SteadyClock clock;
    vesk::music::MusicDevices soundCard;
    soundCard.waveOutput = &vesk::platform::SoundCard();
    environment.clock = &clock;
    environment.showThread = vesk::show::ShowThreadPlaying(&soundCard);
    const int code = vesk::app::RunProcess(environment);
    vesk::platform::ReleaseSdl();
    return code;
}
