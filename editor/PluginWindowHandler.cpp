#include "editor/PluginWindowHandler.h"

#include "editor/HostWindowFit.h"
#include "editor/WindowSettingsFile.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZelkAudio
{

namespace
{
    juce::Rectangle<int> screenBoundsOf (juce::AudioProcessorEditor* editor)
    {
        return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
    }

    // The usable area (without task bars and docks) of the screen that shows the editor, or of the main screen
    // while it is not shown; empty without any screen.
    juce::Rectangle<int> usableScreenArea (juce::AudioProcessorEditor* editor)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = editor != nullptr && editor->isShowing()
                                  ? displays.getDisplayForRect (editor->getScreenBounds())
                                  : displays.getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    }
}

PluginWindowHandler::PluginWindowHandler (juce::AudioProcessorEditor& editorToHandle, juce::File file, int width,
                                          int height, bool isResizable, bool keepsAspect, double smallestScale,
                                          double largestScale, std::unique_ptr<WindowFrames> frames)
    : juce::Thread ("ZelkPluginWindowHandlerWorker"),
      editor (&editorToHandle),
      settingsFile (std::move (file)),
      baseWidth (width),
      baseHeight (height),
      resizable (isResizable),
      keepAspect (keepsAspect),
      minScale (smallestScale),
      maxScale (largestScale),
      placement (frames != nullptr ? std::move (frames) : WindowFrames::createDefault())
{
    const double minWidth = minScale * baseWidth, minHeight = minScale * baseHeight;
    const double maxWidth = maxScale * baseWidth, maxHeight = maxScale * baseHeight;

    editor->setResizable (resizable, resizable);

    if (resizable)
        editor->setResizeLimits ((int) minWidth, (int) minHeight, (int) maxWidth, (int) maxHeight);

    if (keepAspect && baseHeight != 0)
        if (auto* constrainer = editor->getConstrainer())
            constrainer->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);

    // The same limits, and the room the screen leaves, for every drag of the window's corner or border.
    if (auto* limits = editor->getConstrainer(); resizable && limits != nullptr)
    {
        screenFit.setSizeLimits (limits->getMinimumWidth(), limits->getMinimumHeight(), limits->getMaximumWidth(),
                                 limits->getMaximumHeight());
        screenFit.setFixedAspectRatio (limits->getFixedAspectRatio());
        screenFit.fitToScreen = [this] (juce::Point<int> size, bool movingLeft, bool movingTop)
        {
            return sizeWithinScreen (size, movingLeft, movingTop);
        };
        screenFit.fitToWindow = [this] (juce::Rectangle<int> area, juce::Rectangle<int> previous)
        {
            return sizeInWindow (area, previous);
        };
        editor->setConstrainer (&screenFit);
    }

    // The old comma-separated format, and files far too long to be ours, are replaced by a fresh file.
    if (settingsFile.existsAsFile()
        && (settingsFile.getSize() > (juce::int64) WindowSettingsFile::largestText
            || readSettingsText (settingsFile).find (',') != std::string::npos))
        settingsFile.deleteFile();

    int startWidth = baseWidth, startHeight = baseHeight;

    if (settingsFile.getFullPathName().isEmpty() || ! settingsFile.exists())
    {
        if (settingsFile.getFullPathName().isNotEmpty())
            settingsFile.create();

        applySize (baseWidth, baseHeight);
        saveBoundsNow();
    }
    else
    {
        double w = 0.0, h = 0.0;
        const auto fixedSizeFile = getFixedSizeFile();

        if (fixedSizeFile.existsAsFile())
        {
            const int percent = WindowSettingsFile::integerFrom (readSettingsText (fixedSizeFile));
            w = (double) baseWidth * percent / 100.0;
            h = (double) baseHeight * percent / 100.0;
        }
        else
        {
            const auto size = WindowSettingsFile::sizeFromBoundsText (readSettingsText (settingsFile));
            w = size.first;
            h = size.second;
        }

        const auto clamp = [] (double value, double lowest, double highest)
        {
            return value < lowest ? lowest : (value > highest ? highest : value);
        };

        startWidth = (int) clamp (w, minWidth, maxWidth);
        startHeight = (int) clamp (h, minHeight, maxHeight);
    }

    // A size remembered on a larger screen, or a hostile file, must not open the window past this screen.
    applySize (startWidth, startHeight);

    juce::WeakReference<PluginWindowHandler> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, startWidth, startHeight]
    {
        auto* handler = weakThis.get();

        if (handler == nullptr || handler->editor == nullptr)
            return;

        // Hosts may have changed the size while the window was being put on screen, which also tells more of
        // the room the screen leaves.
        handler->applySize (startWidth, startHeight);
        // A size remembered on this screen can still reach past it from where the window opened. The window
        // manager's frame, known only once it has taken the window over, may leave less room still.
        handler->placement.keepOnScreen (*handler->editor, [handler]
        {
            if (handler->editor->getWidth() == handler->givenSize.x && handler->editor->getHeight() == handler->givenSize.y)
                handler->applySize (handler->askedSize.x, handler->askedSize.y);
        });
        juce::Process::makeForegroundProcess();

        if (handler->isBoundsFileWritable())
            handler->startWorker();
    });
}

