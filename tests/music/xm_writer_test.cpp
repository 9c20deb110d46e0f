// The XM writer lays out the file as the format has it: the fixed 60-byte preamble, the module
// header, the patterns, then each instrument with its sample headers and delta-coded data.
#include "tests/support/xm_writer.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(XmWriter, LaysOutHeaderPatternsAndInstruments) {
    XmModule module;
    module.channels = 2;
    XmPattern pattern;
    pattern.rows = 2;
    pattern.Set(0, 1, 2, {49, 1, 0, 0, 0});  // packed: flag byte + note + instrument
    module.patterns.push_back(pattern);
    XmSample sample;
    sample.values = {0, 16, -16};
    module.instruments.push_back(SimpleInstrument(sample));

    const auto bytes = WriteXm(module);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    EXPECT_EQ(U32At(bytes, 60), 276u);
    // Pattern header at 336: length 9, packing 0, rows 2, packed size of 3 empty + 1 cell.
    EXPECT_EQ(U32At(bytes, 336), 9u);
    EXPECT_EQ(bytes[341], 2);
    EXPECT_EQ(bytes[343], 3 + 3);
    const std::vector<std::uint8_t> cells(bytes.begin() + 345, bytes.begin() + 351);
    EXPECT_EQ(cells, (std::vector<std::uint8_t>{0x80, 0x83, 49, 1, 0x80, 0x80}));
    // Instrument at 351: header 263 bytes, one 40-byte sample header, then the 3 delta bytes.
    EXPECT_EQ(U32At(bytes, 351), 263u);
    EXPECT_EQ(U32At(bytes, 351 + 263), 3u);
    ASSERT_EQ(bytes.size(), 351u + 263 + 40 + 3);
    EXPECT_EQ(bytes[bytes.size() - 3], 0x00);
    EXPECT_EQ(bytes[bytes.size() - 2], 0x10);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xE0);
}

}  // namespace
}  // namespace vesk::test
