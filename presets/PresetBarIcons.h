#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelkPresetMenu
{
    /** The preset bar's and browser's icons, drawn from the SVG art in the product store by resource name
        ("PresetBar_Save_Normal_svg"). Null when the store holds no such picture. */
    std::unique_ptr<juce::Drawable> createPresetBarIcon (const char* resourceName);

    /** The preset bar's name font, made once from the embedded face; callers copy it and set their own height. */
    const juce::Font& getPresetBarFont();
}
