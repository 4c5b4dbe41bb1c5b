/*
 * Shows a ThreadSafeSlider's value as text and lets the user type a new one. The label listens to
 * the slider and rewrites its text on each change, copies hover and press state onto the slider's
 * flags, and can pass mouse presses and drags through to the slider, while the wheel always
 * reaches it. Text comes from the translator when one is given, otherwise from the slider's value
 * and interval; typed text runs the opposite way through the same translator or a plain number
 * parse. Input limits are worked out once, at construction. Painting picks one of four state
 * images by enabled, editing, pressed and hover state, and falls back to a thin frame.
 */
#include "SliderLabel.h"

#include <cmath>

namespace ZelkAudio
{
    namespace
    {
        // Input limits for labels of tempo-synced sliders that were given no translator.
        const char* const noteCharacters = "123468TtDd/";
        constexpr int noteTextLength = 5;

        juce::String numberText (double x)
        {
            // JUCE's double constructor writes up to six significant digits, as %g does.
            return juce::String (x);
        }
    }

    SliderLabel::SliderLabel (ThreadSafeSlider& sliderToShow, bool forwardMouse, Translator* translatorToOwn)
        : juce::Label ({}, {}),
          slider (sliderToShow),
          sliderRef (&sliderToShow),
          forwardMouseToSlider (forwardMouse),
          translator (translatorToOwn)
    {
        setName (slider.getName());
        slider.addListener (this);
        setText (formatValue(), juce::dontSendNotification);
        // Editing opens on a double click only, and losing focus keeps what was typed.
        setEditable (false, true, false);

        // The slider may outlive the label (a panel that takes the controls over and is rebuilt).
        const SafePointer<SliderLabel> label (this);
        // The hover flag is set from the slider's side too, so the label repaints when the pointer
        // is over the slider itself.
        slider.hoverCallbacks.add ([label] (bool isHovered)
                                   {
                                       if (label != nullptr)
                                       {
                                           label->slider.hovered.exchange (isHovered);
                                           label->repaint();
                                       }
                                   });

        // The test ignores case and matches anywhere in the name.
        isSync = slider.getName().containsIgnoreCase ("sync");
        computeInputLimits();
    }

    SliderLabel::~SliderLabel()
    {
        // sliderRef is null once the slider is gone, and then there is no listener left to remove.
        if (sliderRef != nullptr)
            slider.removeListener (this);
    }

    void SliderLabel::computeInputLimits()
    {
        // A translator overrides both the note limits and the number limits below.
        if (translator != nullptr)
        {
            allowedCharacters = translator->getAllowedCharacters();
            maximumTextLength = translator->getMaximumTextLength();
            return;
        }

        if (isSync)
        {
            allowedCharacters = noteCharacters;
            maximumTextLength = noteTextLength;
            return;
        }

        const double minimum = slider.getMinimum();
        const double maximum = slider.getMaximum();
        const double step = slider.getInterval();

        allowedCharacters = "0123456789";
        // For a range of 0 to 100 this gives the longer of "0" and "100", three characters.
        maximumTextLength = juce::jmax (numberText (minimum).length(), numberText (juce::jmax (minimum, maximum)).length());

        // For a range of -24 to 24 at a step of 0.5: "-24" gives 3, "0.5" gives 3 and "24.5" gives
        // 4, and the sign below raises it to 5.
        const double fraction = step - std::trunc (step);

        if (fraction != 0.0)
        {
            // Commas are allowed because textWasEdited reads them as decimal points.
            allowedCharacters << ".,";
            maximumTextLength = juce::jmax (maximumTextLength,
                                            numberText (fraction).length(),
                                            numberText (fraction - minimum).length());
        }

        if (minimum < 0.0)
        {
            allowedCharacters << "-";
            ++maximumTextLength;
        }
    }

    juce::String SliderLabel::formatValue() const
    {
        const double value = slider.getValue();

        if (translator != nullptr)
            return translator->valueToText (value);

        // "Off" needs the slider's flag and a value exactly at the minimum.
        if (slider.offAtMinimum && value == slider.getMinimum())
            return "Off";

        return formatNumber (value, slider.getInterval());
    }

