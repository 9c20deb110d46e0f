/*
 * Tests the two reset helpers of the replay state. ResetVoices returns every voice to a numbered,
 * idle state and stores the output rate. ResetChannels clears and rebinds only as many channels as
 * the song uses, and caps that count at the table size.
 */
#include "music/replay_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::music {
namespace {

TEST(ReplayState, ResetVoicesNumbersEveryVoiceAndStepsItByOne) {
    auto replay = std::make_unique<ReplayState>();
    replay->voices[5].volume = 99;
    replay->voices[63].rampFramesLeft = 7;
    ResetVoices(*replay, 48000);
    for (int i = 0; i < VoiceCount; ++i) {
        EXPECT_EQ(replay->voices[i].index, i);
        EXPECT_EQ(replay->voices[i].step, 1u);
        EXPECT_EQ(replay->voices[i].sample, nullptr);
    }
    EXPECT_EQ(replay->voices[5].volume, 0);
    EXPECT_EQ(replay->voices[63].rampFramesLeft, 0);
    EXPECT_EQ(replay->outputRate, 48000);
}

TEST(ReplayState, ResetChannelsClearsOnlyTheSongsChannelsAndBindsThemToTheirFirstVoice) {
    auto replay = std::make_unique<ReplayState>();
    // Every channel is dirtied first, so channel 4 still at volume 40 shows that the reset stopped
    // at the count of 4.
    for (auto& channel : replay->channels) {
        channel.volume = 40;
        channel.voice = &replay->voices[40];
    }
    ResetChannels(*replay, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(replay->channels[i].voice, &replay->voices[i]);
        EXPECT_EQ(replay->channels[i].volume, 0);
    }
    EXPECT_EQ(replay->channels[4].volume, 40);
    ResetChannels(*replay, 1000);  // more channels than the table holds
    EXPECT_EQ(replay->channels[MaxChannels - 1].voice, &replay->voices[MaxChannels - 1]);
}

}  // namespace
}  // namespace vesk::music
