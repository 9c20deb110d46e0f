// The invitation pages and title texts, as embedded: each page has the layout the show was
// made for (line count and longest line exact, length within 10 %), in plain ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/embedded.h"

namespace {

// Splits on line feeds only and keeps empty lines: a, blank, b joined by line feeds gives three
// entries, an empty text gives one empty line, and a final line feed would add an empty last line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('\n', start);
        // When no line feed is left, end is npos, so end - start is large enough for substr to
        // take the rest of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

// Printable ASCII and line feeds only, no line feed at the end.
void ExpectPlainText(std::string_view text) {
    // An empty view means the text was not found; ASSERT only returns from this helper, so the
    // caller's checks still run.
    ASSERT_FALSE(text.empty()) << "not embedded";
    for (char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << "byte " << int(c);
    EXPECT_NE(text.back(), '\n');
}

// The expected layout of one page: line count, length of the longest line and total characters,
// line feeds included.
struct PageRow {
    int lines;
    std::size_t longest;
    std::size_t characters;
};

// Indexed by page number, 0 to 15.
constexpr PageRow Table[16] = {
    {14, 54, 717}, {13, 54, 368}, {14, 55, 722}, {9, 55, 425},  {14, 57, 388}, {13, 46, 249},
    {11, 54, 257}, {17, 38, 317}, {16, 51, 409}, {16, 52, 706}, {10, 58, 487}, {12, 53, 529},
    {17, 54, 829}, {15, 53, 308}, {12, 32, 210}, {14, 47, 272},
};

std::string PageName(int page) {
    char name[32];
    // Two-digit numbering: page 4 is pages/04.txt.
    std::snprintf(name, sizeof name, "pages/%02d.txt", page);
    return name;
}

TEST(Pages, EachPageMatchesItsLayout) {
    for (int page = 0; page < 16; ++page) {
        SCOPED_TRACE(PageName(page));
        std::string_view text = vesk::data::EmbeddedText(PageName(page));
        ExpectPlainText(text);
        std::vector<std::string_view> lines = Lines(text);
        std::size_t longest = 0;
        for (std::string_view line : lines)
            longest = std::max(longest, line.size());
        EXPECT_EQ(static_cast<int>(lines.size()), Table[page].lines);
        EXPECT_EQ(longest, Table[page].longest);
        // Only the total length has slack: page 0's 717 accepts 646 to 788 characters, while line
        // count and longest line must match exactly.
        double ratio = double(text.size()) / double(Table[page].characters);
        EXPECT_GE(ratio, 0.9) << text.size() << " characters";
        EXPECT_LE(ratio, 1.1) << text.size() << " characters";
    }
}

TEST(Pages, RulePagesListRulesWithDashes) {
    // Pages 4 to 8 hold the rules; each needs at least five lines opening with a dash and a space.
    for (int page = 4; page <= 8; ++page) {
        SCOPED_TRACE(PageName(page));
        std::vector<std::string_view> lines = Lines(vesk::data::EmbeddedText(PageName(page)));
        auto rules = std::count_if(lines.begin(), lines.end(),
                                   [](std::string_view l) { return l.starts_with("- "); });
        EXPECT_GE(rules, 5);
        // A blank line only ever separates two competitions, never ends a page.
        EXPECT_FALSE(lines.back().empty());
    }
}

TEST(Pages, DateAndPlaceFollowTwoEmptyLines) {
    std::vector<std::string_view> lines = Lines(vesk::data::EmbeddedText("pages/01.txt"));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_TRUE(lines[1].empty());
    EXPECT_TRUE(lines[2].empty());
    EXPECT_NE(lines[3].find("2002"), std::string_view::npos) << "dates";
    EXPECT_FALSE(lines[4].empty()) << "place";
}

TEST(TitleTexts, CaptionIsDatesThenIndentedPlace) {
    std::string_view caption = vesk::data::EmbeddedText("pages/title_caption.txt");
    ExpectPlainText(caption);
    std::vector<std::string_view> lines = Lines(caption);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("2002"), std::string_view::npos);
    // The place is indented by exactly two spaces, which is why the third character must not be a
    // space.
    EXPECT_TRUE(lines[1].starts_with("  ")) << lines[1];
    EXPECT_NE(lines[1][2], ' ');
}

TEST(TitleTexts, AddressIsOneLineOnAReservedExampleDomain) {
    std::string_view address = vesk::data::EmbeddedText("pages/title_address.txt");
    ExpectPlainText(address);
    EXPECT_EQ(Lines(address).size(), 1u);
    // Only the documentation domains are safe to print: nobody can own them.
    std::string_view host = address.substr(address.find("://") + 3);
    host = host.substr(0, host.find('/'));
    // Accepts the example top-level name and example.com or example.org, with any subdomains.
    bool reserved = host.ends_with(".example") || host == "example.com" ||
                    host.ends_with(".example.com") || host.ends_with(".example.org");
    EXPECT_TRUE(reserved) << host;
}

}  // namespace
