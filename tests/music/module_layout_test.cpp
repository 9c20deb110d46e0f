// The show's module as other trackers lay out the same patterns: a pattern header longer than
// its 9 bytes of fields, or padding after the packed cells (both counted in the sizes the file
// gives). It loads to the same cells and plays the same bytes as the original.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "data/embedded.h"
#include "music/heard_music.h"
#include "music/replay_state.h"
#include "tests/support/song_loading.h"

namespace vesk::test {
namespace {

// Reads a little-endian unsigned value of `size` bytes at `at`, building it from the last byte
// down.
std::uint32_t Read(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Appends `value` as `size` little-endian bytes.
void Append(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// `module` with every pattern header `extraHeader` bytes longer and `padding` bytes (0xFF, which
// would read as a cell full of garbage) after every pattern's packed cells.
std::vector<std::uint8_t> Relaid(const std::vector<std::uint8_t>& module, int extraHeader,
                                 int padding) {
    // The 4-byte value at offset 60 counts the header from offset 60, so the patterns start at 60
    // plus that value. The pattern count is at offset 70.
    const std::size_t patternsStart = 60 + Read(module, 60, 4);
    const int patternCount = static_cast<int>(Read(module, 70, 2));
    std::vector<std::uint8_t> out(module.begin(),
                                  module.begin() + static_cast<std::ptrdiff_t>(patternsStart));
    std::size_t at = patternsStart;
    for (int p = 0; p < patternCount; ++p) {
        // Each pattern header holds a 4-byte header length, one byte at +4 that is copied
        // unchanged, a 2-byte row count at +5 and a 2-byte packed size at +7.
        const std::uint32_t headerLength = Read(module, at, 4);
        const std::uint32_t rows = Read(module, at + 5, 2);
        const std::uint32_t packedSize = Read(module, at + 7, 2);
        // A pattern with no packed cells gets no padding, so it stays empty.
        const int pad = packedSize == 0 ? 0 : padding;
        // The grown header length is written, and the extra zero bytes follow the nine field
        // bytes; the cells then start only where the header length says.
        Append(out, headerLength + static_cast<std::uint32_t>(extraHeader), 4);
        out.push_back(module[at + 4]);
        Append(out, rows, 2);
        // The padding is counted in the stored packed size, so the loaded cells can match only if
        // the 0xFF bytes never become cells.
        Append(out, packedSize + static_cast<std::uint32_t>(pad), 2);
        out.insert(out.end(), static_cast<std::size_t>(extraHeader), 0);
        const auto cells = module.begin() + static_cast<std::ptrdiff_t>(at + headerLength);
        out.insert(out.end(), cells, cells + packedSize);
        out.insert(out.end(), static_cast<std::size_t>(pad), 0xFF);
        // The source advances by its own header length and packed size, unaffected by the added
        // bytes.
        at += headerLength + packedSize;
    }
    // Everything after the last pattern is copied unchanged.
    out.insert(out.end(), module.begin() + static_cast<std::ptrdiff_t>(at), module.end());
    return out;
}

std::vector<std::uint8_t> Heard(const std::vector<std::uint8_t>& module, double seconds) {
    // The replay settings are reset before each render, so the original and relaid modules play
    // under the same settings.
    music::ShowReplay.settings = music::ReplaySettings{};
    std::vector<std::uint8_t> heard;
    // Renders seconds × 44100 frames from position 0, collecting every delivered byte block in
    // order.
    const auto result =
        music::PlayHeardMusic(module, 0, static_cast<std::uint64_t>(seconds * 44100),
                              [&](const std::vector<std::uint8_t>& bytes, music::MusicPosition) {
                                  heard.insert(heard.end(), bytes.begin(), bytes.end());
                                  return true;
                              });
    EXPECT_EQ(result, music::HeardResult::Played);
    return heard;
}

TEST(ModuleLayout, TheShowsModuleWithLongerPatternHeadersOrPaddingPlaysAsTheOriginal) {
    const auto embedded = data::FindEmbedded("music.xm");
    const std::vector<std::uint8_t> original(embedded.begin(), embedded.end());
    const auto originalSong = LoadSongFromBytes(original);
    ASSERT_NE(originalSong, nullptr);
    const std::vector<std::uint8_t> reference = Heard(original, 100.0);
    const struct {
        const char* what;
        int extraHeader;
        int padding;
    } cases[] = {
        {"a 10-byte pattern header", 1, 0},
        {"padding after the cells", 0, 3},
        {"both", 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto relaid = Relaid(original, c.extraHeader, c.padding);
        ASSERT_GT(relaid.size(), original.size());
        music::LoadReport report;
        const auto song = LoadSongFromBytes(relaid, &report);
        ASSERT_NE(song, nullptr) << music::DescribeLoad(report);
        // Shifted pattern offsets must not leave any sample data cut short.
        EXPECT_FALSE(report.samplesCut);
        ASSERT_EQ(song->patternArrayCount, originalSong->patternArrayCount);
        // Every cell of every pattern, each pattern read from where it lies.
        for (int p = 0; p < song->patternArrayCount; ++p) {
            const music::Pattern& got = song->patterns[p];
            const music::Pattern& want = originalSong->patterns[p];
            ASSERT_EQ(got.rows, want.rows) << "pattern " << p;
            // Cells per pattern are rows × channels, compared as the raw bytes of the Cell arrays.
            const std::size_t count = static_cast<std::size_t>(got.rows) * song->channelCount;
            EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(got.cells),
                                                reinterpret_cast<const std::uint8_t*>(got.cells) +
                                                    count * sizeof(music::Cell)),
                      std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(want.cells),
                                                reinterpret_cast<const std::uint8_t*>(want.cells) +
                                                    count * sizeof(music::Cell)))
                << "pattern " << p;
        }
        // The full 100-second render must be byte-identical to the original's.
        EXPECT_TRUE(Heard(relaid, 100.0) == reference);
    }
}

}  // namespace
}  // namespace vesk::test
