// The live show in the page: after OK, the show's steps (loading frames, then the show) run one
// per animation frame on the page's steady clock, never blocking the page. Keys go through the
// show window's own handling: Escape posts the quit, F1 and F2 set solid and wireframe. With
// sound, the music's blocks go to the page's AudioWorklet (web_audio_output.h): the page reports
// the frames heard, the ring's played blocks are refilled at once, and the page takes the new
// ones to post to the worklet. While the page has lost its WebGL context it takes no steps (the
// music goes on through the worklet's reports); vesk_live_restore makes the drawing's objects
// again when the browser gives the context back.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/process.h"
#include "hosts/web/page_setup.h"
#include "hosts/web/page_show.h"
#include "music/audio_output.h"
#include "platform/clock.h"
#include "platform/web/canvas_window.h"
#include "platform/web/web_audio_output.h"

namespace vesk::web {

namespace {

platform::SteadyClock LiveClock;
platform::WebAudioOutput LiveSound;
std::unique_ptr<PageShow> TheLive;

platform::CanvasWindow* Window() {
    return TheLive ? static_cast<platform::CanvasWindow*>(TheLive->display.window.get()) : nullptr;
}

}  // namespace

}  // namespace vesk::web

extern "C" {

// Starts the live show with the start screen's choices on the page's canvas, its music played by
// the page; 0 when it runs, else 1 (the reason from vesk_error).
EMSCRIPTEN_KEEPALIVE int vesk_live_start() {
    using namespace vesk;
    // A second start would take the running show's sound, atlas and textures with it.
    if (web::TheLive) {
        web::PageError() = "the show is already running";
        return 1;
    }
    const app::ShowSettings* chosen = web::AcceptedSettings();
    if (chosen == nullptr) {
        web::PageError() = "no mode was chosen";
        return 1;
    }
    music::MusicDevices devices;
    devices.waveOutput = &web::LiveSound;
    devices.pump = music::AudioPump::Manual;
    devices.startWaitSeconds = 0.0;  // a wait would block the page
    web::TheLive = web::StartPageShow(web::LiveClock, *chosen, &devices, &web::PageError());
    return web::TheLive ? 0 : 1;
}

// The page has heard `frames` frames of the music: the played blocks are refilled.
EMSCRIPTEN_KEEPALIVE void vesk_audio_heard(double frames) {
    using namespace vesk;
    if (!web::TheLive || !(frames >= 0.0))
        return;
    web::LiveSound.SetHeardFrames(static_cast<std::uint64_t>(frames));
    music::PumpAudio(music::ShowOutput);
}

// The frames in one block the page posts to its worklet.
EMSCRIPTEN_KEEPALIVE int vesk_audio_block_frames() {
    return vesk::music::BlockFramesForRate(vesk::music::OutputRate);
}

// The next block to post (16-bit stereo, interleaved), or null when the page is a ring ahead.
EMSCRIPTEN_KEEPALIVE const std::int16_t* vesk_audio_next_block() {
    using namespace vesk;
    if (!web::TheLive)
        return nullptr;
    return web::LiveSound.NextFrames(
        static_cast<std::size_t>(music::BlockFramesForRate(music::OutputRate)));
}

// One animation frame: the show's next step. Returns 0 once the show has ended (Escape): by
// then everything it held is released.
EMSCRIPTEN_KEEPALIVE int vesk_live_frame() {
    using namespace vesk;
    if (!web::TheLive)
        return 0;
    if (web::Window()->QuitPosted()) {
        web::TheLive.reset();
        return 0;
    }
    show::ShowRunStep(*web::TheLive->run);
    return 1;
}

// The browser gave the lost WebGL context back, empty: the device's objects are made again, and
// the next step draws the moment the music is at. 0 when the show can draw again.
EMSCRIPTEN_KEEPALIVE int vesk_live_restore() {
    using namespace vesk;
    if (!web::TheLive)
        return 1;
    return web::TheLive->display.device->RecreateBackendObjects() ? 0 : 1;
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
