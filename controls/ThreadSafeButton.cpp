#include "ThreadSafeButton.h"

namespace ZelkAudio
{
    ThreadSafeButton::ThreadSafeButton (const juce::String& name)
        : juce::ToggleButton (name)
    {
        setName (name);
        addListener (this);
        // A click leaves the keyboard focus where it was: a Return or space meant for the host must not flip the
        // switch that was clicked last. Tab still reaches it.
        setMouseClickGrabsKeyboardFocus (false);
    }

    ThreadSafeButton::~ThreadSafeButton()
    {
        removeListener (this);
    }

    void ThreadSafeButton::mouseEnter (const juce::MouseEvent& e)
    {
        repaint();
        juce::Button::mouseEnter (e);
        callEach (*this, hoverCallbacks, true);
    }

    void ThreadSafeButton::mouseExit (const juce::MouseEvent& e)
    {
        repaint();
        juce::Button::mouseExit (e);
        callEach (*this, hoverCallbacks, false);
    }

    void ThreadSafeButton::mouseDown (const juce::MouseEvent& e)
    {
        repaint();

        const SafePointer<juce::Component> alive (this);
        juce::Button::mouseDown (e);

        if (alive != nullptr)
            callEach (*this, pressCallbacks, true, e.mods);
    }

    void ThreadSafeButton::mouseUp (const juce::MouseEvent& e)
    {
        repaint();

        if (isHostReservedChord (e.mods))
            return;

        // The click handler may delete this button (a toggle that closes its panel).
        const SafePointer<juce::Component> alive (this);
        juce::Button::mouseUp (e);

        if (alive != nullptr)
            callEach (*this, pressCallbacks, false, e.mods);
    }

    bool ThreadSafeButton::hitTest (int, int)
    {
        return true;
    }

    void ThreadSafeButton::resized() {}

    void ThreadSafeButton::buttonClicked (juce::Button*)
    {
        repaint();
    }

    bool ThreadSafeButton::isEnabledThreadSafe() const
    {
        // Component::isEnabled is a plain walk over the parents' flag words; it takes no lock.
        return isEnabled();
    }

    juce::String ThreadSafeButton::getNameThreadSafe() const
    {
        return getName();
    }

    juce::Rectangle<int> ThreadSafeButton::getBoundsThreadSafe() const
    {
        return getBounds();
    }
} // namespace ZelkAudio
