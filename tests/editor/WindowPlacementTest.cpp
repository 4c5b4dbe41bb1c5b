#include "tests/editor/EditorTestSupport.h"
#include "tests/platform/FakeWindowFrames.h"

#include "editor/PluginWindowHandler.h"
#include "editor/WindowPlacement.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

using namespace hush::test;
using ZelkAudio::WindowPlacement;
using Placement = ZelkAudio::WindowFrames::Placement;

TEST (WindowPlacementArithmetic, RequestsNameTheFramesPlaceAndKeepItOnTheScreen)
{
    struct Case
    {
        const char* what;
        Placement placement;
        juce::Rectangle<int> usable;
        juce::Point<int> toolkitFrame, expected;
    };

    const juce::Rectangle<int> screen (0, 0, 1600, 1000), belowAPanel (0, 30, 1600, 970), none;

    const Case cases[] = {
        { "no frame", { { 300, 200, 800, 400 }, { 300, 200 } }, none, {}, { 300, 200 } },
        { "a frame the toolkit does not know of", { { 302, 229, 800, 400 }, { 300, 200 } }, none, {}, { 300, 200 } },
        { "a frame the toolkit takes off itself", { { 301, 220, 800, 400 }, { 300, 200 } }, none, { 1, 20 }, { 301, 220 } },
        { "inside the screen", { { 302, 229, 800, 400 }, { 300, 200 } }, screen, {}, { 300, 200 } },
        { "past the right and the bottom", { { 1000, 800, 800, 400 }, { 998, 771 } }, screen, {}, { 798, 571 } },
        { "the title bar above the top", { { 100, 10, 800, 400 }, { 98, -17 } }, screen, {}, { 98, 0 } },
        { "larger than the screen", { { -50, -20, 1700, 1100 }, { -52, -47 } }, screen, {}, { 0, 0 } },
        { "under a panel at the top", { { 300, 40, 800, 400 }, { 298, 13 } }, belowAPanel, {}, { 298, 30 } },
        { "past the corner, frame known to the toolkit", { { 1000, 800, 800, 400 }, { 999, 780 } }, screen, { 1, 20 }, { 800, 600 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WindowPlacement::toolkitPositionFor (c.placement, c.usable, c.toolkitFrame), c.expected) << c.what;
}

namespace
{
    struct PlainEditor : juce::AudioProcessorEditor
    {
        explicit PlainEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (786, 320); }
    };

    // The product's editor in a window of its own with our own title bar, as the Standalone shows it.
    struct EditorInItsOwnWindow
    {
        explicit EditorInItsOwnWindow (int buttons)
            : documentWindow ("placement", juce::Colours::black, buttons)
        {
            documentWindow.setUsingNativeTitleBar (false);
            documentWindow.setContentNonOwned (&productEditor, true);
        }

        ~EditorInItsOwnWindow() { documentWindow.clearContentComponent(); }

        HushSwayMachineAudioProcessor processor;
        PlainEditor productEditor { processor };
        juce::DocumentWindow documentWindow;
    };

    struct WindowPlacementFixture : ::testing::Test
    {
        WindowPlacementFixture()
        {
            tolerateXErrors();
            window.addChildComponent (editor);
            editor.setBounds (0, 0, 400, 300);
        }

        void showWindowAt (int x, int y)
        {
            window.setBounds (x, y, 400, 300);
            // As the Standalone's window stands on the desktop: a window of its own, with a task bar entry.
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);
            dispatchFor (50);
        }

        juce::Rectangle<int> usableArea() const
        {
            return juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds())->userArea;
        }

        juce::Component window, editor;
        int questions = 0;
    };
}

TEST_F (WindowPlacementFixture, BeforeAResizeTheWindowIsMovedToWhereItsFrameStands)
{
    showWindowAt (200, 150);
    WindowPlacement placement (std::make_unique<FakeWindowFrames> (framedByTwm));

    placement.holdPosition (editor);

    EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (198, 123));
}

