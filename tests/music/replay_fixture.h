// A module built with the XM writer, loaded, and a replay of its own ready to be ticked: the
// shared setup of the replay and effect tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "music/replay.h"
#include "music/replay_state.h"
#include "tests/support/song_loading.h"
#include "tests/support/xm_writer.h"

namespace vesk::music::testing {

using test::XmCell;
using test::XmModule;
using test::XmPattern;
using test::XmSample;

// An 8-bit sample of the given length, a forward loop over its second half unless told
// otherwise, full volume, centre panning.
inline XmSample LoopedSample(int length = 1000) {
    XmSample sample;
    sample.values.assign(length, 0);
    for (int i = 0; i < length; ++i) {
        sample.values[i] = static_cast<std::int16_t>((i * 7) % 200 - 100);
    }
    sample.loop = test::XmLoop::Forward;
    sample.loopStart = length / 2;
    sample.loopLength = length - length / 2;
    return sample;
}

// A module of `channels` channels at `speed` ticks per row and 125 BPM with one instrument (a
// looped sample) and the given patterns and orders.
inline XmModule ModuleWith(int channels, int speed, std::vector<XmPattern> patterns,
                           std::vector<std::uint8_t> orders = {0}) {
    XmModule module;
    module.channels = static_cast<std::uint16_t>(channels);
    module.defaultSpeed = static_cast<std::uint16_t>(speed);
    module.defaultBpm = 125;
    module.patterns = std::move(patterns);
    module.orders = std::move(orders);
    module.instruments.push_back(test::SimpleInstrument(LoopedSample()));
    return module;
}

// A pattern of `rows` rows with the given cells: {row, channel, cell}.
struct PlacedCell {
    int row;
    int channel;
    XmCell cell;
};
inline XmPattern PatternOf(int rows, int channels, std::vector<PlacedCell> cells) {
    XmPattern pattern;
    pattern.rows = rows;
    for (const PlacedCell& placed : cells) {
        pattern.Set(placed.row, placed.channel, channels, placed.cell);
    }
    return pattern;
}

// The loaded song and its own replay, reset as the audio output resets them on start.
class ReplayFixture {
  public:
    explicit ReplayFixture(const XmModule& module, ReplaySettings settings = {})
        : song_(test::LoadSongFromBytes(test::WriteXm(module))),
          replay_(std::make_unique<ReplayState>()) {
        EXPECT_NE(song_, nullptr) << "the test module does not load";
        replay_->settings = settings;
        ResetVoices(*replay_, DefaultOutputRate);
        if (song_) {
            ResetReplay(*song_);
            ResetChannels(*replay_, song_->channelCount);
        }
    }

    Song& song() { return *song_; }
    ReplayState& replay() { return *replay_; }
    Channel& channel(int index) { return replay_->channels[index]; }
    Voice& voice(int index) { return *replay_->channels[index].voice; }
    const Sample& firstSample() { return *song_->instruments[0].samples[0]; }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            SongTick(*song_, *replay_);
        }
    }

    // Ticks until the next row starts (the tick counter is back at 0), at most `limit` ticks;
    // returns the number of ticks taken.
    int TicksToNextRow(int limit = 1000) {
        int ticks = 0;
        do {
            Tick();
            ++ticks;
        } while (song_->tickCounter != 0 && ticks < limit);
        return ticks;
    }

  private:
    test::SongPtr song_;
    std::unique_ptr<ReplayState> replay_;
};

}  // namespace vesk::music::testing
