// The show's music end to end: `vesk-capture music` over one whole pass of the embedded module
// (orders 0 to 15 and the first row back at order 2) against the fingerprint committed in
// tests/golden/music_levels.txt: the level of each 100 ms window, left and right, and a checksum
// of every byte. The replay and mixer are bit-exact, so any difference is a change in how the
// music sounds; the levels say where it starts. After a deliberate change of the sound,
// regenerate it from the repository root with
//   VESK_UPDATE_GOLDEN=1 build/tests/tools_tests --gtest_filter='GoldenMusic.*'
// and listen to the new WAV before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "tests/support/paths.h"
#include "tests/tools/capture_process.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* GoldenPath = "tests/golden/music_levels.txt";
constexpr int WindowFrames = 4410;  // 100 ms
constexpr std::size_t WavHeaderBytes = 44;

struct Levels {
    double seconds = 0.0;
    std::string checksum;
    std::vector<int> left, right;  // RMS of each window, in sample units
};

// 64-bit FNV-1a over the sound's bytes, as 16 hexadecimal digits.
std::string Checksum(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3u;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

Levels Measure(const std::vector<std::uint8_t>& wav, double seconds) {
    Levels levels;
    levels.seconds = seconds;
    levels.checksum = Checksum(wav, WavHeaderBytes);
    const std::size_t frames = (wav.size() - WavHeaderBytes) / 4;
    for (std::size_t start = 0; start < frames; start += WindowFrames) {
        const std::size_t end = std::min(frames, start + WindowFrames);
        double sum[2] = {0.0, 0.0};
        for (std::size_t f = start; f < end; ++f) {
            for (int c = 0; c < 2; ++c) {
                const std::size_t at = WavHeaderBytes + f * 4 + c * 2;
                const auto value = static_cast<std::int16_t>(wav[at] | wav[at + 1] << 8);
                sum[c] += static_cast<double>(value) * value;
            }
        }
        const auto count = static_cast<double>(end - start);
        levels.left.push_back(static_cast<int>(std::lround(std::sqrt(sum[0] / count))));
        levels.right.push_back(static_cast<int>(std::lround(std::sqrt(sum[1] / count))));
    }
    return levels;
}

void Write(const Levels& levels, const std::string& path) {
    std::ofstream out(path);
    out << "# vesk-capture music over one pass of the embedded module; regenerate with\n"
        << "# VESK_UPDATE_GOLDEN=1 build/tests/tools_tests --gtest_filter='GoldenMusic.*'\n"
        << "seconds " << levels.seconds << "\nchecksum " << levels.checksum << "\n"
        << "# window start (s), RMS left, RMS right\n";
    for (std::size_t i = 0; i < levels.left.size(); ++i) {
        out << i / 10 << '.' << i % 10 << ' ' << levels.left[i] << ' ' << levels.right[i] << '\n';
    }
}

bool Read(const std::string& path, Levels& levels) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "seconds") {
            fields >> levels.seconds;
        } else if (first == "checksum") {
            fields >> levels.checksum;
        } else {
            int left = 0, right = 0;
            if (!(fields >> left >> right))
                return false;
            levels.left.push_back(left);
            levels.right.push_back(right);
        }
    }
    return levels.seconds > 0.0 && !levels.checksum.empty();
}

std::vector<std::pair<int, int>> Orders(const fs::path& positions) {
    std::vector<std::pair<int, int>> heard;
    std::ifstream in(positions);
    long block = 0;
    int order = 0, row = 0;
    while (in >> block >> order >> row) {
        heard.emplace_back(order, row);
    }
    return heard;
}

// One pass and a little more: the show's loop is back at order 2 after 90.87 s.
constexpr double PassSeconds = 91.0;

TEST(GoldenMusic, TheShowsMusicSoundsAsCommitted) {
    if (data::FindEmbedded("music.xm").empty()) {
        GTEST_SKIP() << "this build carries no embedded module";
    }
    const fs::path dir = ScratchDir("golden-music");
    std::ostringstream seconds;
    seconds << PassSeconds;
    const CaptureResult result =
        RunCapture("music",
                   {"--seconds", seconds.str(), "--wav", (dir / "pass.wav").string(), "--positions",
                    (dir / "pass.txt").string()},
                   dir);
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    // The span holds the whole pass: every order up to 15, then back at order 2.
    const auto heard = Orders(dir / "pass.txt");
    ASSERT_FALSE(heard.empty());
    int highest = 0;
    for (const auto& [order, row] : heard)
        highest = std::max(highest, order);
    EXPECT_EQ(highest, 15);
    EXPECT_EQ(heard.back().first, 2) << "the span ends before the music loops";

    const Levels actual = Measure(ReadBytes(dir / "pass.wav"), PassSeconds);
    if (std::getenv("VESK_UPDATE_GOLDEN") != nullptr) {
        Write(actual, GoldenPath);
        return;
    }
    Levels expected;
    ASSERT_TRUE(Read(GoldenPath, expected)) << "cannot read " << GoldenPath;
    ASSERT_EQ(expected.seconds, PassSeconds);
    ASSERT_EQ(actual.left.size(), expected.left.size());

    std::size_t differing = 0, first = 0;
    int largest = 0;
    for (std::size_t i = 0; i < expected.left.size(); ++i) {
        const int difference = std::max(std::abs(actual.left[i] - expected.left[i]),
                                        std::abs(actual.right[i] - expected.right[i]));
        if (difference == 0)
            continue;
        if (differing++ == 0)
            first = i;
        largest = std::max(largest, difference);
    }
    EXPECT_EQ(differing, 0u) << differing << " of " << expected.left.size()
                             << " windows differ in level, the first at " << first / 10 << '.'
                             << first % 10 << " s (left " << expected.left[first] << " now "
                             << actual.left[first] << ", right " << expected.right[first] << " now "
                             << actual.right[first] << "), the largest by " << largest;
    EXPECT_EQ(actual.checksum, expected.checksum)
        << (differing == 0 ? "every window's level is as committed, yet the samples differ" : "");
}

}  // namespace
}  // namespace vesk::test
