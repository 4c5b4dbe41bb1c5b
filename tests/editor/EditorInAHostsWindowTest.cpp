#include "tests/editor/EditorTestSupport.h"

#include "editor/HostWindowFit.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

using namespace hush::test;

namespace
{
    // Processors made as a plug-in wrapper makes them: the wrapper type applies to the next processor built.
    struct ScopedWrapperType
    {
        explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
        ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    std::unique_ptr<HushSwayMachineAudioProcessor> processorMadeBy (juce::AudioProcessor::WrapperType type)
    {
        const ScopedWrapperType scope (type);
        return std::make_unique<HushSwayMachineAudioProcessor>();
    }

    // As JUCE's LV2 wrapper holds the editor: its size is the host's window's, handed on through the constrainer.
    struct HostSizedWrapper : juce::Component
    {
        explicit HostSizedWrapper (juce::AudioProcessorEditor& e) : editor (e)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
        }

        ~HostSizedWrapper() override { removeChildComponent (&editor); }

        void resized() override
        {
            const auto area = editor.getLocalArea (this, getLocalBounds());
            editor.setBoundsConstrained ({ area.getWidth(), area.getHeight() });
        }

        juce::AudioProcessorEditor& editor;
    };
}

// JUCE's LV2 wrapper describes the editor to hosts from a freshly built one, then, when a host opens it, takes it
// into a component of its own and sizes the host's window to it at once; the host keeps that size. Other wrappers
// let the editor size itself later, and keep the first size until the deferred step.
TEST (EditorInAWrapper, UnderLv2TheEditorIsResizableAndHasItsRememberedSizeWhenTheWrapperTakesItIn)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        const char* remembered;
        bool resizableWhenBuilt;
        juce::Point<int> sizeWhenTakenIn, sizeOnceSettled;
    };

    const Case cases[] = {
        { "LV2, first use", juce::AudioProcessor::wrapperType_LV2, nullptr, true, { 786, 320 }, { 786, 320 } },
        { "LV2, a large remembered size", juce::AudioProcessor::wrapperType_LV2, "0 0 1600 652", true, { 1600, 652 }, { 1600, 652 } },
        { "VST3, first use", juce::AudioProcessor::wrapperType_VST3, nullptr, false, { 800, 500 }, { 786, 320 } },
        { "Standalone, a remembered size", juce::AudioProcessor::wrapperType_Standalone, "0 0 1600 652", false, { 800, 500 }, { 1600, 652 } },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        auto processor = processorMadeBy (c.wrapper);

        const auto settings = ZelkAudioProcessorEditor::getWindowSettingsFile();

        if (c.remembered != nullptr)
        {
            settings.getParentDirectory().createDirectory();
            settings.replaceWithText (c.remembered);
        }

        // What the wrapper's description of the editor is made from: building it writes nothing.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        EXPECT_EQ (editor->isResizable(), c.resizableWhenBuilt) << c.what;
        EXPECT_EQ (settings.existsAsFile(), c.remembered != nullptr) << c.what;

        auto wrapper = std::make_unique<HostSizedWrapper> (*editor);
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), c.sizeWhenTakenIn) << c.what;

        auto* base = dynamic_cast<ZelkAudioProcessorEditor*> (editor.get());
        ASSERT_NE (base, nullptr);
        ASSERT_TRUE (dispatchUntil ([&] { return base->getPluginWindowHandler() != nullptr; })) << c.what;
        // The deferred steps have run once the handler's own has: it starts the worker.
        EXPECT_TRUE (dispatchUntil ([&] { return base->getPluginWindowHandler()->isThreadRunning(); })) << c.what;
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), c.sizeOnceSettled) << c.what;
        EXPECT_EQ (editor->getPosition(), juce::Point<int>()) << c.what;
        EXPECT_TRUE (editor->isResizable()) << c.what;

        wrapper.reset();
        editor.reset();
        processor.reset();
    }
}

