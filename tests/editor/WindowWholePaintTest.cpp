// A window that changes size is painted whole once the window system shows the new size: the toolkit itself
// paints only what the window covered before and leaves the rest to exposure events it may leave unread.

#include "tests/editor/EditorTestSupport.h"
#include "tests/platform/FakeWindowFrames.h"

#include "editor/WindowPlacement.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

#include <optional>

using namespace hush::test;
using ZelkAudio::WindowPlacement;

namespace
{
    // A window of its own on the desktop that counts the paints covering all of it, with the content a resize is
    // watched through.
    struct PaintCountingWindow : juce::Component
    {
        PaintCountingWindow()
        {
            tolerateXErrors();
            addAndMakeVisible (content);
            content.setBounds (0, 0, 400, 300);
            setBounds (200, 150, 400, 300);
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);

            // A window just shown is painted whole by the toolkit and, once more, when the display server exposes
            // it, which under load can come late: the count starts once no paint has come for a while.
            for (int paints = -1, rounds = 0; paints != wholePaints && rounds < 20; ++rounds)
            {
                paints = wholePaints;
                dispatchFor (300);
            }

            wholePaints = 0;
        }

        void paint (juce::Graphics& g) override { wholePaints += g.getClipBounds() == getLocalBounds() ? 1 : 0; }

        /** Milliseconds until the next whole paint, or nothing within limitMs. */
        std::optional<juce::int64> msUntilWholePaint (int limitMs)
        {
            const auto start = juce::Time::currentTimeMillis();

            if (! dispatchUntil ([this] { return wholePaints > 0; }, limitMs))
                return std::nullopt;

            return juce::Time::currentTimeMillis() - start;
        }

        juce::Component content;
        int wholePaints = 0;
    };

    // The toolkit's scale of the main display, set for as long as the object lives.
    struct ScopedDisplayScale
    {
        explicit ScopedDisplayScale (double scale)
        {
            auto& display = displays().displays.getReference (0);
            previous = display.scale;
            display.scale = scale;
        }

        ~ScopedDisplayScale() { displays().displays.getReference (0).scale = previous; }

        static juce::Displays& displays() { return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()); }

        double previous = 1.0;
    };
}

TEST (WindowWholePaint, AResizedWindowIsPaintedWholeOnceTheWindowSystemShowsItsSize)
{
    PaintCountingWindow counted;

    // A window manager that applies the toolkit's last resize only when told to.
    bool applied = false;
    WindowPlacement managed (std::make_unique<FakeWindowFrames> ([&applied] (juce::Rectangle<int> area)
    {
        return framedByTwm (applied ? area : area.withSizeKeepingCentre (area.getWidth() - 100, area.getHeight() - 40));
    }));

    managed.paintWholeOnceResized (counted.content);
    dispatchFor (400);
    EXPECT_EQ (counted.wholePaints, 0) << "painted before the window has its size, the part it grows by is lost";

    applied = true;
    EXPECT_TRUE (counted.msUntilWholePaint (3000).has_value());
}

TEST (WindowWholePaint, AWindowThatShowsItsSizeAtOnceIsPaintedWholeBeforeTheWaitRunsOut)
{
    // The wait for a window manager to show the new size ends after two seconds; a window that already shows it is
    // painted well before: with no window manager, whose display server resizes the window as the toolkit asks,
    // and at a display scale of 1.5, where the window manager tells the size in physical pixels.
    PaintCountingWindow counted;
    WindowPlacement unmanaged (std::make_unique<FakeWindowFrames> ([] (auto) { return std::nullopt; }));

    unmanaged.paintWholeOnceResized (counted.content);
    const auto withoutManager = counted.msUntilWholePaint (3000);
    ASSERT_TRUE (withoutManager.has_value());
    EXPECT_LT (*withoutManager, 1000) << "no window manager";

    const ScopedDisplayScale scale (1.5);
    WindowPlacement scaled (std::make_unique<FakeWindowFrames> ([] (juce::Rectangle<int> physical)
    {
        return framedByTwm (physical);
    }));

    counted.wholePaints = 0;
    scaled.paintWholeOnceResized (counted.content);
    const auto atOneAndAHalf = counted.msUntilWholePaint (3000);
    ASSERT_TRUE (atOneAndAHalf.has_value());
    EXPECT_LT (*atOneAndAHalf, 1000) << "a display scale of 1.5";
}
