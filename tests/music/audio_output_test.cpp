// The audio output on a virtual wave output: the pre-fill, the refill of played blocks, the
// block records and the tick cadence, checked on a module that strikes a short note on every row.
#include "music/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "music/memory_stream.h"
#include "music/replay.h"
#include "music/song.h"
#include "music/stream_operations.h"
#include "music/virtual_output.h"
#include "music/xm_loader.h"
#include "tests/support/xm_writer.h"

namespace vesk::music {
namespace {

constexpr std::int32_t B = 884;              // frames per block at 44100 Hz
constexpr std::int32_t Ring = 100 * B;       // frames in the ring
constexpr std::int32_t FramesPerRow = 4240;  // speed 5 × 848 frames per tick at BPM 130

// Speed 5, BPM 130; channel 0 plays a short unlooped click (about 264 frames) on every row.
std::vector<std::uint8_t> ClickEveryRow(int patterns = 2) {
    test::XmModule module;
    module.channels = 4;
    module.defaultSpeed = 5;
    module.defaultBpm = 130;
    module.orders.clear();
    for (int p = 0; p < patterns; ++p) {
        test::XmPattern pattern;
        for (int row = 0; row < 64; ++row) {
            pattern.Set(row, 0, module.channels, {49, 1, 0, 0, 0});
        }
        module.patterns.push_back(pattern);
        module.orders.push_back(static_cast<std::uint8_t>(p));
    }
    test::XmSample click;
    click.values.assign(50, 100);
    module.instruments.push_back(test::SimpleInstrument(click));
    return test::WriteXm(module);
}

std::atomic<int> Ticks{0};
void CountingTick(Song& song) {
    ++Ticks;
    SongTick(song);
}

// The first frame of every note: a nonzero frame after a silent one.
std::vector<std::size_t> Onsets(const std::vector<std::uint8_t>& heard) {
    std::vector<std::size_t> onsets;
    bool silent = true;
    for (std::size_t frame = 0; frame + 1 < heard.size() / 4; ++frame) {
        bool sound = false;
        for (int b = 0; b < 4; ++b) {
            sound = sound || heard[frame * 4 + b] != 0;
        }
        if (sound && silent) {
            onsets.push_back(frame);
        }
        silent = !sound;
    }
    return onsets;
}

class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = ClickEveryRow();
        SetMemoryStreamModule(module_.data(), module_.size());
        RegisterStreamOperations(MemoryStreamOperations());
        song_ = LoadSong(nullptr);
        ASSERT_NE(song_, nullptr);
        song_->tickRoutine = CountingTick;
        Ticks = 0;
    }
    void TearDown() override {
        StopOutput(output_, song_);
        FreeSong(song_);
        CloseOutput(output_);
    }
    void Start(AudioPump pump) {
        output_.pump = pump;
        ASSERT_TRUE(OpenOutput(output_, device_, 44100));
        ASSERT_TRUE(StartOutput(output_, song_));
    }
    static bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<std::uint8_t> module_;
    Song* song_ = nullptr;
    platform::VirtualWaveOutput device_;
    AudioOutput output_;
};

TEST_F(AudioOutputTest, OutputDoesNotOpenWithoutStreamOperations) {
    RegisterStreamOperations(StreamOperations{});
    EXPECT_FALSE(OpenOutput(output_, device_, 44100));
    EXPECT_FALSE(device_.IsOpen());
    RegisterStreamOperations(MemoryStreamOperations());
}

TEST_F(AudioOutputTest, StartRendersTheWholeRingBeforeAnythingPlays) {
    Start(AudioPump::Manual);
    EXPECT_EQ(output_.blockFrames, B);
    EXPECT_EQ(output_.blockCount, 100);
    EXPECT_TRUE(device_.IsPlaying());
    EXPECT_EQ(device_.BytesPlayed(), 0u);
    EXPECT_EQ(output_.fillPosition, 0);
    EXPECT_EQ(output_.heardBlock.load(), 0);
    EXPECT_EQ(Ticks, (Ring + 847) / 848);  // a tick at frame 0 and every 848 frames after it

    // Every row's note is already in the ring, the last one in block 95.
    std::vector<std::uint8_t> ring(
        reinterpret_cast<const std::uint8_t*>(output_.ring.data()),
        reinterpret_cast<const std::uint8_t*>(output_.ring.data()) + Ring * 4);
    std::vector<std::size_t> onsets = Onsets(ring);
    ASSERT_EQ(onsets.size(), 21u);
    EXPECT_EQ(onsets.back(), 20u * FramesPerRow + 1);
}

