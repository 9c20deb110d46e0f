// vesk-capture music --module on a module cut short: refused with the reason and exit 1 when
// the cut is before the sample data, played with one line saying so when it is inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/xm_writer.h"
#include "tests/tools/capture_process.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// A one-pattern module of one looped instrument; its sample data is the last 200 bytes.
std::vector<std::uint8_t> ToneModule() {
    XmModule module;
    module.channels = 2;
    XmPattern pattern;
    pattern.rows = 4;
    pattern.Set(0, 0, module.channels, {49, 1, 0, 0, 0});
    module.patterns.push_back(pattern);
    XmSample tone;
    for (int i = 0; i < 200; ++i) {
        tone.values.push_back(static_cast<std::int16_t>((i * 37) % 200 - 100));
    }
    tone.loop = XmLoop::Forward;
    tone.loopLength = 200;
    module.instruments.push_back(SimpleInstrument(tone));
    return WriteXm(module);
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CaptureMusic, AModuleCutShortIsRefusedBeforeItsSamplesAndPlayedInsideThem) {
    const fs::path dir = ScratchDir("capture-music-cut");
    const auto full = ToneModule();
    const struct {
        const char* what;
        std::size_t size;
        const char* says;  // on standard error
        int exitCode;
    } cases[] = {
        {"the signature alone", 17, "cut short inside its header", 1},
        {"inside the order table", 200, "cut short inside its header", 1},
        {"inside the pattern header", 340, "cut short inside pattern 0", 1},
        {"inside the instrument header", full.size() - 200 - 100,
         "cut short at the header of instrument 1", 1},
        {"inside the sample data", full.size() - 100, "cut short inside its sample data", 0},
    };
    for (const auto& c : cases) {
        const fs::path module = dir / "cut.xm";
        std::ofstream(module, std::ios::binary)
            .write(reinterpret_cast<const char*>(full.data()),
                   static_cast<std::streamsize>(c.size));
        const CaptureResult result = RunCapture(
            "music",
            {"--seconds", "0.5", "--wav", (dir / "m.wav").string(), "--module", module.string()},
            dir);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << c.what << ": " << result.errors;
        EXPECT_EQ(Lines(result.errors), 1) << c.what << ": " << result.errors;
        EXPECT_EQ(fs::exists(dir / "m.wav"), c.exitCode == 0) << c.what;
        fs::remove(dir / "m.wav");
    }
}

}  // namespace
}  // namespace vesk::test
