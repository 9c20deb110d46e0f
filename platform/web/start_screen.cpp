// The page's form talks to the choices through these calls: the adapter's name, the mode list
// in the choices' words, the first selection and options, and OK.
#include "platform/web/start_screen.h"

#include <emscripten/emscripten.h>

#include <string>
#include <vector>

namespace vesk::platform {

namespace {

SetupChoices* TheChoices = nullptr;
std::string Text;  // the last text handed to the page, alive until the next call

}  // namespace

void OpenStartScreen(SetupChoices* choices) {
    TheChoices = choices;
}

}  // namespace vesk::platform

extern "C" {

// The adapter's name as the choices list it.
EMSCRIPTEN_KEEPALIVE const char* vesk_setup_adapter() {
    using namespace vesk::platform;
    Text.clear();
    if (TheChoices != nullptr) {
        const std::vector<std::string> names = TheChoices->AdapterNames();
        if (!names.empty())
            Text = names.front();
    }
    return Text.c_str();
}

// The text of mode-list entry `entry`.
EMSCRIPTEN_KEEPALIVE const char* vesk_setup_mode(int entry) {
    using namespace vesk::platform;
    Text.clear();
    if (TheChoices != nullptr) {
        const std::vector<std::string> entries = TheChoices->ModeEntries();
        if (entry >= 0 && entry < static_cast<int>(entries.size()))
            Text = entries[static_cast<std::size_t>(entry)];
    }
    return Text.c_str();
}

// The entry selected at first (-1: none), and the three options: bit 0 background mode, bit 1
// fullscreen, bit 2 wait for the retrace.
EMSCRIPTEN_KEEPALIVE int vesk_setup_selected() {
    using namespace vesk::platform;
    return TheChoices != nullptr ? TheChoices->SelectedEntry() : -1;
}
EMSCRIPTEN_KEEPALIVE int vesk_setup_options() {
    using namespace vesk::platform;
    if (TheChoices == nullptr)
        return 0;
    return (TheChoices->BackgroundMode() ? 1 : 0) | (TheChoices->Fullscreen() ? 2 : 0) |
           (TheChoices->WaitForRetrace() ? 4 : 0);
}

// OK: the chosen entry and options (bits as above) go to the choices; 0 when accepted, else 1.
EMSCRIPTEN_KEEPALIVE int vesk_setup_accept(int entry, int options) {
    using namespace vesk::platform;
    if (TheChoices == nullptr)
        return 1;
    TheChoices->SelectEntry(entry);
    TheChoices->SetBackgroundMode((options & 1) != 0);
    TheChoices->SetFullscreen((options & 2) != 0);
    TheChoices->SetWaitForRetrace((options & 4) != 0);
    return TheChoices->Accept() ? 0 : 1;
}

}  // extern "C"
