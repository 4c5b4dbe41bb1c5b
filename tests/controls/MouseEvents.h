/*
 * Builds synthetic mouse events and feeds them straight into a component's handlers, so tests can
 * run without a window or a real pointer. `mouseEvent` makes one event and `drag` chains four of
 * them into a press, drag and release. `pumpMessages` runs the message loop so that posted
 * messages and timers can fire between steps.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Synthetic mouse events for driving components headless, without a desktop or a real pointer.
namespace hush::test
{
    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    // Both the event component and the originating component are the target, so positions are in
    // the target's own coordinates. The event time and the mouse-down time are the same instant.
    // `downPosition` defaults to the origin, so drag helpers must pass the press point themselves.
    inline juce::MouseEvent mouseEvent (juce::Component& target,
                                        juce::Point<float> position,
                                        juce::ModifierKeys mods = {},
                                        int clicks = 1,
                                        juce::Point<float> downPosition = {},
                                        bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                 position,
                                 mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &target,
                                 &target,
                                 now,
                                 downPosition,
                                 now,
                                 clicks,
                                 dragged);
    }

    /** Press at from, drag to to, release there, with the given buttons and keys held. */
    inline void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
    {
        // Each event carries `from` as its down position, so the drag distance the component sees
        // is the current point minus `from`.
        target.mouseDown (mouseEvent (target, from, mods, 1, from));
        // A midway step, so the target sees at least two drag events. For example, from (40, 15)
        // to (40, -60) this step is at (40, -22.5).
        target.mouseDrag (mouseEvent (target, (from + to) / 2.0f, mods, 1, from, true));
        target.mouseDrag (mouseEvent (target, to, mods, 1, from, true));
        // The release carries the dragged flag too, so it reads as the end of a drag rather than a
        // click.
        target.mouseUp (mouseEvent (target, to, mods, 1, from, true));
    }

    /** Lets posted messages and timers run for a while. */
    inline void pumpMessages (int milliseconds)
    {
        // Blocks for the given number of milliseconds while dispatching messages, so posted
        // callbacks actually run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

} // namespace hush::test
