#pragma once

#include "notifications/model/NotificationManager.h"
#include "notifications/model/NotificationPictures.h"
#include "notifications/views/NotificationElement.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginLogo;

namespace ZelkAudio::PluginNotifications
{
    /** The notification list inside the panel's viewport: one row per listed notification, stacked with gaps of a
        tenth of a row. Every change of the list rebuilds all rows; their pictures are kept across rebuilds. */
    class NotificationsHolder : public juce::Component,
                                private NotificationManager::Listener
    {
    public:
        NotificationsHolder (NotificationManager& manager, juce::WeakReference<PluginLogo>* pluginLogo);
        ~NotificationsHolder() override;

        void resized() override;

        int getNumRows() const noexcept { return elements.size(); }
        NotificationElement* getRow (int index) const noexcept { return elements[index]; }
        /** Height over width of the rows, 0.23 without row art or rows. */
        float getRowHeightToWidth() const;
        /** How many pictures were decoded for the rows so far (tests). */
        int getPictureDecodeCount() const noexcept { return pictures.getDecodeCount(); }

    private:
        void notificationsChanged (juce::Array<Notification> visible) override;

        NotificationManager* manager;
        juce::WeakReference<PluginLogo>* pluginLogo;
        NotificationPictures pictures;
        juce::OwnedArray<NotificationElement> elements;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationsHolder)
    };
}
