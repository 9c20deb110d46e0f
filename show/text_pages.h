// The invitation pages: the 16 texts, the typing of one page onto the screen (35 characters a
// second with a flickering cursor byte, then a five-second fade of the whole text), and the page
// state that moves from typing to fading to the next page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "show/part_scene.h"

namespace vesk::show {

constexpr int PageCount = 16;
constexpr int TypingBufferBytes = 1024;
constexpr float TypedCharactersPerSecond = 35.0f;
constexpr float PageFadeSeconds = 5.0f;
constexpr std::uint32_t TypingColour = 0xBFFFFFFF;  // white, alpha 191

using PageTexts = std::array<std::string, PageCount>;

// The pages the show carries, in order (lines separated by line feeds, none trailing).
const PageTexts& TextPages();

// Which page is shown and where it is in its cycle. Times are PartTime, in seconds.
struct PageState {
    std::int32_t pageIndex = 0;  // pages begun so far; the page shown is pageIndex mod 16
    float pageStart = 0.0f;      // when the current page began typing
    float pageDone = 0.0f;       // when it was fully typed
    std::uint8_t typing = 1;     // 1 while typing, 0 while fading
    std::int32_t advancePending = 1;
    std::array<char, TypingBufferBytes> typingBuffer{};  // cleared on every typing call
};

// One frame of a page: its progress (0 … 1 while typing; while fading, the fade from 1 down,
// 0 once the fade is over), the colour, and the string to draw (null: nothing is drawn).
struct TypedPage {
    float progress = 0.0f;
    std::uint32_t colour = 0;
    const char* string = nullptr;
};

// Works out the frame of `text` a seconds after the page began. Calls rand() once for the
// cursor byte (except when a is negative). The string may point into state.typingBuffer.
TypedPage ComposeTextPage(PageState& state, double a, const std::string& text);

// Composes and draws the page centred on x at y; returns its progress.
float TypeTextPage(PageState& state, const PartScene& scene, double a, float x, float y,
                   const std::string& text);

// Moves the page cycle on after a frame at PartTime p whose page had the given progress: a
// finished fade begins the next page, a fully typed page starts fading.
void AdvancePage(PageState& state, float progress, double p);

// The text of the page being shown.
const std::string& CurrentPage(const PageState& state, const PageTexts& pages);

}  // namespace vesk::show
