// Writes a small seed corpus for xm_loader_fuzz, built with the XM writer: one module per
// feature the loader handles (packed and unpacked cells, missing patterns, instruments without
// samples, 8- and 16-bit samples with each loop kind, envelopes).
//   build-fuzz/tests/fuzz/xm_loader_seeds CORPUS_DIR && build-fuzz/tests/fuzz/xm_loader_fuzz
//   CORPUS_DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/xm_writer.h"

namespace {

using namespace vesk::test;

// Values follow (i × 37 mod 255) − 127, so 8-bit samples stay within −127..127 and 16-bit ones,
// scaled by 200, within −25400..25400; for i = 1 that is −90, or −18000.
XmSample Sample(bool sixteenBit, XmLoop loop, int count) {
    XmSample sample;
    sample.sixteenBit = sixteenBit;
    sample.loop = loop;
    for (int i = 0; i < count; ++i) {
        sample.values.push_back(
            static_cast<std::int16_t>((i * 37 % 255 - 127) * (sixteenBit ? 200 : 1)));
    }
    // The loop covers the middle half: for 32 values it starts at 8 and runs 16, ending at 24.
    sample.loopStart = static_cast<std::uint32_t>(count / 4);
    sample.loopLength = static_cast<std::uint32_t>(count / 2);
    return sample;
}

// Every third row gets a cell on channel row mod channels, so cells land on varied channels and
// packed patterns contain empty cells.
XmPattern Busy(int rows, int channels, XmPacking packing) {
    XmPattern pattern;
    pattern.rows = rows;
    pattern.packing = packing;
    for (int row = 0; row < rows; row += 3) {
        const auto r = static_cast<std::uint8_t>(row);
        // For the rows used here notes run 1..16, instruments 1..3, volume bytes 0x10..0x4F and
        // effects 0..35, with the row number as parameter.
        pattern.Set(
            row, row % channels, channels,
            {static_cast<std::uint8_t>(1 + row % 97), static_cast<std::uint8_t>(1 + row % 3),
             static_cast<std::uint8_t>(0x10 + r % 0x40), static_cast<std::uint8_t>(r % 36), r});
    }
    return pattern;
}

XmModule Full() {
    XmModule module;
    module.channels = 6;
    // Order 3 names a pattern past the three written, the missing-pattern case, and pattern 1 is
    // played twice.
    module.orders = {0, 1, 2, 1, 3};
    module.patterns = {Busy(16, 6, XmPacking::Packed), Busy(8, 6, XmPacking::Unpacked),
                       XmPattern{}};
    XmInstrument a = SimpleInstrument(Sample(false, XmLoop::Forward, 32));
    a.volumeEnvelope = {{{0, 64}, {4, 40}, {10, 20}, {20, 0}}, 1, 1, 2, 7, {}};
    a.panningEnvelope = {{{0, 32}, {8, 64}, {16, 0}}, 0, 0, 2, 5, {}};
    a.fadeOut = 256;
    a.autoVibratoDepth = 4;
    a.autoVibratoRate = 8;
    XmInstrument b = SimpleInstrument(Sample(true, XmLoop::PingPong, 24));
    // Instrument b carries two samples of different depth and loop kind.
    b.samples.push_back(Sample(false, XmLoop::None, 10));
    b.keyMap.fill(1);
    // An instrument with a header size of 263 and no samples.
    XmInstrument none;
    none.headerSize = 263;
    module.instruments = {a, b, none};
    return module;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xm_loader_seeds CORPUS_DIR\n");
        return 2;
    }
    // A default module, the smallest seed.
    XmModule minimal;
    XmModule full = Full();
    // Full with every pattern stored unpacked, so the same cells reach the loader by the other
    // path.
    XmModule unpacked = Full();
    for (XmPattern& pattern : unpacked.patterns) {
        pattern.packing = XmPacking::Unpacked;
    }
    XmModule sixteen;
    sixteen.instruments = {SimpleInstrument(Sample(true, XmLoop::Forward, 40)),
                           SimpleInstrument(Sample(true, XmLoop::None, 9))};
    // Five raw bytes instead of the values: not a whole number of 16-bit samples.
    sixteen.instruments[1].samples[0].rawData = std::vector<std::uint8_t>{1, 2, 3, 4, 5};
    XmModule amiga = Full();
    // Flags 0 select the Amiga frequency table, and songLength 1 plays only the first of the five
    // orders.
    amiga.flags = 0;
    amiga.songLength = 1;
    // Written in this order as seed0.xm to seed4.xm inside the given directory.
    const XmModule seeds[] = {minimal, full, unpacked, sixteen, amiga};
    int index = 0;
    for (const XmModule& module : seeds) {
        const auto bytes = WriteXm(module);
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(index++) + ".xm",
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Failure to open the file also shows here, since writing to an unopened stream fails.
        if (!out) {
            std::fprintf(stderr, "xm_loader_seeds: cannot write to %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
