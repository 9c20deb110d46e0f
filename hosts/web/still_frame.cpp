// The page's deterministic mode (index.html?at=T&size=WxH): the show as vesk-capture --at runs
// it, on a virtual clock at 60 frames a second from its start up to the frame on screen at
// ShowTime T, its music on a virtual sound card that follows the clock. The page calls
// vesk_still_step in slices of about 40 ms until the frame is drawn, so the browser never
// stalls; the frame stays on the canvas.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/show_clock.h"
#include "hosts/web/page_show.h"
#include "platform/clock.h"

namespace vesk::web {

namespace {

struct Still {
    platform::VirtualClock clock{0.0};
    std::unique_ptr<PageShow> show;
    std::int64_t nextFrame = 0;  // the loop frame drawn next, at nextFrame / 60 s
    std::int64_t lastFrame = 0;  // the frame on screen at the asked time
};

std::unique_ptr<Still> TheStill;
bool Start(double at, int width, int height) {
    if (TheStill) {
        PageError() = "a still is already being drawn";
        return false;
    }
    if (!(at >= 0.0 && at <= app::MaxShowSeconds)) {
        PageError() = "the time must be 0 to 20000 seconds";
        return false;
    }
    auto still = std::make_unique<Still>();
    app::ShowSettings settings;
    settings.width = width;
    settings.height = height;
    still->show = StartPageShow(still->clock, settings, nullptr, &PageError());
    if (!still->show)
        return false;
    still->lastFrame = app::FrameOnScreen(at);
    TheStill = std::move(still);
    return true;
}

}  // namespace

}  // namespace vesk::web

extern "C" {

// Prepares the show for the frame on screen at `at` seconds at width × height; 0 when ready to
// step, else 1 (vesk_error says why).
EMSCRIPTEN_KEEPALIVE int vesk_still_start(double at, int width, int height) {
    return vesk::web::Start(at, width, height) ? 0 : 1;
}

// Draws up to `budget` frames of the run-up; returns the frames still to draw (0: the asked
// frame is on the canvas).
EMSCRIPTEN_KEEPALIVE int vesk_still_step(int budget) {
    using namespace vesk;
    web::Still* still = web::TheStill.get();
    if (still == nullptr)
        return 0;
    for (int i = 0; i < budget && still->nextFrame <= still->lastFrame; ++i) {
        still->clock.Set(app::FrameTime(still->nextFrame));
        if (show::ShowRunStep(*still->show->run) == show::StepDrawn::ShowFrame)
            ++still->nextFrame;
    }
    return static_cast<int>(still->lastFrame - still->nextFrame + 1);
}

// Moves the asked time on to `at` seconds (not before the frame already drawn), so that one run
// shows several moments in turn; 0 when accepted.
EMSCRIPTEN_KEEPALIVE int vesk_still_advance(double at) {
    using namespace vesk;
    web::Still* still = web::TheStill.get();
    const std::int64_t frame = app::FrameOnScreen(at);
    if (still == nullptr || !(at <= app::MaxShowSeconds) || frame < still->nextFrame - 1)
        return 1;
    still->lastFrame = frame;
    return 0;
}

}  // extern "C"
