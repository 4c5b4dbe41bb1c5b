#pragma once

#include "PresetBrowserElement.h"

namespace ZelkPresetMenu
{
    class Presets;

    namespace PresetBrowser
    {
        /** Holds the browser's rows as a tree under a hidden root row for the presets folder; every row at every
            depth is a direct child component, laid out one under another as far as the folders are open. */
        class ElementContainer : public juce::Component
        {
        public:
            explicit ElementContainer (Presets& presets);
            ~ElementContainer() override;

            void resized() override;
            /** A click beside or below the rows closes the browser without loading anything. */
            void mouseUp (const juce::MouseEvent& event) override;

            /** Replaces every row by a fresh tree of the store's preset list, keeping open the folders that were
                open (and opening the only top-level folder on a first build). */
            void rebuildPresetTree();

            /** The number of rows that show: those whose every folder above is open. */
            int countVisibleRows() const;

            /** Row height in pixels. */
            static constexpr int rowHeight = 20;

            Presets* presets;
            Element root;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ElementContainer)
        };
    }
}
