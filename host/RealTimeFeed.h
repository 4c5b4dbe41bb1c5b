#pragma once

#include "PluginHost.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace hush::host
{
    /** Sends blocks through a host from a thread of its own at the pace a sound card asks for them, for as long as
        it lives: what an open editor sees of a running host. fill writes each block before it goes; without it
        the blocks are silent. */
    class RealTimeFeed
    {
    public:
        RealTimeFeed (PluginHost& h, double sampleRate, int blockSize,
                      std::function<void (juce::AudioBuffer<float>&)> fillBlock = {})
            : host (h), fill (std::move (fillBlock))
        {
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (blockSize / sampleRate));

            thread = std::thread ([this, blockSize, period]
            {
                juce::AudioBuffer<float> block (2, blockSize);
                auto next = std::chrono::steady_clock::now();

                while (! stop.load())
                {
                    block.clear();

                    if (fill)
                        fill (block);

                    host.processBlock (block);
                    next += period;
                    std::this_thread::sleep_until (next);
                }
            });
        }

        ~RealTimeFeed()
        {
            stop = true;
            thread.join();
        }

    private:
        PluginHost& host;
        std::function<void (juce::AudioBuffer<float>&)> fill;
        std::atomic<bool> stop { false };
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (RealTimeFeed)
    };
} // namespace hush::host
