/*
 * Implements ThreadSafeSlider. Each mouse handler first updates the atomic hovered or pressed flag
 * and repaints, then passes the event to juce::Slider, then runs the matching callback list. A
 * SafePointer taken before the base call skips the callbacks if handling the event deleted the
 * slider. Presses count only with the left button and without the host-reserved chord. The static
 * isHovered and isPressed let looks read this class's atomic flags, and fall back to JUCE's own
 * mouse state for any other slider.
 */
#include "ThreadSafeSlider.h"

namespace ZelkAudio
{
    ThreadSafeSlider::ThreadSafeSlider (const juce::String& name)
    {
        setName (name);
        setScrollWheelEnabled (true);
        addListener (this);
    }

    ThreadSafeSlider::~ThreadSafeSlider()
    {
        removeListener (this);
    }

    void ThreadSafeSlider::mouseEnter (const juce::MouseEvent& e)
    {
        hovered.exchange (true);
        repaint();
        juce::Slider::mouseEnter (e);
        callEach (*this, hoverCallbacks, true);
    }

    void ThreadSafeSlider::mouseExit (const juce::MouseEvent& e)
    {
        hovered.exchange (false);
        repaint();
        juce::Slider::mouseExit (e);
        callEach (*this, hoverCallbacks, false);
    }

    bool ThreadSafeSlider::acceptsPress (const juce::MouseEvent& e) noexcept
    {
        return e.mods.isLeftButtonDown() && ! isHostReservedChord (e.mods);
    }

    void ThreadSafeSlider::mouseDown (const juce::MouseEvent& e)
    {
        // The flag is set even for a refused press (right button, reserved chord), so the look
        // draws the slider pressed until the next mouse-up clears it.
        pressed.exchange (true);
        repaint();

        // A refused press never reaches juce::Slider, so it neither starts a drag nor fires
        // pressCallbacks.
        if (! acceptsPress (e))
            return;

        const SafePointer<juce::Component> alive (this);
        juce::Slider::mouseDown (e);

        if (alive != nullptr)
            callEach (*this, pressCallbacks, true, e.mods);
    }

    void ThreadSafeSlider::mouseUp (const juce::MouseEvent& e)
    {
        pressed.exchange (false);
        repaint();

        // JUCE reports the released button in the modifiers of a mouse-up, so the test of the way down applies.
        if (! acceptsPress (e))
            return;

        const SafePointer<juce::Component> alive (this);
        juce::Slider::mouseUp (e);

        if (alive != nullptr)
            callEach (*this, pressCallbacks, false, e.mods);
    }

    void ThreadSafeSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        // The wheel callbacks run before the move; if one of them deleted the slider, callEach
        // returns false and the base handler is never called on the dead object.
        if (! callEach (*this, wheelCallbacks, wheel, true))
            return;

        const SafePointer<juce::Component> alive (this);
        juce::Slider::mouseWheelMove (e, wheel);

        if (alive != nullptr)
            callEach (*this, wheelCallbacks, wheel, false);
    }

    // Every point counts as inside, so the whole bounds take mouse events whatever the slider
    // style draws.
    bool ThreadSafeSlider::hitTest (int, int)
    {
        return true;
    }

    void ThreadSafeSlider::resized()
    {
        juce::Slider::resized();
    }

    // The slider listens to itself, so it repaints on each value change, including changes made
    // from code.
    void ThreadSafeSlider::sliderValueChanged (juce::Slider*)
    {
        repaint();
    }

    bool ThreadSafeSlider::isHovered (const juce::Slider& slider)
    {
        if (auto* threadSafe = dynamic_cast<const ThreadSafeSlider*> (&slider))
            return threadSafe->hovered.load();

        return slider.isMouseOverOrDragging();
    }

    bool ThreadSafeSlider::isPressed (const juce::Slider& slider)
    {
        if (auto* threadSafe = dynamic_cast<const ThreadSafeSlider*> (&slider))
            return threadSafe->pressed.load();

        return slider.isMouseButtonDown();
    }

    bool ThreadSafeSlider::isEnabledThreadSafe() const
    {
        // Component::isEnabled is a plain walk over the parents' flag words; it takes no lock.
        return isEnabled();
    }

    juce::String ThreadSafeSlider::getNameThreadSafe() const
    {
        return getName();
    }

    juce::Rectangle<int> ThreadSafeSlider::getBoundsThreadSafe() const
    {
        return getBounds();
    }
} // namespace ZelkAudio
