#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZelkPresetMenu
{
    /** The backdrop behind the open preset browser: it dims the editor from browserTop down and closes the browser
        when anything outside the bar, the browser and its close button is clicked. */
    class PresetsBgOverlay : public juce::Component
    {
    public:
        PresetsBgOverlay() = default;
        ~PresetsBgOverlay() override;

        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void resized() override {}

        /** Where the browser starts, in the overlay's coordinates. */
        int browserTop = 0;
        /** Called on any click on the backdrop. */
        std::function<void()> onClick;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsBgOverlay)
    };
}
