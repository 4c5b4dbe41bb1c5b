#include "editor/PluginWindowHandler.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace ZelkAudio
{

namespace
{
    // Our files hold a few numbers; anything longer was not written by us and is not read whole.
    constexpr juce::int64 largestSettingsText = 1024;

    juce::Rectangle<int> screenBoundsOf (juce::AudioProcessorEditor* editor)
    {
        return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
    }
}

PluginWindowHandler::PluginWindowHandler (juce::AudioProcessorEditor& editorToHandle, juce::File file, int width,
                                          int height, bool isResizable, bool keepsAspect, double smallestScale,
                                          double largestScale)
    : juce::Thread ("ZelkPluginWindowHandlerWorker"),
      editor (&editorToHandle),
      settingsFile (std::move (file)),
      baseWidth (width),
      baseHeight (height),
      resizable (isResizable),
      keepAspect (keepsAspect),
      minScale (smallestScale),
      maxScale (largestScale)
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
        && (settingsFile.getSize() > largestSettingsText || readSettingsText (settingsFile).containsChar (',')))
        settingsFile.deleteFile();

    int startWidth = baseWidth, startHeight = baseHeight;

    if (settingsFile.getFullPathName().isEmpty() || ! settingsFile.exists())
    {
        if (settingsFile.getFullPathName().isNotEmpty())
            settingsFile.create();

        editor->setBounds (editor->getX(), editor->getY(), baseWidth, baseHeight);
        saveBoundsNow();
    }
    else
    {
        double w = 0.0, h = 0.0;
        const auto fixedSizeFile = getFixedSizeFile();

        if (fixedSizeFile.existsAsFile())
        {
            const int percent = readInteger (readSettingsText (fixedSizeFile));
            w = (double) baseWidth * percent / 100.0;
            h = (double) baseHeight * percent / 100.0;
        }
        else
        {
            const auto size = readSizeFromBoundsText (readSettingsText (settingsFile));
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

    editor->setBounds (editor->getX(), editor->getY(), startWidth, startHeight);

    juce::WeakReference<PluginWindowHandler> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, startWidth, startHeight]
    {
        auto* handler = weakThis.get();

        if (handler == nullptr || handler->editor == nullptr)
            return;

        // Hosts may have changed the size while the window was being put on screen.
        handler->editor->setBounds (handler->editor->getX(), handler->editor->getY(), startWidth, startHeight);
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

juce::String PluginWindowHandler::readSettingsText (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    juce::MemoryBlock head;
    in.readIntoMemoryBlock (head, (juce::pointer_sized_int) largestSettingsText);
    return juce::String::createStringFromData (head.getData(), (int) head.getSize());
}

bool PluginWindowHandler::isBoundsFileWritable() const
{
    if (settingsFile.getFullPathName().isEmpty() || ! settingsFile.existsAsFile())
        return false;

   #if JUCE_WINDOWS
    return settingsFile.hasWriteAccess();
   #else
    struct stat info;

    if (::stat (settingsFile.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return (info.st_mode & S_IWUSR) != 0;
   #endif
}

juce::File PluginWindowHandler::getFixedSizeFile() const
{
    if (settingsFile.getFullPathName().isEmpty())
        return {};

    return settingsFile.getSiblingFile (settingsFile.getFileName() + "_Fixed");
}

std::pair<int, int> PluginWindowHandler::readSizeFromBoundsText (const juce::String& text)
{
    // The fields as juce::Rectangle::fromString splits them, each read by readInteger, which saturates where
    // fromString's own reading would overflow on a hostile file.
    juce::StringArray fields;
    fields.addTokens (text.trimStart(), ",; \t\r\n", "");
    return { readInteger (fields[2]), readInteger (fields[3]) };
}

int PluginWindowHandler::readInteger (const juce::String& text)
{
    // strtol rather than atoi: same reading, but a hostile huge number saturates instead of being undefined.
    errno = 0;
    const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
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
        file.replaceWithText (juce::String (percent));
}

void PluginWindowHandler::setPermissionBits (bool locked)
{
   #if JUCE_WINDOWS
    settingsFile.setReadOnly (locked);
   #else
    struct stat info;
    const auto path = settingsFile.getFullPathName();

    if (::stat (path.toRawUTF8(), &info) != 0)
        return;

    const mode_t readable = info.st_mode & 0555;
    ::chmod (path.toRawUTF8(), locked ? readable : (readable | 0222));
   #endif
}

void PluginWindowHandler::setPositionFileLocked (bool locked)
{
    {
        const juce::ScopedLock sl (fileLock);

        if (settingsFile.getFullPathName().isNotEmpty() && settingsFile.exists())
            setPermissionBits (locked);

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
        settingsFile.replaceWithText (bounds.toString());
}

} // namespace ZelkAudio
