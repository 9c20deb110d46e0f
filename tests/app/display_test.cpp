// Display creation on scripted display systems: the presentation parameters, the depth-format
// chain with its warning, the five creation attempts with the error, and the device defaults.
#include "app/display.h"

#include <gtest/gtest.h>

#include "app/frame.h"
#include "tests/support/scripted_show_window.h"

namespace vesk::app {
namespace {

using gfx::Format;
using platform::DeviceProfile;
using platform::ListedAdapter;
using platform::ListedDisplaySystem;

// One recorded call of the display's showMessage hook.
struct Message {
    platform::MessageKind kind;
    std::string caption;
    std::string text;
};

// One scripted adapter with two 640 × 480 modes and a 1280 × 1024 desktop in desktopFormat. The
// profile lists the depth formats that fail, the device-creation attempts that fail, and the
// maximum texture width.
struct Creation {
    Creation(DeviceProfile profile, bool desktopReadable = true,
             Format desktopFormat = Format::X8R8G8B8) {
        ListedAdapter adapter{"Scripted adapter",
                              {{640, 480, 60, Format::X8R8G8B8}, {640, 480, 60, Format::R5G6B5}},
                              {1280, 1024, 60, desktopFormat},
                              desktopReadable};
        auto made = std::make_unique<ListedDisplaySystem>(std::vector<ListedAdapter>{adapter},
                                                          std::move(profile));
        // The raw pointer is taken before ownership moves into the display, so the tests can still
        // count CreateDeviceCalls.
        system = made.get();
        display.system = std::move(made);
        // The hook captures this, so a Creation must stay where it was built while the display can
        // still report messages.
        display.showMessage = [this](platform::MessageKind kind, const std::string& caption,
                                     const std::string& text) {
            messages.push_back({kind, caption, text});
        };
    }
    // Each test iteration's display is released when its Creation goes out of scope.
    ~Creation() { ReleaseDisplay(display); }

    bool Create(bool windowed, int bitsPerPixel) {
        settings.bitsPerPixel = bitsPerPixel;
        // 32 bits asks for X8R8G8B8 and any other depth asks for R5G6B5; fullscreen is the
        // opposite of windowed.
        settings.format = bitsPerPixel == 32 ? Format::X8R8G8B8 : Format::R5G6B5;
        settings.fullscreen = !windowed;
        return CreateDisplay(
            display,
            [](const platform::WindowOptions& options) {
                return std::make_unique<platform::ScriptedShowWindow>(options.width,
                                                                      options.height);
            },
            settings, "caption", 640, 480, windowed, bitsPerPixel);
    }

