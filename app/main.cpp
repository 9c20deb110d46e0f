// The show's process entry: the display system, the setup window, the SDL show window and the
// show thread.
#include "app/process.h"
#include "app/setup_model.h"
#include "platform/display_system.h"
#include "platform/setup_window.h"
#include "show/show_thread.h"

namespace {

// Shown in the setup window next to the caption.
constexpr const char* Credits = "code, music, pixels: the Vesk crew";

bool RunSetup(vesk::platform::DisplaySystem* displays, vesk::app::ShowSettings& settings) {
    // Without a display system there is nothing to choose from; RunProcess then treats this as a
    // cancelled setup and exits with 1.
    if (!displays) return false;
    vesk::app::SetupModel model(*displays, settings);
    // Only the Accepted outcome counts as a setup; every other outcome ends the process.
    return vesk::platform::RunSetupWindow(model, "Vesk2002, where toruses are sexy", Credits) ==
           vesk::platform::SetupOutcome::Accepted;
}

}  // namespace

int main() {
    vesk::app::ProcessEnvironment environment;
    environment.openDisplaySystem = [] { return vesk::platform::CreateSdlDisplaySystem(); };
    environment.runSetup = RunSetup;
    environment.openWindow = vesk::platform::OpenSdlShowWindow;
    environment.showThread = vesk::show::RunShowThread;
    const int code = vesk::app::RunProcess(environment);
    // Runs only after RunProcess has returned, whichever code it returns.
    vesk::platform::ReleaseSdl();
    return code;
}
