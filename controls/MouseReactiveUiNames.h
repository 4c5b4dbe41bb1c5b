#pragma once

#include "ThreadSafeComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace ZelkAudio
{
    /** A transparent overlay that writes the names of registered controls where its owner places them, and fades a
        name to its hover colour while the pointer is over its control or one of the control's companions. It
        learns of hovering through the controls' hover callbacks and takes no mouse events itself. The main panel
        lays several over its controls. */
    class MouseReactiveUiNames : public juce::Component,
                                 public juce::Timer
    {
    public:
        MouseReactiveUiNames();
        ~MouseReactiveUiNames() override;

        /** Registers a control. An empty name stands for the control's own name; hovering any member of group
            counts as hovering the control. */
        void addComponent (ThreadSafeComponent* component,
                           juce::String name,
                           bool reactToHover,
                           const juce::Array<ThreadSafeComponent*>& group);

        /** Where (the centre of its first line) and in which font a registered control's name is written; a group
            member stands for its control. Unknown controls are ignored. */
        void setNamePlacement (ThreadSafeComponent* component, juce::Point<int> position, const juce::Font& font);

        /** Replaces the three name colours. */
        void setColours (juce::Colour hover, juce::Colour normal, juce::Colour disabled);

        void paint (juce::Graphics& g) override;
        void timerCallback() override;

        /** The highlight amount of the entry of a control, 0 to 1; -1 for an unknown control. */
        float getHoverAmount (ThreadSafeComponent* component) const;

        /** Change of a highlight per timer tick. */
        float fadeStep = 0.2f;
        juce::Colour hoverColour { 0xffffffff };
        juce::Colour normalColour { 0xddffffff };
        juce::Colour disabledColour { 0x99000000 };

    private:
        /** The hover callback this overlay appends to a control; recognisable by its type and owner, so the
            overlay can take it back. */
        struct HoverForwarder
        {
            SafePointer<MouseReactiveUiNames> overlay;
            const MouseReactiveUiNames* owner;
            const ThreadSafeComponent* control;

            void operator() (bool isOver) const;
        };

        void appendHoverCallback (ThreadSafeComponent* control);
        int findEntry (const ThreadSafeComponent* component) const;
        void hoverChanged (const ThreadSafeComponent* component, bool isOver);

        juce::Array<ThreadSafeComponent*> components;
        // The controls belong to someone else; a control deleted before this overlay is skipped, not read.
        juce::Array<juce::Component::SafePointer<juce::Component>> componentWatchers;
        juce::Array<bool> watched;
        juce::Array<std::pair<ThreadSafeComponent*, ThreadSafeComponent*>> groupMembers;
        juce::StringArray names;
        juce::Array<juce::Point<int>> namePositions;
        juce::Array<juce::Font> nameFonts;
        juce::Array<bool> reactsToHover;
        juce::Array<float> hoverAmounts;
        juce::Array<bool> hoverTargets;
        juce::Array<bool> fading;
        // Every control given a hover callback, watched, so the destructor takes the callbacks off live ones only.
        juce::Array<ThreadSafeComponent*> callbackHolders;
        juce::Array<juce::Component::SafePointer<juce::Component>> callbackHolderWatchers;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseReactiveUiNames)
    };
} // namespace ZelkAudio
