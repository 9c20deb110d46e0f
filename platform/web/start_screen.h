// The start screen: the page's form in the setup window's place. The page's script reads the
// choices' texts and hands back the viewer's picks through the functions of start_screen.cpp;
// the rules live behind SetupChoices, as for the desktop's setup window.
#pragma once

#include "platform/setup_window.h"

namespace vesk::platform {

// The choices the page's form shows and changes from now on; null closes the form (its calls
// then answer as for an empty list).
void OpenStartScreen(SetupChoices* choices);

}  // namespace vesk::platform
