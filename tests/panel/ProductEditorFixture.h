#pragma once

#include "tests/editor/EditorTestSupport.h"

#include "panel/HushSwayMachineAudioProcessorEditor.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

#include <memory>

namespace hush::test
{
    /** A product processor in a home folder of its own, and the editor it makes. */
    struct ProductEditorFixture : ::testing::Test
    {
        ScopedTemporaryHome home;
        HushSwayMachineAudioProcessor processor;

        std::unique_ptr<HushSwayMachineAudioProcessorEditor> open()
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto* product = dynamic_cast<HushSwayMachineAudioProcessorEditor*> (editor.get());
            EXPECT_NE (product, nullptr);
            editor.release();
            return std::unique_ptr<HushSwayMachineAudioProcessorEditor> (product);
        }

        // An editor standing on the desktop as a host's window would hold it, once its deferred set-up has run.
        std::unique_ptr<HushSwayMachineAudioProcessorEditor> openOnTheDesktop()
        {
            tolerateXErrors();
            auto editor = open();
            editor->addToDesktop (0);
            editor->setVisible (true);
            EXPECT_TRUE (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }));
            return editor;
        }
    };

    /** The bounding box of every pixel within area (all of them by default) in which two pictures of the same size
        differ. */
    inline juce::Rectangle<int> areaThatDiffers (const juce::Image& a, const juce::Image& b,
                                                 juce::Rectangle<int> area = {})
    {
        juce::Rectangle<int> differing;
        const auto within = area.isEmpty() ? a.getBounds() : area.getIntersection (a.getBounds());

        for (int y = within.getY(); y < within.getBottom(); ++y)
            for (int x = within.getX(); x < within.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                    : differing.getUnion ({ x, y, 1, 1 });

        return differing;
    }

    /** Clicks through the window, as the window system delivers them, so that the toolkit's own focus handling
        runs: at a point of a component of the window, or at the centre of target. */
    inline void clickThroughWindow (juce::Component& window, juce::Point<int> where, int clicks = 1)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = peer->getComponent().getLocalPoint (&window, where).toFloat();
        auto time = juce::Time::currentTimeMillis();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time++);
        };

        send ({});

        for (int i = 0; i < clicks; ++i)
        {
            send (juce::ModifierKeys::leftButtonModifier);
            send ({});
        }
    }

    inline void clickThroughWindow (juce::Component& target, int clicks = 1)
    {
        auto* top = target.getTopLevelComponent();
        clickThroughWindow (*top, top->getLocalPoint (&target, target.getLocalBounds().getCentre()), clicks);
    }

    /** The editor as it draws itself now. */
    inline juce::Image pictureOf (juce::Component& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
}
