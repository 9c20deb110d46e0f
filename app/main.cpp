// The show's process entry: the SDL window, the show thread, and the settings of the setup.
#include "app/process.h"
#include "show/show_thread.h"

int main() {
    vesk::app::ProcessEnvironment environment;
    environment.runSetup = [](vesk::app::ShowSettings&) { return true; };
    environment.openDisplaySystem = [] { return vesk::platform::CreateSdlDisplaySystem(); };
    environment.openWindow = vesk::platform::OpenSdlShowWindow;
    environment.showThread = vesk::show::RunShowThread;
    return vesk::app::RunProcess(environment);
}