    juce::String SliderLabel::formatNumber (double value, double interval)
    {
        auto text = numberText (value);

        // At an interval of 1, 12.0 reads "12" and gets no ".0".
        if (interval == 1.0)
            return text;

        // A residue of rounding near zero.
        if (text.contains ("e-"))
            return "0.0";

        // At a step of 0.1, 12.345 becomes "12.3": the interval text "0.1" has one decimal, so the
        // text is cut one place after its point.
        if (value - std::trunc (value) != 0.0 && text.containsChar ('.'))
        {
            const auto intervalText = numberText (interval);
            const int intervalPoint = intervalText.indexOfChar ('.');

            // An interval written without a point leaves the value's digits uncut.
            if (intervalPoint >= 0)
            {
                // Digits beyond the interval's are cut, not rounded, so a value never reads as the next step up.
                const int decimals = intervalText.length() - intervalPoint - 1;
                // Cutting -0.04 at a step of 0.1 gives "-0.0", and trimming the zeros gives "-0.",
                // which is caught below.
                text = text.substring (0, text.indexOfChar ('.') + 1 + decimals)
                           .trimCharactersAtEnd ("-")
                           .trimCharactersAtEnd ("0");
            }
        }
        else if (! text.containsChar ('.'))
        {
            // A whole value such as 5 at a step of 0.1 reads "5.0".
            text << ".0";
        }

        if (text == "-0.")
            return "0.0";

        // Cutting can leave nothing after the point ("12.04" at a step of 0.1); show one zero, as for a whole number.
        if (text.endsWithChar ('.'))
            text << "0";

        return text;
    }

    void SliderLabel::sliderValueChanged (juce::Slider* changed)
    {
        // Only the slider this label shows changes the text.
        if (changed != &slider)
            return;

        setText (formatValue(), juce::dontSendNotification);
        repaint();
    }

    // Exactly four pairs are read, each naming its state index; indices outside 0 to 3 are skipped
    // and a later pair for the same index replaces an earlier one. Null keeps the current images.
    void SliderLabel::setStateImages (const std::pair<int, juce::Image>* images)
    {
        if (images != nullptr)
            for (int i = 0; i < 4; ++i)
                if (juce::isPositiveAndBelow (images[i].first, 4))
                    stateImages[images[i].first] = images[i].second;

        repaint();
    }

    void SliderLabel::setValueFont (const juce::Font& newFont)
    {
        valueFont = newFont;
        repaint();
    }

    void SliderLabel::setFontHeightFactor (float factor)
    {
        fontHeightFactor = factor;
        repaint();
    }

    void SliderLabel::setTextColours (juce::Colour normal, juce::Colour hover, juce::Colour disabled)
    {
        normalTextColour = normal;
        hoverTextColour = hover;
        disabledTextColour = disabled;
        repaint();
    }

    // The offsets are fractions of the label's size and take effect the next time the editor
    // opens: 0.1 on a label 200 pixels wide moves it 20 pixels.
    void SliderLabel::setEditorOffset (float x, float y)
    {
        editorOffset = { x, y };
        repaint();
    }

    bool SliderLabel::isEnabledThreadSafe() const
    {
        // Component::isEnabled is a plain walk over the parents' flag words; it takes no lock.
        return isEnabled();
    }

    juce::String SliderLabel::getNameThreadSafe() const
    {
        return getName();
    }

    juce::Rectangle<int> SliderLabel::getBoundsThreadSafe() const
    {
        return getBounds();
    }

    //==============================================================================
    void SliderLabel::repaintForHover()
    {
        // The slider's look reads the hover flag too, and in the panels it shares the label's parent.
        if (auto* parent = getParentComponent())
            parent->repaint();
        else
            repaint();
    }

    // A disabled label ignores hover changes.
    void SliderLabel::mouseEnter (const juce::MouseEvent&)
    {
        if (! isEnabled())
            return;

        hovered.exchange (true);
        slider.hovered.exchange (true);
        repaintForHover();
        // The listeners are called after both flags are set and the repaint is asked for.
        callEach (*this, hoverCallbacks, true);
    }

    void SliderLabel::mouseExit (const juce::MouseEvent&)
    {
        if (! isEnabled())
            return;

        hovered.exchange (false);
        slider.hovered.exchange (false);
        repaintForHover();
        callEach (*this, hoverCallbacks, false);
    }

    void SliderLabel::mouseDown (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;

        pressed.exchange (true);
        slider.pressed.exchange (true);
        repaint();

        // Handing the press to the slider can end up deleting this label, so the callbacks run
        // only when it still exists.
        const SafePointer<juce::Component> alive (this);

        if (forwardMouseToSlider)
            slider.mouseDown (e);

        if (alive != nullptr)
            callEach (*this, pressCallbacks, true, e.mods);
    }

