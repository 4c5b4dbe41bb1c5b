#include "editor/WindowPlacement.h"

#include <cmath>
#include <optional>
#include <utility>

namespace ZelkAudio
{

WindowPlacement::WindowPlacement (std::unique_ptr<WindowFrames> windowFrames)
    : frames (std::move (windowFrames))
{
}

WindowPlacement::~WindowPlacement()
{
    stopTimer();
}

void WindowPlacement::holdPosition (juce::Component& editor)
{
    place (editor, false);
}

void WindowPlacement::keepOnScreen (juce::Component& editor, std::function<void()> frameFound)
{
    stopTimer();

    // A later check (after the window manager has resized the window) keeps the one the opening still waits for.
    if (frameFound)
        frameFoundCallback = std::move (frameFound);

    const auto outcome = place (editor, true);

    if (outcome == Outcome::notOurWindow)
        return;

    // Checked again for a while after the window manager has taken the window over: a move the toolkit asked for
    // just before may only now have landed, on the bare window.
    editorAwaitingFrame = &editor;
    checksLeft = outcome == Outcome::placed ? checksOnceFramed : 40;
    framed = outcome == Outcome::placed;
    startTimer (50);
}

void WindowPlacement::timerCallback()
{
    // While a button is held, a window manager may still be dragging the window (openbox resizes it on Alt and the
    // right button), and puts it back where its drag has it once the button goes up: the checks wait for that.
    const auto buttonHeld = juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();

    if (editorAwaitingFrame != nullptr && (buttonHeld || --checksLeft >= 0))
    {
        const auto outcome = place (*editorAwaitingFrame, true);

        if (outcome == Outcome::placed && ! framed)
        {
            framed = true;
            checksLeft = checksOnceFramed;
        }

        if (outcome != Outcome::notOurWindow)
            return;
    }

    stopTimer();
    frameFoundCallback = {};
}

void WindowPlacement::keepGivenSize (juce::Component& editor, juce::Rectangle<int> given, juce::Point<int> smallest)
{
    sizedEditor = &editor;
    givenWindow = given;
    smallestWindow = smallest;

    if (std::exchange (givenSizePending, true))
        return;

    juce::WeakReference<WindowPlacement> weakThis (this);

    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* placement = weakThis.get())
            placement->applyGivenSize();
    });
}

void WindowPlacement::applyGivenSize()
{
    givenSizePending = false;
    auto* editor = sizedEditor.getComponent();
    auto* window = editor != nullptr ? editor->getTopLevelComponent() : nullptr;

    if (window == nullptr || ! isWindowOfOurOwn (window, *editor))
        return;

    // A window manager may give more than the screen holds.
    juce::Point<int> size (givenWindow.getWidth(), givenWindow.getHeight());

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
    {
        const auto frame = frameAround (*window);
        size = { juce::jmin (size.x, display->userArea.getWidth() - frame.getLeftAndRight()),
                 juce::jmin (size.y, display->userArea.getHeight() - frame.getTopAndBottom()) };
    }

    size = { juce::jmax (size.x, smallestWindow.x), juce::jmax (size.y, smallestWindow.y) };

    if (window->getWidth() != size.x || window->getHeight() != size.y)
    {
        holdPosition (*editor);
        window->setSize (size.x, size.y);
    }

    keepOnScreen (*editor);
    // Where the window grows past the editor's shape, the toolkit's own paint would wait for the display server.
    paintWholeOnceResized (*editor);
}

void WindowPlacement::paintWholeOnceResized (juce::Component& editor)
{
    wholePaint.watch (editor);
}

// The toolkit reads events from its display connection when the connection's socket has data. A request of its own
// that waits for an answer meanwhile reads whatever came before the answer off the socket into the connection's
// queue, and events left there wait for the next event to come in: the exposure of a window that has grown, often,
// when the window manager takes a moment to resize it.
void WindowPlacement::WholePaint::watch (juce::Component& editor)
{
    // Every size change of a run starts the wait again: the window is painted once it shows the last.
    watched = &editor;
    checksLeft = 40;
    startTimer (50);
}