PluginWindowHandler::~PluginWindowHandler()
{
    if (editor != nullptr && editor->getConstrainer() == &screenFit)
        editor->setConstrainer (nullptr);

    stopTimer();
    // No time limit: the worker only ever waits on its event or on a file write, and it must be gone before the
    // members it reads are destroyed.
    stopWorker();
    masterReference.clear();
}

void PluginWindowHandler::holdWindowPosition()
{
    if (editor != nullptr)
        placement.holdPosition (*editor);
}

void PluginWindowHandler::paintWindowOnceResized()
{
    if (editor != nullptr)
        placement.paintWholeOnceResized (*editor);
}

void PluginWindowHandler::applySize (int width, int height)
{
    if (editor == nullptr)
        return;

    // Watched from before the window follows the editor's new size: the window manager applies that request a
    // moment later, and the window may meanwhile be reported at the size it has now.
    if (auto* window = editor->getTopLevelComponent(); WindowPlacement::isWindowOfOurOwn (window, *editor))
        recentSizes.watch (*window);

    const juce::ScopedLock sl (boundsLock);
    const auto size = sizeThatFits (width, height, roomForEditor());
    askedSize = { width, height };
    givenSize = size;
    holdWindowPosition();
    editor->setBounds (editor->getX(), editor->getY(), size.x, size.y);
}

juce::Point<int> PluginWindowHandler::sizeThatFits (int width, int height, juce::Point<int> room) const
{
    if (room.x <= 0 && room.y <= 0)
        return { width, height };

    if (width <= room.x && height <= room.y)
        return { width, height };

    // Whole pixels of a scale that may land a hair below an exact pixel count.
    const auto pixels = [] (double length) { return (int) std::floor (length + 1.0e-6); };

    if (keepAspect && baseWidth > 0 && baseHeight > 0)
    {
        const auto scale = juce::jmax (minScale, std::min ({ (double) room.x / baseWidth, (double) room.y / baseHeight,
                                                             (double) width / baseWidth, (double) height / baseHeight }));
        return { pixels (baseWidth * scale), pixels (baseHeight * scale) };
    }

    const auto factor = juce::jmin ((double) room.x / juce::jmax (1, width), (double) room.y / juce::jmax (1, height));
    return { pixels (juce::jmax (minScale * baseWidth, width * factor)),
             pixels (juce::jmax (minScale * baseHeight, height * factor)) };
}

juce::Point<int> PluginWindowHandler::roomForEditor()
{
    const auto usable = usableScreenArea (editor);

    if (usable.isEmpty() || editor == nullptr)
        return {};

    const auto decorations = placement.decorationsAround (*editor);
    return { usable.getWidth() - decorations.getLeftAndRight(), usable.getHeight() - decorations.getTopAndBottom() };
}

