/*
 * An overlay that paints the names of registered controls and fades each name between its normal
 * and hover colours. addComponent adds one element to every per-entry array, so a single index
 * ties together a control, its name, placement, font and hover state; it also installs
 * HoverForwarder callbacks on the control and on its group members. A callback maps the calling
 * control back to its entry through findEntry, sets the hover target and starts the timer.
 * timerCallback steps each highlight toward its target and stops the timer once nothing is fading.
 * paint reads the arrays, and the destructor takes its forwarders back off controls that still
 * exist.
 */
#include "MouseReactiveUiNames.h"

namespace ZelkAudio
{
    MouseReactiveUiNames::MouseReactiveUiNames()
    {
        // Clicks pass through to the controls underneath; hovering is learned only through their
        // callbacks.
        setInterceptsMouseClicks (false, false);
    }

    MouseReactiveUiNames::~MouseReactiveUiNames()
    {
        stopTimer();

        // The controls usually outlive this overlay (they belong to the editor, the overlay to a panel): leave
        // nothing of it in their callback lists.
        for (int i = 0; i < callbackHolders.size(); ++i)
        {
            // Callbacks on controls that have since been deleted are skipped, because their lists
            // are gone with them.
            if (callbackHolderWatchers.getReference (i) == nullptr)
                continue;

            callbackHolders[i]->hoverCallbacks.removeIf ([this] (const auto& callback)
            {
                // Only forwarders owned by this overlay are removed, so another overlay's
                // forwarders on the same control stay in place.
                const auto* forwarder = callback.template target<HoverForwarder>();
                return forwarder != nullptr && forwarder->owner == this;
            });
        }
    }

    void MouseReactiveUiNames::HoverForwarder::operator() (bool isOver) const
    {
        // A control the overlay could not watch may still call after the overlay is gone.
        if (overlay != nullptr)
            overlay->hoverChanged (control, isOver);
    }

    void MouseReactiveUiNames::appendHoverCallback (ThreadSafeComponent* control)
    {
        // The SafePointer lets a late callback see that the overlay is gone. owner is only
        // compared, never dereferenced. Registering a control twice appends a second forwarder.
        control->hoverCallbacks.add (HoverForwarder { SafePointer<MouseReactiveUiNames> (this), this, control });

        // Only controls that are juce::Component can be watched, so only those are recorded for
        // removal in the destructor.
        if (auto* asComponent = dynamic_cast<juce::Component*> (control))
        {
            callbackHolders.add (control);
            callbackHolderWatchers.add (asComponent);
        }
    }

    void MouseReactiveUiNames::addComponent (ThreadSafeComponent* component,
                                             juce::String name,
                                             bool reactToHover,
                                             const juce::Array<ThreadSafeComponent*>& group)
    {
        if (component == nullptr)
            return;

        if (reactToHover)
            appendHoverCallback (component);

        // Each call adds exactly one element to every per-entry array. Adding to some arrays and
        // not the others would misalign paint and timerCallback.
        components.add (component);
        auto* asComponent = dynamic_cast<juce::Component*> (component);
        componentWatchers.add (asComponent);
        // A control that is not a juce::Component cannot be checked for deletion, so paint draws
        // it unconditionally.
        watched.add (asComponent != nullptr);

        for (auto* member : group)
        {
            if (member == nullptr)
                continue;

            groupMembers.add ({ component, member });

            if (reactToHover)
                appendHoverCallback (member);
        }

        names.add (name.isEmpty() ? component->getNameThreadSafe() : name);
        namePositions.add ({});
        // Until setNamePlacement is called, the name sits at (0, 0) in a 16-point font.
        nameFonts.add (juce::Font (16.0f));
        reactsToHover.add (reactToHover);
        hoverAmounts.add (0.0f);
        hoverTargets.add (false);
        fading.add (false);
    }

    int MouseReactiveUiNames::findEntry (const ThreadSafeComponent* component) const
    {
        // A direct registration takes precedence over group membership.
        const int direct = components.indexOf (const_cast<ThreadSafeComponent*> (component));

        if (direct >= 0)
            return direct;

        int found = -1;

        // A member listed in several groups belongs to the last one registered.
        for (const auto& pair : groupMembers)
            if (pair.second == component)
                found = components.indexOf (pair.first);

        return found;
    }