TEST (EditorInAWrapper, UnderLv2AHostWindowOfAnotherShapeHoldsTheWholeEditor)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        juce::Point<int> hostWindow, editorSize;
    };

    // The product's base size is 786 x 320; the editor opens at 1228 x 500.
    const Case cases[] = {
        { "LV2, a wider window", juce::AudioProcessor::wrapperType_LV2, { 1500, 775 }, { 1500, 611 } },
        { "LV2, a taller window", juce::AudioProcessor::wrapperType_LV2, { 1228, 900 }, { 1228, 500 } },
        { "LV2, a narrower window", juce::AudioProcessor::wrapperType_LV2, { 900, 500 }, { 900, 366 } },
        { "LV2, a window below the smallest size", juce::AudioProcessor::wrapperType_LV2, { 200, 100 }, { 314, 128 } },
        // Other wrappers pass the host's size on as they always did.
        { "VST3, a wider window", juce::AudioProcessor::wrapperType_VST3, { 1500, 775 }, { 1904, 775 } },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        auto processor = processorMadeBy (c.wrapper);
        const auto settings = ZelkAudioProcessorEditor::getWindowSettingsFile();
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("0 0 1228 500");

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        auto wrapper = std::make_unique<HostSizedWrapper> (*editor);
        auto* base = dynamic_cast<ZelkAudioProcessorEditor*> (editor.get());
        ASSERT_NE (base, nullptr);
        ASSERT_TRUE (dispatchUntil ([&] { return base->getPluginWindowHandler() != nullptr; })) << c.what;
        dispatchUntil ([&] { return base->getPluginWindowHandler()->isThreadRunning(); });
        wrapper->setSize (editor->getWidth(), editor->getHeight());
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (1228, 500)) << c.what;

        wrapper->setSize (c.hostWindow.x, c.hostWindow.y);

        EXPECT_EQ (editor->getWidth(), c.editorSize.x) << c.what;
        EXPECT_EQ (editor->getHeight(), c.editorSize.y) << c.what;

        // Inside the host's window, or from its top left when the window is below the smallest size.
        if (c.wrapper == juce::AudioProcessor::wrapperType_LV2)
            EXPECT_TRUE (wrapper->getLocalBounds().contains (editor->getBounds().withSize (juce::jmin (editor->getWidth(), c.hostWindow.x),
                                                                                         juce::jmin (editor->getHeight(), c.hostWindow.y))))
                << c.what << ": " << editor->getBounds().toString();

        wrapper.reset();
        editor.reset();
        processor.reset();
    }
}

namespace
{
    // The product's editor, first opened, in a host's window as JUCE's LV2 wrapper holds it, once it has settled.
    struct EditorInAnLv2HostWindow
    {
        EditorInAnLv2HostWindow()
        {
            editor.reset (processor->createEditor());
            wrapper = std::make_unique<HostSizedWrapper> (*editor);
            auto* base = dynamic_cast<ZelkAudioProcessorEditor*> (editor.get());
            settled = base != nullptr && dispatchUntil ([base]
            {
                return base->getPluginWindowHandler() != nullptr && base->getPluginWindowHandler()->isThreadRunning();
            });
            // The wrapper asks the host for a window of the editor's size.
            wrapper->setSize (editor->getWidth(), editor->getHeight());
        }

        ScopedTemporaryHome home;
        std::unique_ptr<HushSwayMachineAudioProcessor> processor = processorMadeBy (juce::AudioProcessor::wrapperType_LV2);
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<HostSizedWrapper> wrapper;
        bool settled = false;
    };
}

TEST (EditorInAWrapper, UnderLv2TheEditorSpansTheHostWindowAlongTheSideThatLimitsIt)
{
    struct Case
    {
        juce::Point<int> hostWindow, editorSize;
    };

    // Windows for which the scale that fits the editor in lands a hair below a whole pixel count, or for which the
    // other side, scaled from the size the constrainer has already rounded, comes out short of the panel's shape
    // (786 x 320, rounded as the editor's own resizing rounds it).
    const Case cases[] = {
        // Taller than the panel: the width spans the window.
        { { 396, 1000 }, { 396, 161 } },
        { { 384, 1000 }, { 384, 156 } },
        { { 480, 480 }, { 480, 195 } },
        { { 501, 1002 }, { 501, 204 } },
        { { 775, 1000 }, { 775, 316 } },
        { { 1905, 1080 }, { 1905, 776 } },
        // Wider: the height spans it.
        { { 3000, 162 }, { 398, 162 } },
        { { 656, 164 }, { 403, 164 } },
        { { 1920, 206 }, { 506, 206 } },
        { { 1920, 231 }, { 567, 231 } },
        { { 338, 137 }, { 337, 137 } },
    };

    EditorInAnLv2HostWindow hosted;
    ASSERT_TRUE (hosted.settled);

    for (const auto& c : cases)
    {
        const auto expected = juce::Rectangle<int> (c.editorSize.x, c.editorSize.y).toString();

        hosted.wrapper->setSize (c.hostWindow.x, c.hostWindow.y);
        EXPECT_EQ (hosted.editor->getBounds().toString(), expected) << "in " << c.hostWindow.toString();

        // A host that then fits its window to the editor leaves the editor as it is, with no band beside it.
        hosted.wrapper->setSize (hosted.editor->getWidth(), hosted.editor->getHeight());
        EXPECT_EQ (hosted.editor->getBounds().toString(), expected) << "in a window of its own size, after "
                                                                     << c.hostWindow.toString();
    }
}

