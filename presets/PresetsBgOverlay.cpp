#include "PresetsBgOverlay.h"

namespace ZelkPresetMenu
{
    PresetsBgOverlay::~PresetsBgOverlay() = default;

    void PresetsBgOverlay::mouseUp (const juce::MouseEvent&)
    {
        // Closing the browser deletes this overlay: the handler must not run from inside the member it destroys.
        if (auto handler = onClick)
            handler();
    }

    void PresetsBgOverlay::paint (juce::Graphics& g)
    {
        const juce::Rectangle<int> dimmed (0, browserTop, getWidth(), getHeight());

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
        g.fillRect (dimmed);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        g.fillRect (dimmed);
        juce::DropShadow (juce::Colour (0x90000000), 4, {}).drawForRectangle (g, dimmed);
    }
}
