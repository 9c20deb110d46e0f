// Periods and frequencies of the two XM frequency tables. A period is what slides and
// portamentos move; the frequency (Hz) of period + delta is what a voice is stepped at.
// Linear table: 64 period units per semitone, a positive delta raises the pitch.
// Amiga table: the classic period table, a positive delta lowers the pitch.
#pragma once

#include <cstdint>

namespace vesk::music {

// 7680 - 64 * realNote - finetune / 2 (finetune in 1/128 semitone, halved toward zero).
std::int32_t LinearPeriod(int realNote, int finetune);

// T(k) = floor(13.375 * 2^((132 - k) / 12)): the Amiga period of note k without finetune.
// T(48) = 1712, the period of 8363 Hz.
std::int32_t AmigaTablePeriod(int note);

// T(n) moved toward the neighbouring note by finetune / 128 of the distance.
std::int32_t AmigaPeriod(int realNote, int finetune);

// floor(8363 * 2^((4608 - period + delta) / 768)), at most INT32_MAX.
std::int64_t LinearFrequency(std::int32_t period, std::int32_t delta);

// 14317056 / (period + delta); period + delta must not be 0.
std::int64_t AmigaFrequency(std::int32_t period, std::int32_t delta);

}  // namespace vesk::music
