// The music player's facade: position before and after start, silent mode on a clock, a module
// that does not load, the clock-following capture mode and a clean stop right after start.
#include "music/music_player.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <vector>

#include "data/embedded.h"
#include "music/virtual_output.h"
#include "platform/virtual_wave_output.h"
#include "tests/support/failing_wave_output.h"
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
        devices.output = &output;
        devices.pump = pump;
        devices.startWaitSeconds = 0.0;
    }
};

TEST(MusicPlayer, PositionIsZeroBeforeStartAndFollowsTheHeardBlockAfter) {
    Rig rig(AudioPump::Manual);
    MusicPlayer player(rig.module.data(), rig.module.size(), rig.clock, rig.devices);
    ASSERT_FALSE(player.Silent());
    ASSERT_NE(player.LoadedSong(), nullptr);
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{0, 0}));
    player.Start();
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{0, 0}));
    // Row 1 starts at frame 4240, in block 4; row 0 of order 1 starts at 64 × 4240 = 271360, in
    // block 306.
    const struct {
        std::uint64_t block;
        music::MusicPosition position;
    } heard[] = {{3, {0, 0}}, {4, {0, 1}}, {8, {0, 1}}, {9, {0, 2}}, {305, {0, 63}}, {306, {1, 0}}};
    for (const auto& expected : heard) {
        PlayVirtualOutput(rig.output, rig.device, expected.block * B);
        EXPECT_EQ(player.MusicPosition(), expected.position) << "block " << expected.block;
    }
}

TEST(MusicPlayer, SilentModePlaysTheReplayUnheardOnTheClock) {
    platform::FailingWaveOutput noSoundCard;
    Rig rig(AudioPump::Thread, &noSoundCard);
    MusicPlayer player(rig.module.data(), rig.module.size(), rig.clock, rig.devices);
    ASSERT_TRUE(player.Silent());
    rig.clock.Set(3.0);
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{0, 0}));
    player.Start();  // the position counts from here
    // 44100 / 4240 = 10.4 rows per second; after its three orders the song goes on at order 2.
    const struct {
        double seconds;
        music::MusicPosition position;
    } cases[] = {{0.0, {0, 0}}, {1.0, {0, 10}}, {6.16, {1, 0}}, {12.5, {2, 2}}, {61.6, {2, 0}}};
    for (const auto& c : cases) {
        rig.clock.Set(3.0 + c.seconds);
        EXPECT_EQ(player.MusicPosition(), c.position) << c.seconds << " s";
    }
    EXPECT_FALSE(rig.output.ringPlaying);
}

// The show's module loops from order 15's bridge back to order 2, after a pattern break in
// order 11. Without a sound card the show must see the same positions as with one, so that the
// flashes at row 0 of orders 3, 5 and 7 fire on every pass.
TEST(MusicPlayer, SilentModeReportsWhatASoundCardWouldOnEveryPassOfTheShowsModule) {
    const std::span<const std::uint8_t> module = data::FindEmbedded("music.xm");
    platform::FailingWaveOutput noSoundCard;
    platform::VirtualWaveOutput soundCard;
    platform::VirtualClock silentClock;
    platform::VirtualClock heardClock;
    AudioOutput silentOutput;
    AudioOutput heardOutput;
    MusicDevices silentDevices{&noSoundCard, &silentOutput, AudioPump::Thread, 0.0};
    MusicDevices heardDevices{&soundCard, &heardOutput, AudioPump::FollowClock, 0.0};
    MusicPlayer silent(module.data(), module.size(), silentClock, silentDevices);
    MusicPlayer heard(module.data(), module.size(), heardClock, heardDevices);
    ASSERT_TRUE(silent.Silent());
    ASSERT_FALSE(heard.Silent());
    silent.Start();
    heard.Start();

    std::map<int, std::vector<double>> flashes;  // order -> times its row 0 was first reported
    music::MusicPosition last{-1, -1};
    for (double t = 0.0; t < 190.0; t += 0.02) {  // about two and a half passes
        silentClock.Set(t);
        heardClock.Set(t);
        const music::MusicPosition position = silent.MusicPosition();
        ASSERT_EQ(position, heard.MusicPosition()) << t << " s";
        ASSERT_LT(position.orderIndex, 16) << t << " s";
        if (position.row == 0 && !(position == last)) {
            flashes[position.orderIndex].push_back(t);
        }
        last = position;
    }
    for (const int order : {3, 5, 7}) {
        ASSERT_GE(flashes[order].size(), 2u) << "order " << order;
        EXPECT_GT(flashes[order][1] - flashes[order][0], 60.0) << "order " << order;
    }
}

TEST(MusicPlayer, ModuleThatDoesNotLoadPlaysNothingAndStillClosesTheDevice) {
    Rig rig(AudioPump::Manual);
    std::vector<std::uint8_t> notAModule(400, 0x41);
    {
        MusicPlayer player(notAModule.data(), notAModule.size(), rig.clock, rig.devices);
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
            MusicPlayer player(rig.module.data(), rig.module.size(), rig.clock, rig.devices);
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
    MusicPlayer player(rig.module.data(), rig.module.size(), rig.clock, rig.devices);
    player.Start();
    rig.clock.Set(10.0);  // a jump of five rings: every block in between is still refilled
    EXPECT_EQ(player.MusicPosition(), (music::MusicPosition{1, 40}));  // 104 rows
    EXPECT_EQ(rig.device.BytesPlayed(), 441000u * 4);
    EXPECT_EQ(rig.output.heardBlock.load(), (441000 / B) % 100);
}

}  // namespace
}  // namespace vesk::music
