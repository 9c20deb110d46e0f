// ShowSettings: the viewer's choices from the setup window, written once before the display
// is created and read-only afterwards.
#pragma once

#include "platform/gfx/types.h"

namespace vesk::app {

struct ShowSettings {
    unsigned adapter = 0;
    int width = 640;
    int height = 480;
    int bitsPerPixel = 32;  // 32 or 16, from the mode's pixel format
    int refreshRate = 60;
    gfx::Format format = gfx::Format::X8R8G8B8;
    bool fullscreen = false;
    bool waitForRetrace = true;
    bool backgroundMode = false;
};

}  // namespace vesk::app