std::optional<juce::Point<int>> PluginWindowHandler::sizeWithinScreen (juce::Point<int> size, bool movingLeft, bool movingTop)
{
    // Only a window of our own (the Standalone's) is kept on its screen: the host keeps its own window there.
    if (editor == nullptr || ! editor->isShowing()
        || ! WindowPlacement::isWindowOfOurOwn (editor->getTopLevelComponent(), *editor))
        return std::nullopt;

    const auto usable = usableScreenArea (editor);

    if (usable.isEmpty())
        return std::nullopt;

    // From the edges that stay to the far edges of the usable area, less what surrounds the editor.
    const auto decorations = placement.decorationsAround (*editor);
    const auto outer = decorations.addedTo (editor->getScreenBounds());
    const juce::Point<int> room ((movingLeft ? outer.getRight() - usable.getX() : usable.getRight() - outer.getX())
                                     - decorations.getLeftAndRight(),
                                 (movingTop ? outer.getBottom() - usable.getY() : usable.getBottom() - outer.getY())
                                     - decorations.getTopAndBottom());

    // A window that already reaches past the screen may keep its size or shrink, but not grow.
    return sizeThatFits (size.x, size.y, { juce::jmax (room.x, editor->getWidth()), juce::jmax (room.y, editor->getHeight()) });
}

std::optional<juce::Point<int>> PluginWindowHandler::sizeInWindow (juce::Rectangle<int> area, juce::Rectangle<int> previous)
{
    // Only a window of our own follows here, and only when the request is about the editor itself (the Standalone's
    // window also asks this constrainer about its own bounds, less what surrounds the editor).
    if (editor == nullptr || ! editor->isShowing() || previous != editor->getBounds()
        || ! WindowPlacement::isWindowOfOurOwn (editor->getTopLevelComponent(), *editor))
        return std::nullopt;

    auto* window = editor->getTopLevelComponent();
    juce::Point<int> room (area.getWidth(), area.getHeight());

    // No larger than the screen leaves it, wherever the window manager has put the window: the window goes inside.
    if (const auto screenRoom = roomForEditor(); screenRoom.x > 0 && screenRoom.y > 0)
        room = { juce::jmin (room.x, screenRoom.x), juce::jmin (room.y, screenRoom.y) };

    // The band beside or below the editor shows the window's background: dark, as round the panel.
    if (auto* resizableWindow = dynamic_cast<juce::ResizableWindow*> (window))
        if (resizableWindow->getBackgroundColour() != juce::Colours::black)
            resizableWindow->setBackgroundColour (juce::Colours::black);

    // A size the window had moments ago is the display server's, from before the window manager applied the
    // toolkit's latest request: the editor keeps its size, and the window takes the one asked for once that is
    // applied. Should the window keep the earlier size, it is taken a moment later as any given size.
    recentSizes.watch (*window);

    if (recentSizes.hasEarlierSize())
    {
        recentSizes.takeIfKept ([this] { fitEditorToWindow(); });
        return juce::Point<int> (editor->getWidth(), editor->getHeight());
    }

    const auto size = HostWindowFit::largestInside (
        room, { screenFit.getMinimumWidth(), screenFit.getMinimumHeight() },
        { screenFit.getMaximumWidth(), screenFit.getMaximumHeight() }, keepAspect ? screenFit.getFixedAspectRatio() : 0.0);

    // The Standalone's window resizes itself to the editor's shape whenever the editor changes size, and asks the
    // window manager for that: the size the window was given is asked for again once that has happened.
    const auto given = window->getBounds();
    placement.keepGivenSize (*editor, given, { given.getWidth() - area.getWidth() + size.x,
                                               given.getHeight() - area.getHeight() + size.y });
    return size;
}

void PluginWindowHandler::fitEditorToWindow()
{
    auto* window = editor != nullptr ? dynamic_cast<juce::ResizableWindow*> (editor->getTopLevelComponent()) : nullptr;
    auto* content = window != nullptr ? window->getContentComponent() : nullptr;

    // The wrapper's component lays the editor out in what its window leaves it, through the editor's constrainer.
    if (content != nullptr && content->isParentOf (editor))
        content->resized();
}

juce::Rectangle<int> PluginWindowHandler::boundsToRemember() const
{
    auto bounds = screenBoundsOf (editor);

    // A size shrunk to fit this screen is not the one chosen: the chosen one is kept for a screen that shows it.
    if (editor != nullptr && editor->getWidth() == givenSize.x && editor->getHeight() == givenSize.y)
        bounds.setSize (askedSize.x, askedSize.y);

    return bounds;
}