    void MouseReactiveUiNames::hoverChanged (const ThreadSafeComponent* component, bool isOver)
    {
        const int entry = findEntry (component);

        if (entry < 0)
            return;

        // Only the target changes here; the highlight amount itself moves on timer ticks.
        hoverTargets.set (entry, isOver);
        fading.set (entry, true);

        // At 33 ms per tick and a fadeStep of 0.2, a full fade takes five ticks, about 165 ms.
        if (! isTimerRunning())
            startTimer (33);
    }

    void MouseReactiveUiNames::setNamePlacement (ThreadSafeComponent* component,
                                                 juce::Point<int> position,
                                                 const juce::Font& font)
    {
        const int entry = findEntry (component);

        if (entry >= 0)
        {
            namePositions.set (entry, position);
            nameFonts.set (entry, font);
        }

        // The overlay repaints even when the control is unknown.
        repaint();
    }

    void MouseReactiveUiNames::setColours (juce::Colour hover, juce::Colour normal, juce::Colour disabled)
    {
        hoverColour = hover;
        normalColour = normal;
        disabledColour = disabled;
        repaint();
    }

    float MouseReactiveUiNames::getHoverAmount (ThreadSafeComponent* component) const
    {
        const int entry = findEntry (component);
        return entry >= 0 ? hoverAmounts[entry] : -1.0f;
    }

    void MouseReactiveUiNames::timerCallback()
    {
        bool anyFading = false;

        for (int i = 0; i < components.size(); ++i)
        {
            float amount = hoverAmounts[i];

            // A step that overshoots is clamped below. For example, a fadeStep of 0.3 from 0.9
            // gives 1.2, which is clamped to 1.
            if (hoverTargets[i] && amount < 1.0f)
                amount += fadeStep;
            else if (! hoverTargets[i] && amount > 0.0f)
                amount -= fadeStep;

            // Entries already at rest also pass through here and have fading cleared, which lets
            // the timer stop once every entry has settled.
            if (amount <= 0.0f || amount >= 1.0f)
            {
                amount = juce::jlimit (0.0f, 1.0f, amount);
                fading.set (i, false);
            }

            hoverAmounts.set (i, amount);
            anyFading = anyFading || fading[i];
        }

        if (! anyFading)
            stopTimer();

        // The overlay repaints on every tick, including the last one, so the final amount is
        // shown.
        repaint();
    }

    void MouseReactiveUiNames::paint (juce::Graphics& g)
    {
        const int width = getWidth();

        for (int i = 0; i < components.size(); ++i)
        {
            if (watched[i] && componentWatchers.getReference (i) == nullptr)
                continue;

            const auto& font = nameFonts.getReference (i);
            g.setFont (font);

            auto colour = normalColour;

            // A disabled control takes the disabled colour whatever its highlight.
            if (! components[i]->isEnabledThreadSafe())
                colour = disabledColour;
            else if (reactsToHover[i])
                colour = normalColour.interpolatedWith (hoverColour, hoverAmounts[i]);

            g.setColour (colour);

            const auto& name = names[i];
            const auto position = namePositions[i];

            // Each name is written in a box as wide as the overlay, centred on position.x. Here y
            // is the first line's baseline, and a leading of -0.4 × height pulls the lines
            // together: a 20-point font gives -8.
            if (name.containsChar ('\n'))
            {
                g.drawMultiLineText (name,
                                     position.x - width / 2,
                                     position.y,
                                     width,
                                     juce::Justification::centred,
                                     -0.4f * font.getHeight());
            }
            else
            {
                // A single line is centred on y in a box one font height tall: height 16 at y 100
                // gives a box from 92 to 108.
                const int fontHeight = (int) font.getHeight();
                g.drawText (name,
                            position.x - width / 2,
                            position.y - fontHeight / 2,
                            width,
                            fontHeight,
                            juce::Justification::centred,
                            true);
            }
        }
    }
} // namespace ZelkAudio
