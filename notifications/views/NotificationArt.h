#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelkAudio::PluginNotifications
{
    /** The panel's and rows' embedded pictures. */
    enum class NotificationArt
    {
        leftCap, rightCap, divider,
        closeNormal, closeOver, closeDown,
        manualNormal, manualOver, manualDown,
        clearAllNormal, clearAllOver, clearAllDown,
        dismissNormal, dismissOver, dismissDown,
        upToDate, badge,
        row, rowHover, unreadDot
    };

    /** A new drawable of the picture, parsed from its embedded SVG text; null when it does not parse. */
    std::unique_ptr<juce::Drawable> makeNotificationArt (NotificationArt picture);

    /** Width over height of a picture's bounds, or fallback without the picture (the layouts size parts by it). */
    float widthOverHeight (const juce::Drawable* picture, float fallback);
    /** Height over width of a picture's bounds, or fallback without the picture. */
    float heightOverWidth (const juce::Drawable* picture, float fallback);

    /** The 48 x 48 picture of a notification without a picture of its own, shared through JUCE's image cache. */
    juce::Image defaultNotificationPicture();

    /** The bubble's and the panel's texts: the embedded Roboto Medium at height 14, made once. Callers copy it and
        set their own height. */
    const juce::Font& robotoMediumFont();

    /** The rows' body and date texts: the embedded Roboto Regular at height 14, made once. Callers copy it and set
        their own height. */
    const juce::Font& robotoRegularFont();
}