TEST (EditorInAWrapper, UnderLv2ADragOfTheResizeCornerGrowsTheEditorPastTheHostWindow)
{
    // The wrapper asks the host for a window of the editor's size whenever the editor changes size by itself: only
    // an editor that grows past the host's window can make that window larger.
    EditorInAnLv2HostWindow hosted;
    ASSERT_TRUE (hosted.settled);
    auto& editor = *hosted.editor;
    auto& wrapper = *hosted.wrapper;
    const auto opened = editor.getBounds();

    // As the wrapper's component stands in the host's window: on the desktop, with no task bar entry of its own.
    tolerateXErrors();
    wrapper.addToDesktop (0);
    wrapper.setVisible (true);
    auto* peer = wrapper.getPeer();
    ASSERT_NE (peer, nullptr);

    juce::Component* corner = nullptr;

    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;

    ASSERT_NE (corner, nullptr);
    ASSERT_TRUE (corner->isShowing());

    // Through the window, as the window system delivers them: only then does the toolkit know a button is down.
    const auto start = wrapper.getLocalPoint (corner, corner->getLocalBounds().getCentre()).toFloat();
    auto time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> where, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time++);
    };

    send (start, {});
    send (start, juce::ModifierKeys::leftButtonModifier);
    send (start + juce::Point<float> (300.0f, 120.0f), juce::ModifierKeys::leftButtonModifier);

    EXPECT_GT (editor.getWidth(), wrapper.getWidth()) << editor.getBounds().toString();
    EXPECT_GT (editor.getHeight(), wrapper.getHeight()) << editor.getBounds().toString();
    EXPECT_EQ (editor.getPosition(), juce::Point<int>());

    send (start + juce::Point<float> (300.0f, 120.0f), {});

    // Once the drag is over, a window the host sizes is filled again.
    wrapper.setSize (opened.getWidth(), opened.getHeight() + 200);
    EXPECT_EQ (editor.getBounds(), opened);
}

TEST (HostWindowFit, TheLargestSizeOfTheSameAspectInsideTheRoom)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> bounds;
        juce::Point<int> room, expected;
    };

    const juce::Point<int> minimum (314, 128);
    const Case cases[] = {
        { "inside", { 1228, 500 }, { 1300, 600 }, { 1228, 500 } },
        { "exactly the room", { 1228, 500 }, { 1228, 500 }, { 1228, 500 } },
        { "too wide", { 1904, 775 }, { 1500, 775 }, { 1500, 610 } },
        { "too tall", { 1228, 500 }, { 1500, 250 }, { 614, 250 } },
        { "past both", { 3144, 1280 }, { 1572, 1000 }, { 1572, 640 } },
        { "a room below the smallest size", { 786, 320 }, { 100, 50 }, { 314, 128 } },
        { "no room known", { 1904, 775 }, { 0, 0 }, { 1904, 775 } },
    };

    for (const auto& c : cases)
    {
        const auto result = ZelkAudio::HostWindowFit::fitted (c.bounds.withPosition (3, 4), c.room, minimum);
        EXPECT_EQ (result, juce::Rectangle<int> (3, 4, c.expected.x, c.expected.y)) << c.what;
    }
}

TEST (HostWindowFit, ASizeAFewPixelsOffThePanelsShapeStaysInsideTheRoom)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        juce::Point<int> room, expected;
    };

    // The panel's aspect, 786 / 320; sizes the constrainer left a pixel or two off it, in rooms where the scale that
    // fits them in leaves the other side's rounded length a pixel past the room.
    const Case cases[] = {
        { { 788, 320 }, { 576, 234 }, { 576, 234 } },
        { { 786, 318 }, { 576, 234 }, { 576, 234 } },
        { { 784, 320 }, { 574, 234 }, { 574, 234 } },
        { { 790, 321 }, { 1000, 234 }, { 575, 234 } },
    };

    for (const auto& c : cases)
    {
        const auto result = ZelkAudio::HostWindowFit::fitted (c.bounds, c.room, { 314, 128 }, 786.0 / 320.0);
        EXPECT_LE (result.getWidth(), c.room.x) << c.bounds.toString() << " in " << c.room.toString();
        EXPECT_LE (result.getHeight(), c.room.y) << c.bounds.toString() << " in " << c.room.toString();
        EXPECT_EQ (juce::Point<int> (result.getWidth(), result.getHeight()), c.expected)
            << c.bounds.toString() << " in " << c.room.toString();
    }
}

TEST (HostWindowFit, TheLargestSizeOfTheShapeInsideARoomWithinTheLimits)
{
    struct Case
    {
        const char* what;
        juce::Point<int> room, expected;
    };

    // The room a window of another shape leaves the editor; the panel's aspect, 786 / 320, and its limits.
    const Case cases[] = {
        { "wider than the panel", { 1300, 272 }, { 668, 272 } },
        { "taller than the panel", { 998, 542 }, { 998, 406 } },
        { "the panel's own size", { 982, 400 }, { 982, 400 } },
        { "past the largest size", { 4000, 1000 }, { 2456, 1000 } },
        { "past the largest size both ways", { 5000, 3000 }, { 3144, 1280 } },
        { "below the smallest size", { 200, 100 }, { 314, 128 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZelkAudio::HostWindowFit::largestInside (c.room, { 314, 128 }, { 3144, 1280 }, 786.0 / 320.0),
                   c.expected)
            << c.what;
}