TEST_F (WindowPlacementFixture, WindowsOfOthersAndUnmanagedWindowsStayWhereTheyAre)
{
    showWindowAt (200, 150);
    const auto usable = usableArea();

    // Editors in a host's window, each reaching past the screen, where a window of our own would be brought back,
    // and each said to have a frame: the editor put there as it is, and the editor inside a wrapper's component
    // that was put there (as JUCE's LV2 wrapper does), even when the wrapper's component sits well inside.
    struct Case
    {
        const char* what;
        bool wrapped;
        juce::Rectangle<int> bounds;
    };

    const Case cases[] = {
        { "the editor is its own top level", false, { usable.getRight() - 100, usable.getY() + 5, 200, 100 } },
        { "a wrapper holds the editor, past the screen", true, { usable.getRight() - 100, usable.getY() + 5, 200, 100 } },
        { "a wrapper holds the editor, inside the screen", true, { usable.getX() + 320, usable.getY() + 200, 200, 100 } },
    };

    for (const auto& c : cases)
    {
        juce::Component wrapper, wrappedEditor;
        auto& topLevel = c.wrapped ? wrapper : wrappedEditor;

        if (c.wrapped)
        {
            wrapper.addAndMakeVisible (wrappedEditor);
            wrappedEditor.setBounds (c.bounds.withZeroOrigin());
        }

        topLevel.setBounds (c.bounds);
        topLevel.addToDesktop (0);
        topLevel.setVisible (true);
        dispatchFor (50);

        int asked = 0;
        WindowPlacement embedded (std::make_unique<FakeWindowFrames> (framedByTwm, &asked));
        embedded.holdPosition (wrappedEditor);
        embedded.keepOnScreen (wrappedEditor);
        // Long enough for several of the checks that follow a window of our own until its frame is known.
        dispatchFor (300);

        EXPECT_EQ (asked, 0) << c.what;
        EXPECT_EQ (topLevel.getScreenPosition(), c.bounds.getPosition()) << c.what;

        if (c.wrapped)
            EXPECT_EQ (wrappedEditor.getBounds(), c.bounds.withZeroOrigin()) << c.what;
    }

    WindowPlacement unmanaged (std::make_unique<FakeWindowFrames> ([] (auto) { return std::nullopt; }, &questions));
    unmanaged.holdPosition (editor);
    EXPECT_EQ (questions, 1);
    EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (200, 150));
}

TEST_F (WindowPlacementFixture, KeepingOnScreenWaitsForTheWindowManagersFrame)
{
    showWindowAt (100, 0);
    const auto usable = usableArea();
    window.setTopLeftPosition (usable.getRight() - 100, usable.getY() + 5);

    // The window manager takes the window over only after a few questions.
    WindowPlacement placement (std::make_unique<FakeWindowFrames> ([this] (juce::Rectangle<int> area)
    {
        return questions > 3 ? framedByTwm (area) : std::nullopt;
    }, &questions));

    placement.keepOnScreen (editor);

    // At once inside the screen as far as the window itself goes; the title bar above it is still off the top.
    EXPECT_TRUE (usable.contains (window.getScreenBounds())) << window.getScreenBounds().toString();
    EXPECT_EQ (window.getY(), usable.getY() + 5);

    // Then the request names the place for the frame that brings its title bar down to the top of the area (the
    // window manager puts the window 27 pixels below it).
    ASSERT_TRUE (dispatchUntil ([&] { return window.getY() != usable.getY() + 5; }, 3000));
    EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (usable.getRight() - 402, usable.getY()));
}

