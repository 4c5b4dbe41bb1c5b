#pragma once

#include "platform/WindowFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace hush::test
{
    /** Answers for the window system: `answer` is given the window's area as the toolkit has it (physical pixels,
        from the native handle's component) and says what the window manager did; it counts the questions. */
    class FakeWindowFrames : public ZelkAudio::WindowFrames
    {
    public:
        using Answer = std::function<std::optional<Placement> (juce::Rectangle<int> window)>;

        explicit FakeWindowFrames (Answer a, int* questionsAsked = nullptr)
            : answer (std::move (a)), questions (questionsAsked) {}

        std::optional<Placement> find (void* nativeWindow) override
        {
            if (questions != nullptr)
                ++*questions;

            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                if (auto* p = juce::ComponentPeer::getPeer (i); p != nullptr && p->getNativeHandle() == nativeWindow)
                    return answer (juce::Desktop::getInstance().getDisplays().logicalToPhysical (p->getBounds()));

            return {};
        }

    private:
        Answer answer;
        int* questions;
    };

    /** The answer for a window in a frame with a title bar of 27 pixels and a border of 2, as twm draws it, of
        which only the origin is known. */
    inline std::optional<ZelkAudio::WindowFrames::Placement> framedByTwm (juce::Rectangle<int> window)
    {
        return ZelkAudio::WindowFrames::Placement { window, window.getPosition() - juce::Point<int> (2, 27) };
    }
}
