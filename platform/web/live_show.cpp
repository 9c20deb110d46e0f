// The live show in the page: after OK, the show's steps (loading frames, then the show) run one
// per animation frame on the page's steady clock, never blocking the page. Keys go through the
// show window's own handling: Escape posts the quit, F1 and F2 set solid and wireframe.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "app/process.h"
#include "platform/clock.h"
#include "platform/web/canvas_window.h"
#include "platform/web/page_show.h"

namespace vesk::web {

namespace {

platform::SteadyClock LiveClock;
std::unique_ptr<PageShow> TheLive;

platform::CanvasWindow* Window() {
    return TheLive ? static_cast<platform::CanvasWindow*>(TheLive->display.window.get()) : nullptr;
}

}  // namespace

}  // namespace vesk::web

extern "C" {

// Starts the live show at width × height on the page's canvas; 0 when it runs, else 1 (the
// reason from vesk_error).
EMSCRIPTEN_KEEPALIVE int vesk_live_start(int width, int height) {
    using namespace vesk::web;
    TheLive = StartPageShow(LiveClock, width, height, &PageError());
    return TheLive ? 0 : 1;
}

// One animation frame: the show's next step. Returns 0 once the show has ended (Escape): by
// then everything it held is released.
EMSCRIPTEN_KEEPALIVE int vesk_live_frame() {
    using namespace vesk;
    if (!web::TheLive)
        return 0;
    if (web::Window()->QuitPosted()) {
        web::TheLive->signals.quitRequested.store(1, std::memory_order_release);
        web::TheLive->signals.showFinished.store(1, std::memory_order_release);
        web::TheLive.reset();
        return 0;
    }
    show::ShowRunStep(*web::TheLive->run);
    return 1;
}

// A key pressed on the page: 0 Escape, 1 F1, 2 F2.
EMSCRIPTEN_KEEPALIVE void vesk_live_key(int key) {
    using namespace vesk;
    if (!web::TheLive || key < 0 || key > 2)
        return;
    const platform::Key keys[] = {platform::Key::Escape, platform::Key::F1, platform::Key::F2};
    app::HandleShowWindowEvent(web::TheLive->display,
                               {platform::WindowEvent::Kind::KeyDown, keys[key]});
}

}  // extern "C"