TEST_F (WindowPlacementFixture, ARememberedSizeThatReachesPastTheScreenOpensTheWindowInsideIt)
{
    ScopedTemporaryHome home;
    EditorInItsOwnWindow own (0);
    auto& productEditor = own.productEditor;
    auto& documentWindow = own.documentWindow;
    documentWindow.setVisible (true);

    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    documentWindow.setTopLeftPosition (usable.getRight() - 300, usable.getBottom() - 200);

    const auto settings = ZelkAudioProcessorEditor::getWindowSettingsFile();
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("0 0 1179 480");

    auto handler = std::make_unique<ZelkAudio::PluginWindowHandler> (
        productEditor, settings, 786, 320, true, true, 0.4, 4.0,
        std::make_unique<FakeWindowFrames> ([] (auto) { return std::nullopt; }));
    dispatchFor (100);

    EXPECT_EQ (productEditor.getWidth(), juce::jmin (1179, usable.getWidth()));
    EXPECT_TRUE (usable.contains (documentWindow.getScreenBounds())) << documentWindow.getScreenBounds().toString();

    handler.reset();
}

TEST_F (WindowPlacementFixture, ASizeLargerThanTheScreenOpensShrunkToItsAspectWithItsFrameOnTheScreen)
{
    ScopedTemporaryHome home;
    EditorInItsOwnWindow own (juce::DocumentWindow::closeButton);
    auto& productEditor = own.productEditor;
    auto& documentWindow = own.documentWindow;
    documentWindow.setTopLeftPosition (200, 150);
    documentWindow.setVisible (true);

    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto settings = ZelkAudioProcessorEditor::getWindowSettingsFile();
    settings.getParentDirectory().createDirectory();
    const juce::String stored ("0 0 3144 1280");
    settings.replaceWithText (stored);

    // A frame of twm's kind (a title bar of 27 pixels and a border of 2 all round) that the window manager puts
    // round the window only after a few questions, as it takes a new window over a moment after it appears.
    // Nothing here moves the window by its frame as a window manager does: its position is where the frame starts.
    int questions = 0;
    const auto frameOf = [] (juce::Rectangle<int> window) { return juce::BorderSize<int> (27, 2, 2, 2).addedTo (window); };
    const auto requestedFrameOf = [] (juce::Rectangle<int> window) { return window.withSize (window.getWidth() + 4, window.getHeight() + 29); };
    auto handler = std::make_unique<ZelkAudio::PluginWindowHandler> (
        productEditor, settings, 786, 320, true, true, 0.4, 4.0,
        std::make_unique<FakeWindowFrames> ([&questions, frameOf] (juce::Rectangle<int> window) -> std::optional<Placement>
        {
            if (questions < 6)
                return std::nullopt;

            return Placement { window, window.getPosition() - juce::Point<int> (2, 27), frameOf (window) };
        }, &questions));

    const auto frameOnScreen = [&] { return usable.contains (requestedFrameOf (documentWindow.getScreenBounds())); };
    ASSERT_TRUE (dispatchUntil ([&] { return questions >= 6 && frameOnScreen(); }, 5000))
        << documentWindow.getScreenBounds().toString() << " in " << usable.toString();
    dispatchFor (200);
    EXPECT_TRUE (frameOnScreen()) << documentWindow.getScreenBounds().toString();

    // The panel's aspect, as large as the screen allows along one side.
    EXPECT_NEAR ((double) productEditor.getWidth() / productEditor.getHeight(), 786.0 / 320.0, 0.01)
        << productEditor.getBounds().toString();
    const auto frame = requestedFrameOf (documentWindow.getScreenBounds());
    EXPECT_TRUE (frame.getWidth() >= usable.getWidth() - 3 || frame.getHeight() >= usable.getHeight() - 3)
        << frame.toString() << " in " << usable.toString();

    // The size chosen stays the one remembered, from the worker and from an immediate save alike.
    handler->timerCallback();
    ASSERT_TRUE (dispatchUntil ([&] { return settings.loadFileAsString() != stored; }));
    EXPECT_TRUE (settings.loadFileAsString().endsWith (" 3144 1280")) << settings.loadFileAsString();
    handler->applySize (2358, 960);
    handler->saveBoundsNow();
    EXPECT_TRUE (settings.loadFileAsString().endsWith (" 2358 960")) << settings.loadFileAsString();

    // A size the user gives it afterwards is remembered as it is.
    productEditor.setSize (900, 366);
    handler->timerCallback();
    EXPECT_TRUE (dispatchUntil ([&] { return settings.loadFileAsString().endsWith (" 900 366"); }))
        << settings.loadFileAsString();

    handler.reset();
}

