/*
 * Builds one control per host parameter of the GenWrapper, binds each to its parameter through an
 * attachment, and places them all in a UiElementHolder shown inside a viewport. The editor's
 * resized sets the holder's height from the number of controls, and the holder's resized then
 * stacks buttons, combo boxes and sliders in that order, one row each. The holder's paint outlines
 * buttons and sliders and writes each slider's name in the column to its left. The internals tree
 * is listened to, but its changes are ignored.
 */
#include "GenEditor.h"

#include "controls/NoteValueTranslator.h"

namespace
{
    // Each row is a gap above a control, so one row takes 13 + 25 = 38 pixels.
    constexpr int rowGap = 13;
    constexpr int rowHeight = 25;
    constexpr int rightMargin = 15;
}

GenEditor::GenEditor (GenWrapper& wrapper)
    : genWrapper (wrapper),
      viewport (juce::String())
{
    // All controls exist before the holder is made, so the loops below can add each of them to it.
    initUiElementsForGenParameters();

    internals = genWrapper.getInternals();
    internals.addListener (this);

    uiElementHolder = std::make_unique<UiElementHolder> (*this);

    for (auto* comboBox : comboBoxes)
        uiElementHolder->addAndMakeVisible (comboBox);

    for (auto* button : buttons)
        uiElementHolder->addAndMakeVisible (button);

    for (auto* slider : sliders)
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        uiElementHolder->addAndMakeVisible (slider);
    }

    uiElementHolder->setVisible (true);
    viewport.setViewedComponent (uiElementHolder.get(), false);
    addAndMakeVisible (viewport);

    // Lays the holder out once every control is in it; the editor's width is still whatever it was
    // given so far, possibly zero.
    resized();
}

GenEditor::~GenEditor()
{
    internals.removeListener (this);
}

void GenEditor::initUiElementsForGenParameters()
{
    auto& parameters = genWrapper.getParameters();
    const auto& list = genWrapper.getParameterList();

    // The parameter list is read as parallel arrays indexed by i; only items is checked against i.
    for (int i = 0; i < list.kinds.size(); ++i)
    {
        // Lowercased so kinds match in any case; a kind matching none of the branches gets no
        // control.
        const auto kind = list.kinds[i].toLowerCase();
        const auto name = list.names[i];
        const auto id = list.ids[i].toLowerCase();
        const auto unit = list.units[i];

        if (kind == "slider" || kind == "float")
        {
            auto* slider = sliders.add (std::make_unique<ZelkAudio::ThreadSafeSlider> (name));
            // A unit ending in "Off" marks a slider whose minimum means off.
            slider->offAtMinimum = unit.endsWith ("Off");

            // The attachment first, so the label sees the parameter's range when it works out its input limits.
            sliderAttachments.add (
                std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, id, *slider));

            auto* translator = id.containsIgnoreCase ("sync") ? new ZelkAudio::SliderLabel::NoteValueTranslator()
                                                              : nullptr;
            sliderLabels.add (std::make_unique<ZelkAudio::SliderLabel> (*slider, true, translator));
        }
        else if (kind == "list")
        {
            auto* comboBox = comboBoxes.add (std::make_unique<juce::ComboBox> (name));

            // Item IDs start at 1, because a ComboBox keeps 0 for no selection.
            if (i < list.items.size())
                comboBox->addItemList (list.items.getReference (i), 1);

            comboBoxAttachments.add (
                std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, id, *comboBox));
        }
        else if (kind == "toggle" || kind == "bool")
        {
            auto* button = buttons.add (std::make_unique<ZelkAudio::ThreadSafeButton> (name));
            buttonAttachments.add (
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, id, *button));
        }
    }
}

void GenEditor::paint (juce::Graphics&) {}

void GenEditor::resized()
{
    if (uiElementHolder != nullptr)
        uiElementHolder->setBounds (uiElementHolder->getX(),
                                    uiElementHolder->getY(),
                                    getWidth(),
                                    (rowGap + rowHeight) * (sliders.size() + buttons.size() + comboBoxes.size()));

    viewport.setBounds (getLocalBounds());
}

void GenEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // The kernel has no internal values, so its internals tree never changes.
}

//==============================================================================
GenEditor::UiElementHolder::UiElementHolder (GenEditor& ownerToUse)
    : owner (ownerToUse)
{
}

void GenEditor::UiElementHolder::resized()
{
    // Example: a width of 500 leaves 485, so controls start at x = 200 and are 285 wide. A width
    // of 100 leaves 85, so x = 85 and the controls are 0 wide.
    const int available = juce::jmax (0, getWidth() - rightMargin);
    const int x = juce::jmin (nameColumnWidth, available);
    const int controlWidth = available - x;

    int remaining = getHeight();
    int y = 0;

    const auto place = [&] (juce::Component& control)
    {
        // Gap and height are clipped to what remains, so rows past the holder's bottom shrink to
        // zero height.
        const int gap = juce::jmin (rowGap, remaining);
        y += gap;
        remaining -= gap;

        const int height = juce::jmin (rowHeight, remaining);
        control.setBounds (x, y, controlWidth, height);
        y += height;
        remaining -= height;
    };

    for (auto* button : owner.buttons)
        place (*button);

    for (auto* comboBox : owner.comboBoxes)
        place (*comboBox);

    for (auto* slider : owner.sliders)
    {
        place (*slider);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, rowHeight);
    }
}

void GenEditor::UiElementHolder::paint (juce::Graphics& g)
{
    const juce::Colour outline (0xff808080);

    g.setColour (outline);

    // Combo boxes get no outline.
    for (auto* button : owner.buttons)
        g.drawRect (button->getBounds(), 1);

    for (auto* slider : owner.sliders)
    {
        // Set again for each slider, because the name drawn below changes the colour.
        g.setColour (outline);
        g.drawRect (slider->getBounds(), 1);

        // Parameters still under development carry DBG in their names and stand out.
        g.setColour (slider->getName().contains ("DBG") ? juce::Colour (0xffff0000) : juce::Colour (0xffffffff));
        g.setFont ((float) slider->getHeight() * 0.6f);
        // Right-aligned in the name column with 3 pixels spare on each side; a 25-pixel row gives
        // a 15-point font.
        g.drawText (slider->getName(),
                    3,
                    slider->getY(),
                    nameColumnWidth - 6,
                    slider->getHeight(),
                    juce::Justification::right,
                    true);
    }
}
