// Channel modulators. Integer arithmetic throughout: / truncates toward zero and >> on a
// negative value is an arithmetic shift, as the replay's timing and pitch depend on both.
#include "music/modulators.h"

#include <algorithm>
#include <cmath>

namespace vesk::music {
namespace {

// One envelope of an instrument, as StepEnvelope and SetEnvelopePosition read it.
struct EnvelopeShape {
    const EnvelopePoint* points;
    int pointCount;
    std::uint8_t type;
    int sustainPoint;
    int loopStartPoint;
    int loopEndPoint;
};

// Any kind other than Volume reads the panning fields.
EnvelopeShape ShapeOf(const Instrument& instrument, EnvelopeKind which) {
    if (which == EnvelopeKind::Volume) {
        return {instrument.volumeEnvelope,       instrument.volumePointCount,
                instrument.volumeEnvelopeType,   instrument.volumeSustainPoint,
                instrument.volumeLoopStartPoint, instrument.volumeLoopEndPoint};
    }
    return {instrument.panningEnvelope,       instrument.panningPointCount,
            instrument.panningEnvelopeType,   instrument.panningSustainPoint,
            instrument.panningLoopStartPoint, instrument.panningLoopEndPoint};
}

// 16.16 slope from point i to point i + 1; 0 for two points at the same tick.
std::int32_t SlopeAfter(const EnvelopeShape& shape, int i) {
    const int dx = shape.points[i + 1].x - shape.points[i].x;
    if (dx == 0) {
        return 0;
    }
    // The slope is the change in y per tick in 16.16, and the division truncates toward zero. For
    // example, from (0, 64) to (10, 0) the slope is -4194304 / 10 = -419430.
    return ((shape.points[i + 1].y - shape.points[i].y) * 65536) / dx;
}

// 256 x |sin| over a quarter period of 32 positions, truncated. Its peak is 255.
constexpr int SineQuarter[17] = {0,   25,  49,  74,  97,  120, 142, 162, 181,
                                 197, 212, 225, 236, 244, 251, 254, 255};

// Back to the first point. The value is left alone: the first step at the first point's tick
// sets it.
void RestartEnvelope(EnvelopeState& state, std::int32_t output) {
    // The output is set to the neutral value passed in until the first step sets it: 64 for volume
    // and 32 for panning, as ResetChannelFromSample passes them.
    state.pointIndex = 0;
    state.tick = 0;
    state.step = 0;
    state.finished = 0;
    state.output = output;
}

// Vibrato and tremolo positions run from -32 to 31 and wrap.
std::int8_t Advance(std::int8_t position, int speed) {
    // Only one wrap is made, for a step forward past 31. For example, 28 with speed 8 gives 36,
    // which becomes -28.
    int next = position + speed;
    if (next > 31) {
        next -= 64;
    }
    return static_cast<std::int8_t>(next);
}

}  // namespace

void StepEnvelope(Channel& channel, const Instrument& instrument, EnvelopeKind which) {
    const EnvelopeShape shape = ShapeOf(instrument, which);
    EnvelopeState& state =
        which == EnvelopeKind::Volume ? channel.volumeEnvelope : channel.panningEnvelope;
    const std::uint8_t updateBit = which == EnvelopeKind::Volume ? UpdateVolume : UpdatePanning;
    // Capping the count at MaxEnvelopePoints keeps every index into the points array in range,
    // whatever count the instrument claims. With no points the block below is skipped and the
    // output comes from the value as it stands.
    const int count = std::min(shape.pointCount, MaxEnvelopePoints);
    int i = state.pointIndex;

    if (i < count) {
        // Between two points the value moves along the segment's slope, one tick at a time.
        if (state.tick != shape.points[i].x) {
            state.value += state.step;
        } else {
            // A loop start outside the points in use cannot be jumped to; such a loop is ignored.
            if ((shape.type & EnvelopeLoop) && i == shape.loopEndPoint &&
                shape.loopStartPoint < count) {
                // The tick jumps back to the loop start's tick, so the next call counts from there
                // and reaches that point's x again at once.
                i = shape.loopStartPoint;
                state.tick = shape.points[i].x;
            }
            // At the last point the tick is not advanced. Each later call therefore finds the tick
            // equal to that point's x again and comes back here, holding the last y.
            if (i == count - 1) {
                state.pointIndex = i;
                state.output = shape.points[i].y;
                state.finished = 1;
                channel.updateBits |= updateBit;
                return;
            }
            // The sustain hold returns without moving the tick or the index. Every tick re-enters
            // this branch until ReleaseKey sets keyReleased.
            if ((shape.type & EnvelopeSustain) && i == shape.sustainPoint && !channel.keyReleased) {
                // Held at the sustain point until the key is released.
                state.pointIndex = i;
                state.output = shape.points[i].y;
                channel.updateBits |= updateBit;
                return;
            }
            // A new segment starts exactly at the point's y, so errors from the truncated slope
            // cannot pile up from one segment into the next. pointIndex then names the point the
            // segment ends at.
            state.step = SlopeAfter(shape, i);
            state.value = shape.points[i].y * 65536;
            ++i;
        }
    }
    state.pointIndex = i;
    // The arithmetic shift floors a negative value, so -1.5 becomes -2.
    state.output = state.value >> 16;
    state.tick += 1;
    channel.updateBits |= updateBit;
}

void SetEnvelopePosition(Channel& channel, const Instrument& instrument, int tick) {
    const EnvelopeShape shape = ShapeOf(instrument, EnvelopeKind::Volume);
    EnvelopeState& state = channel.volumeEnvelope;
    const int count = std::min(shape.pointCount, MaxEnvelopePoints);
    if (count < 1) {
        return;
    }
    // The first segment whose end lies at or after the tick (unsigned 16-bit comparison). The
    // last point needs no test: reaching it finishes the envelope either way.
    const auto t = static_cast<std::uint16_t>(tick);
    int j = 0;
    // For example, with points at ticks 0, 10 and 20, tick 15 goes past 10 but not past 20, so j
    // is 1 and the segment is the one from 10 to 20.
    while (j < count - 1 && t > shape.points[j + 1].x) {
        ++j;
    }
    // A tick after the last point's x finishes the envelope there, just as StepEnvelope does when
    // it arrives at that point.
    if (j >= count - 1) {
        state.pointIndex = count - 1;
        state.output = shape.points[count - 1].y;
        state.finished = 1;
        return;
    }
    state.finished = 0;
    state.tick = t;
    state.step = SlopeAfter(shape, j);
    state.pointIndex = j + 1;
    // The value is interpolated to the tick: for tick 15 on the segment from 10 to 20 it is y(10)
    // × 65536 + 5 × slope. From here, StepEnvelope adds the slope until the tick reaches the next
    // point.
    state.value = shape.points[j].y * 65536 + (t - shape.points[j].x) * state.step;
    state.output = state.value >> 16;
}

void FadeOutStep(Channel& channel, const Instrument& instrument) {
    if (!channel.keyReleased) {
        return;
    }
    // Fade-out starts from 65536 (see ResetChannelFromSample). A fade-out of 4096, for example,
    // reaches 0 after 16 ticks.
    channel.fadeOutVolume = std::max(channel.fadeOutVolume - instrument.fadeOut, 0);
    channel.updateBits |= UpdateVolume;
}

void ReleaseKey(Channel& channel, const Instrument& instrument) {
    channel.keyReleased = 1;
    // keyReleased is set either way, so FadeOutStep works on both kinds of instrument.
    if (!(instrument.volumeEnvelopeType & EnvelopeOn)) {
        channel.volume = 0;
        channel.updateBits |= UpdateVolume;
    }
}

int WaveformValue(int waveform, int position) {
    switch (waveform) {
        case 0: {
            const int k = position & 31;
            // The 32 positions of a half period fold onto the 17-entry quarter table. Position 20
            // reads entry 12 (236), and -5 & 31 = 27 reads entry 5 (120). The caller supplies the
            // sign.
            return SineQuarter[k > 16 ? 32 - k : k];
        }
        case 1:
            // The ramp gives 0 at 0, 248 at 31, 7 at -1 and 255 at -32.
            return position >= 0 ? 8 * position : -8 * position - 1;
        default:
            return 255;
    }
}

void VibratoStep(Channel& channel) {
    const int position = channel.vibratoPosition;
    const int value = WaveformValue(channel.waveformControl & 3, position);
    // The result is rounded down to a multiple of 4. For example, value 255 at depth 8 gives 2040
    // >> 5 = 63, which becomes 60.
    const int depth = ((value * channel.vibratoDepth) >> 5) & ~3;
    channel.periodDelta = position >= 0 ? -depth : depth;
    channel.updateBits |= UpdateFrequency;
}

void VibratoAndAdvance(Channel& channel) {
    VibratoStep(channel);
    channel.vibratoPosition = Advance(channel.vibratoPosition, channel.vibratoSpeed);
}

void TremoloStep(Channel& channel) {
    const int position = channel.tremoloPosition;
    const int waveform = (channel.waveformControl >> 4) & 3;
    // The tremolo's waveform 3 is the sine, where vibrato's is the square.
    const int value = WaveformValue(waveform == 3 ? 0 : waveform, position);
    // The delta is clamped so that volume plus delta stays within 0..64. For example, volume 60
    // with value 255 and depth 4 gives 1020 >> 6 = 15, which is cut to 4.
    int delta = (value * channel.tremoloDepth) >> 6;
    if (position >= 0) {
        if (channel.volume + delta > 64) {
            delta = 64 - channel.volume;
        }
    } else {
        if (channel.volume - delta < 0) {
            delta = channel.volume;
        }
        delta = -delta;
    }
    channel.volumeDelta = delta;
    channel.tremoloPosition = Advance(channel.tremoloPosition, channel.tremoloSpeed);
    channel.updateBits |= UpdateVolume;
}

void TremorStep(Channel& channel) {
    // With 2 on ticks and 3 off ticks, counters 0 and 1 sound, counters 2 to 4 are silenced, and
    // then the counter returns to 0.
    if (channel.tremorCounter >= channel.tremorOnTicks) {
        channel.volumeDelta = -channel.volume;
    }
    channel.tremorCounter += 1;
    if (channel.tremorCounter >= channel.tremorOnTicks + channel.tremorOffTicks) {
        channel.tremorCounter = 0;
    }
    channel.updateBits |= UpdateVolume;
}

void AutoVibratoStep(Channel& channel, const Instrument& instrument) {
    const int a = channel.autoVibratoPosition;
    int value = 0;  // types above 3 do not occur in the format; they give no vibrato
    switch (instrument.autoVibratoType) {
        case 0:
            value = static_cast<int>(64.0 * std::sin(double{static_cast<float>(a) * 0.024543688f}));
            break;
        case 1:
            value = a < 128 ? 64 : -64;
            break;
        case 2:
            value = (128 - ((a + 128) % 256)) >> 1;
            break;
        case 3:
            value = (128 - ((384 - a) % 256)) >> 1;
            break;
    }
    const int sweep = instrument.autoVibratoSweep;
    int delta = value * instrument.autoVibratoDepth;
    if (sweep != 0) {
        delta = (channel.autoVibratoSweep * delta) / sweep;
    }
    // The arithmetic shift floors negative deltas.
    channel.periodDelta += delta >> 6;
    channel.autoVibratoSweep = std::min(channel.autoVibratoSweep + 1, sweep);
    int next = a + instrument.autoVibratoRate;
    if (next > 255) {
        next -= 256;
    }
    channel.autoVibratoPosition = next;
    channel.updateBits |= UpdateFrequency;
}

void TonePortamentoStep(Channel& channel) {
    // For example, speed 3 moves the period 12 per tick: from 100 toward 110 it stops at 110, not
    // 112.
    const int speed = 4 * channel.tonePortamentoSpeed;
    if (channel.period < channel.tonePortamentoTarget) {
        channel.period = std::min(channel.period + speed, channel.tonePortamentoTarget);
    } else if (channel.period > channel.tonePortamentoTarget) {
        channel.period = std::max(channel.period - speed, channel.tonePortamentoTarget);
    }
    channel.updateBits |= UpdateFrequency;
}

void ResetVolumeFromSample(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.panning = sample.panning;
    channel.updateBits |= UpdateVolume | UpdatePanning;
}

void ResetChannelFromSample(Channel& channel, const Sample& sample) {
    ResetVolumeFromSample(channel, sample);
    RestartEnvelope(channel.volumeEnvelope, 64);
    RestartEnvelope(channel.panningEnvelope, 32);
    channel.keyReleased = 0;
    // 65536 is the full, unfaded level that FadeOutStep counts down from.
    channel.fadeOutVolume = 65536;
    channel.autoVibratoPosition = 0;
    channel.autoVibratoSweep = 0;
    // A waveform value of 4 or more in the low nibble (vibrato) or high nibble (tremolo) keeps
    // that position across the reset.
    if ((channel.waveformControl & 0x0F) < 4) {
        channel.vibratoPosition = 0;
    }
    if ((channel.waveformControl >> 4) < 4) {
        channel.tremoloPosition = 0;
    }
    channel.tremorCounter = 0;
}

}  // namespace vesk::music
