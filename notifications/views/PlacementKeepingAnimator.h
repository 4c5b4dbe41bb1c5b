#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace ZelkAudio::PluginNotifications
{
    /** The bubble's and the panel's fades. A plain ComponentAnimator puts a component back at the bounds it had
        when its fade started; the notification views are placed anew while they fade (the client finds the logo
        a few milliseconds after the bubble's first fade-in began), so this animator lets a fade keep a placement
        made while it runs. */
    class PlacementKeepingAnimator : public juce::ComponentAnimator
    {
    public:
        /** Fades c to alpha over ms at its current bounds, starting and ending slowly. */
        void fade (juce::Component& c, float alpha, int ms);

        /** Call after moving c: a fade still running carries on from c's alpha at its new bounds and ends when it
            would have ended; without a running fade nothing happens. */
        void keepPlacement (juce::Component& c);

        /** Stops c's fade where it is. */
        void stopFade (juce::Component& c);

    private:
        struct Fade
        {
            float alpha = 0.0f;
            juce::uint32 endMs = 0;
        };

        std::map<juce::Component*, Fade> fades;
    };
}
