// The 20 instruments of the show's tune, each one synthesised 8-bit sample with its envelopes.
// Pitched instruments are tuned so that a note sounds at its own pitch (A-4 is 440 Hz); drums
// sound as recorded on C-4.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/xm_writer.h"

namespace vesk::compose {

// Instrument numbers as the patterns name them (1-based, as in the file).
enum Instrument : std::uint8_t {
    Kick = 1,
    Snare,
    Clap,
    HatClosed,
    HatOpen,
    Crash,
    Tom,
    NoiseSweep,
    Bass,
    SubBass,
    SuperPad,
    StringPad,
    Stab,
    Lead,
    ChipLead,
    ArpPluck,
    Bell,
    Vox,
    Zap,
    ReverseCymbal,
};
constexpr int InstrumentCount = 20;

// All instruments in number order.
std::vector<test::XmInstrument> SynthesiseInstruments();

}  // namespace vesk::compose
