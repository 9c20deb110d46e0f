#include "platform/desktop/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/desktop/stop_requests.h"

namespace vesk::platform {

namespace {

constexpr int ReportedErrors = 5;  // a dying window can raise many; the first few tell the story
std::atomic<int> ErrorCount{0};
std::atomic_flag DisplayLost = ATOMIC_FLAG_INIT;

int OnError(Display* display, XErrorEvent* error) {
    if (ErrorCount.fetch_add(1) < ReportedErrors) {
        char text[160] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "vesk2002: X error: %s (request %d, resource 0x%lx); stopping\n", text,
                     error->request_code, error->resourceid);
    }
    RequestStop();
    return 0;
}

// Nothing can be shown or released without the connection, and other threads may be inside
// Xlib with it: end the process here, without static destructors that would wait for them.
int OnConnectionLost(Display* display) {
    if (DisplayLost.test_and_set()) {
        // Another thread met the same loss and is ending the process.
        for (;;)
            pause();
    }
    char message[256];
    const char* name = display ? DisplayString(display) : "";
    const int length = std::snprintf(message, sizeof message,
                                     "vesk2002: lost the connection to the display %s\n", name);
    if (length > 0) {
        [[maybe_unused]] ssize_t written =
            write(STDERR_FILENO, message, static_cast<std::size_t>(length));
    }
    _exit(DisplayLostExitCode);
}

}  // namespace

void CatchX11Errors() {
    XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace vesk::platform
