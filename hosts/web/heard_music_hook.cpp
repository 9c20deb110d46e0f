// The page's music as its mixer renders it, from the moment it starts, through the show's own
// player on a virtual sound card: the very path vesk-capture's WAV comes from. The sound test
// compares the two sample for sample (index.html?music=S).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <span>
#include <vector>

#include "data/embedded.h"
#include "music/heard_music.h"

namespace {

std::vector<std::uint8_t> Heard;

}  // namespace

extern "C" {

// Renders the first `seconds` of the heard music (16-bit stereo at 44100 Hz) and returns where
// the bytes are (vesk_heard_bytes says how many); null when the music cannot play.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vesk_heard_music(double seconds) {
    using namespace vesk;
    Heard.clear();
    if (!(seconds > 0.0 && seconds <= 600.0))
        return nullptr;
    const std::span<const std::uint8_t> embedded = data::FindEmbedded("music.xm");
    const std::vector<std::uint8_t> module(embedded.begin(), embedded.end());
    const auto end = static_cast<std::uint64_t>(seconds * music::OutputRate);
    const music::HeardResult result = music::PlayHeardMusic(
        module, 0, end, [](const std::vector<std::uint8_t>& bytes, music::MusicPosition) {
            Heard.insert(Heard.end(), bytes.begin(), bytes.end());
            return true;
        });
    return result == music::HeardResult::Played ? Heard.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int vesk_heard_bytes() {
    return static_cast<int>(Heard.size());
}

}  // extern "C"
