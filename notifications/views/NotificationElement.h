#pragma once

#include "notifications/model/NotificationManager.h"
#include "notifications/views/NotificationButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class PluginLogo;

namespace ZelkAudio::PluginNotifications
{
    class NotificationPictures;

    /** One row of the notification list: picture, unread dot, title (two lines), body (three lines), date and a
        "Dismiss" button. A left click opens the notification's link through the product logo, when the link is a
        plain web address, and marks the notification read. Rows are rebuilt at every change of the list (which is
        what tells a row its flags changed), so a click handler uses nothing of its row once it has changed a flag. */
    class NotificationElement : public juce::Component
    {
    public:
        /** pictures decodes the notification's picture once for all rows it is ever shown in. flags, when given,
            are the notification's flags as the caller just read them; otherwise the row reads them. */
        NotificationElement (const Notification& notification, NotificationManager& manager,
                             juce::WeakReference<PluginLogo>* pluginLogo, NotificationPictures& pictures,
                             const LocalFilter::Entry* flags = nullptr);
        ~NotificationElement() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Height over width of the row's background art, or fallback without it; the list sizes rows by it. */
        float getHeightToWidth (float fallback) const;

        /** What the row shows, for tests. */
        const Notification& getNotification() const noexcept { return notification; }
        /** The row's own picture, decoded when first asked for (by the first paint); null when the row shows the
            default picture. Rows that are never scrolled into view never decode theirs. */
        const juce::Image& getPicture() const;
        bool showsUnreadDot() const noexcept { return unreadDot != nullptr; }
        juce::String getDateText() const;
        juce::Rectangle<float> getImageArea() const noexcept { return imageArea; }
        juce::Rectangle<float> getTitleArea() const noexcept { return titleArea; }
        juce::Rectangle<float> getBodyArea() const noexcept { return bodyArea; }
        juce::Rectangle<float> getDateArea() const noexcept { return dateArea; }
        juce::Rectangle<float> getDotArea() const noexcept { return dotArea; }
        DismissButton& getDismissButton() noexcept { return dismissButton; }

    private:
        Notification notification;
        NotificationManager* manager;
        juce::WeakReference<PluginLogo>* pluginLogo;
        NotificationPictures& pictures;
        mutable std::optional<juce::Image> image;
        juce::Image defaultImage;
        std::unique_ptr<juce::Drawable> background, backgroundHover, unreadDot;
        juce::Rectangle<float> backgroundArea, imageArea, titleArea, bodyArea, dateArea, dotArea;
        DismissButton dismissButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationElement)
    };
}
