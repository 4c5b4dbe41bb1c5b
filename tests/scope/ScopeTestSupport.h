#pragma once

#include "scope/OscilloscopeDisplay.h"
#include "scope/OscilloscopeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace scope_test
{
    using namespace ZelkAudio::Oscilloscope;

    constexpr juce::uint32 firstTraceColour = 0xffd16666;
    constexpr juce::uint32 secondTraceColour = 0xffff8552;

    /** A play head that reports one fixed position, or none. */
    class FixedPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            return position;
        }

        static FixedPlayHead withTempo (double bpm, bool playing)
        {
            FixedPlayHead head;
            head.position.setBpm (bpm);
            head.position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            head.position.setIsPlaying (playing);
            return head;
        }

        bool hasPosition = true;
        PositionInfo position;
    };

    /** The capture side with a display attached and sized, as while the editor is open, with the product's colours. */
    struct ScopeRig
    {
        explicit ScopeRig (double sampleRate = 48000.0, int blockSize = 512, int width = 456, int height = 272)
        {
            processor.prepare (sampleRate, blockSize);
            display = std::make_unique<Display> (processor);
            display->setBounds (0, 0, width, height);
            store().channels[0]->colour.store (firstTraceColour);
            store().channels[1]->colour.store (secondTraceColour);
            // The display's controls announce their defaults asynchronously; let them arrive.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        ChannelInfo& store() noexcept { return processor.channelInfo; }
        int waiting() const { return processor.channelInfo.fifo->getNumReady(); }

        /** Pushes the same value on both channels in blocks of at most blockSize. */
        void pushConstant (float value, int numSamples, juce::AudioPlayHead* playHead, int blockSize = 512)
        {
            std::vector<float> block ((size_t) blockSize, value);
            const float* channels[] = { block.data(), block.data() };

            for (int done = 0; done < numSamples; done += blockSize)
                store().pushSamples (channels, 2, juce::jmin (blockSize, numSamples - done), playHead);
        }

        /** A pass at a given monotonic time, keeping the display's own timing record. */
        void passAt (double nowMs) { store().process (display->passTiming, nowMs); }

        Processor processor;
        std::unique_ptr<Display> display;
    };

    /** True when the pixel is close to the colour (antialiased edges and the artwork blend into traces). */
    inline bool isNear (juce::Colour pixel, juce::Colour target, int tolerance = 40)
    {
        return std::abs (pixel.getRed() - target.getRed()) <= tolerance
            && std::abs (pixel.getGreen() - target.getGreen()) <= tolerance
            && std::abs (pixel.getBlue() - target.getBlue()) <= tolerance;
    }

    /** Counts the pixels of an area that are not fully transparent. */
    inline int countInkedPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++count;

        return count;
    }

    inline bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}
