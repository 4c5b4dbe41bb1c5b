/*
 * Shows the up-to-date picture and its two text lines. It listens to the manager and is visible
 * exactly while the visible list is empty. resized works out the picture and text areas from the
 * component's size, and paint draws only areas that have size.
 */
#include "UpToDateComponent.h"

#include "notifications/views/NotificationArt.h"

namespace ZelkAudio::PluginNotifications
{
    UpToDateComponent::UpToDateComponent (NotificationManager& m)
        : manager (&m),
          icon (makeNotificationArt (NotificationArt::upToDate))
    {
        manager->addListener (this);
    }

    UpToDateComponent::~UpToDateComponent()
    {
        manager->removeListener (this);
    }

    void UpToDateComponent::notificationsChanged (juce::Array<Notification> visible)
    {
        // Visibility alone is toggled; the layout stays as last computed.
        setVisible (visible.isEmpty());
    }

    void UpToDateComponent::resized()
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        // The halves are taken in ints, so an odd width of 301 centres on 150.
        const auto halfW = (float) (getWidth() / 2), halfH = (float) (getHeight() / 2);

        if (icon != nullptr)
        {
            const auto ih = 0.23f * h;
            // The picture is 23% of the height, and its width follows from widthOverHeight of the
            // picture.
            const auto iw = ih * widthOverHeight (icon.get(), 0.0f);
            iconArea = { halfW - iw / 2.0f, halfH - ih / 2.0f, iw, ih };
        }

        const auto lh = 0.05f * h;
        firstLineArea = { halfW - 0.5f * w, 0.72f * h - lh / 2.0f, w, lh };
        secondLineArea = { halfW - 0.5f * w, 0.78f * h - lh / 2.0f, w, lh };
    }

    void UpToDateComponent::paint (juce::Graphics& g)
    {
        // Before the first resize the areas are empty, so nothing is drawn.
        if (icon != nullptr && iconArea.getWidth() > 0.0f && iconArea.getHeight() > 0.0f)
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);

        if (firstLineArea.getHeight() > 0.0f && secondLineArea.getHeight() > 0.0f)
        {
            g.setColour (juce::Colour (0xfffefefe));
            // Both lines use the first line's height; the two areas are always the same height.
            g.setFont (robotoMediumFont().withHeight (firstLineArea.getHeight()));
            g.drawText ("You are", firstLineArea, juce::Justification::centred, true);
            g.drawText ("up to date!", secondLineArea, juce::Justification::centred, true);
        }
    }
}
