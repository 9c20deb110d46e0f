/*
 * Exercises the three wave outputs: a virtual one whose play position moves only when the test
 * advances it, one whose Open always fails, and the SDL one driven through SDL's disk and dummy
 * drivers. Each output is used in the order Open, PlayLooped, then reading BytesPlayed, and
 * finally Reset or Close.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/desktop/sdl_wave_output.h"
#include "platform/virtual_wave_output.h"
#include "tests/support/failing_wave_output.h"
#include "tests/support/paths.h"

namespace vesk::platform {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t bytes) {
    std::vector<std::uint8_t> ring(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The i / 251 term breaks the 256-byte period that i * 7 alone would have: ring[0] is 1,
        // while ring[256] is 1794, which is 2 after truncation.
        ring[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + 1);  // ring[0] is not 0
    }
    return ring;
}

TEST(VirtualWaveOutput, PositionMovesOnlyWhenAdvancedWhilePlaying) {
    VirtualWaveOutput output;
    std::vector<std::uint8_t> ring = Pattern(8);
    // An output that is not yet open ignores Advance.
    output.Advance(100);
    EXPECT_EQ(output.BytesPlayed(), 0u);
    ASSERT_TRUE(output.Open(44100));
    EXPECT_EQ(output.SampleRate(), 44100);
    // Once open but before PlayLooped, advancing still counts nothing.
    output.Advance(100);
    EXPECT_EQ(output.BytesPlayed(), 0u);

    ASSERT_TRUE(output.PlayLooped(ring.data(), ring.size()));
    output.Advance(1ull << 33);  // far past 2^32 bytes: the count does not wrap
    EXPECT_EQ(output.BytesPlayed(), 1ull << 33);
    // Reset zeroes the count and stops playback, but the output stays open until Close.
    output.Reset();
    EXPECT_EQ(output.BytesPlayed(), 0u);
    EXPECT_FALSE(output.IsPlaying());
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}

TEST(VirtualWaveOutput, HeardBytesFollowTheRingAroundItsEnd) {
    VirtualWaveOutput output;
    std::vector<std::uint8_t> ring = Pattern(8);
    ASSERT_TRUE(output.Open(44100));
    ASSERT_TRUE(output.PlayLooped(ring.data(), ring.size()));
    std::vector<std::uint8_t> heard;
    output.Advance(5, &heard);
    // The second call continues from ring offset 5 instead of restarting, so 25 bytes are three
    // full laps plus one byte.
    output.Advance(20, &heard);
    ASSERT_EQ(heard.size(), 25u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i], ring[i % 8]) << i;
    }
    EXPECT_EQ(output.BytesPlayed(), 25u);
}

TEST(FailingWaveOutput, NeverOpens) {
    FailingWaveOutput output;
    EXPECT_FALSE(output.Open(44100));
}

// SDL's disk driver writes what the device plays to a file, at a pace of its own.
TEST(SdlWaveOutput, PlaysTheRingInALoopAndCountsWhatItTook) {
    // SDL reads these variables when its audio starts, so they must be set before Open.
    auto dir = test::ScratchDir("sdl-wave-output");
    auto file = dir / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);

    std::vector<std::uint8_t> ring = Pattern(4 * 3000);
    SdlWaveOutput output;
    ASSERT_TRUE(output.Open(44100));
    EXPECT_EQ(output.BytesPlayed(), 0u);
    ASSERT_TRUE(output.PlayLooped(ring.data(), ring.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop waits for three laps of 12000 bytes, or 30 seconds at most.
    while (output.BytesPlayed() < 3 * ring.size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::uint64_t played = output.BytesPlayed();
    // Closing first stops the device, so the file no longer grows while it is read.
    output.Close();

    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    // The device plays silence while paused, i.e. before PlayLooped.
    std::size_t start = 0;
    // Because ring[0] is 1, the first played byte ends the silence.
    while (start < written.size() && written[start] == 0) {
        ++start;
    }
    ASSERT_GE(played, 3 * ring.size());
    ASSERT_GE(written.size() - start, played);
    for (std::size_t i = start; i < written.size(); ++i) {
        // Bytes written past the reported count must also continue the loop.
        ASSERT_EQ(written[i], ring[(i - start) % ring.size()]) << "byte " << i;
    }
}

// The player closes the output and so does the process exit's destructor, possibly at once.
TEST(SdlWaveOutput, ClosingTwiceAndFromTwoThreadsAtOnceIsSafe) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::uint8_t> ring = Pattern(4 * 3000);
    for (int round = 0; round < 20; ++round) {
        SdlWaveOutput output;
        ASSERT_TRUE(output.Open(44100));
        ASSERT_TRUE(output.PlayLooped(ring.data(), ring.size()));
        // Both Close calls race here; a third Close after the join must also be harmless.
        std::thread other([&] { output.Close(); });
        output.Close();
        other.join();
        output.Close();
        EXPECT_FALSE(output.PlayLooped(ring.data(), ring.size()));  // closed for good
    }
}

TEST(SdlWaveOutput, OpenFailsWithoutAnAudioDriver) {
    // With an unknown driver name, Open fails, the count stays 0, and Close on an unopened output
    // is allowed.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlWaveOutput output;
    EXPECT_FALSE(output.Open(44100));
    EXPECT_EQ(output.BytesPlayed(), 0u);
    output.Close();
}

}  // namespace
}  // namespace vesk::platform
