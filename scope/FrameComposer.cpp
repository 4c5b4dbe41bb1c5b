/*
 * Keeps the scope picture as one opaque RGB frame. composeStillLayers builds the backdrop (black,
 * the parent picture, the background), the premultiplied shine and their combination only when the
 * pictures or the outer bounds change, and it resets the frame to that still picture. At each
 * refresh blendTraces rebuilds just the rows of the area that hold traces now or held them before.
 * It blends each trace pixel over the backdrop and the shine over that, then returns the bounding
 * box of the pixels that really changed. composeWithScaledTraces handles a traces image of the
 * wrong size and marks the frame, so the next blend starts again from the still picture.
 */
#include "FrameComposer.h"

#include <cstring>
#include <memory>

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        // Pictures this narrow are placeholders, not artwork.
        constexpr int smallestDrawnWidth = 3;

        // ORs every pixel word together, so the result is true only when all count pixels are zero
        // in every byte, the premultiplied fully transparent value; a pixel with zero alpha but a
        // nonzero colour byte counts as not transparent.
        bool isTransparent (const juce::PixelARGB* pixels, int count) noexcept
        {
            static_assert (sizeof (juce::PixelARGB) == sizeof (juce::uint32));
            juce::uint32 any = 0;

            for (int i = 0; i < count; ++i)
            {
                juce::uint32 word;
                std::memcpy (&word, pixels + i, sizeof (word));
                any |= word;
            }

            return any == 0;
        }

        // The pixel data object stands for a picture's identity in Sources, so a picture counts as
        // unchanged while it keeps the same data; placeholders narrower than smallestDrawnWidth
        // map to null and are left out of the backdrop and the shine.
        const void* pixelsOf (const juce::Image& image)
        {
            return image.getWidth() >= smallestDrawnWidth ? image.getPixelData() : nullptr;
        }

        // Packs an opaque pixel as 0x00RRGGBB, the destination format blendOver takes.
        juce::uint32 packed (const juce::PixelRGB& pixel) noexcept
        {
            return ((juce::uint32) pixel.getRed() << 16) | ((juce::uint32) pixel.getGreen() << 8) | pixel.getBlue();
        }

        // A premultiplied 0xAARRGGBB source over an opaque 0x00RRGGBB destination, with JUCE's own arithmetic
        // (two colour components per multiply).
        juce::uint32 blendOver (juce::uint32 source, juce::uint32 destination) noexcept
        {
            // keep runs from 1 at alpha 255 to 256 at alpha 0, where the shift by 8 returns the
            // destination unchanged. Example: alpha 128 gives keep 128, so a destination red of
            // 200 contributes 100.
            const auto keep = 256u - (source >> 24);
            auto redBlue = (source & 0x00ff00ffu) + (((destination & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu);
            auto green = ((source >> 8) & 0xffu) + (((destination >> 8) & 0xffu) * keep >> 8);

            // Saturates each 16-bit lane at 255: a lane that overflowed has bit 8 set, so 0x100 -
            // 1 = 0xff is ORed in; otherwise 0x100 is ORed in and masked away. Example: red 100 +
            // 228 = 328 (0x148) becomes 0xff.
            redBlue = (redBlue | (0x01000100u - ((redBlue >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
            green = juce::jmin (green, 255u);
            return redBlue | (green << 8);
        }
    }

    // Leaves out the trace bounds, so a change of trace bounds alone keeps the backdrop, the shine
    // and the still frame and only resets the frame.
    bool FrameComposer::Sources::sameStillPictures (const Sources& other) const noexcept
    {
        return bounds == other.bounds && parent == other.parent && background == other.background
            && foreground == other.foreground;
    }

    bool FrameComposer::Sources::operator== (const Sources& other) const noexcept
    {
        return sameStillPictures (other) && traceBounds == other.traceBounds;
    }

    FrameComposer::Sources FrameComposer::sourcesOf (const Layers& layers) noexcept
    {
        return { layers.bounds, layers.traceBounds, pixelsOf (layers.parent), pixelsOf (layers.background),
                 pixelsOf (layers.foreground) };
    }

    // An invalid frame counts as never composed, so the first call always composes.
    bool FrameComposer::isComposedFrom (const Layers& layers) const noexcept
    {
        return frame.isValid() && sourcesOf (layers) == composedFrom;
    }

    void FrameComposer::composeStillLayers (const Layers& layers)
    {
        const auto sources = sourcesOf (layers);
        const auto bounds = sources.bounds;

        // The still images are rebuilt only when a picture or the outer bounds changed, or when
        // none were composed yet.
        if (! sources.sameStillPictures (composedFrom) || ! stillFrame.isValid())
        {
            backdrop = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true,
                                    juce::SoftwareImageType());
            {
                juce::Graphics g (backdrop);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.fillAll (juce::Colours::black);

                if (sources.parent != nullptr)
                    g.drawImage (layers.parent, bounds.toFloat());

                // Without a background picture, a one-pixel outline of the bounds is drawn
                // instead.
                if (sources.background != nullptr)
                    g.drawImage (layers.background, bounds.toFloat(), juce::RectanglePlacement::centred);
                else
                    g.drawRect (bounds, 1);
            }

            // The backdrop is kept without the shine because blendTraces puts the traces between
            // the two.
            stillFrame = backdrop.createCopy();
            shine = {};

            if (sources.foreground != nullptr)
            {
                shine = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true,
                                     juce::SoftwareImageType());
                {
                    juce::Graphics g (shine);
                    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                    g.drawImage (layers.foreground, bounds.toFloat(), juce::RectanglePlacement::centred);
                }

                juce::Graphics g (stillFrame);
                g.drawImageAt (shine, 0, 0);
            }
        }

        // Every call drops the traces from the frame; rowsShowingTraces is cleared to match, with
        // one entry per frame row, indexed by frame y in blendTraces.
        frame = stillFrame.createCopy();
        scaledTracesShown = false;
        rowsShowingTraces.assign ((size_t) bounds.getHeight(), false);
        composedFrom = sources;
    }

    std::optional<juce::Rectangle<int>> FrameComposer::blendTraces (juce::Rectangle<int> area,
                                                                    const juce::Image& traces,
                                                                    int oldestColumns)
    {
        const auto traceBounds = composedFrom.traceBounds;

        // Only a valid traces image of the wrong size or format is refused. An invalid image goes
        // on and restores the still picture in rows that showed traces. An empty trace bounds
        // leaves the area empty after the intersection.
        if (! traceBounds.isEmpty() && traces.isValid() && (traces.getBounds() != traceBounds.withZeroOrigin() || traces.getFormat() != juce::Image::ARGB))
            return std::nullopt;

        juce::Rectangle<int> changed;

        // The scaled traces may have covered more than the trace bounds: start again from the still picture.
        if (scaledTracesShown)
        {
            frame = stillFrame.createCopy();
            scaledTracesShown = false;
            rowsShowingTraces.assign ((size_t) frame.getHeight(), false);
            area = traceBounds;
            changed = frame.getBounds();
        }

        area = area.getIntersection (traceBounds);

        if (area.isEmpty())
            return changed;

        const auto width = traceBounds.getWidth();
        // The split column: with width 100 and oldestColumns 30, frame columns 0 to 29 show trace
        // columns 70 to 99, and columns 30 to 99 show trace columns 0 to 69; 0 shows the traces
        // unshifted.
        const auto oldest = juce::jlimit (0, width, oldestColumns);

        const juce::Image::BitmapData still (stillFrame, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData under (backdrop, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (frame, juce::Image::BitmapData::readWrite);
        std::unique_ptr<juce::Image::BitmapData> traceData, over;

        if (traces.isValid())
            traceData = std::make_unique<juce::Image::BitmapData> (traces, juce::Image::BitmapData::readOnly);

        if (shine.isValid())
            over = std::make_unique<juce::Image::BitmapData> (shine, juce::Image::BitmapData::readOnly);

        const auto stride = out.pixelStride;
        // One row of the area in the frame's pixel format, built anew for each row and compared
        // with the frame before anything is written.
        const auto rowBytes = (size_t) (area.getWidth() * stride);
        rowScratch.resize (rowBytes);

        // Trace columns of the area; a trace column t shows the picture's column width - oldest + t left of
        // column oldest, and t - oldest from there on.
        const auto firstColumn = area.getX() - traceBounds.getX();
        const auto endColumn = area.getRight() - traceBounds.getX();
        const auto wholeRows = area.getX() == traceBounds.getX() && area.getWidth() == width;
        int firstChangedX = area.getRight(), endChangedX = area.getX(), firstChangedY = -1, endChangedY = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const auto* traceRow = traceData != nullptr
                                     ? reinterpret_cast<const juce::PixelARGB*> (traceData->getLinePointer (y - traceBounds.getY()))
                                     : nullptr;
            // The whole trace row is tested, not just the area's columns.
            const auto rowHasTraces = traceRow != nullptr && ! isTransparent (traceRow, width);
            auto& showsTraces = rowsShowingTraces[(size_t) y];

            // Most rows hold no traces, now as before: the still picture is already there.
            if (wholeRows && ! rowHasTraces && ! showsTraces)
                continue;

            // When only part of a row is redrawn, a row that showed traces keeps its flag, because
            // columns outside the area may still show them.
            showsTraces = rowHasTraces || (showsTraces && ! wholeRows);

            auto* row = rowScratch.data();
            // Starting from the still picture clears traces that have gone. Trace pixels are then
            // recomposed from the backdrop, because the still picture already has the shine baked
            // in.
            std::memcpy (row, still.getPixelPointer (area.getX(), y), rowBytes);

            if (rowHasTraces)
            {
                const auto* backdropRow = under.getLinePointer (y);
                const auto* shineRow = over != nullptr ? over->getLinePointer (y) : nullptr;

                auto blendPixel = [&] (const juce::PixelARGB& trace, int x)
                {
                    // x is a frame column; the backdrop and the shine share the frame's origin,
                    // while the scratch row starts at the area's left edge.
                    const auto& below = *reinterpret_cast<const juce::PixelRGB*> (backdropRow + x * under.pixelStride);
                    auto& pixel = *reinterpret_cast<juce::PixelRGB*> (row + (x - area.getX()) * stride);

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

                    // Eight ARGB pixels are 32 bytes, read as four 64-bit words, so one zero test
                    // skips the group; pixels with zero alpha keep the still picture.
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

                // Area columns left of the split read from the tail of the trace image, and those
                // from the split on read from its head; either run may be empty.
                if (const auto end = juce::jmin (endColumn, oldest); firstColumn < end)
                    blendRun (width - oldest + firstColumn, end - firstColumn, traceBounds.getX() + firstColumn);

                if (const auto start = juce::jmax (firstColumn, oldest); start < endColumn)
                    blendRun (start - oldest, endColumn - start, traceBounds.getX() + start);
            }

            auto* shown = out.getPixelPointer (area.getX(), y);

            // An unchanged row costs no write and adds nothing to the changed rectangle.
            if (std::memcmp (row, shown, rowBytes) == 0)
                continue;

            // Both scans stop inside the row, since memcmp has just found a difference; they
            // narrow the changed columns to the first and last differing pixels.
            int first = 0, last = area.getWidth() - 1;

            while (std::memcmp (row + first * stride, shown + first * stride, (size_t) stride) == 0)
                ++first;

            while (std::memcmp (row + last * stride, shown + last * stride, (size_t) stride) == 0)
                --last;

            firstChangedX = juce::jmin (firstChangedX, area.getX() + first);
            endChangedX = juce::jmax (endChangedX, area.getX() + last + 1);

            if (firstChangedY < 0)
                firstChangedY = y;

            // Rows run top to bottom, so the first changed row is set once and the end follows the
            // last changed row.
            endChangedY = y + 1;
            std::memcpy (shown, row, rowBytes);
        }

        // The union keeps the whole frame when scaled traces were just dropped.
        if (firstChangedY >= 0)
            changed = changed.getUnion (juce::Rectangle<int>::leftTopRightBottom (firstChangedX, firstChangedY,
                                                                                 endChangedX, endChangedY));

        return changed;
    }

    // Starts from the backdrop, so the shine is drawn last over the traces; rowsShowingTraces is
    // left as it is, because the next blend rebuilds from the still picture anyway.
    void FrameComposer::composeWithScaledTraces (const std::function<void (juce::Graphics&)>& drawTraces)
    {
        frame = backdrop.createCopy();
        scaledTracesShown = true;

        juce::Graphics g (frame);
        {
            // The saved state keeps any clip or transform that drawTraces sets from reaching the
            // shine drawn afterwards.
            const juce::Graphics::ScopedSaveState saved (g);
            drawTraces (g);
        }

        if (shine.isValid())
            g.drawImageAt (shine, 0, 0);
    }
}
