// The music player's facade: position before and after start, silent mode on a clock, a module
// that does not load, the clock-following capture mode and a clean stop right after start.
#include "music/music_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/virtual_wave_output.h"
#include "tests/support/xm_writer.h"

namespace vesk::music {
namespace {

constexpr std::int32_t B = 884;

// Speed 5, BPM 130 (a row every 4240 frames); a looped tone on channel 0 of every first row.
std::vector<std::uint8_t> TwoOrders() {
    test::XmModule module;
    module.channels = 2;
    module.defaultSpeed = 5;
    module.defaultBpm = 130;
    module.orders = {0, 0, 0};
    test::XmPattern pattern;
    pattern.Set(0, 0, module.channels, {49, 1, 0, 0, 0});
    module.patterns.push_back(pattern);
    test::XmSample tone;
    for (int i = 0; i < 64; ++i) {
        tone.values.push_back(static_cast<std::int16_t>(i < 32 ? 90 : -90));
    }
    tone.loop = test::XmLoop::Forward;
    tone.loopLength = 64;
    module.instruments.push_back(test::SimpleInstrument(tone));
    return test::WriteXm(module);
}

struct Rig {
    std::vector<std::uint8_t> module = TwoOrders();
    platform::VirtualWaveOutput device;
    platform::VirtualClock clock;
    AudioOutput output;
    MusicDevices devices;

    explicit Rig(AudioPump pump, platform::WaveOutput* wave = nullptr) {
        devices.waveOutput = wave != nullptr ? wave : &device;
        devices.clock = &clock;
        devices.output = &output;
        devices.pump = pump;
        devices.startWaitSeconds = 0.0;
    }
};

TEST(MusicPlayer, PositionIsZeroBeforeStartAndFollowsTheHeardBlockAfter) {
    Rig rig(AudioPump::Manual);
    MusicPlayer player(rig.module.data(), rig.module.size(), rig.devices);
    ASSERT_FALSE(player.Silent());
    ASSERT_NE(player.LoadedSong(), nullptr);
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{0, 0}));
    player.Start();
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{0, 0}));
    // Row 1 starts at frame 4240, in block 4; row 0 of order 1 starts at 64 × 4240 = 271360, in block 306.
    const struct {
        std::uint64_t block;
        music::MusicPosition position;
    } heard[] = {{3, {0, 0}}, {4, {0, 1}}, {8, {0, 1}}, {9, {0, 2}}, {305, {0, 63}}, {306, {1, 0}}};
    for (const auto& expected : heard) {
        PlayVirtualOutput(rig.output, rig.device, expected.block * B);
        EXPECT_EQ(player.MusicPosition(), expected.position) << "block " << expected.block;
    }
}

TEST(MusicPlayer, SilentModeFollowsTheClockAtTheModulesPace) {
    platform::FailingWaveOutput noSoundCard;
    Rig rig(AudioPump::Thread, &noSoundCard);
    MusicPlayer player(rig.module.data(), rig.module.size(), rig.devices);
    ASSERT_TRUE(player.Silent());
    rig.clock.Set(3.0);
    player.Start();  // the position counts from here
    // 44100 / 4240 = 10.4 rows per second.
    const struct {
        double seconds;
        music::MusicPosition position;
    } cases[] = {{0.0, {0, 0}}, {1.0, {0, 10}}, {6.16, {1, 0}}, {12.5, {2, 2}}, {61.6, {10, 0}}};
    for (const auto& c : cases) {
        rig.clock.Set(3.0 + c.seconds);
        EXPECT_EQ(player.MusicPosition(), c.position) << c.seconds << " s";
    }
    EXPECT_FALSE(rig.output.ringPlaying);
}

TEST(MusicPlayer, ModuleThatDoesNotLoadPlaysNothingAndStillClosesTheDevice) {
    Rig rig(AudioPump::Manual);
    std::vector<std::uint8_t> notAModule(400, 0x41);
    {
        MusicPlayer player(notAModule.data(), notAModule.size(), rig.devices);
        EXPECT_FALSE(player.Silent());
        EXPECT_EQ(player.LoadedSong(), nullptr);
        player.Start();
        EXPECT_FALSE(rig.device.IsPlaying());
        EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{0, 0}));
        EXPECT_TRUE(rig.device.IsOpen());
    }
    EXPECT_FALSE(rig.device.IsOpen());
}

TEST(MusicPlayer, DestroyRightAfterStartStopsTheAudioThreadCleanly) {
    for (int run = 0; run < 20; ++run) {
        Rig rig(AudioPump::Thread);
        {
            MusicPlayer player(rig.module.data(), rig.module.size(), rig.devices);
            player.Start();
            if (run % 2) {
                rig.device.Advance(50 * B * 4);  // give the thread something to do
            }
        }
        EXPECT_EQ(rig.output.finished.load(), 1);
        EXPECT_FALSE(rig.output.thread.joinable());
        EXPECT_EQ(rig.output.currentSong, nullptr);
        EXPECT_FALSE(rig.device.IsOpen());
    }
}

TEST(MusicPlayer, FollowingTheClockPlaysTheVirtualOutputUpToTheShowTime) {
    Rig rig(AudioPump::FollowClock);
    MusicPlayer player(rig.module.data(), rig.module.size(), rig.devices);
    player.Start();
    rig.clock.Set(10.0);  // a jump of five rings: every block in between is still refilled
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{1, 40}));  // 104 rows
    EXPECT_EQ(rig.device.BytesPlayed(), 441000u * 4);
    EXPECT_EQ(rig.output.heardBlock.load(), (441000 / B) % 100);
}

}  // namespace
}  // namespace vesk::music
