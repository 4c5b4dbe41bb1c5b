#pragma once

#include "platform/WindowFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ZelkAudio
{

/** Keeps the editor's own top-level window (the Standalone's) where the user put it while the editor changes
    size, on the screen when a remembered size opens it, and at a size the window manager gives it. The toolkit
    names its window's own position in every resize request, and a window manager that it has not told about its
    frame puts the frame there, so each resize would move the window down by the title bar. Asking for the frame's
    position instead leaves the window in place. A host's window, into which a plug-in editor is embedded (directly
    or inside a wrapper's component), is the host's to place and is left alone. */
class WindowPlacement : private juce::Timer
{
public:
    explicit WindowPlacement (std::unique_ptr<WindowFrames> frames);
    ~WindowPlacement() override;

    /** Call before the editor changes size: the window's next request names the place its frame stands at. */
    void holdPosition (juce::Component& editor);
    /** Moves the window, when it or its frame reaches past the usable area of its screen, back inside it. A
        window the window manager has not taken over yet is checked again once it has (for up to two seconds),
        since only then is its frame known, and for half a second more; the time a mouse button is held (a window
        manager's drag) does not count. frameFound, when given, runs as soon as
        the frame is known and before the window is placed, so that a size that depends on the frame can be
        settled first; a call without one keeps the one still waiting. */
    void keepOnScreen (juce::Component& editor, std::function<void()> frameFound = {});

    /** Call when the window of our own that holds the editor was given bounds by someone else (the window manager,
        another program) and the editor has fitted itself inside. The window, which resizes itself to the editor's
        shape, is given that size again a moment later, no larger than the usable area of its screen leaves it with
        its frame and no smaller than smallest; it is then kept on the screen and painted whole. */
    void keepGivenSize (juce::Component& editor, juce::Rectangle<int> given, juce::Point<int> smallest);

    /** Call when the editor has changed size: the window that holds it is painted whole once the window system
        shows it at its new size (for up to two seconds; then at once). The toolkit itself paints only what the
        window covered before and leaves the part it grows by to the display server's exposure events, which it can
        leave unread until the next input arrives: the new part stayed blank until the pointer moved. */
    void paintWholeOnceResized (juce::Component& editor);

    /** What surrounds the editor up to the outer edge of its window's frame, in the editor's screen units: the
        toolkit window's title bar and borders around its content, and the window manager's frame when it is
        known; what a wrapper's window holds beside or below the editor is not counted. Nothing for an editor that is
        its own top level (a host's window holds it). */
    juce::BorderSize<int> decorationsAround (juce::Component& editor);
    /** The window manager's frame round a window standing on the desktop, in its screen units, as far as it is
        known; nothing for a window no window manager holds. */
    juce::BorderSize<int> frameAround (juce::Component& window);

    /** The position, in physical pixels, to give the toolkit's window so that its frame stays where it stands, or
        moves the least that brings the frame and the window into usableArea (ignored when empty). toolkitFrame is
        the frame the toolkit itself subtracts from its position when it asks the window manager. */
    static juce::Point<int> toolkitPositionFor (const WindowFrames::Placement& placement,
                                                juce::Rectangle<int> usableArea,
                                                juce::Point<int> toolkitFrame);

    /** True when window, the editor's top-level component, is a window of this process standing on the desktop
        (the Standalone's), the only kind that is ever placed or moved; false for any component a plug-in wrapper
        embeds in a host's window. */
    static bool isWindowOfOurOwn (juce::Component* window, juce::Component& editor);

private:
    enum class Outcome { notOurWindow, placed, notManagedYet };

    Outcome place (juce::Component& editor, bool withinScreen);
    void applyGivenSize();
    static void moveWindow (juce::Component& window, juce::Point<int> position);
    void timerCallback() override;

    std::unique_ptr<WindowFrames> frames;
    static constexpr int checksOnceFramed = 10;

    class WholePaint : private juce::Timer
    {
    public:
        explicit WholePaint (WindowFrames* windowFrames) : frames (windowFrames) {}
        ~WholePaint() override { stopTimer(); }
        void watch (juce::Component& editor);

    private:
        void timerCallback() override;
        bool showsItsSize (juce::Component& window) const;

        WindowFrames* const frames;
        juce::Component::SafePointer<juce::Component> watched;
        int checksLeft = 0;
    };

    WholePaint wholePaint { frames.get() };

    // The last size given to the window and the smallest that holds the editor; one application is pending at most.
    juce::Component::SafePointer<juce::Component> sizedEditor;
    juce::Rectangle<int> givenWindow;
    juce::Point<int> smallestWindow;
    bool givenSizePending = false;

    juce::Component::SafePointer<juce::Component> editorAwaitingFrame;
    std::function<void()> frameFoundCallback;
    int checksLeft = 0;
    bool framed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowPlacement)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowPlacement)
};

} // namespace ZelkAudio