std::string PluginWindowHandler::readSettingsText (const juce::File& file)
{
    // A file we cannot trust (not a regular file, too long, or holding anything but numbers and separators) reads
    // as an empty text: every field 0, as for a file with no numbers in it.
    return WindowSettingsFile::read (file).value_or (std::string());
}

bool PluginWindowHandler::isBoundsFileWritable() const
{
    return settingsFile.getFullPathName().isNotEmpty() && settingsFile.existsAsFile()
           && WindowSettingsFile::isOwnerWritable (settingsFile);
}

juce::File PluginWindowHandler::getFixedSizeFile() const
{
    if (settingsFile.getFullPathName().isEmpty())
        return {};

    return settingsFile.getSiblingFile (settingsFile.getFileName() + "_Fixed");
}

int PluginWindowHandler::readInteger (const juce::String& text)
{
    return WindowSettingsFile::integerFrom (text.toStdString());
}

void PluginWindowHandler::saveBoundsNow()
{
    juce::Rectangle<int> bounds;

    {
        const juce::ScopedLock sl (boundsLock);
        bounds = boundsToRemember();
    }

    const juce::ScopedLock sl (fileLock);

    if (settingsFile.getFullPathName().isEmpty() || ! settingsFile.exists() || editor == nullptr)
        return;

    const bool wasLocked = ! isBoundsFileWritable();

    if (wasLocked)
        setPositionFileLocked (false);

    writeBounds (bounds);

    if (wasLocked)
        setPositionFileLocked (true);
}

void PluginWindowHandler::writeFixedSize (int percent)
{
    const auto file = getFixedSizeFile();
    const juce::ScopedLock sl (fileLock);

    if (file.getFullPathName().isNotEmpty())
        WindowSettingsFile::replace (file, std::to_string (percent));
}

void PluginWindowHandler::setPositionFileLocked (bool locked)
{
    {
        const juce::ScopedLock sl (fileLock);

        if (settingsFile.getFullPathName().isNotEmpty() && settingsFile.exists())
            WindowSettingsFile::setOwnerWritable (settingsFile, ! locked);

        if (! locked)
        {
            const auto fixedSizeFile = getFixedSizeFile();

            if (fixedSizeFile.existsAsFile())
                fixedSizeFile.deleteFile();
        }
    }

    juce::WeakReference<PluginWindowHandler> weakThis (this);

    if (locked)
    {
        // An unlock that came in before this runs keeps the worker it relies on.
        juce::MessageManager::callAsync ([weakThis]
        {
            if (auto* handler = weakThis.get())
                if (! handler->isBoundsFileWritable())
                    handler->stopWorker();
        });
        return;
    }

    if (! isThreadRunning())
        startWorker();
    else if (threadShouldExit())
        juce::MessageManager::callAsync ([weakThis]
        {
            if (auto* handler = weakThis.get())
                handler->setPositionFileLocked (false);
        });
}

void PluginWindowHandler::startWorker()
{
    startThread (juce::Thread::Priority::low);
}

void PluginWindowHandler::stopWorker()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();
    wakeUp.signal();
    waitForThreadToExit (-1);
}

void PluginWindowHandler::timerCallback()
{
    // The bounds are taken here, on the message thread, where the component tree is consistent; the worker only
    // writes them.
    const juce::ScopedLock sl (boundsLock);
    stopTimer();

    {
        const juce::SpinLock::ScopedLockType pl (pendingLock);
        pendingBounds = boundsToRemember();
    }

    wakeUp.signal();
}

void PluginWindowHandler::run()
{
    while (! threadShouldExit())
    {
        wakeUp.wait (-1);

        std::optional<juce::Rectangle<int>> bounds;

        {
            const juce::SpinLock::ScopedLockType pl (pendingLock);
            std::swap (bounds, pendingBounds);
        }

        if (! bounds.has_value())
            continue;

        const juce::ScopedLock sl (fileLock);

        if (isBoundsFileWritable())
            writeBounds (*bounds);
    }
}

void PluginWindowHandler::writeBounds (juce::Rectangle<int> bounds)
{
    const juce::ScopedLock sl (fileLock);

    if (settingsFile.getFullPathName().isNotEmpty() && settingsFile.exists())
        WindowSettingsFile::replace (settingsFile, bounds.toString().toStdString());
}

} // namespace ZelkAudio
