// Each line is drawn three times with different character sizes, so it grows out of a thin
// sliver and stretches as it fades; a line whose fade is 0 is still drawn, with colour 0 and
// no width, and adds nothing.
#include "show/title_sequence.h"

#include <algorithm>
#include <cmath>

#include "data/embedded.h"
#include "text/draw_string.h"

namespace vesk::show {

namespace {

// The fade of a line shown from `since`: max(0, sin(0.2 × (t − since))).
float Fade(double t, double since) {
    return static_cast<float>(std::max(0.0, std::sin(0.2 * (t - since))));
}

// Colour k in all four bytes, k = truncate(255 × fade).
std::uint32_t FadeColour(float fade) {
    const auto k = static_cast<std::uint32_t>(255.0f * fade);
    return k * 0x01010101u;
}

void DrawGrid(gfx::Device& device, const text::ScreenArea& area, double t) {
    // Single precision and accumulated: 20 values from -1.0 on.
    for (float v = -1.0f; v < 1.0f; v += 0.1f) {
        for (float u = -1.0f; u < 1.0f; u += 0.1f) {
            const GridQuad q = TitleGridQuad(u, v, t);
            text::DrawQuad(device, area, q.x0, q.y0, q.x1, q.y1, q.colour);
        }
    }
}

void DrawLine(text::ScreenFont& font, platform::Clock& clock, const text::ScreenArea& area,
              const std::string& line, float y, float fade, float height) {
    const float w = 0.075f * fade;
    const std::uint32_t colour = FadeColour(fade);
    text::DrawString(font, area, clock, 0.5f, y, 1.0f, w, height, 0.0f, colour, line.c_str(),
                     false);
    text::DrawString(font, area, clock, 0.5f, y, 1.0f, 0.075f, height, 0.0f, colour, line.c_str(),
                     false);
}

}  // namespace

TitleTexts ShowTitleTexts() {
    TitleTexts texts;
    texts.caption = data::EmbeddedText("pages/title_caption.txt");
    texts.address = data::EmbeddedText("pages/title_address.txt");
    return texts;
}

GridQuad TitleGridQuad(float u, float v, double t) {
    const auto a = static_cast<float>(std::fabs(std::sin(static_cast<double>(u * v) + t)));
    const auto b = static_cast<float>(std::fabs(std::cos(static_cast<double>(u + v) + t)));
    const float c = 2.0f - u + v;
    const auto red = static_cast<std::uint32_t>(20.0f * (a + b + c));
    const auto green = static_cast<std::uint32_t>(20.0f * c);
    const auto blue = static_cast<std::uint32_t>(20.0f * (a + b));
    return {a * u, b * v, a * (u + 0.1f), b * (v + 0.1f),
            0xFF000000u | red << 16 | green << 8 | blue};
}

void DrawTitleSequence(gfx::Device& device, text::ScreenFont* font, platform::Clock& clock,
                       const text::ScreenArea& area, double t, const TitleTexts& texts) {
    DrawGrid(device, area, t);
    if (font == nullptr)
        return;

    const float title = Fade(t, 0.0);
    DrawLine(*font, clock, area, texts.title, 0.3f, title, 0.075f);
    text::DrawString(*font, area, clock, 0.5f, 0.3f, 1.0f, 0.075f * title, 0.075f * title, 0.0f,
                     FadeColour(title), texts.title.c_str(), false);

    // Strictly after 3 s and 7 s.
    const struct {
        const std::string& text;
        double since;
        float y;
    } later[] = {{texts.caption, 3.0, 0.4f}, {texts.address, 7.0, 0.6f}};
    for (const auto& line : later) {
        if (!(t > line.since))
            continue;
        const float fade = Fade(t, line.since);
        DrawLine(*font, clock, area, line.text, line.y, fade, 0.125f);
        text::DrawString(*font, area, clock, 0.5f, line.y, 1.0f, 0.075f * fade, 0.125f * fade, 0.0f,
                         FadeColour(fade), line.text.c_str(), false);
    }
}

}  // namespace vesk::show
