// A page of n characters is complete once a >= n² / (35 (n + 4)) seconds: the typed count runs
// four characters ahead of 35 a, so long pages type at about 35 characters a second and short
// ones finish a little early.
#include "show/text_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/embedded.h"

namespace vesk::show {

namespace {

PageTexts LoadPages() {
    PageTexts pages;
    for (int i = 0; i < PageCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pages/%02d.txt", i);
        std::string text(data::EmbeddedText(name));
        // A page carries no trailing line feed; an editor may have added one.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        pages[i] = std::move(text);
    }
    return pages;
}

}  // namespace

const PageTexts& TextPages() {
    static const PageTexts pages = LoadPages();
    return pages;
}

TypedPage ComposeTextPage(PageState& state, double a, const std::string& text) {
    const auto n = static_cast<std::int64_t>(text.size());
    // The rate is single precision: the page's timing depends on its rounding (pinned by
    // TypeTextPage.TypesAboutThirtyFiveCharactersASecondWithACursorByte).
    float r = 1.0f;
    std::int64_t k = n;
    if (n > 0) {
        const float perSecond = 1.0f / static_cast<float>(n) * TypedCharactersPerSecond;
        r = static_cast<float>(perSecond * a);
        const float typed = static_cast<float>(n + 4) * r;
        // Compared before converting, so a huge a cannot overflow the count.
        if (typed >= static_cast<float>(n)) {
            r = 1.0f;
        } else {
            k = static_cast<std::int64_t>(typed);
        }
    }

    state.typingBuffer.fill(0);
    k = std::min<std::int64_t>(k, TypingBufferBytes - 2);
    TypedPage page;
    page.progress = r;
    if (k < 0)
        return page;

    std::memcpy(state.typingBuffer.data(), text.data(), static_cast<std::size_t>(k));
    // The cursor: whatever byte rand() gives. A zero ends the string early and DrawString skips
    // control and non-ASCII bytes, so it flickers between characters and nothing.
    state.typingBuffer[static_cast<std::size_t>(k)] = static_cast<char>(std::rand() & 0xFF);

    if (state.typing == 1) {
        page.colour = TypingColour;
        page.string = state.typingBuffer.data();
        return page;
    }

    // The fade: f runs from 5 down to 0 in the five seconds after the page was typed.
    float f = static_cast<float>(state.pageDone - state.pageStart + PageFadeSeconds - a);
    if (f < 0.0f)
        page.progress = 0.0f;
    f = std::min(f, PageFadeSeconds);
    if (page.progress != 0.0f)
        page.progress = f * 0.2f;
    const auto alpha = static_cast<std::uint32_t>(page.progress * 187.0f);
    page.colour = alpha << 24 | 0x0FFFFFFFu;
    page.string = text.c_str();
    return page;
}

float TypeTextPage(PageState& state, const PartScene& scene, double a, float x, float y,
                   const std::string& text) {
    const TypedPage page = ComposeTextPage(state, a, text);
    if (page.string != nullptr) {
        DrawSceneString(scene, x, y, 0.055f, 0.065f, 0.05f, page.colour, page.string);
    }
    return page.progress;
}

void AdvancePage(PageState& state, float progress, double p) {
    if (progress <= 0.0f && state.typing == 0) {
        state.pageStart = static_cast<float>(p);
        if (state.advancePending != 0) {
            state.pageIndex += 1;
            state.advancePending = 0;
            state.typing = 1;
        }
    }
    if (progress >= 1.0f && state.typing == 1) {
        state.typing = 0;
        state.pageDone = static_cast<float>(p);
        state.advancePending = 1;
    }
}

const std::string& CurrentPage(const PageState& state, const PageTexts& pages) {
    return pages[static_cast<std::size_t>(state.pageIndex % PageCount)];
}

}  // namespace vesk::show
