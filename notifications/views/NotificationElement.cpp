#include "NotificationElement.h"

#include "controls/PluginLogo.h"
#include "notifications/model/NotificationDate.h"
#include "notifications/model/NotificationLink.h"
#include "notifications/model/NotificationPictures.h"
#include "notifications/views/NotificationArt.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        bool hasArea (juce::Rectangle<float> r) { return r.getWidth() > 0.0f && r.getHeight() > 0.0f; }
    }

    NotificationElement::NotificationElement (const Notification& n, NotificationManager& m,
                                              juce::WeakReference<PluginLogo>* logo, NotificationPictures& p,
                                              const LocalFilter::Entry* flags)
        : notification (n),
          manager (&m),
          pluginLogo (logo),
          pictures (p),
          defaultImage (defaultNotificationPicture()),
          dismissButton (n, m)
    {
        background = makeNotificationArt (NotificationArt::row);
        backgroundHover = makeNotificationArt (NotificationArt::rowHover);
        addAndMakeVisible (dismissButton);

        const auto entry = flags != nullptr ? *flags : manager->filter.findEntry (notification);
        const bool read = entry.id.isNotEmpty() && entry.read;
        unreadDot = read ? nullptr : makeNotificationArt (NotificationArt::unreadDot);
        resized();
    }

    NotificationElement::~NotificationElement() = default;

    const juce::Image& NotificationElement::getPicture() const
    {
        if (! image.has_value())
            image = pictures.pictureFor (notification);

        return *image;
    }

    float NotificationElement::getHeightToWidth (float fallback) const
    {
        return heightOverWidth (background.get(), fallback);
    }

    juce::String NotificationElement::getDateText() const
    {
        return formatPublicationDate (notification.get ("publicationTime"));
    }

    void NotificationElement::resized()
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const auto s = 0.31f * h;

        backgroundArea = { 0.0f, 0.0f, w, h };
        imageArea = { 0.09f * w - s / 2.0f, 0.29f * h - s / 2.0f, s, s };
        titleArea = { imageArea.getX() + s + 0.045f * w, imageArea.getY(), 0.62f * w, s };
        bodyArea = { titleArea.getX(), imageArea.getY() + s + 0.15f * s, 0.62f * w,
                     h - 2.0f * (0.15f * s) - (imageArea.getY() + s) };

        const int buttonH = (int) (0.27f * h);
        const int buttonW = (int) (dismissButton.getAspectRatio (1.65f) * 0.27f * h);
        dismissButton.setBounds ((int) (0.9f * w) - buttonW / 2, (int) (0.8f * h) - buttonH / 2, buttonW, buttonH);

        dateArea = { 0.5f * w - 0.475f * w, 0.22f * h - 0.135f * h, 0.95f * w, 0.27f * h };
        dotArea = { 0.025f * w - 0.0375f * h, 0.1f * h - 0.0375f * h, 0.075f * h, 0.075f * h };
    }

    void NotificationElement::paint (juce::Graphics& g)
    {
        // Over the dismiss button the row counts as not hovered: the button shows the hover then.
        const bool hovered = isMouseOver (false);

        if (background != nullptr && backgroundHover != nullptr && hasArea (backgroundArea))
            (hovered ? backgroundHover : background)->drawWithin (g, backgroundArea,
                                                                  juce::RectanglePlacement::stretchToFit, 1.0f);

        if (hasArea (imageArea))
        {
            const auto& picture = getPicture().isValid() ? getPicture() : defaultImage;

            if (picture.isValid())
                g.drawImage (picture, imageArea);
        }

        if (hasArea (titleArea))
        {
            g.setColour (juce::Colour (0xfffefefe));
            g.setFont (robotoMediumFont().withHeight (0.48f * titleArea.getHeight()));
            g.drawFittedText (notification.get ("title"), titleArea.toNearestInt(), juce::Justification::topLeft, 2, 1.0f);
        }

        if (hasArea (bodyArea))
        {
            g.setColour (juce::Colour (hovered ? 0xffd9d9d9 : 0xffa5a5a5));
            g.setFont (robotoRegularFont().withHeight (0.4f * titleArea.getHeight()));
            g.drawFittedText (notification.get ("body"), bodyArea.toNearestInt(), juce::Justification::topLeft, 3, 1.0f);
        }

        if (hasArea (dateArea))
        {
            g.setColour (juce::Colour (0xff9e9999));
            g.setFont (robotoRegularFont().withHeight (0.4f * dateArea.getHeight()));
            g.drawFittedText (getDateText(), dateArea.toNearestInt(), juce::Justification::topRight, 1, 1.0f);
        }

        if (unreadDot != nullptr && hasArea (dotArea))
            unreadDot->drawWithin (g, dotArea, juce::RectanglePlacement::centred, 1.0f);
    }

    void NotificationElement::mouseEnter (const juce::MouseEvent&)
    {
        repaint();
    }

    void NotificationElement::mouseExit (const juce::MouseEvent&)
    {
        repaint();
    }

    void NotificationElement::mouseDown (const juce::MouseEvent& e)
    {
        if (! e.mods.isLeftButtonDown())
            return;

        // The flag changes below rebuild the list and delete this row before they return: everything they need
        // is taken out of the row first.
        auto& filter = manager->filter;
        const auto clicked = notification;

        if (const auto link = openableNotificationLink (clicked.get ("url")))
            if (pluginLogo != nullptr)
                if (auto* logo = pluginLogo->get())
                    logo->openLink (*link);

        filter.changeEntries ({ clicked }, [] (LocalFilter::Entry& e) { e.read = true; }, true);
    }
}
