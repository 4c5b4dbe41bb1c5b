/*
 * Fades components while letting them be moved mid-fade. fade records each component's target
 * alpha and end time before starting the animation, keepPlacement restarts a running fade at the
 * new bounds with the time left, and stopFade drops the record and halts the fade.
 */
#include "notifications/views/PlacementKeepingAnimator.h"

namespace ZelkAudio::PluginNotifications
{
    void PlacementKeepingAnimator::fade (juce::Component& c, float alpha, int ms)
    {
        fades[&c] = { alpha, juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, ms) };
        animateComponent (&c, c.getBounds(), alpha, ms, false, 0.0, 0.0);
    }

    void PlacementKeepingAnimator::keepPlacement (juce::Component& c)
    {
        const auto found = fades.find (&c);

        if (found == fades.end())
            return;

        if (! isAnimating (&c))
        {
            // A finished fade's record is dropped, so later moves do nothing.
            fades.erase (found);
            return;
        }

        const auto now = juce::Time::getMillisecondCounter();
        // The unsigned times are compared before subtracting, so an overdue fade gives 0, never a
        // wrapped huge value.
        const auto remaining = (int) (found->second.endMs > now ? found->second.endMs - now : 0);

        // Restarting from the current alpha towards the same end keeps the fade's duration and its direction.
        animateComponent (&c, c.getBounds(), found->second.alpha, juce::jmax (1, remaining), false, 0.0, 0.0);
    }

    void PlacementKeepingAnimator::stopFade (juce::Component& c)
    {
        fades.erase (&c);
        cancelAnimation (&c, false);
    }
}
