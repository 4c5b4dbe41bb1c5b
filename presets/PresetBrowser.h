#pragma once

#include "PresetBrowserElementContainer.h"

namespace ZelkPresetMenu
{
    class Presets;

    namespace PresetBrowser
    {
        /** The preset browser: a vertical scroll view over the rows of the presets folder. The preset bar owns it
            and shows it in its parent while it is open. */
        class Browser : public juce::Component
        {
        public:
            explicit Browser (Presets& presets);
            ~Browser() override;

            void resized() override;
            /** A click below the rows closes the browser, as one on the backdrop does. */
            void mouseUp (const juce::MouseEvent& event) override;

            /** The height the rows need: 20 for each visible row, and two rows' worth of space below them. */
            int contentHeight() const;

            ElementContainer container;
            juce::Viewport viewport;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Browser)
        };
    }
}
