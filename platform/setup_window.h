// The setup window: a small fixed window in which the viewer picks the adapter, a display
// mode and three options before the show starts. The window only shows and forwards; the
// choices and their rules live behind SetupChoices (the app's SetupModel), so they are tested
// without a screen.
#pragma once

#include <string>
#include <vector>

#include "platform/window_icon.h"

namespace vesk::platform {

class SetupChoices {
  public:
    virtual ~SetupChoices() = default;

    virtual std::vector<std::string> AdapterNames() const = 0;
    virtual int SelectedAdapter() const = 0;
    virtual void SelectAdapter(int adapter) = 0;  // rebuilds the mode list

    virtual std::vector<std::string> ModeEntries() const = 0;
    virtual int SelectedEntry() const = 0;  // -1: none
    virtual void SelectEntry(int entry) = 0;

    virtual bool BackgroundMode() const = 0;
    virtual bool Fullscreen() const = 0;
    virtual bool WaitForRetrace() const = 0;
    virtual void SetBackgroundMode(bool on) = 0;
    virtual void SetFullscreen(bool on) = 0;  // also sets the retrace option to the same state
    virtual void SetWaitForRetrace(bool on) = 0;

    // OK was pressed: true when the choices are complete and the window may close.
    virtual bool Accept() = 0;
};

enum class SetupOutcome { Accepted, Cancelled, NoWindow };

// Shows the window and runs its loop until OK (Accept true) or cancel (the cancel button,
// Escape or the window manager's close). After OK the window stays up until EndSetupWindow.
SetupOutcome RunSetupWindow(SetupChoices& choices, const std::string& caption,
                            const std::string& credits, const WindowIcon& icon = {});

// Closes the accepted setup window once the show window exists (which then has the keys): an
// Escape or close that reached the setup window after OK asks for the stop (StopRequested).
void EndSetupWindow();

}  // namespace vesk::platform
