// The product editor in JUCE's own Standalone window, on the test's display with no window manager: the window
// asks the editor to fill what lies below its notice bar whenever it is given a size.

#include "tests/editor/EditorTestSupport.h"

#include "editor/RecentWindowSizes.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cmath>

using namespace hush::test;

namespace
{
    struct StandaloneWindowFixture : ::testing::Test
    {
        StandaloneWindowFixture()
        {
            tolerateXErrors();
            window = std::make_unique<juce::StandaloneFilterWindow> (
                "Hush - Sway Machine",
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                nullptr, false);
            window->setTopLeftPosition (usable.getPosition() + juce::Point<int> (100, 100));
            window->setVisible (true);
            editor = dynamic_cast<ZelkAudioProcessorEditor*> (window->getAudioProcessor()->getActiveEditor());
            settled = editor != nullptr && dispatchUntil ([this] { return editor->getPluginWindowHandler() != nullptr; });
            // Past the handler's checks after opening.
            dispatchFor (1000);
        }

        ~StandaloneWindowFixture() override { window.reset(); }

        /** Gives the window a size, as a window manager does, and lets the editor and the window settle. */
        void giveWindow (int width, int height)
        {
            window->setSize (width, height);
            dispatchFor (300);
        }

        /** The part of the window below the notice bar, where the editor sits (the editor's parent's coordinates). */
        juce::Rectangle<int> room() const
        {
            return editor->getParentComponent()->getLocalBounds().withTop (editor->getY());
        }

        ScopedTemporaryHome home;
        const juce::Rectangle<int> usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
        ZelkAudioProcessorEditor* editor = nullptr;
        bool settled = false;
    };
}

TEST_F (StandaloneWindowFixture, AGivenSizeIsKeptWithTheLargestEditorOfItsShapeBelowTheNoticeBar)
{
    ASSERT_TRUE (settled);
    const auto chrome = window->getHeight() - editor->getHeight();

    struct Case
    {
        const char* what;
        juce::Point<int> window;
        bool editorSpansTheWidth;
    };

    const Case cases[] = {
        { "taller than the panel", { 1000, 700 }, true },
        { "wider than the panel", { 1300, 330 }, false },
        { "the panel's shape at 150 %", { 1181, 480 + chrome }, true },
    };

    for (const auto& c : cases)
    {
        giveWindow (c.window.x, c.window.y);
        const auto what = juce::String (c.what) + ": " + editor->getBounds().toString() + " in " + room().toString();

        EXPECT_EQ (window->getWidth(), c.window.x) << what;
        EXPECT_EQ (window->getHeight(), c.window.y) << what;
        EXPECT_TRUE (room().contains (editor->getBounds())) << what;
        EXPECT_EQ (editor->getPosition(), room().getPosition()) << what;
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 786.0 / 320.0, 0.01) << what;

        if (c.editorSpansTheWidth)
            EXPECT_EQ (editor->getRight(), room().getRight()) << what;
        else
            EXPECT_EQ (editor->getBottom(), room().getBottom()) << what;

        // What the band beside or below the editor shows is not the window's bare background.
        EXPECT_NE (window->getBackgroundColour(),
                   juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId))
            << what;
    }

    // The editor's own size change (its resize corner, the window-size page) shapes the window round it again.
    editor->setSize (786, 320);
    dispatchFor (300);
    EXPECT_EQ (room().toString(), editor->getBounds().toString());
    EXPECT_EQ (window->getHeight(), 320 + chrome);
}

TEST_F (StandaloneWindowFixture, ASizePastTheScreenBringsTheWindowInsideItWithTheLargestEditor)
{
    ASSERT_TRUE (settled);

    giveWindow (usable.getWidth() + 500, usable.getHeight() + 300);
    dispatchFor (700);

    EXPECT_TRUE (usable.contains (window->getScreenBounds())) << window->getScreenBounds().toString();
    EXPECT_TRUE (room().contains (editor->getBounds())) << editor->getBounds().toString();
    EXPECT_TRUE (editor->getRight() == room().getRight() || editor->getBottom() == room().getBottom())
        << editor->getBounds().toString() << " in " << room().toString();
    EXPECT_TRUE (window->getWidth() == usable.getWidth() || window->getHeight() == usable.getHeight())
        << "as much of the screen as the size asked for: " << window->getBounds().toString();
}

// A window manager applies each size the toolkit asks for a moment later, and an event about the window that
// arrives meanwhile hands the toolkit the size the display server still has: the window's earlier one. The editor
// keeps its own size through it, and nothing asks for the earlier size again.
TEST_F (StandaloneWindowFixture, AnEarlierSizeReportedBeforeTheLatestRequestIsAppliedLeavesTheEditorItsSize)
{
    ASSERT_TRUE (settled);
    const auto chrome = window->getHeight() - editor->getHeight();
    const auto earlier = window->getBounds();

    editor->setSize (900, 366);
    const auto asked = window->getBounds();
    ASSERT_EQ (asked.getHeight(), 366 + chrome);

    window->setBounds (earlier);
    dispatchFor (300);
    EXPECT_EQ (editor->getBounds().withZeroOrigin().toString(), juce::String ("0 0 900 366"))
        << "the editor took the room of the window's earlier size";
    EXPECT_EQ (window->getBounds().toString(), earlier.toString());

    // The window manager applies the latest request, and nothing else comes in.
    window->setBounds (asked);
    dispatchFor (ZelkAudio::RecentWindowSizes::settleMs + 500);
    EXPECT_EQ (window->getBounds().toString(), asked.toString());
    EXPECT_EQ (room().toString(), editor->getBounds().toString());
}

// Should the window keep the earlier size (the window manager refused the latest request, or gave that size back
// itself), it is taken as any given size once the window manager has had time to answer.
TEST_F (StandaloneWindowFixture, AnEarlierSizeTheWindowKeepsIsTakenAMomentLater)
{
    ASSERT_TRUE (settled);
    const auto earlier = window->getBounds();

    editor->setSize (900, 366);
    window->setBounds (earlier);
    dispatchFor (ZelkAudio::RecentWindowSizes::settleMs + 500);

    EXPECT_EQ (window->getBounds().toString(), earlier.toString());
    EXPECT_EQ (room().toString(), editor->getBounds().toString()) << "the editor fits the window it was left in";
}
