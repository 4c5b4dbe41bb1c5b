#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace HushSwayMachineUI
{
    /** The panel's vector art. Every embedded SVG is parsed once per process and kept; each caller gets its own copy
        of the parsed drawing, which is far cheaper than parsing again at every opening of the editor. Returns null
        for missing or unreadable data. Message thread only, like every other use of drawables. */
    std::unique_ptr<juce::Drawable> makeDrawable (const char* svgData, int svgDataSize);
} // namespace HushSwayMachineUI