TEST_F (WindowPlacementFixture, DraggingTheWindowLargerStopsAtTheEdgeOfTheScreenWithItsAspect)
{
    ScopedTemporaryHome home;
    EditorInItsOwnWindow own (juce::DocumentWindow::closeButton);
    auto& productEditor = own.productEditor;
    auto& documentWindow = own.documentWindow;
    documentWindow.setTopLeftPosition (200, 150);
    documentWindow.setVisible (true);

    // A frame of twm's kind round the window.
    ZelkAudio::PluginWindowHandler handler (
        productEditor, ZelkAudioProcessorEditor::getWindowSettingsFile(), 786, 320, true, true, 0.4, 4.0,
        std::make_unique<FakeWindowFrames> ([] (juce::Rectangle<int> window)
        {
            return Placement { window, window.getPosition() - juce::Point<int> (2, 27),
                               juce::BorderSize<int> (27, 2, 2, 2).addedTo (window) };
        }));
    dispatchFor (100);
    productEditor.setSize (786, 320);
    documentWindow.setTopLeftPosition (200, 150);

    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    auto* constrainer = productEditor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    const auto aspect = [] (juce::Rectangle<int> r) { return (double) r.getWidth() / r.getHeight(); };
    const auto withTwmFrame = [] (juce::Rectangle<int> r) { return juce::BorderSize<int> (27, 2, 2, 2).addedTo (r); };

    // The resize corner, dragged far past the bottom right of the screen.
    constrainer->setBoundsForComponent (&productEditor, productEditor.getBounds().withSize (3000, 1221),
                                        false, false, true, true);
    const auto window = withTwmFrame (documentWindow.getScreenBounds());
    EXPECT_TRUE (usable.contains (window)) << window.toString() << " in " << usable.toString();
    EXPECT_TRUE (window.getRight() >= usable.getRight() - 3 || window.getBottom() >= usable.getBottom() - 3)
        << "as large as the screen allows: " << window.toString();
    EXPECT_NEAR (aspect (productEditor.getBounds()), 786.0 / 320.0, 0.01) << productEditor.getBounds().toString();
    EXPECT_EQ (documentWindow.getScreenPosition(), juce::Point<int> (200, 150)) << "the window's corner stays";

    // The left and top border, dragged past the top left: the right and bottom edges stay.
    const auto editorOnScreen = productEditor.getScreenBounds();
    auto dragged = editorOnScreen.withLeft (usable.getX() - 500).withTop (usable.getY() - 300);
    constrainer->checkBounds (dragged, editorOnScreen, {}, true, true, false, false);
    EXPECT_EQ (dragged.getBottomRight(), editorOnScreen.getBottomRight());
    EXPECT_GE (dragged.getY() - (productEditor.getScreenY() - documentWindow.getScreenY()) - 27, usable.getY() - 1)
        << dragged.toString();
    EXPECT_NEAR (aspect (dragged), 786.0 / 320.0, 0.01) << dragged.toString();

    // Shrinking is never held back, whatever the screen.
    auto smaller = productEditor.getBounds().withSize (393, 160);
    constrainer->checkBounds (smaller, productEditor.getBounds(), {}, false, false, true, true);
    EXPECT_EQ (smaller.getWidth(), 393);

}

namespace
{
    // The product editor in its own window, with a frame of twm's kind round it (a title bar of 27 pixels and a
    // border of 2), kept on its screen by its window handler.
    struct FramedEditorWindow
    {
        FramedEditorWindow()
        {
            own.documentWindow.setTopLeftPosition (200, 150);
            own.documentWindow.setVisible (true);
            dispatchFor (100);
        }

        ~FramedEditorWindow() { handler.reset(); }

