#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ZelkAudio
{
    /** The controls of an editor that Tab and Shift-Tab go round: those the user can see and work with keys. A
        control that is hidden, has no size, lies wholly under something that takes the clicks meant for it (a
        closed cover, a dimming backdrop), or answers no key (a box whose field opens on a double-click only) is
        left out; while a page is open over the editor (the preset browser, the window-size page) the round is that
        page's controls alone. The order is the toolkit's. Message thread. */
    class KeyboardRound
    {
    public:
        /** The parts of the page open over the editor; none while no page is open. */
        using OpenPage = std::function<std::vector<juce::Component*>()>;

        explicit KeyboardRound (juce::Component& editor);

        /** Tells the round how to find the open page. */
        void setOpenPage (OpenPage finder) { openPage = std::move (finder); }

        /** The controls, in the order Tab reaches them. */
        std::vector<juce::Component*> getControls() const;

        /** The control Tab (forwards) or Shift-Tab reaches from a component: the next in the round, round again
            past the last; from the editor itself or a component outside the round, the next control of the round
            after it in the editor's order. Null when the round is empty. */
        juce::Component* step (juce::Component& from, bool forwards) const;

        /** True for a control of the round and for what lies inside one (the open field of a box). */
        bool reaches (const juce::Component& component) const;

        /** The editor's traverser: it walks the round, and a component that wants no focus and is clicked passes the
            focus up to the editor instead of handing it to a first control. */
        std::unique_ptr<juce::ComponentTraverser> createTraverser() const;

        /** The same traverser without a round, for an editor that has none (while it is being taken apart). */
        static std::unique_ptr<juce::ComponentTraverser> createTraverserWithoutRound();

        /** Whether some part of a control of the editor is seen: no other component that takes clicks lies over
            all of it. */
        static bool isSeen (const juce::Component& control, const juce::Component& editor);

    private:
        // The controls of the round among the editor's focusable components, in their order.
        std::vector<juce::Component*> controlsAmong (const std::vector<juce::Component*>& focusable) const;

        juce::Component& editor;
        OpenPage openPage;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardRound)
    };
} // namespace ZelkAudio
