// In the browser a message box is a line on the console (standard error goes there); the page
// shows its own words for what the viewer must know.
#include <cstdio>

#include "platform/message_box.h"

namespace vesk::platform {

void ShowMessageBox(MessageKind kind, const std::string& caption, const std::string& text, void*) {
    std::fprintf(stderr, "%s: %s: %s\n", kind == MessageKind::Error ? "error" : "warning",
                 caption.c_str(), text.c_str());
}

}  // namespace vesk::platform