        // The window's frame on the screen for the editor standing at editorOnScreen.
        juce::Rectangle<int> frameFor (juce::Rectangle<int> editorOnScreen) const
        {
            const auto window = own.documentWindow.getScreenBounds(), editor = own.productEditor.getScreenBounds();
            const juce::BorderSize<int> aroundEditor (editor.getY() - window.getY(), editor.getX() - window.getX(),
                                                      window.getBottom() - editor.getBottom(),
                                                      window.getRight() - editor.getRight());
            return twmFrame.addedTo (aroundEditor.addedTo (editorOnScreen));
        }

        // Puts the editor at its base size with its window's frame at that position.
        void placeFrameAt (juce::Point<int> position)
        {
            own.productEditor.setSize (786, 320);
            const auto frame = frameFor (own.productEditor.getScreenBounds());
            own.documentWindow.setTopLeftPosition (own.documentWindow.getScreenPosition() + position - frame.getPosition());
        }

        /** The bounds a drag asks for, as the constrainer leaves them. */
        juce::Rectangle<int> drag (juce::Rectangle<int> asked, bool top, bool left, bool bottom, bool right)
        {
            auto bounds = asked;
            own.productEditor.getConstrainer()->checkBounds (bounds, own.productEditor.getScreenBounds(), {}, top, left,
                                                              bottom, right);
            return bounds;
        }

        static inline const juce::BorderSize<int> twmFrame { 27, 2, 2, 2 };
        ScopedTemporaryHome home;
        EditorInItsOwnWindow own { juce::DocumentWindow::closeButton };
        std::unique_ptr<ZelkAudio::PluginWindowHandler> handler = std::make_unique<ZelkAudio::PluginWindowHandler> (
            own.productEditor, ZelkAudioProcessorEditor::getWindowSettingsFile(), 786, 320, true, true, 0.4, 4.0,
            std::make_unique<FakeWindowFrames> ([] (juce::Rectangle<int> window)
            {
                return Placement { window, window.getPosition() - juce::Point<int> (2, 27), twmFrame.addedTo (window) };
            }));
    };
}

TEST_F (WindowPlacementFixture, EachBorderAndCornerDraggedPastTheScreenStopsAtItsEdgeWithTheAspect)
{
    FramedEditorWindow framed;
    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Drag
    {
        const char* what;
        bool top, left, bottom, right;
    };

    const Drag drags[] = {
        { "top border", true, false, false, false },       { "bottom border", false, false, true, false },
        { "left border", false, true, false, false },      { "right border", false, false, false, true },
        { "top-left corner", true, true, false, false },   { "top-right corner", true, false, false, true },
        { "bottom-left corner", false, true, true, false }, { "bottom-right corner", false, false, true, true },
    };

    for (const auto& d : drags)
    {
        // In the middle of the screen, so that the other side's growth by the aspect reaches past it too.
        framed.placeFrameAt (usable.getCentre() - juce::Point<int> (400, 200));
        const auto before = framed.own.productEditor.getScreenBounds();
        const int far = 3000;
        auto asked = before;

        if (d.top) asked.setTop (usable.getY() - far);
        if (d.left) asked.setLeft (usable.getX() - far);
        if (d.bottom) asked.setBottom (usable.getBottom() + far);
        if (d.right) asked.setRight (usable.getRight() + far);

        const auto dragged = framed.drag (asked, d.top, d.left, d.bottom, d.right);
        const auto frame = framed.frameFor (dragged);

        EXPECT_TRUE (usable.contains (frame)) << d.what << ": " << frame.toString() << " in " << usable.toString();
        EXPECT_NEAR ((double) dragged.getWidth() / dragged.getHeight(), 786.0 / 320.0, 0.01) << d.what << ": "
                                                                                             << dragged.toString();
        EXPECT_GT (dragged.getWidth(), before.getWidth()) << d.what;
        EXPECT_TRUE (frame.getX() <= usable.getX() + 3 || frame.getY() <= usable.getY() + 3
                     || frame.getRight() >= usable.getRight() - 3 || frame.getBottom() >= usable.getBottom() - 3)
            << d.what << ": as large as the screen allows: " << frame.toString();

        // The edges across from those dragged stay.
        if (d.top) EXPECT_EQ (dragged.getBottom(), before.getBottom()) << d.what;
        if (d.bottom) EXPECT_EQ (dragged.getY(), before.getY()) << d.what;
        if (d.left) EXPECT_EQ (dragged.getRight(), before.getRight()) << d.what;
        if (d.right) EXPECT_EQ (dragged.getX(), before.getX()) << d.what;
    }
}

