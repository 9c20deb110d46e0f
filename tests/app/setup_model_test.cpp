// The setup window's rules without a screen: the mode list and its selection, the options and
// what OK leaves in the settings, on scripted adapters.
#include "app/setup_model.h"

#include <gtest/gtest.h>

namespace vesk::app {
namespace {

using gfx::Format;
using platform::DisplayMode;
using platform::ListedAdapter;
using platform::ListedDisplaySystem;

// Only the name and modes vary between adapters. The desktop mode is the same for every adapter
// built here.
ListedAdapter Adapter(std::string name, std::vector<DisplayMode> modes) {
    ListedAdapter adapter;
    adapter.description = std::move(name);
    adapter.modes = std::move(modes);
    adapter.desktop = {1920, 1080, 60, Format::X8R8G8B8};
    return adapter;
}

// Only X8R8G8B8 (32) and R5G6B5 (16) have a bit depth. Other formats give -1 and no entry text.
// The text is width "x" height, two spaces, bits "bpp", three spaces, then ":" refresh "hz".
TEST(SetupModel, BitsPerPixelAndEntryTextOfEachFormat) {
    struct Case {
        DisplayMode mode;
        int bits;
        const char* text;
    };
    const Case cases[] = {
        {{800, 600, 75, Format::X8R8G8B8}, 32, "800x600  32bpp   :75hz"},
        {{640, 480, 60, Format::R5G6B5}, 16, "640x480  16bpp   :60hz"},
        {{1024, 768, 0, Format::Other}, -1, nullptr},
        {{1024, 768, 0, Format::A8R8G8B8}, -1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitsPerPixelOfFormat(c.mode), c.bits);
        if (c.text) {
            EXPECT_EQ(ModeEntryText(c.mode), c.text);
        }
    }
}

// Modes in formats without a bit depth get no entry, so entry and mode indices differ. Entry 0 is
// mode 1 and entry 1 is mode 3. A missing entry maps to the mode count, 4.
TEST(SetupModel, SkippedFormatsShiftEntriesButOkTakesTheModeShown) {
    ListedDisplaySystem displays({Adapter("card", {
                                                      {1280, 1024, 60, Format::Other},
                                                      {1024, 768, 85, Format::X8R8G8B8},
                                                      {800, 600, 60, Format::Other},
                                                      {800, 600, 72, Format::R5G6B5},
                                                  })});
    ShowSettings settings;
    SetupModel model(displays, settings);

    EXPECT_EQ(model.ModeEntries(),
              (std::vector<std::string>{"1024x768  32bpp   :85hz", "800x600  16bpp   :72hz"}));
    EXPECT_EQ(ModeOfListEntry(displays, 0, 0), 1u);
    EXPECT_EQ(ModeOfListEntry(displays, 0, 1), 3u);
    EXPECT_EQ(ModeOfListEntry(displays, 0, 2), 4u);  // no such entry: the mode count

    // OK takes mode 3, the mode entry 1 shows, not mode 1 at the same index.
    model.SelectEntry(1);
    ASSERT_TRUE(model.Accept());
    EXPECT_EQ(settings.width, 800);
    EXPECT_EQ(settings.height, 600);
    EXPECT_EQ(settings.refreshRate, 72);
    EXPECT_EQ(settings.bitsPerPixel, 16);
    EXPECT_EQ(settings.format, Format::R5G6B5);
}

TEST(SetupModel, TheLast640By480EntryIsSelected) {
    struct Case {
        std::vector<DisplayMode> modes;
        int selected;
    };
    // The second case gives 1 because the 640×480 mode in format Other has no entry, so the 75 Hz
    // R5G6B5 entry is the last. Without a 640×480 entry, or with no modes, nothing is selected
    // (-1).
    const Case cases[] = {
        {{{800, 600, 60, Format::X8R8G8B8}, {640, 480, 60, Format::X8R8G8B8}}, 1},
        {{{640, 480, 60, Format::X8R8G8B8},
          {640, 480, 75, Format::R5G6B5},
          {640, 480, 85, Format::Other},
          {320, 240, 60, Format::X8R8G8B8}},
         1},
        {{{800, 600, 60, Format::X8R8G8B8}, {1024, 768, 60, Format::X8R8G8B8}}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        ListedDisplaySystem displays({Adapter("card", c.modes)});
        ShowSettings settings;
        SetupModel model(displays, settings);
        EXPECT_EQ(model.SelectedEntry(), c.selected);
    }
}

// With nothing selected, OK falls back to the first mode that has an entry. The 1024×768 Other
// mode is skipped, giving 800×600 at 32 bits.
TEST(SetupModel, OkWithNothingSelectedTakesTheFirstListedMode) {
    ListedDisplaySystem displays({Adapter("card", {{1024, 768, 0, Format::Other},
                                                   {800, 600, 60, Format::X8R8G8B8},
                                                   {1024, 768, 60, Format::R5G6B5}})});
    ShowSettings settings;
    SetupModel model(displays, settings);
    ASSERT_EQ(model.SelectedEntry(), -1);

    ASSERT_TRUE(model.Accept());
    EXPECT_EQ(settings.width, 800);
    EXPECT_EQ(settings.height, 600);
    EXPECT_EQ(settings.bitsPerPixel, 32);
}

// The only mode has no entry, so OK is refused and the settings stay as they were.
TEST(SetupModel, AnAdapterWithoutUsableModesRefusesOk) {
    ListedDisplaySystem displays({Adapter("odd", {{1024, 768, 60, Format::Other}})});
    ShowSettings settings;
    const ShowSettings before = settings;
    SetupModel model(displays, settings);
    EXPECT_FALSE(model.Accept());
    EXPECT_EQ(settings.width, before.width);
}

// Switching fullscreen sets retrace to match, while setting retrace leaves fullscreen alone.
// Accept writes whatever the last values are.
TEST(SetupModel, FullscreenDrivesRetraceWhichStaysFreeToChange) {
    ListedDisplaySystem displays({Adapter("card", {{640, 480, 60, Format::X8R8G8B8}})});
    ShowSettings settings;
    SetupModel model(displays, settings);
    EXPECT_FALSE(model.BackgroundMode());
    EXPECT_TRUE(model.Fullscreen());
    EXPECT_TRUE(model.WaitForRetrace());

    model.SetFullscreen(false);
    EXPECT_FALSE(model.WaitForRetrace());
    model.SetWaitForRetrace(true);
    EXPECT_TRUE(model.WaitForRetrace());
    EXPECT_FALSE(model.Fullscreen());
    model.SetFullscreen(true);
    EXPECT_TRUE(model.WaitForRetrace());
    model.SetWaitForRetrace(false);
    model.SetBackgroundMode(true);

    ASSERT_TRUE(model.Accept());
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.waitForRetrace);
    EXPECT_TRUE(settings.backgroundMode);
}

TEST(SetupModel, ChangingTheAdapterRebuildsTheListAndReselects) {
    ListedDisplaySystem displays(
        {Adapter("first", {{640, 480, 60, Format::X8R8G8B8}, {800, 600, 60, Format::X8R8G8B8}}),
         Adapter("second", {{1280, 720, 60, Format::X8R8G8B8},
                            {1024, 768, 60, Format::R5G6B5},
                            {640, 480, 75, Format::R5G6B5}})});
    ShowSettings settings;
    SetupModel model(displays, settings);
    EXPECT_EQ(model.AdapterNames(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(model.SelectedAdapter(), 0);
    model.SelectEntry(1);

    // Choosing an adapter writes settings.adapter at once, before OK. The list is rebuilt from
    // that adapter's modes, and the selection moves to its last 640×480 entry (2), dropping the
    // earlier entry 1.
    model.SelectAdapter(1);
    EXPECT_EQ(settings.adapter, 1u);
    EXPECT_EQ(model.ModeEntries().size(), 3u);
    EXPECT_EQ(model.SelectedEntry(), 2);
    ASSERT_TRUE(model.Accept());
    EXPECT_EQ(settings.refreshRate, 75);
    EXPECT_EQ(settings.bitsPerPixel, 16);
}

}  // namespace
}  // namespace vesk::app