TEST_F(AudioOutputTest, PositionZeroKeepsTheRefillIdle) {
    Start(AudioPump::Manual);
    for (int poll = 0; poll < 3; ++poll) {
        PumpAudio(output_);
    }
    EXPECT_EQ(output_.fillPosition, 0);
    EXPECT_EQ(output_.heardBlock.load(), 0);
    EXPECT_EQ(Ticks, (Ring + 847) / 848);
}

TEST_F(AudioOutputTest, APumpHeldUpThreeBlocksCatchesUpByThree) {
    Start(AudioPump::Manual);
    const int ticksBefore = Ticks;
    device_.Advance(3 * B * 4 + 100);  // into block 3
    PumpAudio(output_);
    EXPECT_EQ(output_.heardBlock.load(), 3);
    EXPECT_EQ(output_.fillPosition, 3);
    // Blocks 0..2 now hold frames Ring .. Ring + 3B of the music.
    EXPECT_EQ(Ticks - ticksBefore, (Ring + 3 * B + 847) / 848 - (Ring + 847) / 848);
    PumpAudio(output_);
    EXPECT_EQ(output_.heardBlock.load(), 3);
}

TEST_F(AudioOutputTest, TheAudioThreadRefillsWhatThePositionPassedAndNothingMore) {
    Start(AudioPump::Thread);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(output_.heardBlock.load(), 0);  // position 0: idle
    device_.Advance(3 * B * 4);
    ASSERT_TRUE(WaitFor([&] { return output_.heardBlock.load() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(output_.heardBlock.load(), 3);
    device_.Advance(Ring * 4 - 3 * B * 4);  // once round the ring, back at block 0
    ASSERT_TRUE(WaitFor([&] { return output_.heardBlock.load() == 0; }));
    StopOutput(output_, song_);
    EXPECT_EQ(output_.finished.load(), 1);
    EXPECT_FALSE(output_.thread.joinable());
}

TEST_F(AudioOutputTest, RowsFollowEvery4240FramesAcrossRefillsAndBlockEdges) {
    Start(AudioPump::Manual);
    std::vector<std::uint8_t> heard;
    PlayVirtualOutput(output_, device_, 5 * Ring, &heard);  // five times round the ring
    ASSERT_EQ(heard.size(), 5u * Ring * 4);
    std::vector<std::size_t> onsets = Onsets(heard);
    ASSERT_GT(onsets.size(), 100u);
    EXPECT_EQ(onsets[0], 1u);  // the note ramps in from silence, so frame 0 is still 0
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        EXPECT_EQ(onsets[i] - onsets[i - 1], static_cast<std::size_t>(FramesPerRow)) << i;
    }
}

TEST_F(AudioOutputTest, EachBlockRecordsWhereTheReplayWasWhenItFinishedMixing) {
    Start(AudioPump::Manual);
    // Block k ends at frame (k + 1) B; the row then is that of the last tick before it.
    BlockPosition position;
    for (std::uint64_t block = 0; block < 400; ++block) {
        ASSERT_TRUE(HeardBlockPosition(output_, position));
        const std::uint64_t lastFrame = (block + 1) * B - 1;
        const std::uint64_t rows = lastFrame / 848 / 5;
        EXPECT_EQ(position.row, rows % 64) << block;
        EXPECT_EQ(position.orderIndex, rows / 64) << block;
        PlayVirtualOutput(output_, device_, (block + 1) * B);
    }
    StopOutput(output_, song_);
    EXPECT_FALSE(HeardBlockPosition(output_, position));
}

}  // namespace
}  // namespace vesk::music
