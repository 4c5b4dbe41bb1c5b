#include "OscilloscopeDisplay.h"

#include "TimeWindow.h"

#include <cstring>

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        // Pictures this narrow are placeholders, not artwork.
        constexpr int smallestDrawnWidth = 3;
        constexpr int defaultTimeWindowId = 2;   // "1/2 note"

        juce::uint32 packed (const juce::PixelRGB& pixel) noexcept
        {
            return ((juce::uint32) pixel.getRed() << 16) | ((juce::uint32) pixel.getGreen() << 8) | pixel.getBlue();
        }

        // A premultiplied 0xAARRGGBB source over an opaque 0x00RRGGBB destination, with JUCE's own arithmetic
        // (two colour components per multiply).
        juce::uint32 blendOver (juce::uint32 source, juce::uint32 destination) noexcept
        {
            const auto keep = 256u - (source >> 24);
            auto redBlue = (source & 0x00ff00ffu) + (((destination & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu);
            auto green = ((source >> 8) & 0xffu) + (((destination >> 8) & 0xffu) * keep >> 8);

            redBlue = (redBlue | (0x01000100u - ((redBlue >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
            green = juce::jmin (green, 255u);
            return redBlue | (green << 8);
        }
    }

    Display::Display (Processor& p)
        : processor (p),
          channelInfo (&p.channelInfo),
          vblankAttachment (this, [this] { onVBlank(); })
    {
        setAbsWaveform (absWaveformButton.getToggleState());
        absWaveformButton.onClick = [this] { setAbsWaveform (absWaveformButton.getToggleState()); };

        channelInfo->attachDisplay (*this);
        setOpaque (true);

        for (int i = 0; i < (int) TimeWindow::table.size(); ++i)
            timeWindowBox.addItem (TimeWindow::atIndex (i).getName(), i + 1);

        timeWindowBox.setSelectedId (defaultTimeWindowId, juce::sendNotificationAsync);
        timeWindowBox.onChange = [this]
        {
            channelInfo->clearTraces();
            timeWindowIndex.store (timeWindowBox.getSelectedItemIndex());
        };

        resetButton.onClick = [this] { channelInfo->clearTraces(); };

        modeBox.addItemList (modeNames, 1);
        modeBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
        modeBox.onChange = [this] { chooseMode (modeBox.getSelectedItemIndex()); };

        setupCountComboBox (groupCountBox, channelInfo->groupCount, [this] (int count)
        {
            channelInfo->setChannelCounts (count, channelInfo->channelsPerGroup);
            channelInfo->clearTraces();
        });

        setupCountComboBox (channelsPerGroupBox, channelInfo->channelsPerGroup, [this] (int count)
        {
            channelInfo->setChannelCounts (channelInfo->groupCount, count);
            channelInfo->clearTraces();
        });
    }

    Display::~Display()
    {
        channelInfo->detachDisplay (*this);
    }

    void Display::chooseMode (int index)
    {
        if (index < 0)
        {
            channelInfo->clearTraces();
            return;
        }

        if (index > 2 || index == channelInfo->displayMode.load())
            return;

        channelInfo->clearTraces();
        channelInfo->sweepMode.store (index == 1 ? 1 : 0);
        channelInfo->displayMode.store (index);
        modeBox.setSelectedItemIndex (index, juce::dontSendNotification);
    }

    void Display::setupCountComboBox (juce::ComboBox& box, int currentCount, std::function<void (int)> onCountChosen)
    {
        for (int count = 1; count <= 9; ++count)
            box.addItem (juce::String (count), count);

        box.setSelectedId (currentCount, juce::sendNotification);
        box.onChange = [&box, onCountChosen = std::move (onCountChosen)] { onCountChosen (box.getSelectedId()); };
    }

    void Display::setAbsWaveform (bool on)
    {
        for (auto* channel : channelInfo->channels)
            channel->absWaveform.store (on);

        channelInfo->clearTraces();
    }

    void Display::updateAspectRatio()
    {
        const auto ratio = backgroundImage.getWidth() >= smallestDrawnWidth && backgroundImage.getHeight() > 0
                             ? backgroundImage.getWidth() / (double) backgroundImage.getHeight()
                             : 0.0;
        constrainer.setFixedAspectRatio (ratio);
    }

    juce::Rectangle<float> Display::getTraceArea() const noexcept
    {
        const auto width = (float) getWidth();
        const auto height = (float) getHeight();

        return { insets.getLeft() * width,
                 insets.getTop() * width,
                 width * (1.0f - insets.getLeft() - insets.getRight()),
                 height - width * (insets.getTop() + insets.getBottom()) };
    }

    juce::Rectangle<int> Display::getTraceBounds() const noexcept
    {
        return getTraceArea().toNearestIntEdges().getIntersection (getLocalBounds());
    }

    void Display::resized()
    {
        if (constrainer.getFixedAspectRatio() > 0.0 && ! getBounds().isEmpty())
        {
            auto bounds = getBounds();
            constrainer.checkBounds (bounds, getBounds(), {}, false, false, false, false);

            if (bounds != getBounds())
            {
                setBounds (bounds);   // comes back here with the constrained size
                return;
            }
        }

        plotArea = getTraceBounds().withZeroOrigin();

        for (auto* channel : channelInfo->channels)
            channel->plotBounds = plotArea;

        // New insets on an unchanged size reach the store from here; a resize reaches it as well, right after.
        if (channelInfo->renderImage.getBounds() != plotArea)
            channelInfo->componentMovedOrResized (*this, false, true);

        if (auto* parent = getParentComponent())
        {
            const auto area = getBounds().getIntersection (parent->getLocalBounds());

            if (! area.isEmpty())
            {
                // Out of the parent's picture while it is taken; shown again only if it was shown before.
                const auto wasVisible = isVisible();
                setVisible (false);
                parentSnapshot = parent->createComponentSnapshot (area, true, 1.0f);
                setVisible (wasVisible);
            }
        }
    }

    void Display::onVBlank()
    {
        ++refreshCount;

        // Nobody sees it: no pass and no drawing until it is back (the rings catch up then).
        if (! isOnScreen())
            return;

        if (! fpsLimiter.shouldProcess (juce::Time::getMillisecondCounterHiRes()))
            return;

        channelInfo->process (passTiming);

        // Only what changed: the still layers need composing again rarely, the traces only when a pass drew or
        // the picture scrolled; an idle scope costs no drawing at all.
        if (! (currentLayerSources() == composedFrom) || ! frame.isValid())
            repaint();
        else if (! (currentPicture() == shownPicture))
            repaint (getTraceBounds());
    }

    bool Display::isOnScreen()
    {
        // Whether the window is minimised is a round trip to the window system: asked a few times a second, not
        // at every refresh.
        constexpr juce::uint32 checkIntervalMs = 250;
        const auto now = juce::Time::getMillisecondCounter();

        if (! onScreenCheckedAt.has_value() || now - *onScreenCheckedAt >= checkIntervalMs)
        {
            onScreen = isShowing();
            onScreenCheckedAt = now;
        }

        return onScreen;
    }

    bool Display::PictureState::operator== (const PictureState& other) const noexcept
    {
        return changes == other.changes && sweepRemainder == other.sweepRemainder
            && displayMode == other.displayMode;
    }

    Display::PictureState Display::currentPicture() const
    {
        const juce::ScopedLock il (channelInfo->imageLock);
        return { channelInfo->getPictureChanges(), channelInfo->sweepRemainder, channelInfo->displayMode.load() };
    }

    void Display::paint (juce::Graphics& g)
    {
        if (getLocalBounds().isEmpty())
            return;

        composeFrame();
        g.drawImageAt (frame, 0, 0);
        paintCounter.count();
    }

    //==============================================================================
    bool Display::LayerSources::operator== (const LayerSources& other) const noexcept
    {
        return bounds == other.bounds && traceBounds == other.traceBounds && parent == other.parent
            && background == other.background && foreground == other.foreground;
    }

    Display::LayerSources Display::currentLayerSources() const
    {
        auto pixelsOf = [] (const juce::Image& image) -> const void*
        {
            return image.getWidth() >= smallestDrawnWidth ? image.getPixelData() : nullptr;
        };

        return { getLocalBounds(), getTraceBounds(), pixelsOf (parentSnapshot), pixelsOf (backgroundImage),
                 pixelsOf (foregroundImage) };
    }

    void Display::composeStillLayers (const LayerSources& sources)
    {
        const auto bounds = sources.bounds;

        if (! (sources.bounds == composedFrom.bounds && sources.parent == composedFrom.parent
               && sources.background == composedFrom.background && sources.foreground == composedFrom.foreground)
            || ! stillFrame.isValid())
        {
            backdrop = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true,
                                    juce::SoftwareImageType());
            {
                juce::Graphics g (backdrop);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.fillAll (juce::Colours::black);

                if (sources.parent != nullptr)
                    g.drawImage (parentSnapshot, bounds.toFloat());

                if (sources.background != nullptr)
                    g.drawImage (backgroundImage, bounds.toFloat(), juce::RectanglePlacement::centred);
                else
                    g.drawRect (bounds, 1);
            }

            stillFrame = backdrop.createCopy();
            shine = {};

            if (sources.foreground != nullptr)
            {
                shine = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true,
                                     juce::SoftwareImageType());
                {
                    juce::Graphics g (shine);
                    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                    g.drawImage (foregroundImage, bounds.toFloat(), juce::RectanglePlacement::centred);
                }

                juce::Graphics g (stillFrame);
                g.drawImageAt (shine, 0, 0);
            }
        }

        frame = stillFrame.createCopy();
        composedFrom = sources;
    }

    void Display::composeFrame()
    {
        shownPicture = currentPicture();
        const auto sources = currentLayerSources();
        const auto traceBounds = sources.traceBounds;

        if (! (sources == composedFrom) || ! frame.isValid())
        {
            composeStillLayers (sources);
        }
        else if (lastFrameScaled)
        {
            frame = stillFrame.createCopy();
        }
        else if (! traceBounds.isEmpty())
        {
            // Put back what the previous refresh's traces covered.
            const juce::Image::BitmapData still (stillFrame, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData out (frame, juce::Image::BitmapData::writeOnly);

            for (int y = traceBounds.getY(); y < traceBounds.getBottom(); ++y)
                std::memcpy (out.getPixelPointer (traceBounds.getX(), y), still.getPixelPointer (traceBounds.getX(), y),
                             (size_t) (traceBounds.getWidth() * out.pixelStride));
        }

        lastFrameScaled = false;

        if (traceBounds.isEmpty() || blendTraces (traceBounds))
            return;

        // The render image does not match the trace area yet (the owner changed the insets without a layout):
        // draw it the slow way, under the shine, until the next layout.
        lastFrameScaled = true;
        frame = backdrop.createCopy();
        juce::Graphics g (frame);
        {
            const juce::Graphics::ScopedSaveState saved (g);
            drawTracesScaled (g, getTraceArea());
        }

        if (shine.isValid())
            g.drawImageAt (shine, 0, 0);
    }

    bool Display::blendTraces (juce::Rectangle<int> traceBounds)
    {
        const juce::ScopedLock il (channelInfo->imageLock);
        const auto& image = channelInfo->renderImage;

        if (! image.isValid())
            return true;

        if (image.getBounds() != traceBounds.withZeroOrigin() || image.getFormat() != juce::Image::ARGB)
            return false;

        const auto width = image.getWidth();

        // "Free" scrolls: the oldest picture, ahead of the cursor, goes left, the newest ends at the right edge.
        const auto oldestColumns = channelInfo->displayMode.load() == 0
                                     ? juce::roundToInt ((float) width * juce::jlimit (0.0f, 1.0f, channelInfo->sweepRemainder))
                                     : 0;

        const juce::Image::BitmapData traces (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData under (backdrop, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (frame, juce::Image::BitmapData::readWrite);
        std::unique_ptr<juce::Image::BitmapData> over;

        if (shine.isValid())
            over = std::make_unique<juce::Image::BitmapData> (shine, juce::Image::BitmapData::readOnly);

        for (int row = 0; row < traceBounds.getHeight(); ++row)
        {
            const auto y = traceBounds.getY() + row;
            const auto* traceRow = reinterpret_cast<const juce::PixelARGB*> (traces.getLinePointer (row));
            const auto* backdropRow = under.getLinePointer (y);
            auto* outRow = out.getLinePointer (y);
            const auto* shineRow = over != nullptr ? over->getLinePointer (y) : nullptr;

            auto blendPixel = [&] (const juce::PixelARGB& trace, int x)
            {
                const auto& below = *reinterpret_cast<const juce::PixelRGB*> (backdropRow + x * under.pixelStride);
                auto& pixel = *reinterpret_cast<juce::PixelRGB*> (outRow + x * out.pixelStride);

                // The trace over the backdrop, then the shine over both.
                auto result = blendOver (trace.getNativeARGB(), packed (below));

                if (shineRow != nullptr)
                    result = blendOver (reinterpret_cast<const juce::PixelARGB*> (shineRow + x * over->pixelStride)->getNativeARGB(),
                                        result);

                pixel.setARGB (255, (juce::uint8) (result >> 16), (juce::uint8) (result >> 8), (juce::uint8) result);
            };

            // Most of the picture is transparent (premultiplied zero): skip it eight pixels at a time.
            auto blendRun = [&] (int sourceStart, int count, int destinationX)
            {
                const auto* source = traceRow + sourceStart;
                int i = 0;

                for (; i + 8 <= count; i += 8)
                {
                    juce::uint64 words[4];
                    std::memcpy (words, source + i, sizeof (words));

                    if ((words[0] | words[1] | words[2] | words[3]) == 0)
                        continue;

                    for (int j = i; j < i + 8; ++j)
                        if (source[j].getAlpha() != 0)
                            blendPixel (source[j], destinationX + j);
                }

                for (; i < count; ++i)
                    if (source[i].getAlpha() != 0)
                        blendPixel (source[i], destinationX + i);
            };

            blendRun (width - oldestColumns, oldestColumns, traceBounds.getX());
            blendRun (0, width - oldestColumns, traceBounds.getX() + oldestColumns);
        }

        return true;
    }

    void Display::drawTracesScaled (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const juce::ScopedLock il (channelInfo->imageLock);
        const auto& image = channelInfo->renderImage;

        if (! image.isValid() || area.isEmpty())
            return;

        const auto imageWidth = image.getWidth();
        const auto imageHeight = image.getHeight();

        if (channelInfo->displayMode.load() != 0)
        {
            g.drawImage (image, area);
            return;
        }

        const auto remainder = juce::jlimit (0.0f, 1.0f, channelInfo->sweepRemainder);
        const auto oldestColumns = juce::roundToInt ((float) imageWidth * remainder);
        const auto splitX = area.getX() + remainder * area.getWidth();

        if (oldestColumns > 0)
            g.drawImage (image.getClippedImage ({ imageWidth - oldestColumns, 0, oldestColumns, imageHeight }),
                         area.withRight (splitX));

        if (oldestColumns < imageWidth)
            g.drawImage (image.getClippedImage ({ 0, 0, imageWidth - oldestColumns, imageHeight }),
                         area.withLeft (splitX));
    }
}
