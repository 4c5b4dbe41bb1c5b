#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <utility>

/** The maker's animated logo: a dimmed resting frame that, while the pointer is over its central area, plays a
    95-frame animation at about 30 frames a second, jumping between seven segments at random. The main panel shows
    it and opens the window-size panel on a click. */
class ZelkLogo : public juce::Component,
                 public juce::Timer
{
public:
    static constexpr int numFrames = 95;

    /** Takes the frames from the embedded logo store. */
    ZelkLogo();
    /** Takes the given frames (padded with empty ones, or cut, to numFrames) and picks segments with the given
        random generator, so the animation can be replayed. */
    ZelkLogo (juce::Array<juce::Image> frames, juce::Random random);
    ~ZelkLogo() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The frame drawn next. */
    int getCurrentFrame() const noexcept { return currentFrame.load(); }
    /** The first and last frame of each animation segment, in order. */
    const juce::Array<std::pair<int, int>>& getSegments() const noexcept { return segments; }
    /** The frames, in order. */
    const juce::Array<juce::Image>& getFrames() const noexcept { return frames; }

    /** Called when a click ends inside the logo. */
    std::function<void()> onClick;
    /** Alpha factor of the resting frame. */
    float restAlpha = 0.45f;
    /** The frame shown at rest. */
    const int restFrame = 27;

private:
    static juce::Array<juce::Image> loadFramesFromStore();

    std::atomic<int> currentFrame { restFrame };
    juce::Random random;
    juce::Array<std::pair<int, int>> segments;
    juce::Array<juce::Image> frames;
    int currentSegment = 0;
    juce::Rectangle<float> drawArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkLogo)
};
