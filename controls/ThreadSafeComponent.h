#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZelkAudio
{
    /** The interface the maker's controls share: callback lists that other components append to, so they can follow
        hover, press and wheel events without subclassing, and three queries that take no message-manager lock.
        Used by the value labels, the hover name overlays, the name plates and the scope's waveform toggle. */
    class ThreadSafeComponent
    {
    public:
        virtual ~ThreadSafeComponent() = default;

       #if JUCE_MAC
        static constexpr bool runsOnMac = true;
       #else
        static constexpr bool runsOnMac = false;
       #endif

        /** Called with true when the mouse enters the control and with false when it leaves. */
        juce::Array<std::function<void (bool isHovered)>> hoverCallbacks;
        /** Called with true on an accepted mouse-down and with false on an accepted mouse-up. */
        juce::Array<std::function<void (bool isDown, juce::ModifierKeys mods)>> pressCallbacks;
        /** Called around a wheel move on a slider: before it moves (true) and after (false). */
        juce::Array<std::function<void (const juce::MouseWheelDetails& wheel, bool beforeMove)>> wheelCallbacks;

        /** False when the control or any of its ancestors is disabled. */
        virtual bool isEnabledThreadSafe() const = 0;
        /** A copy of the control's component name. */
        virtual juce::String getNameThreadSafe() const = 0;
        /** The control's bounds relative to its parent. */
        virtual juce::Rectangle<int> getBoundsThreadSafe() const = 0;

        /** True for the Control+Command chord that macOS hosts reserve on controls (automation shortcuts), which a
            control must leave alone. Off macOS Command is Control, so the same test would swallow every Ctrl-click;
            there the chord does not exist. */
        static bool isHostReservedChord (juce::ModifierKeys mods, bool onMac = runsOnMac) noexcept
        {
            return onMac && mods.isCtrlDown() && mods.isCommandDown();
        }

    protected:
        ThreadSafeComponent() = default;

        /** Calls every entry of a list in index order. A callback may delete the control (a click that closes its
            panel): the walk then stops instead of reading a list that is gone. Returns false in that case. */
        template <typename Callback, typename... Args>
        static bool callEach (juce::Component& self, const juce::Array<Callback>& list, const Args&... args)
        {
            const juce::Component::SafePointer<juce::Component> alive (&self);

            for (int i = 0; i < list.size(); ++i)
            {
                // A copy, so a callback that appends to the list cannot pull the entry out from under its own call.
                auto callback = list.getReference (i);

                if (callback)
                    callback (args...);

                if (alive == nullptr)
                    return false;
            }

            return true;
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadSafeComponent)
    };
} // namespace ZelkAudio
