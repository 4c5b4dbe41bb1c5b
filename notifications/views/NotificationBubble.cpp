/*
 * The bubble under the logo shows how many notifications are unread. When notifications it has not
 * yet announced arrive, it fades in for holdMs and then fades out. As a listener of the manager it
 * recounts in notificationsChanged and marks what it announced in the manager's filter. It then
 * starts the hold timer, whose callback fades it out and stops it taking clicks. A left click
 * stops the timer and asks the enclosing Client to open the panel, while resized and paint lay out
 * and draw background, bell and count.
 */
#include "notifications/views/NotificationBubble.h"

#include "notifications/views/Client.h"
#include "notifications/views/NotificationArt.h"
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

namespace ZelkAudio::PluginNotifications
{
    NotificationBubble::NotificationBubble (NotificationManager& manager)
        : notificationManager (manager),
          background (EmbeddedArt::drawable (BinaryData::Notification_Bubble_svg, BinaryData::Notification_Bubble_svgSize)),
          icon (EmbeddedArt::drawable (BinaryData::Notification_Bell_svg, BinaryData::Notification_Bell_svgSize))
    {
        // The bubble starts hidden and transparent to clicks; it takes clicks only while it is
        // being announced.
        setAlpha (0.0f);
        setInterceptsMouseClicks (false, false);
        notificationManager.addListener (this);
    }

    NotificationBubble::~NotificationBubble()
    {
        notificationManager.removeListener (this);
        stopTimer();
    }

    // Returns 0 without a background or with a zero height; place treats 0 as a ratio of 1.5.
    float NotificationBubble::getBackgroundAspectRatio() const
    {
        if (background == nullptr)
            return 0.0f;

        const auto bounds = background->getDrawableBounds();
        return bounds.getHeight() > 0.0f ? bounds.getWidth() / bounds.getHeight() : 0.0f;
    }

    void NotificationBubble::notificationsChanged (juce::Array<Notification> visible)
    {
        auto& filter = notificationManager.filter;
        juce::Array<Notification> toAnnounce;
        unreadCount = 0;

        // The flags are read once and then looked up for each visible notification.
        const auto flags = filter.entriesById();

        for (const auto& n : visible)
        {
            const auto entry = LocalFilter::lookUp (flags, n);

            // An entry with an empty id means the notification has no flags yet, so it is neither
            // announced nor marked.
            if (entry.id.isNotEmpty() && ! entry.bubbleShown)
                toAnnounce.add (n);

            // Notifications without flags yet count as unread; they are announced once they have flags.
            if (entry.id.isEmpty() || ! entry.read)
                ++unreadCount;
        }

        if (toAnnounce.isEmpty())
            return;

        // The parent places the bubble again before it fades in.
        if (auto* parent = getParentComponent())
            parent->resized();

        setInterceptsMouseClicks (true, true);
        animator.fade (*this, 1.0f, fadeInMs);
        startTimer (holdMs);

        // The announced notifications are flagged as shown, so a later change does not announce
        // them again.
        filter.changeEntries (toAnnounce, [] (LocalFilter::Entry& e) { e.bubbleShown = true; }, false);
    }

    void NotificationBubble::timerCallback()
    {
        stopTimer();
        setInterceptsMouseClicks (false, false);
        animator.fade (*this, 0.0f, fadeOutMs);
    }

    void NotificationBubble::mouseDown (const juce::MouseEvent& e)
    {
        // Only a left-button press opens the panel; other presses are ignored.
        if (! e.mods.isLeftButtonDown())
            return;

        if (auto* client = findParentComponentOfClass<Client>())
        {
            // The bubble keeps taking clicks until the client has faded it out with the opening panel.
            stopTimer();
            client->togglePanel();
        }
    }

    void NotificationBubble::resized()
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();

        backgroundArea = { 0.0f, 0.0f, w, h };

        if (icon != nullptr)
        {
            const auto iconBounds = icon->getDrawableBounds();
            // The bell is 43% of the height, with its width taken from its own proportions. Its
            // centre lies 20% of the width left of the middle and 10% of the height below it: a 30
            // × 20 bubble gives a bell 8.6 high centred at (9, 12).
            const auto iconHeight = 0.43f * h;
            const auto iconWidth = iconBounds.getHeight() > 0.0f
                                       ? iconHeight * (iconBounds.getWidth() / iconBounds.getHeight())
                                       : 0.0f;
            const auto centreX = (float) ((double) (w * 0.5f) + (double) w * -0.2);
            const auto centreY = (float) ((double) (h * 0.5f) + (double) h * 0.1);
            iconArea = { centreX - iconWidth * 0.5f, centreY - iconHeight * 0.5f, iconWidth, iconHeight };
        }

        // Wider than the room right of the bell: the bubble clips a long count rather than shrinking it.
        const auto textWidth = 0.8f * w;
        const auto textHeight = 0.51f * h;
        // The count's box is 80% by 51% of the bubble, centred at 67% of the width and 60% of the
        // height: {8.1, 6.9, 24, 10.2} for 30 × 20.
        textArea = { 0.67f * w - textWidth * 0.5f, 0.6f * h - textHeight * 0.5f, textWidth, textHeight };
    }

    void NotificationBubble::paint (juce::Graphics& g)
    {
        // Background and bell are drawn only when the background exists and its area is not empty;
        // the bell appears only on a background.
        if (background != nullptr && backgroundArea.getWidth() > 0.0f && backgroundArea.getHeight() > 0.0f)
        {
            background->drawWithin (g, backgroundArea, juce::RectanglePlacement::stretchToFit, 1.0f);

            if (icon != nullptr && iconArea.getWidth() > 0.0f && iconArea.getHeight() > 0.0f)
                icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
        }

        if (textArea.getHeight() > 0.0f)
        {
            g.setColour (juce::Colour (0xffe7e7e7));
            // The copy of the shared font takes the height of the text box, for example 10.2 in a
            // bubble 20 high.
            g.setFont (juce::Font (robotoMediumFont()).withHeight (textArea.getHeight()));
            g.drawText (juce::String (unreadCount), textArea.toNearestInt(), juce::Justification::centred, true);
        }
    }
}
