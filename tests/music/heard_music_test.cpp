// The heard music: the embedded module played block by block on a virtual sound card, as the
// capture's WAV and the page's sound test take it, and the stop test its caller passes in.
#include "music/heard_music.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/embedded.h"
#include "music/audio_output.h"

namespace {

using vesk::music::HeardResult;
using vesk::music::MusicPosition;
using vesk::music::PlayHeardMusic;

// Each call returns a fresh copy of the embedded module's bytes.
std::vector<std::uint8_t> EmbeddedModule() {
    const auto bytes = vesk::data::FindEmbedded("music.xm");
    return {bytes.begin(), bytes.end()};
}

struct Heard {
    HeardResult result = HeardResult::Played;
    std::vector<std::uint8_t> bytes;
    int blocks = 0;
};

// Collects every block the sink receives into one buffer and counts the blocks. The sink always
// returns true, so only the stop test can end playing early.
Heard Play(std::uint64_t first, std::uint64_t end, const vesk::music::StopTest& stopNow = nullptr) {
    Heard heard;
    heard.result = PlayHeardMusic(
        EmbeddedModule(), first, end,
        [&heard](const std::vector<std::uint8_t>& bytes, MusicPosition) {
            heard.bytes.insert(heard.bytes.end(), bytes.begin(), bytes.end());
            ++heard.blocks;
            return true;
        },
        stopNow);
    return heard;
}

// One second counted in output frames, so multiples of it are frame positions.
constexpr std::uint64_t Second = vesk::music::OutputRate;

TEST(HeardMusic, ASpanFromLaterOnIsTheSameSoundAsPlayedFromTheStart) {
    // Starting 123 frames past a whole second means the span's first block is partial.
    const std::uint64_t first = 3 * Second + 123;  // not on a block's edge
    const std::uint64_t end = first + Second / 2;
    const Heard whole = Play(0, end);
    const Heard span = Play(first, end);
    ASSERT_EQ(whole.result, HeardResult::Played);
    ASSERT_EQ(span.result, HeardResult::Played);
    ASSERT_EQ(span.bytes.size(), (end - first) * vesk::music::HeardBytesPerFrame);
    // The span must equal the last bytes of a play from frame 0 to the same end.
    const std::vector<std::uint8_t> tail(
        whole.bytes.end() - static_cast<std::ptrdiff_t>(span.bytes.size()), whole.bytes.end());
    EXPECT_EQ(span.bytes, tail);
    EXPECT_NE(span.bytes, std::vector<std::uint8_t>(span.bytes.size(), 0)) << "the music plays";
}

TEST(HeardMusic, TheStopTestEndsThePlayingBetweenBlocks) {
    int blocksHeard = 0;
    // The stop test returns true on its fourth call, so three blocks are heard before it stops.
    const Heard heard = Play(0, 10 * Second, [&blocksHeard] { return ++blocksHeard > 3; });
    EXPECT_EQ(heard.result, HeardResult::Stopped);
    EXPECT_EQ(heard.blocks, 3);
}

TEST(HeardMusic, TheStopTestIsAskedDuringTheUnheardRunUp) {
    int asked = 0;
    // Starting 120 seconds in forces a long silent run-up. The stop test fires on its second call
    // there, before any block reaches the sink.
    const Heard heard = Play(120 * Second, 121 * Second, [&asked] { return ++asked == 2; });
    EXPECT_EQ(heard.result, HeardResult::Stopped);
    EXPECT_EQ(heard.blocks, 0);
    EXPECT_EQ(asked, 2);
}

TEST(HeardMusic, BytesThatAreNoModuleAreNotPlayed) {
    // 4096 copies of one byte value, which the loader must reject before anything reaches the
    // sink.
    const std::vector<std::uint8_t> noise(4096, 0x5A);
    vesk::music::LoadReport load;
    bool sinkCalled = false;
    const HeardResult result = PlayHeardMusic(
        noise, 0, Second,
        [&sinkCalled](const std::vector<std::uint8_t>&, MusicPosition) {
            sinkCalled = true;
            return true;
        },
        nullptr, &load);
    EXPECT_EQ(result, HeardResult::NotAModule);
    EXPECT_FALSE(sinkCalled);
}

}  // namespace
