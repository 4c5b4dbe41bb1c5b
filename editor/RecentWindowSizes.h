#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ZelkAudio
{

/** The sizes a window of our own had over the last moments, so that an earlier one reported again is told apart
    from a size given from outside.

    The toolkit asks the window manager for each new size of its window, and takes whatever size the display
    server has for the window whenever an event about it arrives. Until the window manager has applied the
    toolkit's latest request (a moment, longer on a loaded machine), the server still has an earlier size, and an
    event that arrives meanwhile (the window manager taking the window over as it opens, a move) hands that size
    back to the toolkit as though someone had given it. Taken for a given size, it was asked for again and kept:
    the window opened at the editor's first size, with the editor grown to fill it. */
class RecentWindowSizes : private juce::ComponentListener,
                          private juce::Timer
{
public:
    RecentWindowSizes() = default;
    ~RecentWindowSizes() override;

    /** Records window's sizes from now on, the one it has now first; a call for the window already watched does
        nothing. */
    void watch (juce::Component& window);

    /** True when the watched window's size now is one it left within the last momentMs, before the size last
        recorded. */
    bool hasEarlierSize() const;

    /** Call when the window's earlier size was not taken. Should the window still have that size once the window
        manager has had settleMs to apply the toolkit's latest request (it refused it, or gave that size back
        itself), the sizes recorded so far are forgotten and takeSize runs, to take the size after all. */
    void takeIfKept (std::function<void()> takeSize);

    static constexpr double momentMs = 2000.0;
    static constexpr int settleMs = 1000;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;
    void record();
    void stopWatching();

    struct Size
    {
        juce::Point<int> size;
        double atMs = 0.0;
    };

    juce::Component* watched = nullptr;
    std::vector<Size> sizes;
    juce::Point<int> declined;
    std::function<void()> takeDeclined;

    JUCE_DECLARE_NON_COPYABLE (RecentWindowSizes)
};

} // namespace ZelkAudio
