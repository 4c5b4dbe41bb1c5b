#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace ZelkPresetMenu
{
    class Presets;

    namespace PresetBrowser
    {
        /** One row of the preset browser: a folder, which opens and closes, or a preset file, which a click loads.
            A row owns the rows below it; whether it is a folder is asked of the disk each time. */
        class Element : public juce::Component
        {
        public:
            Element (juce::File file, Presets* presets);
            ~Element() override;

            void mouseEnter (const juce::MouseEvent& event) override;
            void mouseExit (const juce::MouseEvent& event) override;
            void mouseUp (const juce::MouseEvent& event) override;
            void mouseDoubleClick (const juce::MouseEvent& event) override;
            void paint (juce::Graphics& g) override;
            /** Only the icon and the name take clicks: beside them the user sees the dimmed panel, not a row. */
            bool hitTest (int x, int y) override;

            /** True while the row's file is an existing folder. */
            bool isFolder() const;
            /** True when the row is the bar's current preset. */
            bool isCurrentPreset() const;
            /** How deep the row lies below the presets folder: 1 for a top-level row. */
            int depth() const;
            /** The text the row shows. */
            juce::String displayedName() const;
            /** Where the row takes clicks: its icon and name as drawn, with a small margin, over its full height. */
            juce::Rectangle<int> clickableArea() const;

            juce::File file;
            juce::OwnedArray<Element> children;
            bool expanded = false;
            Presets* presets;
            /** The rows' pictures, parsed once for every row of every bar in the process: a browser lists the whole
                presets folder, and a copy per row would cost more than the audio engine holds. */
            struct Icons
            {
                Icons();
                std::unique_ptr<juce::Drawable> closedFolderIcon, closedFolderHoverIcon, openFolderIcon, openFolderHoverIcon;
                std::unique_ptr<juce::Drawable> presetIcon, presetHighlightIcon;
            };

            juce::SharedResourcePointer<Icons> icons;
            std::atomic<bool> hovered { false };

        private:
            // A click counts only with the left button, released over the row that was pressed.
            bool isLeftClickInside (const juce::MouseEvent& event) const;

            // Where paint puts the icon (none when there is no picture) and the name.
            struct Content
            {
                juce::Drawable* icon = nullptr;
                juce::Rectangle<float> iconArea, textArea;
            };

            Content layOutContent (bool folder, bool highlighted) const;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Element)
        };
    }
}
