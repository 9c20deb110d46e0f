/*
 * Shows a warning or error box through SDL over an optional parent window, and falls back to
 * stderr.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace vesk::platform {

void ShowMessageBox(MessageKind kind, const std::string& caption, const std::string& text,
                    void* parentSdlWindow) {
    Uint32 flags = kind == MessageKind::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(),
                                 static_cast<SDL_Window*>(parentSdlWindow)) != 0) {
        // SDL gives nonzero when no box can be shown; the text then goes to stderr as "caption:
        // text".
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
}

}  // namespace vesk::platform