void WindowPlacement::WholePaint::timerCallback()
{
    auto* window = watched != nullptr ? watched->getTopLevelComponent() : nullptr;

    if (window == nullptr || ! window->isOnDesktop())
    {
        stopTimer();
        return;
    }

    // Painted before the display server has resized the window, the part it grows by would be lost again.
    if (--checksLeft > 0 && ! showsItsSize (*window))
        return;

    stopTimer();
    window->repaint();
}

bool WindowPlacement::WholePaint::showsItsSize (juce::Component& window) const
{
    auto* peer = window.getPeer();
    const auto placement = frames != nullptr && peer != nullptr ? frames->find (peer->getNativeHandle())
                                                                : std::optional<WindowFrames::Placement>();

    // A window no window manager holds is resized by the display server as the toolkit asks, before anything it
    // paints afterwards.
    if (! placement.has_value())
        return true;

    const auto asked = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());
    return placement->window.getWidth() == asked.getWidth() && placement->window.getHeight() == asked.getHeight();
}

juce::Point<int> WindowPlacement::toolkitPositionFor (const WindowFrames::Placement& placement,
                                                      juce::Rectangle<int> usableArea, juce::Point<int> toolkitFrame)
{
    auto frame = placement.frameArea();
    // Requests name the frame's origin, wherever its outline begins.
    const auto outlineToOrigin = placement.frameOrigin - frame.getPosition();

    // A frame larger than the area keeps its top left inside, where the title bar and the close button are.
    if (! usableArea.isEmpty())
        frame = frame.constrainedWithin (usableArea);

    return frame.getPosition() + outlineToOrigin + toolkitFrame;
}

namespace
{
    juce::BorderSize<int> marginsBetween (juce::Rectangle<int> outer, juce::Rectangle<int> inner)
    {
        return { inner.getY() - outer.getY(), inner.getX() - outer.getX(), outer.getBottom() - inner.getBottom(),
                 outer.getRight() - inner.getRight() };
    }
}

juce::BorderSize<int> WindowPlacement::decorationsAround (juce::Component& editor)
{
    auto* window = editor.getTopLevelComponent();

    if (window == nullptr || window == &editor)
        return {};

    auto around = marginsBetween (window->getScreenBounds(), editor.getScreenBounds());

    // What a wrapper's component holds beside or below the editor (the band a window of another shape leaves) is
    // room the editor could take, not a decoration.
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
        if (auto* content = resizable->getContentComponent(); content != nullptr && content->isParentOf (&editor))
        {
            const auto band = marginsBetween (content->getScreenBounds(), editor.getScreenBounds());
            around = { around.getTop(), around.getLeft(), around.getBottom() - juce::jmax (0, band.getBottom()),
                       around.getRight() - juce::jmax (0, band.getRight()) };
        }

    return around.addedTo (frameAround (*window));
}

juce::BorderSize<int> WindowPlacement::frameAround (juce::Component& window)
{
    auto* peer = window.isOnDesktop() ? window.getPeer() : nullptr;

    if (peer == nullptr)
        return {};

    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (frames != nullptr)
        if (const auto placement = frames->find (peer->getNativeHandle()))
            return marginsBetween (displays.physicalToLogical (placement->frameArea()),
                                   displays.physicalToLogical (placement->window));

    // A window manager that publishes its frame's extents tells the toolkit before it tells us.
    if (const auto known = peer->getFrameSizeIfPresent())
        return *known;

    return {};
}

bool WindowPlacement::isWindowOfOurOwn (juce::Component* window, juce::Component& editor)
{
    // An editor that is its own top level sits in a host's window (or in a test). A wrapper may also hold the
    // editor in a component of its own that it puts inside the host's window: that top level is on the desktop
    // too, but as a child of the host's native window, without the task bar entry that every window standing on
    // the desktop for itself (the Standalone's) has.
    if (window == nullptr || window == &editor || ! window->isOnDesktop())
        return false;

    const auto* peer = window->getPeer();
    return peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar) != 0;
}

