/*
 * Checks the editor's four control arrays against the fixed ID tables and decides which arrays the
 * main panel will work on. The constructor runs check through checkAndReport, which prints and
 * asserts on failure. The result then decides whether a StandIns set of disabled, unbound controls
 * is built. Each public array reference is bound either to the given array or to the matching
 * StandIns array. Because the references depend on standIns, and standIns on checkResult, the
 * initialiser order must stay the same as the declaration order in the header.
 */
#include "PanelControls.h"

#include <iostream>

namespace HushSwayMachineUI
{
    // Entry i must name the parameter of SliderIndex i, so this table and the enum have to be
    // edited together.
    const char* const PanelControls::sliderIds[numSliders] = {
        "bright",     "dark",   "flutterspeedsync", "flutterspeedtime", "flutter",
        "instability", "intensity", "noise",        "saturate",         "volume",
        "warblespeedsync", "warblespeedtime", "warblewidth", "warble",  "width"
    };

    const char* const PanelControls::buttonIds[numButtons] = { "fluttertimemode", "tonecontrol", "warbletimemode" };

    const char* const PanelControls::comboBoxIds[numComboBoxes] = { "instabilitytype", "tapefluttertype" };

    namespace
    {
        // GenEditor names each control after its parameter's display name, which is the ID split before each
        // capital letter ("Flutter Speed Time" for flutterspeedtime).
        juce::String idFromName (const juce::String& name)
        {
            // Only spaces are dropped, so a name holding any other separator never matches.
            return name.removeCharacters (" ").toLowerCase();
        }

        // Gives an empty string when the array matches and a one-line description of the first
        // fault otherwise. For example, 14 sliders where 15 are expected gives "15 sliders
        // expected, 14 found".
        template <typename Control>
        juce::String findMismatch (const juce::OwnedArray<Control>& controls,
                                   const char* const* expectedIds,
                                   int expectedCount,
                                   const char* kind)
        {
            // The count is compared first, so the loop below never indexes past the array.
            if (controls.size() != expectedCount)
                return juce::String (expectedCount) + " " + kind + "s expected, " + juce::String (controls.size())
                       + " found";

            for (int i = 0; i < expectedCount; ++i)
            {
                auto* control = controls[i];

                // An entry within range can still be a null pointer, and it is reported as missing
                // rather than dereferenced.
                if (control == nullptr)
                    return juce::String (kind) + " " + juce::String (i) + " is missing";

                // The comparison is exact and in order, so two swapped controls fail here even
                // when the count is right.
                if (idFromName (control->getName()) != expectedIds[i])
                    return juce::String (kind) + " " + juce::String (i) + " is \"" + control->getName() + "\", \""
                           + expectedIds[i] + "\" expected";
            }

            return {};
        }
    }

    /** Controls of the expected kinds and names, bound to nothing. */
    struct PanelControls::StandIns
    {
        // Builds one control per table entry, in table order, so a StandIns set always passes
        // check by construction of count and names.
        StandIns()
        {
            for (auto* id : sliderIds)
            {
                // The label keeps a reference to the slider just added, which the array owns for
                // the life of StandIns.
                auto* slider = sliders.add (std::make_unique<ZelkAudio::ThreadSafeSlider> (id));
                labels.add (std::make_unique<ZelkAudio::SliderLabel> (*slider, true, nullptr));
            }

            for (auto* id : buttonIds)
                buttons.add (std::make_unique<ZelkAudio::ThreadSafeButton> (id));

            for (auto* id : comboBoxIds)
                comboBoxes.add (std::make_unique<juce::ComboBox> (id));

            // They drive nothing, so they must not look as if they did.
            for (auto* slider : sliders) slider->setEnabled (false);
            for (auto* label : labels) label->setEnabled (false);
            for (auto* button : buttons) button->setEnabled (false);
            for (auto* comboBox : comboBoxes) comboBox->setEnabled (false);
        }

        ~StandIns()
        {
            // Labels listen to their sliders: they go first.
            labels.clear();
        }

        juce::OwnedArray<ZelkAudio::ThreadSafeSlider> sliders;
        juce::OwnedArray<ZelkAudio::ThreadSafeButton> buttons;
        juce::OwnedArray<juce::ComboBox> comboBoxes;
        juce::OwnedArray<ZelkAudio::SliderLabel> labels;
    };

    juce::Result PanelControls::check (const juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders,
                                       const juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons,
                                       const juce::OwnedArray<juce::ComboBox>& comboBoxes,
                                       const juce::OwnedArray<ZelkAudio::SliderLabel>& labels)
    {
        // Labels are checked against the slider IDs. The checks stop at the first failing kind, in
        // the order sliders, labels, toggles, combo boxes.
        auto mismatch = findMismatch (sliders, sliderIds, numSliders, "slider");

        if (mismatch.isEmpty())
            mismatch = findMismatch (labels, sliderIds, numSliders, "value label");

        if (mismatch.isEmpty())
            mismatch = findMismatch (buttons, buttonIds, numButtons, "toggle");

        if (mismatch.isEmpty())
            mismatch = findMismatch (comboBoxes, comboBoxIds, numComboBoxes, "combo box");

        if (mismatch.isEmpty())
            return juce::Result::ok();

        return juce::Result::fail ("The panel's controls do not match the parameters: " + mismatch);
    }

    namespace
    {
        juce::Result checkAndReport (const juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders,
                                     const juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons,
                                     const juce::OwnedArray<juce::ComboBox>& comboBoxes,
                                     const juce::OwnedArray<ZelkAudio::SliderLabel>& labels)
        {
            auto result = PanelControls::check (sliders, buttons, comboBoxes, labels);

            if (result.failed())
            {
                // The message goes to standard error as well, so it shows in release builds, where
                // the assertion compiles away.
                std::cerr << result.getErrorMessage() << std::endl;
                // A developer changed the kernel's parameters without updating the panel's indices.
                jassertfalse;
            }

            return result;
        }
    }

    // Each reference member aliases a live array and never owns it. The given arrays must
    // therefore outlive this object when the check passes.
    PanelControls::PanelControls (juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& givenSliders,
                                  juce::OwnedArray<ZelkAudio::ThreadSafeButton>& givenButtons,
                                  juce::OwnedArray<juce::ComboBox>& givenComboBoxes,
                                  juce::OwnedArray<ZelkAudio::SliderLabel>& givenLabels)
        : checkResult (checkAndReport (givenSliders, givenButtons, givenComboBoxes, givenLabels)),
          standIns (checkResult.wasOk() ? nullptr : std::make_unique<StandIns>()),
          sliders (standIns != nullptr ? standIns->sliders : givenSliders),
          buttons (standIns != nullptr ? standIns->buttons : givenButtons),
          comboBoxes (standIns != nullptr ? standIns->comboBoxes : givenComboBoxes),
          labels (standIns != nullptr ? standIns->labels : givenLabels)
    {
    }

    // Defined here, where StandIns is complete, because the unique_ptr's deleter needs the full
    // type.
    PanelControls::~PanelControls() = default;
}
