/*
 * Builds and tears down the page's show. StartPageShow checks the chosen size, claims the page's
 * one repeatable show, sizes the canvas, prepares the display on a CanvasWindow and insists on an
 * OpenGL-drawing device before it wires the ShowContext and ShowRun. The destructor undoes this in
 * reverse. Each failed step leaves its reason in `*why`, which is PageError's string when the
 * page's own calls start a show.
 */
#include "hosts/web/page_show.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "app/process.h"
#include "platform/web/canvas_window.h"
#include "text/screen_font.h"

namespace vesk::web {

PageShow::~PageShow() {
    run.reset();  // stops the music before the display goes
    // A show whose start failed before PrepareShow made a device has nothing to release.
    if (display.device != nullptr)
        app::ReleaseShow(display);
}

std::unique_ptr<PageShow> StartPageShow(platform::Clock& clock, const app::ShowSettings& chosen,
                                        const music::MusicDevices* music, std::string* why) {
    const int width = chosen.width;
    const int height = chosen.height;
    // The same bounds PageModes keeps: 8 × 600 is refused before the show is claimed or the canvas
    // touched.
    if (width < 16 || height < 16 || width > 8192 || height > 8192) {
        *why = "the size must be 16x16 to 8192x8192";
        return nullptr;
    }
    if (!show::BeginRepeatableShow(text::ShowFontSource::EmbeddedBytes)) {
        *why = "the show has already started in this page";
        return nullptr;
    }
    // Sized only now that the size is known to be one the show draws.
    emscripten_set_canvas_element_size("#canvas", width, height);
    text::ShowFont();

    auto page = std::make_unique<PageShow>(clock);
    page->settings = chosen;
    // Only the page's copy changes; the caller's `chosen` stays as it was.
    page->settings.fullscreen = false;
    page->settings.waitForRetrace = false;
    const auto openCanvas = [width, height](const platform::WindowOptions&) {
        return std::unique_ptr<platform::ShowWindow>(
            std::make_unique<platform::CanvasWindow>("#canvas", width, height));
    };
    if (!app::PrepareShow(page->display, openCanvas, page->settings)) {
        *why = "no graphics device could be created";
        return nullptr;
    }
    if (!page->display.device->DrawsWithOpenGl()) {
        *why = "this browser offers no WebGL2";
        return nullptr;
    }
    if (music != nullptr)
        page->music = *music;
    // The context points into `page`'s own members, so they must outlive `run`; the destructor
    // resets `run` first for that.
    page->context = std::make_unique<show::ShowContext>(
        show::ShowContext{&page->display, &page->settings, &page->signals, &clock,
                          &text::ShowFont(), music != nullptr ? &page->music : nullptr});
    page->run = std::make_unique<show::ShowRun>(*page->context);
    return page;
}

std::string& PageError() {
    // One string, made on first use, shared by every call that reports a failure.
    static std::string error;
    return error;
}

}  // namespace vesk::web

// Why the last start failed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vesk_error() {
    return vesk::web::PageError().c_str();
}
