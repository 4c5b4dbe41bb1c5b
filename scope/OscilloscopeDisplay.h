#pragma once

#include "CallCounter.h"
#include "FpsLimiter.h"
#include "FrameComposer.h"
#include "OscilloscopeProcessor.h"
#include "PassTiming.h"

#include "controls/ThreadSafeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ZelkAudio::Oscilloscope
{
    /** The scope inside the editor. At every screen refresh it runs one trace-building pass of the store it is
        attached to and repaints: what lies behind it in the parent, a background picture, the traces (scrolling in
        "Free") and a foreground picture such as a glass reflection. It builds and wires the scope's settings
        controls but leaves showing them to its owner; the main panel shows none, so the scope runs "Free" over a
        half-note window.
        The traces are drawn at the size of the trace area, and the layers that never move are composed once, so a
        refresh blends only the pixels the traces cover: a software renderer would take many milliseconds to scale
        and blend the four full-size layers at every refresh. A refresh then repaints only the pixels that changed,
        since what the window system is sent costs more than the blending. */
    class Display : public juce::Component
    {
    public:
        using FpsLimiter = Oscilloscope::FpsLimiter;

        /** Attaches to the processor's store, which must outlive the display. Message thread. */
        explicit Display (Processor& processor);
        ~Display() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Takes the picture of what lies behind the display in its parent again. A resize does it; the parent
            calls it when it moved the display without resizing it, or changed what lies behind it. */
        void takeParentSnapshot();

        /** The refresh callback: one pass, then a repaint of the pixels that changed. Does nothing while the
            display is not on screen (hidden, or in a hidden or minimised window). */
        void onVBlank();
        /** Brings the picture up to date with the traces and the layers, when they changed since it was last
            composed, and returns the smallest rectangle holding every pixel that changed (empty when none did):
            what the refresh repaints. */
        juce::Rectangle<int> updateFrame();
        /** Switches every channel between the waveform and level bars, and restarts the picture. */
        void setAbsWaveform (bool on);
        /** Fixes the display's aspect ratio to the background picture's; call after changing it. */
        void updateAspectRatio();
        /** Fills a channel-count box with 1 to 9, selects currentCount and calls onCountChosen with each choice. */
        void setupCountComboBox (juce::ComboBox& box, int currentCount, std::function<void (int)> onCountChosen);

        /** Where the traces are drawn, from the insets and the display's size. */
        juce::Rectangle<float> getTraceArea() const noexcept;
        /** The trace area in whole pixels: where the render image is shown, one image pixel per display pixel. */
        juce::Rectangle<int> getTraceBounds() const noexcept;
        /** Refresh callbacks received so far. */
        int getRefreshCount() const noexcept { return refreshCount; }

        //==============================================================================
        juce::ComboBox timeWindowBox;
        juce::TextButton resetButton { "Reset" };
        juce::ComboBox modeBox;
        juce::ComboBox groupCountBox;
        juce::ComboBox channelsPerGroupBox;
        ZelkAudio::ThreadSafeButton absWaveformButton { "ABS WAVEFORM" };
        /** Trace-area insets, every one of them (top and bottom too) a fraction of the display's width. */
        juce::BorderSize<float> insets;
        PassTiming passTiming;
        Processor& processor;
        ChannelInfo* channelInfo;
        const juce::StringArray modeNames { "Free", "Trigger", "Static" };
        /** Index into the time-window table; read by every pass. */
        std::atomic<int> timeWindowIndex { 0 };
        juce::Image backgroundImage;
        /** Drawn over the traces (the glass shine). */
        juce::Image foregroundImage;
        /** Artwork for a display that cannot show traces. This display always shows them, so it is kept for the
            owner's sake and not drawn. */
        std::unique_ptr<juce::Drawable> fallbackBackground;
        juce::ComponentBoundsConstrainer constrainer;
        /** (0, 0, width, height) of the trace bounds after each layout: the render image has this size. */
        juce::Rectangle<int> plotArea;
        /** The parent's picture of the area behind the display, taken at each layout. */
        juce::Image parentSnapshot;
        CallCounter paintCounter;
        FpsLimiter fpsLimiter;

    private:
        /** What the traces show: any change in it needs a new frame. */
        struct PictureState
        {
            juce::uint32 changes = 0;
            float sweepRemainder = -1.0f;
            int displayMode = -1;

            bool operator== (const PictureState& other) const noexcept;
        };

        void chooseMode (int index);
        bool isOnScreen();
        PictureState currentPicture() const;
        FrameComposer::Layers currentLayers() const;
        juce::Rectangle<int> composeFrame (juce::Rectangle<int> area);
        void drawTracesScaled (juce::Graphics& g, juce::Rectangle<float> area);

        FrameComposer composer;
        // The picture state the whole trace area was last composed from.
        PictureState shownPicture;
        bool onScreen = false;
        std::optional<juce::uint32> onScreenCheckedAt;

        int refreshCount = 0;
        // Last, so no refresh arrives while the members above are built or destroyed.
        juce::VBlankAttachment vblankAttachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Display)
    };
}
