/*
 * Turns embedded SVG, PNG and font data into the drawables, image and fonts the notification views
 * use, and measures a drawable's proportions. embedded maps each NotificationArt value to its data
 * pointer and byte count, and makeNotificationArt hands that pair to EmbeddedArt::drawable. The
 * two Roboto fonts are built on first use and are then kept for the rest of the program.
 */
#include "NotificationArt.h"

#include "resources/EmbeddedArt.h"

#include "NotificationArtData.h"
#include "ZelkFontData.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        // One embedded item: the start of its bytes and how many there are.
        struct Embedded
        {
            const char* data;
            int size;
        };

        Embedded embedded (NotificationArt picture)
        {
            using namespace NotificationArtData;

            // Every enumerator has its case. A value outside them, such as one cast from an
            // integer, reaches the pair of null and 0 below, which makeNotificationArt passes on
            // unchanged.
            switch (picture)
            {
                case NotificationArt::leftCap:        return { Notifications_LeftCap_svg, Notifications_LeftCap_svgSize };
                case NotificationArt::rightCap:       return { Notifications_RightCap_svg, Notifications_RightCap_svgSize };
                case NotificationArt::divider:        return { Notifications_Divider_svg, Notifications_Divider_svgSize };
                case NotificationArt::closeNormal:    return { Notifications_Close_Normal_svg, Notifications_Close_Normal_svgSize };
                case NotificationArt::closeOver:      return { Notifications_Close_Over_svg, Notifications_Close_Over_svgSize };
                case NotificationArt::closeDown:      return { Notifications_Close_Down_svg, Notifications_Close_Down_svgSize };
                case NotificationArt::manualNormal:   return { Notifications_Manual_Normal_svg, Notifications_Manual_Normal_svgSize };
                case NotificationArt::manualOver:     return { Notifications_Manual_Over_svg, Notifications_Manual_Over_svgSize };
                case NotificationArt::manualDown:     return { Notifications_Manual_Down_svg, Notifications_Manual_Down_svgSize };
                case NotificationArt::clearAllNormal: return { Notifications_ClearAll_Normal_svg, Notifications_ClearAll_Normal_svgSize };
                case NotificationArt::clearAllOver:   return { Notifications_ClearAll_Over_svg, Notifications_ClearAll_Over_svgSize };
                case NotificationArt::clearAllDown:   return { Notifications_ClearAll_Down_svg, Notifications_ClearAll_Down_svgSize };
                case NotificationArt::dismissNormal:  return { Notifications_Dismiss_Normal_svg, Notifications_Dismiss_Normal_svgSize };
                case NotificationArt::dismissOver:    return { Notifications_Dismiss_Over_svg, Notifications_Dismiss_Over_svgSize };
                case NotificationArt::dismissDown:    return { Notifications_Dismiss_Down_svg, Notifications_Dismiss_Down_svgSize };
                case NotificationArt::upToDate:       return { Notifications_UpToDate_svg, Notifications_UpToDate_svgSize };
                case NotificationArt::badge:          return { Notifications_Badge_svg, Notifications_Badge_svgSize };
                case NotificationArt::row:            return { Notifications_Row_svg, Notifications_Row_svgSize };
                case NotificationArt::rowHover:       return { Notifications_Row_Hover_svg, Notifications_Row_Hover_svgSize };
                case NotificationArt::unreadDot:      return { Notifications_UnreadDot_svg, Notifications_UnreadDot_svgSize };
            }

            return { nullptr, 0 };
        }
    }

    std::unique_ptr<juce::Drawable> makeNotificationArt (NotificationArt picture)
    {
        const auto art = embedded (picture);
        return EmbeddedArt::drawable (art.data, art.size);
    }

    // A null picture gives empty bounds, and a zero height gives fallback. Bounds of 30 × 20 give
    // 1.5.
    float widthOverHeight (const juce::Drawable* picture, float fallback)
    {
        const auto bounds = picture != nullptr ? picture->getDrawableBounds() : juce::Rectangle<float>();
        return bounds.getHeight() > 0.0f ? bounds.getWidth() / bounds.getHeight() : fallback;
    }

    // The same in reverse: bounds of 30 × 20 give about 0.667, and a zero width or a null picture
    // give fallback.
    float heightOverWidth (const juce::Drawable* picture, float fallback)
    {
        const auto bounds = picture != nullptr ? picture->getDrawableBounds() : juce::Rectangle<float>();
        return bounds.getWidth() > 0.0f ? bounds.getHeight() / bounds.getWidth() : fallback;
    }

    // The embedded PNG's bytes and byte count go to EmbeddedArt::image on every call.
    juce::Image defaultNotificationPicture()
    {
        return EmbeddedArt::image (NotificationArtData::Notifications_DefaultPicture_png,
                                   NotificationArtData::Notifications_DefaultPicture_pngSize);
    }

    namespace
    {
        // Height 14 is only a default: callers copy the font and set their own height.
        juce::Font makeFont (const char* data, int size)
        {
            // The faces travel with the plug-in, so the panel reads the same on machines without Roboto.
            return EmbeddedArt::font (data, size).withHeight (14.0f);
        }
    }

    // A function-local static is built on the first call only, and C++ makes that first build
    // happen once even when called from several threads. The returned reference stays valid until
    // the program ends.
    const juce::Font& robotoMediumFont()
    {
        static const juce::Font font = makeFont (ZelkFontData::Roboto_Medium_ttf, ZelkFontData::Roboto_Medium_ttfSize);
        return font;
    }

    // Built once and kept like robotoMediumFont, from the Regular face's bytes.
    const juce::Font& robotoRegularFont()
    {
        static const juce::Font font = makeFont (ZelkFontData::Roboto_Regular_ttf, ZelkFontData::Roboto_Regular_ttfSize);
        return font;
    }
}