TEST_F (WindowPlacementFixture, ARequestThatDragsNoEdgeKeepsThePositionItAsksFor)
{
    // The Standalone puts its editor below its "audio input is muted" bar by asking for a place further down and a
    // size at once; no edge is dragged. Sizes past the screen are fitted to it, the place stays.
    FramedEditorWindow framed;
    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    framed.placeFrameAt (usable.getPosition() + juce::Point<int> (40, 40));
    const auto before = framed.own.productEditor.getScreenBounds();

    for (const auto& size : { juce::Point<int> (786, 320), juce::Point<int> (usable.getWidth() * 2, usable.getHeight() * 2) })
    {
        const auto asked = before.translated (0, 30).withSize (size.x, size.y);
        const auto placed = framed.drag (asked, false, false, false, false);

        EXPECT_EQ (placed.getPosition(), asked.getPosition()) << asked.toString() << " gave " << placed.toString();
        EXPECT_TRUE (usable.contains (framed.frameFor (placed))) << placed.toString();
    }
}

TEST_F (WindowPlacementFixture, AWindowPastItsScreenKeepsItsSizeOnADragThatWidensIt)
{
    // Moved by its title bar until 200 pixels of its frame stand past the right edge of the screen.
    FramedEditorWindow framed;
    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto frameWidth = framed.frameFor (framed.own.productEditor.getScreenBounds()).getWidth();
    framed.placeFrameAt ({ usable.getRight() - frameWidth + 200, usable.getCentreY() - 200 });

    const auto before = framed.own.productEditor.getScreenBounds();

    for (const auto& [what, top, left, bottom, right] : { std::tuple ("right border", false, false, false, true),
                                                          std::tuple ("bottom border", false, false, true, false),
                                                          std::tuple ("bottom-right corner", false, false, true, true) })
    {
        const auto asked = before.withTrimmedRight (right ? -1 : 0).withTrimmedBottom (bottom ? -1 : 0);
        const auto dragged = framed.drag (asked, top, left, bottom, right);

        EXPECT_LE (dragged.getWidth(), before.getWidth()) << what;
        EXPECT_GE (dragged.getWidth(), before.getWidth() - 3) << what << ": shrunk at once to the room left: "
                                                               << dragged.toString();
        EXPECT_EQ (dragged.getPosition(), before.getPosition()) << what << ": " << dragged.toString();
    }
}

TEST_F (WindowPlacementFixture, AnEditorInAHostsWindowTakesEverySizeItsLimitsAllow)
{
    ScopedTemporaryHome home;
    HushSwayMachineAudioProcessor processor;
    PlainEditor productEditor (processor);
    productEditor.setTopLeftPosition (200, 150);
    productEditor.addToDesktop (0);
    productEditor.setVisible (true);

    ZelkAudio::PluginWindowHandler handler (
        productEditor, ZelkAudioProcessorEditor::getWindowSettingsFile(), 786, 320, true, true, 0.4, 4.0,
        std::make_unique<FakeWindowFrames> ([] (auto) { return std::nullopt; }));
    dispatchFor (50);

    // The host asks for its own window's size; it keeps that window on its screen.
    auto asked = productEditor.getBounds().withSize (3144, 1280);
    productEditor.getConstrainer()->checkBounds (asked, productEditor.getBounds(), {}, false, false, true, true);
    EXPECT_EQ (asked.getWidth(), 3144);
}
