// The typed pages: the typing rate and its single-precision count, the 1024-byte buffer, the
// cursor byte from rand(), the fade colours, and the page cycle from typing through the fade
// (with its last alpha-15 frame) to the next page, wrapping after the sixteenth.
#include "show/text_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vesk::show {
namespace {

// The cursor byte ComposeTextPage will write: the next rand() after srand(seed).
char CursorAfterSeed(unsigned seed) {
    std::srand(seed);
    const char cursor = static_cast<char>(std::rand() & 0xFF);
    std::srand(seed);
    return cursor;
}

TEST(TypeTextPage, TypesAboutThirtyFiveCharactersASecondWithACursorByte) {
    // 717 characters are complete at 717² / (35 × 721) ≈ 20.37 s.
    const std::string text(717, 'x');
    PageState state;
    const char cursor = CursorAfterSeed(11);
    TypedPage page = ComposeTextPage(state, 10.0, text);
    const float r = 1.0f / 717.0f * 35.0f * 10.0f;
    EXPECT_FLOAT_EQ(page.progress, r);
    EXPECT_EQ(page.colour, TypingColour);
    ASSERT_EQ(page.string, state.typingBuffer.data());
    const auto k = static_cast<std::size_t>(721.0f * r);
    EXPECT_EQ(std::string(page.string, k), std::string(k, 'x'));
    EXPECT_EQ(page.string[k], cursor);
    EXPECT_EQ(page.string[k + 1], '\0');

    EXPECT_LT(ComposeTextPage(state, 20.36, text).progress, 1.0f);
    EXPECT_EQ(ComposeTextPage(state, 20.38, text).progress, 1.0f);
}

TEST(TypeTextPage, TheLastCharacterStillCarriesTheCursor) {
    const std::string text = "Hello";
    PageState state;
    const char cursor = CursorAfterSeed(5);
    const TypedPage page = ComposeTextPage(state, 1.0, text);
    EXPECT_EQ(page.progress, 1.0f);
    EXPECT_EQ(std::memcmp(page.string, "Hello", 5), 0);
    EXPECT_EQ(page.string[5], cursor);
}

TEST(TypeTextPage, ABufferOf1024BytesHoldsAtMost1022Characters) {
    const std::string text(3000, 'y');
    PageState state;
    state.typingBuffer.fill('z');  // cleared on every call
    const char cursor = CursorAfterSeed(3);
    const TypedPage page = ComposeTextPage(state, 60.0, text);
    EXPECT_EQ(std::string(page.string, 1022), std::string(1022, 'y'));
    EXPECT_EQ(page.string[1022], cursor);
    EXPECT_EQ(state.typingBuffer[1023], '\0');
}

TEST(TypeTextPage, EmptyPagesAndNegativeTimes) {
    PageState state;
    // An empty page is complete at once instead of dividing by zero.
    TypedPage page = ComposeTextPage(state, 0.5, "");
    EXPECT_EQ(page.progress, 1.0f);
    ASSERT_NE(page.string, nullptr);
    // Before the page began, nothing is drawn and rand() is not called.
    std::srand(9);
    const int next = std::rand();
    std::srand(9);
    page = ComposeTextPage(state, -2.0, std::string(100, 'a'));
    EXPECT_LT(page.progress, 0.0f);
    EXPECT_EQ(page.string, nullptr);
    EXPECT_EQ(std::rand(), next);
}

TEST(TypeTextPage, FadesTheWholeTextFromAlpha191To15) {
    const std::string text = "a page\nof text";
    struct Case {
        double a;
        float progress;
        std::uint32_t colour;
    };
    // Typed from 0 to 10 s; the fade runs from a = 10 to a = 15.
    for (const Case& c : {Case{10.0, 1.0f, 0xBFFFFFFF}, Case{12.5, 0.5f, 0x5FFFFFFF},
                          Case{14.9, 0.02f, 0x0FFFFFFF}, Case{15.01, 0.0f, 0x0FFFFFFF}}) {
        PageState state;
        state.typing = 0;
        state.pageStart = 0.0f;
        state.pageDone = 10.0f;
        const TypedPage page = ComposeTextPage(state, c.a, text);
        EXPECT_NEAR(page.progress, c.progress, 1e-5) << "a " << c.a;
        EXPECT_EQ(page.colour, c.colour) << "a " << c.a;
        EXPECT_EQ(page.string, text.c_str()) << "the whole text, no cursor";
    }
}

// One part frame of the page cycle at PartTime p, as the sequencer runs it.
TypedPage PageFrame(PageState& state, const PageTexts& pages, double p) {
    const TypedPage page = ComposeTextPage(state, p - state.pageStart, CurrentPage(state, pages));
    AdvancePage(state, page.progress, p);
    return page;
}

PageTexts ShortPages() {
    PageTexts pages;
    for (int i = 0; i < PageCount; ++i)
        pages[i] = "page " + std::to_string(i) + "\nsecond line";
    return pages;
}

TEST(PageCycle, TypesFadesShowsAlpha15OnceThenTypesTheNextPage) {
    const PageTexts pages = ShortPages();
    PageState state;
    const double frame = 1.0 / 30.0;
    double p = 0.5;

    // Typing until the page is complete; that frame still shows the cursor.
    TypedPage page;
    do {
        page = PageFrame(state, pages, p);
        p += frame;
    } while (state.typing == 1 && p < 10.0);
    ASSERT_EQ(state.typing, 0);
    EXPECT_EQ(page.colour, TypingColour);
    EXPECT_EQ(page.string, state.typingBuffer.data());
    EXPECT_FLOAT_EQ(state.pageDone, static_cast<float>(p - frame));
    EXPECT_EQ(state.advancePending, 1);

    // Five seconds of fading, the whole page; then the frame with alpha 15 and progress 0.
    int fadeFrames = 0;
    do {
        page = PageFrame(state, pages, p);
        p += frame;
        ++fadeFrames;
        EXPECT_EQ(page.string, pages[0].c_str());
    } while (state.pageIndex == 0 && p < 20.0);
    EXPECT_NEAR(fadeFrames, 5.0 / frame, 2);
    EXPECT_EQ(page.colour, 0x0FFFFFFFu);
    EXPECT_EQ(page.progress, 0.0f);

    // That same frame began the next page, typed from the next frame on.
    EXPECT_EQ(state.pageIndex, 1);
    EXPECT_EQ(state.typing, 1);
    EXPECT_EQ(state.advancePending, 0);
    EXPECT_FLOAT_EQ(state.pageStart, static_cast<float>(p - frame));
    page = PageFrame(state, pages, p);
    EXPECT_EQ(page.colour, TypingColour);
    EXPECT_EQ(page.string, state.typingBuffer.data());
    EXPECT_EQ(std::string(page.string).substr(0, 1), "p");
}

TEST(PageCycle, AfterTheSixteenthPageComesTheFirst) {
    const PageTexts pages = ShortPages();
    PageState state;
    state.pageIndex = 15;
    state.typing = 0;
    state.advancePending = 1;
    state.pageStart = 100.0f;
    state.pageDone = 101.0f;
    EXPECT_EQ(&CurrentPage(state, pages), &pages[15]);
    PageFrame(state, pages, 106.5);  // the fade ended at 106
    EXPECT_EQ(state.pageIndex, 16);
    EXPECT_EQ(&CurrentPage(state, pages), &pages[0]);
}

TEST(TextPages, SixteenPagesWithoutTrailingLineFeeds) {
    const PageTexts& pages = TextPages();
    for (const std::string& page : pages) {
        EXPECT_FALSE(page.empty());
        EXPECT_NE(page.back(), '\n');
        EXPECT_NE(page.find('\n'), std::string::npos) << "pages have several lines";
    }
}

}  // namespace
}  // namespace vesk::show
