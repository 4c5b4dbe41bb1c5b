#include "NotificationCounter.h"

#include "notifications/views/NotificationArt.h"

namespace ZelkAudio::PluginNotifications
{
    NotificationCounter::NotificationCounter (NotificationManager& m)
        : manager (&m),
          badge (makeNotificationArt (NotificationArt::badge))
    {
        manager->addListener (this);
    }

    NotificationCounter::~NotificationCounter()
    {
        manager->removeListener (this);
    }

    float NotificationCounter::getAspectRatio (float fallback) const
    {
        return widthOverHeight (badge.get(), fallback);
    }

    void NotificationCounter::notificationsChanged (juce::Array<Notification> visible)
    {
        unreadCount = 0;

        const auto flags = manager->filter.entriesById();

        for (const auto& n : visible)
        {
            const auto entry = LocalFilter::lookUp (flags, n);

            if (entry.id.isEmpty() || (! entry.read && ! entry.dismissed))
                ++unreadCount;
        }

        repaint();
    }

    void NotificationCounter::resized()
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        badgeArea = { 0.0f, 0.0f, w, h };
        textArea = { 0.0f, 0.5f * h - 0.325f * h, w, 0.65f * h };
    }

    void NotificationCounter::paint (juce::Graphics& g)
    {
        if (badge != nullptr && badgeArea.getWidth() > 0.0f && badgeArea.getHeight() > 0.0f)
            badge->drawWithin (g, badgeArea, juce::RectanglePlacement::stretchToFit, 1.0f);

        if (textArea.getHeight() > 0.0f)
        {
            g.setColour (juce::Colour (0xfffefefe));
            g.setFont (robotoMediumFont().withHeight (textArea.getHeight()));
            g.drawText (juce::String (unreadCount), textArea, juce::Justification::centred, true);
        }
    }
}
