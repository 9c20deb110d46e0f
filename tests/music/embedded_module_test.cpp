// The module the show carries loads with the shape the show and the replay depend on.
#include <gtest/gtest.h>

#include "data/embedded.h"
#include "tests/support/song_loading.h"

namespace vesk::music {
namespace {

TEST(EmbeddedModule, LoadsWithTheShapeTheShowReliesOn) {
    const auto bytes = data::FindEmbedded("music.xm");
    if (bytes.empty()) {
        GTEST_SKIP() << "this build carries no music.xm";
    }
    const auto song = test::LoadSongFromBytes(bytes);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->channelCount, 22);
    EXPECT_EQ(song->songLength, 16);
    EXPECT_EQ(song->patternArrayCount, 14);
    EXPECT_EQ(song->referencedPatternCount, 14);
    EXPECT_EQ(song->frequencyTableBits & 1, 1);
    EXPECT_EQ(song->defaultSpeed, 5);
    EXPECT_EQ(song->defaultBpm, 130);
    for (int p = 0; p < song->patternArrayCount; ++p) {
        EXPECT_EQ(song->patterns[p].rows, 64) << "pattern " << p;
    }
    ASSERT_EQ(song->instrumentCount, 20);
    for (int i = 0; i < song->instrumentCount; ++i) {
        const Instrument& instrument = song->instruments[i];
        ASSERT_EQ(instrument.sampleCount, 1) << "instrument " << i;
        EXPECT_GT(instrument.samples[0]->length, 0u) << "instrument " << i;
    }
}

}  // namespace
}  // namespace vesk::music
