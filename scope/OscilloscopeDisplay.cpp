#include "OscilloscopeDisplay.h"

#include "TimeWindow.h"

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        // Pictures this narrow are placeholders, not artwork.
        constexpr int smallestDrawnWidth = 3;
        constexpr int defaultTimeWindowId = 2;   // "1/2 note"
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

        takeParentSnapshot();
    }

    void Display::takeParentSnapshot()
    {
        auto* parent = getParentComponent();

        if (parent == nullptr)
            return;

        const auto area = getBounds().getIntersection (parent->getLocalBounds());

        if (area.isEmpty())
            return;

        // Out of the parent's picture while it is taken; shown again only if it was shown before.
        const auto wasVisible = isVisible();
        setVisible (false);
        parentSnapshot = parent->createComponentSnapshot (area, true, 1.0f);
        setVisible (wasVisible);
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

        // Only the pixels that changed: an idle scope costs no drawing at all, and a moving sweep sends the window
        // system the rows its traces cross rather than the whole trace area.
        if (const auto changed = updateFrame(); ! changed.isEmpty())
            repaint (changed);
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

        // Composed again within the clip, so the picture shows the traces as they are now even when no refresh
        // came since they changed.
        const auto clip = g.getClipBounds();

        if (const auto changed = composeFrame (clip); ! clip.contains (changed))
            repaint (changed);

        g.drawImageAt (composer.getImage(), 0, 0);
        paintCounter.count();
    }

    //==============================================================================
    FrameComposer::Layers Display::currentLayers() const
    {
        return { getLocalBounds(), getTraceBounds(), parentSnapshot, backgroundImage, foregroundImage };
    }

    juce::Rectangle<int> Display::updateFrame()
    {
        if (getLocalBounds().isEmpty())
            return {};

        if (composer.isComposedFrom (currentLayers()) && currentPicture() == shownPicture)
            return {};

        return composeFrame (getLocalBounds());
    }

    juce::Rectangle<int> Display::composeFrame (juce::Rectangle<int> area)
    {
        const auto layers = currentLayers();
        juce::Rectangle<int> changed;

        if (! composer.isComposedFrom (layers))
        {
            composer.composeStillLayers (layers);
            area = changed = getLocalBounds();
        }

        const auto picture = currentPicture();
        const juce::ScopedLock il (channelInfo->imageLock);
        const auto& image = channelInfo->renderImage;

        // "Free" scrolls: the oldest picture, ahead of the cursor, goes left, the newest ends at the right edge.
        const auto oldestColumns = channelInfo->displayMode.load() == 0
                                     ? juce::roundToInt ((float) image.getWidth() * juce::jlimit (0.0f, 1.0f, channelInfo->sweepRemainder))
                                     : 0;

        if (const auto blended = composer.blendTraces (area, image, oldestColumns))
        {
            changed = changed.getUnion (*blended);
        }
        else
        {
            // The render image does not match the trace area yet (the owner changed the insets without a layout):
            // draw it the slow way, under the shine, until the next layout.
            composer.composeWithScaledTraces ([this] (juce::Graphics& g) { drawTracesScaled (g, getTraceArea()); });
            area = changed = getLocalBounds();
        }

        if (area.contains (layers.traceBounds))
            shownPicture = picture;

        return changed;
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