WindowPlacement::Outcome WindowPlacement::place (juce::Component& editor, bool withinScreen)
{
    auto* window = editor.getTopLevelComponent();

    if (! isWindowOfOurOwn (window, editor) || frames == nullptr)
        return Outcome::notOurWindow;

    auto* peer = window->getPeer();

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    auto placement = frames->find (peer->getNativeHandle());
    const auto outcome = placement.has_value() ? Outcome::placed : Outcome::notManagedYet;

    if (placement.has_value() && withinScreen && frameFoundCallback)
    {
        std::exchange (frameFoundCallback, {})();

        // A size the callback set has not reached the window manager yet: its frame keeps the same margins round
        // the size the toolkit asks for now.
        const auto margins = marginsBetween (placement->frameArea(), placement->window);
        const auto asked = displays.logicalToPhysical (window->getScreenBounds());
        placement->window.setSize (asked.getWidth(), asked.getHeight());

        if (! placement->frame.isEmpty())
            placement->frame = margins.addedTo (placement->window);
    }

    if (! placement.has_value())
    {
        // Without a window manager there is no frame to allow for, but a remembered size can still reach past
        // the screen.
        if (! withinScreen)
            return outcome;

        const auto area = displays.logicalToPhysical (window->getScreenBounds());
        placement = WindowFrames::Placement { area, area.getPosition() };
    }

    juce::Rectangle<int> usable;

    if (withinScreen)
        if (const auto* display = displays.getDisplayForRect (window->getScreenBounds()))
            usable = displays.logicalToPhysical (display->userArea);

    // The toolkit takes the frame it knows of (from the window manager's extents, for a window with a native
    // title bar) off its position when it asks the window manager.
    const auto scale = peer->getPlatformScaleFactor();
    const auto known = peer->getFrameSize();
    const juce::Point<int> toolkitFrame ((int) std::lround (known.getLeft() * scale),
                                         (int) std::lround (known.getTop() * scale));

    const auto requested = toolkitPositionFor (*placement, usable, toolkitFrame);
    const auto position = displays.physicalToLogical (requested);

    if (position != window->getScreenPosition())
    {
        moveWindow (*window, position);
    }
    else if (withinScreen && outcome == Outcome::placed && placement->frameOrigin != requested - toolkitFrame)
    {
        // The toolkit believes its window stands there, but the frame does not: a move asked for before the
        // window manager took the window over was applied to the bare window, the frame then put round it. The
        // toolkit only asks again for a position that differs from the one it has.
        window->setTopLeftPosition (position + juce::Point<int> (0, 1));
        moveWindow (*window, position);
    }

    return outcome;
}

void WindowPlacement::moveWindow (juce::Component& window, juce::Point<int> position)
{
    const auto frameKnown = [&window]
    {
        const auto* peer = window.getPeer();
        const auto known = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
        return known ? *known : juce::BorderSize<int>();
    };

    const auto frameBefore = frameKnown();
    window.setTopLeftPosition (position);

    // The toolkit reads the frame's extents only once its request has gone out, so a window taken over since its
    // last request was asked for without them: the frame went to position, the window itself stands the frame's
    // margins further in. From now on the toolkit takes them off whatever it asks for, and until the window
    // manager's answer reaches it, it would take them off a position the window never had, on the very next
    // resize. It is told where the window stands; the request that goes with it names the frame's place again.
    const auto frameNow = frameKnown();
    const juce::Point<int> learnt (frameNow.getLeft() - frameBefore.getLeft(), frameNow.getTop() - frameBefore.getTop());

    if (! learnt.isOrigin())
        window.setTopLeftPosition (position + learnt);
}

} // namespace ZelkAudio
