// The part sequencer: after the title, every frame is the wave floor, the lit torus, the black
// tubes with their caption and one typed page of invitation text, with a tag flash over it all
// for four seconds after row 0 of orders 3, 5 and 7 of the music.
#pragma once

#include <cstdint>

#include "show/part_scene.h"
#include "show/text_pages.h"

namespace vesk::show {

// PartTime is ShowTime minus this.
constexpr double PartTimeOffset = 25.0;
constexpr double FlashSeconds = 4.0;
// A trigger needs more than FlashSeconds + this since the previous flash began.
constexpr double FlashQuietSeconds = 3.0;

// Everything the sequence keeps from frame to frame; it lives for the whole show and is never
// reset.
struct PartState {
    PageState pages;
    std::int32_t flashCount = 0;  // music triggers so far
    double flashUntil = 0.0;      // PartTime until which the flash is drawn
};

// Whether (row, order) is a flash point of the music: row 0 of order 3, 5 or 7.
bool IsFlashPoint(int row, int order);

// Counts a trigger and starts a flash when the music is at a flash point and the last flash
// began more than seven seconds ago. True when a flash was started.
bool TriggerFlash(PartState& state, double p, int row, int order);

// The tag number of the flash being shown: the count is raised before it is used, so the
// first flash shows "JUDO".
int FlashTagNumber(const PartState& state);

// One part frame for ShowTime t (above 25.5) and the music's row and order, drawn between the
// frame bracket with the pages given.
void PartSequencer(const PartScene& scene, PartState& state, const PageTexts& pages, double t,
                   int row, int order);

}  // namespace vesk::show