    ShowSettings settings;
    Display display;
    ListedDisplaySystem* system = nullptr;
    std::vector<Message> messages;
};

// For 32 bits the chain runs D24S8, D24X4S4, D24X8, D15S1, D32. At 16 bits D16 comes first and
// D24S8 follows when D16 fails. When every format fails, the first choice is returned, found is
// cleared, and CreateDisplay still succeeds but with one warning.
TEST(CreateDisplay, DepthFormatChainAndItsWarning) {
    const std::vector<Format> all = {Format::D24S8, Format::D24X4S4, Format::D24X8,
                                     Format::D15S1, Format::D32,     Format::D16};
    struct Case {
        int bitsPerPixel;
        std::vector<Format> failing;
        Format chosen;
        bool warned;
    };
    const Case cases[] = {
        {32, {}, Format::D24S8, false},
        {16, {}, Format::D16, false},  // the 16-bit first choice
        {32, {Format::D24S8}, Format::D24X4S4, false},
        {32, {Format::D24S8, Format::D24X4S4, Format::D24X8, Format::D15S1}, Format::D32, false},
        {16, {Format::D16}, Format::D24S8, false},
        {32, all, Format::D24S8, true},  // none passes: warning, first choice kept
        {16, all, Format::D16, true},
    };
    for (const auto& c : cases) {
        platform::ListedDisplaySystem system({{"a", {}, {640, 480, 60, Format::X8R8G8B8}}},
                                             {c.failing, {}, 4096});
        // Starting at true shows that ChooseDepthFormat itself clears it.
        bool found = true;
        EXPECT_EQ(ChooseDepthFormat(system, 0, Format::X8R8G8B8, c.bitsPerPixel, &found), c.chosen);
        EXPECT_EQ(found, !c.warned);

        Creation creation({c.failing, {}, 4096});
        ASSERT_TRUE(creation.Create(true, c.bitsPerPixel));
        if (c.warned) {
            ASSERT_EQ(creation.messages.size(), 1u);
            EXPECT_EQ(creation.messages[0].kind, platform::MessageKind::Warning);
            EXPECT_EQ(creation.messages[0].caption, "WARNING");
            EXPECT_EQ(creation.messages[0].text,
                      "Couldnt find proper stencilbuffer format.. falling back!");
        } else {
            EXPECT_TRUE(creation.messages.empty());
        }
    }
}

// The failing list holds attempt numbers. Each failure moves on to the next attempt, so there are
// min(5, failures + 1) calls; {1, 2, 3} means three failures and a fourth attempt at R5G6B5, 800
// wide, after 4 calls.
TEST(CreateDisplay, FiveAttemptsThenTheError) {
    struct Case {
        std::vector<int> failing;
        bool created;
        Format format;
        std::uint32_t width;
    };
    const Case cases[] = {
        {{}, true, Format::X8R8G8B8, 800},
        {{1}, true, Format::X8R8G8B8, 800},         // no hardware vertex processing
        {{1, 2}, true, Format::X8R8G8B8, 800},      // software vertex processing
        {{1, 2, 3}, true, Format::R5G6B5, 800},     // 16 bits with D16
        {{1, 2, 3, 4}, true, Format::R5G6B5, 480},  // and 480 pixels wide
        {{1, 2, 3, 4, 5}, false, Format::Unknown, 0},
    };
    for (const auto& c : cases) {
        Creation creation({{}, c.failing, 4096});
        creation.settings.width = 800;
        creation.settings.height = 600;
        bool created = CreateDisplay(
            creation.display,
            [](const platform::WindowOptions& options) {
                return std::make_unique<platform::ScriptedShowWindow>(options.width,
                                                                      options.height);
            },
            creation.settings, "caption", 800, 600, false, 32);
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(creation.system->CreateDeviceCalls(),
                  std::min<int>(5, static_cast<int>(c.failing.size()) + 1));
        if (!c.created) {
            // After the fifth failure no device is kept and only the error message is shown.
            EXPECT_EQ(creation.display.device, nullptr);
            ASSERT_EQ(creation.messages.size(), 1u);
            EXPECT_EQ(creation.messages[0].kind, platform::MessageKind::Error);
            EXPECT_EQ(creation.messages[0].text, "ERROR: get a new 3D card");
            continue;
        }
        EXPECT_TRUE(creation.messages.empty());
        EXPECT_EQ(creation.display.device->BackBufferFormat(), c.format);
        EXPECT_EQ(creation.display.device->BackBufferWidth(), c.width);
        EXPECT_EQ(creation.display.device->BackBufferHeight(), 600u);
        // The display keeps the requested 32 bits even when the device runs at R5G6B5.
        EXPECT_EQ(creation.display.bitsPerPixel, 32);  // the chosen depth is kept
    }
}

// A window takes the desktop format, R5G6B5 here despite the 32-bit request, and the scripted
// window's 640 × 480 client size.
TEST(CreateDisplay, WindowedUsesTheDesktopFormatAndClientSize) {
    Creation creation({}, true, Format::R5G6B5);
    ASSERT_TRUE(creation.Create(true, 32));
    EXPECT_EQ(creation.display.device->BackBufferFormat(), Format::R5G6B5);
    EXPECT_EQ(creation.display.device->BackBufferWidth(), 640u);
    EXPECT_EQ(creation.display.device->BackBufferHeight(), 480u);

    gfx::PresentParameters p;
    ShowSettings settings;
    settings.waitForRetrace = true;
    // In a window, waitForRetrace is dropped and the back-buffer width is left at 0.
    ASSERT_TRUE(FillPresentParameters(*creation.system, settings, 640, 480, true, p));
    EXPECT_FALSE(p.waitForRetrace);  // no effect in a window
    EXPECT_EQ(p.backBufferWidth, 0u);
    settings.refreshRate = 75;
    // In full screen the retrace wait, the refresh rate and the width are all passed through.
    ASSERT_TRUE(FillPresentParameters(*creation.system, settings, 640, 480, false, p));
    EXPECT_TRUE(p.waitForRetrace);
    EXPECT_EQ(p.refreshRate, 75u);
    EXPECT_EQ(p.backBufferWidth, 640u);

    // With an unreadable desktop, creation fails before any device attempt and shows no message.
    Creation unreadable({}, false);
    EXPECT_FALSE(unreadable.Create(true, 32));
    EXPECT_TRUE(unreadable.messages.empty());
    EXPECT_EQ(unreadable.system->CreateDeviceCalls(), 0);
}

TEST(CreateDisplay, SetsStageAndAlphaTestDefaults) {
    // The profile's third field, 512, becomes caps.maxTextureWidth.
    Creation creation({{}, {}, 512});
    ASSERT_TRUE(creation.Create(true, 32));
    gfx::Device& device = *creation.display.device;
    EXPECT_EQ(creation.display.caps.maxTextureWidth, 512u);
    auto stage = [&](std::uint32_t s, gfx::StageState state) {
        std::uint32_t v = 0;
        device.GetTextureStageState(s, state, &v);
        return v;
    };
    const auto linear = gfx::StateValue(gfx::TextureFilter::Linear);
    for (std::uint32_t s = 0; s < gfx::StageCount; ++s) {
        EXPECT_EQ(stage(s, gfx::StageState::MinFilter), linear);
        EXPECT_EQ(stage(s, gfx::StageState::MagFilter), linear);
        EXPECT_EQ(stage(s, gfx::StageState::AddressU), gfx::StateValue(gfx::TextureAddress::Wrap));
        // Every stage filters linearly and wraps in u, but only stage 0 uses a linear mip filter.
        EXPECT_EQ(stage(s, gfx::StageState::MipFilter),
                  s == 0 ? linear : gfx::StateValue(gfx::TextureFilter::None));
    }
    std::uint32_t ref = 0, func = 0, on = 0;
    device.GetRenderState(gfx::RenderState::AlphaRef, &ref);
    device.GetRenderState(gfx::RenderState::AlphaFunc, &func);
    device.GetRenderState(gfx::RenderState::AlphaTestEnable, &on);
    // With reference 2 and GreaterEqual, only pixels with alpha 2 or more pass the alpha test.
    EXPECT_EQ(ref, 2u);
    EXPECT_EQ(func, gfx::StateValue(gfx::Compare::GreaterEqual));
    EXPECT_EQ(on, 1u);
}

TEST(CreateDisplay, StencilClearFollowsTheChosenDepthEvenAfterA16BitFallback) {
    // Attempt 4 after a 32-bit choice: the device runs at R5G6B5 with D16 while BeginFrame still
    // asks for a stencil clear; the clear of target and depth must still happen.
    Creation creation({{}, {1, 2, 3}, 4096});
    ASSERT_TRUE(creation.Create(false, 32));
    gfx::Device& device = *creation.display.device;
    ASSERT_EQ(device.BackBufferFormat(), Format::R5G6B5);
    BeginFrame(creation.display, 0xFFFFFFFF);
    // One 32-bit value per back-buffer pixel, sized from the device's width and height.
    std::vector<std::uint32_t> pixels(device.BackBufferWidth() * device.BackBufferHeight());
    device.ReadBackBuffer(pixels.data());
    // Only the colour bytes are compared, so the alpha byte the 16-bit format stores does not
    // matter.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    EndFrame(creation.display);
}

}  // namespace
}  // namespace vesk::app
