// A modal message box with an OK button, for the two messages the show may give.
#pragma once

#include <string>

namespace vesk::platform {

enum class MessageKind { Warning, Error };

// Shows the box (over the given SDL window when there is one) and returns when it is closed;
// without a display it writes to stderr instead.
void ShowMessageBox(MessageKind kind, const std::string& caption, const std::string& text,
                    void* parentSdlWindow = nullptr);

}  // namespace vesk::platform
