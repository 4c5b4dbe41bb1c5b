#include "editor/RecentWindowSizes.h"

#include <utility>

namespace ZelkAudio
{

namespace
{
    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
}

RecentWindowSizes::~RecentWindowSizes()
{
    stopTimer();
    stopWatching();
}

void RecentWindowSizes::watch (juce::Component& window)
{
    if (watched == &window)
        return;

    stopWatching();
    watched = &window;
    watched->addComponentListener (this);
    record();
}

bool RecentWindowSizes::hasEarlierSize() const
{
    if (watched == nullptr)
        return false;

    const juce::Point<int> size (watched->getWidth(), watched->getHeight());
    const auto now = nowMs();

    // A size counts from when the window left it: when the next one came. The latest recorded is the size the
    // window is leaving (or, once recorded, the one it has): no earlier size.
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        if (sizes[i].size == size && now - sizes[i + 1].atMs <= momentMs)
            return true;

    return false;
}

void RecentWindowSizes::takeIfKept (std::function<void()> takeSize)
{
    if (watched == nullptr)
        return;

    declined = { watched->getWidth(), watched->getHeight() };
    takeDeclined = std::move (takeSize);
    // From the last one not taken: the window manager's answer to the toolkit's latest request comes after it.
    startTimer (settleMs);
}

void RecentWindowSizes::timerCallback()
{
    stopTimer();

    if (watched == nullptr || juce::Point<int> (watched->getWidth(), watched->getHeight()) != declined)
        return;

    // Not an echo after all: taken as any size given from outside, which the history must not hold up again.
    sizes.clear();

    if (auto take = std::exchange (takeDeclined, {}))
        take();
}

void RecentWindowSizes::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        record();
}

void RecentWindowSizes::componentBeingDeleted (juce::Component&)
{
    stopTimer();
    stopWatching();
}

void RecentWindowSizes::record()
{
    if (watched == nullptr)
        return;

    const juce::Point<int> size (watched->getWidth(), watched->getHeight());
    const auto now = nowMs();

    // Those the window left more than a moment ago go; the latest stays however old it is.
    while (sizes.size() > 1 && now - sizes[1].atMs > momentMs)
        sizes.erase (sizes.begin());

    if (sizes.empty() || sizes.back().size != size)
        sizes.push_back ({ size, now });
}

void RecentWindowSizes::stopWatching()
{
    if (watched != nullptr)
        watched->removeComponentListener (this);

    watched = nullptr;
    sizes.clear();
}

} // namespace ZelkAudio
