#include "editor/PluginWindowHandler.h"

#include "editor/WindowSettingsFile.h"

#include <climits>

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

        holdWindowPosition();
        editor->setBounds (editor->getX(), editor->getY(), baseWidth, baseHeight);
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

        // A size remembered on a larger screen, or a hostile file, must not open the window past the screen.
        const auto usable = usableScreenArea (editor);
        const double fitWidth = usable.isEmpty() ? maxWidth : juce::jmax (minWidth, juce::jmin (maxWidth, (double) usable.getWidth()));
        const double fitHeight = usable.isEmpty() ? maxHeight : juce::jmax (minHeight, juce::jmin (maxHeight, (double) usable.getHeight()));

        startWidth = (int) clamp (w, minWidth, fitWidth);
        startHeight = (int) clamp (h, minHeight, fitHeight);
    }

    holdWindowPosition();
    editor->setBounds (editor->getX(), editor->getY(), startWidth, startHeight);

    juce::WeakReference<PluginWindowHandler> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, startWidth, startHeight]
    {
        auto* handler = weakThis.get();

        if (handler == nullptr || handler->editor == nullptr)
            return;

        // Hosts may have changed the size while the window was being put on screen.
        handler->holdWindowPosition();
        handler->editor->setBounds (handler->editor->getX(), handler->editor->getY(), startWidth, startHeight);
        // A size remembered on this screen can still reach past it from where the window opened.
        handler->placement.keepOnScreen (*handler->editor);
        juce::Process::makeForegroundProcess();

        if (handler->isBoundsFileWritable())
            handler->startWorker();
    });
}

PluginWindowHandler::~PluginWindowHandler()
{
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
        bounds = screenBoundsOf (editor);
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
        pendingBounds = screenBoundsOf (editor);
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
