// The video stream: one header, then a FRAME line and three full-size planes per picture, with
// white, black and grey at their exact full-range values.
#include "tools/capture/y4m_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vesk::capture {
namespace {

TEST(Y4mWriter, WritesTheHeaderOnceAndThreePlanesPerFrame) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::vector<std::uint32_t> pixels = {0xFFFFFF, 0x000000, 0x808080, 0xFF0000};
    platform::FrameView frame{2, 2, 2, pixels.data()};
    Y4mWriter writer(file, 2, 2, 30);
    ASSERT_TRUE(writer.WriteFrame(frame));
    ASSERT_TRUE(writer.WriteFrame(frame));
    EXPECT_FALSE(writer.WriteFrame(platform::FrameView{1, 1, 1, pixels.data()}));

    std::rewind(file);
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(file);

    const std::string header = "YUV4MPEG2 W2 H2 F30:1 Ip A1:1 C444 XCOLORRANGE=FULL\n";
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    const std::string frameLine = "FRAME\n";
    const std::size_t frameSize = frameLine.size() + 12;
    ASSERT_EQ(bytes.size(), header.size() + 2 * frameSize);
    EXPECT_EQ(bytes.substr(header.size(), frameLine.size()), frameLine);
    const auto* planes =
        reinterpret_cast<const unsigned char*>(bytes.data() + header.size() + frameLine.size());
    EXPECT_EQ(planes[0], 255);  // white: full luma, neutral chroma
    EXPECT_EQ(planes[4], 128);
    EXPECT_EQ(planes[8], 128);
    EXPECT_EQ(planes[1], 0);     // black
    EXPECT_EQ(planes[2], 128);   // mid grey
    EXPECT_EQ(planes[3], 76);    // red: 0.299 × 255
    EXPECT_EQ(planes[11], 255);  // red's V is at the top
}

}  // namespace
}  // namespace vesk::capture