    void SliderLabel::mouseDrag (const juce::MouseEvent& e)
    {
        // A drag only moves the slider; it changes no flags.
        if (isEnabled() && forwardMouseToSlider)
            slider.mouseDrag (e);
    }

    void SliderLabel::mouseUp (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;

        pressed.exchange (false);
        slider.pressed.exchange (false);
        repaint();

        const SafePointer<juce::Component> alive (this);
        // The base label handles its click first; the same alive check then guards each later
        // step.
        juce::Label::mouseUp (e);

        if (alive != nullptr && forwardMouseToSlider)
            slider.mouseUp (e);

        if (alive != nullptr)
            callEach (*this, pressCallbacks, false, e.mods);
    }

    void SliderLabel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        // The wheel reaches the slider whether or not mouse forwarding is on.
        if (isEnabled())
            slider.mouseWheelMove (e, wheel);
    }

    //==============================================================================
    int SliderLabel::getStateIndex() const
    {
        // Order of priority: disabled, then editing, which shows the normal image behind the
        // editor, then pressed, then hovered.
        if (! isEnabled())
            return disabledState;

        if (isBeingEdited())
            return normalState;

        if (pressed.load())
            return pressedState;

        return hovered.load() ? hoverState : normalState;
    }

    juce::Colour SliderLabel::getTextColour() const
    {
        if (! isEnabled())
            return disabledTextColour;

        // There is no pressed text colour; while pressed, the text follows the hover flag.
        return hovered.load() ? hoverTextColour : normalTextColour;
    }

    juce::Font SliderLabel::getSizedValueFont() const
    {
        // At a height of 20 and a factor of 0.6 the font is 12 pixels high.
        return valueFont.withHeight ((float) getHeight() * fontHeightFactor);
    }

    void SliderLabel::paint (juce::Graphics& g)
    {
        const auto colour = getTextColour();
        const auto& image = stateImages[getStateIndex()];

        // Slivers narrower than 3 pixels are placeholders in the artwork, not backgrounds.
        if (image.isValid() && image.getWidth() >= 3)
        {
            g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
        }
        else
        {
            g.setColour (colour);
            g.drawRect (getLocalBounds(), 1);
        }

        // The editor shows the text while editing, so the label does not draw it a second time.
        if (isBeingEdited())
            return;

        g.setColour (colour);
        g.setFont (getSizedValueFont());
        g.drawText (formatValue(), getLocalBounds(), juce::Justification::centred, true);
    }

    //==============================================================================
    void SliderLabel::editorShown (juce::TextEditor* textEditor)
    {
        editStartText = formatValue();

        textEditor->setSelectAllWhenFocused (true);
        // The limits worked out by computeInputLimits apply here.
        textEditor->setInputRestrictions (maximumTextLength, allowedCharacters);
        textEditor->setFont (getSizedValueFont());
        textEditor->setJustification (juce::Justification::centred);
        textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
        // The number box artwork stays visible behind the typed text.
        textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        textEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        textEditor->setColour (juce::TextEditor::highlightColourId, hoverTextColour.withAlpha ((juce::uint8) 0x33));
        textEditor->setColour (juce::CaretComponent::caretColourId, hoverTextColour);
        textEditor->setColour (juce::TextEditor::textColourId, hoverTextColour);

        // Clearing first makes the second setText a real change, even when the editor already
        // holds the same text.
        textEditor->setText ({}, true);
        textEditor->setText (editStartText, true);

        textEditor->setBounds (textEditor->getBounds().translated ((int) ((float) getWidth() * editorOffset.x),
                                                           (int) ((float) getHeight() * editorOffset.y)));
        // With all the text selected, the first key typed replaces the whole value.
        textEditor->selectAll();

        juce::Label::editorShown (textEditor);
    }

    void SliderLabel::textWasEdited()
    {
        const auto text = getText();
        double value = 0.0;

        // Commas count as decimal points, so "12,5" reads as 12.5; text with no number reads as 0.
        if (translator != nullptr)
            value = translator->textToValue (text);
        else
            value = (double) text.replaceCharacter (',', '.').getFloatValue();

        // A non-finite result is dropped, and the slider is told about the new value
        // asynchronously.
        if (std::isfinite (value))
            slider.setValue (value, juce::sendNotificationAsync);

        // Shows the value as the slider took it (clamped, snapped), also when the value did not change and the
        // slider stays silent.
        setText (formatValue(), juce::dontSendNotification);
    }
} // namespace ZelkAudio
