// The start screen's choices (page_setup.cpp): the modes the page offers, and the settings OK
// accepted.
#pragma once

#include <vector>

#include "app/show_settings.h"
#include "platform/display_system.h"

namespace vesk::web {

// The window's size, the screen's size and the classic modes that fit the screen, from small to
// large, each in 16 and then 32 bits.
std::vector<platform::DisplayMode> PageModes(int windowWidth, int windowHeight, int screenWidth,
                                             int screenHeight, int refreshRate);

// The settings the start screen's OK filled; null before the start screen opened.
const app::ShowSettings* AcceptedSettings();

}  // namespace vesk::web
