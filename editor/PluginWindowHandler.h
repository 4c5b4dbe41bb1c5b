#pragma once

#include "editor/RecentWindowSizes.h"
#include "editor/ScreenFitConstrainer.h"
#include "editor/WindowPlacement.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <string>

namespace ZelkAudio
{

/** Makes a plug-in editor resizable within limits, opens it at its remembered or fixed size and remembers its
    bounds. A worker thread saves the bounds to the bounds file after a run of resizes; clearing the file's write
    permission ("locked") stops the remembering, and the editor then opens at the percentage in the fixed-size file.
    In a window of its own (the Standalone's) the editor stays on the screen, and follows any size the window is
    given: it takes the largest size of its shape inside, and the window keeps that size within the screen. */
class PluginWindowHandler : public juce::Thread,
                            public juce::Timer
{
public:
    /** Configures the editor's limits, gives it its start size and starts the worker once the message loop runs.
        frames tells where the window manager put the editor's window; null asks the running window system. */
    PluginWindowHandler (juce::AudioProcessorEditor& editor, juce::File settingsFile, int baseWidth, int baseHeight,
                         bool resizable, bool keepAspect, double minScale, double maxScale,
                         std::unique_ptr<WindowFrames> frames = nullptr);
    ~PluginWindowHandler() override;

    /** Writes the editor's current screen bounds at once, even into a locked file, which stays locked. */
    void saveBoundsNow();
    /** Writes the percentage to the fixed-size file, creating it when missing. */
    void writeFixedSize (int percent);
    /** Locks (read-only, worker stopped) or unlocks (writable, fixed-size file deleted, worker running) the
        bounds file. */
    void setPositionFileLocked (bool locked);
    /** The bounds file's sibling that holds the fixed size percentage. */
    juce::File getFixedSizeFile() const;
    /** True when the bounds file exists and its owner may write it. Decided from the permission bits rather than by
        opening the file, because root opens read-only files for writing too. */
    bool isBoundsFileWritable() const;

    /** Call before the editor changes size: the window that holds it stays where it is. */
    void holdWindowPosition();
    /** Call when the editor has changed size: the window that holds it is painted whole once it shows the size. */
    void paintWindowOnceResized();

    /** Gives the editor this size, or, when its window (title bar and frame included) would reach past the usable
        area of its screen, the size sizeThatFits finds. While the editor keeps the size it was given, the size
        asked for is the one saved, so a larger screen shows it whole again. */
    void applySize (int width, int height);
    /** width x height when it fits into room (the space the screen leaves for the editor itself), else the largest
        size of the base aspect (of the size's own aspect without keepAspect) that fits, but never less than the
        smallest size. An empty room fits anything. */
    juce::Point<int> sizeThatFits (int width, int height, juce::Point<int> room) const;

    /** A settings file's text; empty when it is missing, unreadable or not a text of numbers and separators. */
    static std::string readSettingsText (const juce::File& file);
    /** Reads a typed percentage the way C's atoi does: optional sign, digits, 0 when there are none. */
    static int readInteger (const juce::String& text);

    juce::AudioProcessorEditor* const editor;
    const juce::File settingsFile;
    const int baseWidth, baseHeight;
    const bool resizable, keepAspect;
    const double minScale, maxScale;
    /** Held around size changes the system makes itself and while bounds are taken for saving. */
    juce::CriticalSection boundsLock;

    void timerCallback() override;

private:
    void run() override;
    void writeBounds (juce::Rectangle<int> bounds);
    juce::Point<int> roomForEditor();
    std::optional<juce::Point<int>> sizeWithinScreen (juce::Point<int> size, bool movingLeft, bool movingTop);
    std::optional<juce::Point<int>> sizeInWindow (juce::Rectangle<int> area, juce::Rectangle<int> previous);
    void fitEditorToWindow();
    juce::Rectangle<int> boundsToRemember() const;
    void startWorker();
    void stopWorker();

    // Held across every check of the lock state, write of the bounds file and change of its permissions, so that
    // the worker can never replace the file (dropping its permission bits) after a lock was set.
    juce::CriticalSection fileLock;
    juce::SpinLock pendingLock;
    std::optional<juce::Rectangle<int>> pendingBounds;
    juce::WaitableEvent wakeUp;
    WindowPlacement placement;
    RecentWindowSizes recentSizes;
    ScreenFitConstrainer screenFit;
    // The size last passed to applySize and the size the editor got for it; message thread only.
    juce::Point<int> askedSize, givenSize;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginWindowHandler)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowHandler)
};

} // namespace ZelkAudio
