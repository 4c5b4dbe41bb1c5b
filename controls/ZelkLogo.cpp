/*
 * Implements ZelkLogo. Frames come from an optional embedded resource store, or are an empty list
 * when its generated header is absent, and are padded or cut to numFrames. Entering the central
 * hit area starts a 33 ms timer. Each tick advances one frame through the current segment and,
 * past that segment's end, jumps to the start of a randomly chosen segment. Leaving stops the
 * timer and returns to the resting frame, which paint draws dimmed, scaled to fit and centred.
 */
#include "ZelkLogo.h"

#include "resources/EmbeddedArt.h"

#if __has_include("ZelkLogoData.h")
 #include "ZelkLogoData.h"
 #define HUSH_HAS_LOGO_STORE 1
#else
 #define HUSH_HAS_LOGO_STORE 0
#endif

ZelkLogo::ZelkLogo()
    : ZelkLogo (loadFramesFromStore(), juce::Random())
{
}

ZelkLogo::ZelkLogo (juce::Array<juce::Image> framesToShow, juce::Random randomToUse)
    : random (randomToUse),
      frames (std::move (framesToShow))
{
    // The segment table below names frames up to 94; a short list must still hold that many.
    frames.resize (numFrames);

    // The seven segments cover frames 0 to 94 end to end, and timerCallback jumps only after a
    // segment's last frame.
    segments.add ({ 0, 11 });
    segments.add ({ 12, 27 });
    segments.add ({ 28, 56 });
    segments.add ({ 57, 64 });
    segments.add ({ 65, 72 });
    segments.add ({ 73, 85 });
    segments.add ({ 86, 94 });
}

ZelkLogo::~ZelkLogo()
{
    stopTimer();
}

juce::Array<juce::Image> ZelkLogo::loadFramesFromStore()
{
    juce::Array<juce::Image> loaded;

   #if HUSH_HAS_LOGO_STORE
    juce::StringArray names;

    for (int i = 0; i < ZelkLogoData::namedResourceListSize; ++i)
        names.add (ZelkLogoData::namedResourceList[i]);

    // The store lists its blocks in no particular order; the three-digit numbers sort into frame order.
    names.sort (false);

    for (const auto& name : names)
    {
        int size = 0;
        const char* data = ZelkLogoData::getNamedResource (name.toRawUTF8(), size);
        loaded.add (EmbeddedArt::image (data, size));
    }
   #endif

    return loaded;
}

void ZelkLogo::mouseEnter (const juce::MouseEvent&)
{
    // currentSegment keeps its value from the last hover. At first it is 0, whose end is 11, so
    // with restFrame 27 the first tick finds 28 > 11 and jumps at once to a random segment's
    // start.
    currentFrame.store (restFrame);
    startTimer (33);
}

void ZelkLogo::mouseExit (const juce::MouseEvent&)
{
    // The timer stops before the frame is reset, so no later tick can overwrite the resting frame.
    stopTimer();
    currentFrame.store (restFrame);
    repaint();
}

void ZelkLogo::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    // The click fires only if the button is released inside the component's bounds, so a drag that
    // ends outside cancels it.
    if (position.x >= 0 && position.y >= 0 && position.x < getWidth() && position.y < getHeight() && onClick)
        onClick();
}

bool ZelkLogo::hitTest (int x, int y)
{
    // Only the central area reacts. For a 100 × 50 logo the margins are 26 and 16, leaving a 48 ×
    // 18 rectangle at (26, 16).
    const int marginX = (int) ((float) getWidth() * 0.26f);
    const int marginY = (int) ((float) getHeight() * 0.32f);

    return juce::Rectangle<int> (marginX,
                                 marginY,
                                 juce::jmax (0, getWidth() - 2 * marginX),
                                 juce::jmax (0, getHeight() - 2 * marginY))
        .contains (x, y);
}

void ZelkLogo::timerCallback()
{
    const int frame = currentFrame.load();
    const int segmentEnd = segments[currentSegment].second;
    int next = 0;

    if (frame + 1 > segmentEnd)
    {
        currentSegment = random.nextInt (segments.size());
        next = segments[currentSegment].first;
    }
    else
    {
        // The modulo keeps the index inside frames, which the constructor sized to numFrames.
        next = (frame + 1) % frames.size();
    }

    currentFrame.store (next);
    repaint();
}

void ZelkLogo::paint (juce::Graphics& g)
{
    const int frame = currentFrame.load();
    const auto image = frames[frame];

    if (! image.isValid())
        return;

    // Drawing at reduced opacity multiplies every alpha, as a dimmed copy would, without making one per paint.
    if (frame == restFrame)
        g.setOpacity (restAlpha);

    // The scale is uniform, to fit the image. A 200 × 100 image in a 100 × 100 area gets scale 0.5
    // and is drawn 100 × 50 with offsetY 25.
    const float scale = juce::jmin (drawArea.getWidth() / (float) image.getWidth(),
                                    drawArea.getHeight() / (float) image.getHeight());
    const float offsetX = drawArea.getX() + (drawArea.getWidth() - (float) image.getWidth() * scale) / 2.0f;
    const float offsetY = drawArea.getY() + (drawArea.getHeight() - (float) image.getHeight() * scale) / 2.0f;

    g.drawImageTransformed (image, juce::AffineTransform::scale (scale).translated (offsetX, offsetY));
}

void ZelkLogo::resized()
{
    drawArea = getLocalBounds().toFloat();
}
