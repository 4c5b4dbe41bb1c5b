/*
 * Lets the user choose between a "Dynamic" window, which reopens at its last size, and a "Fixed"
 * one, which reopens at a chosen percentage of the handler's base size. init waits until the panel
 * sits inside an editor, then reads the handler's files and shows the matching mode and size
 * through buttonClicked. buttonClicked locks or unlocks the handler's bounds file and swaps the
 * size box for a dark overlay. applySizeFromComboBox normalises the typed text, clamps it to the
 * handler's scale limits, resizes the editor and stores the fixed size.
 */
#include "editor/WindowSizeManager.h"

#include "editor/WindowSettingsFile.h"

#include <cmath>

namespace ZelkAudio
{

WindowSizeManager::WindowSizeManager (PluginWindowHandler& windowHandler)
    : handler (&windowHandler)
{
    // Without a handler the panel stays empty: no children, no listeners and no init.
    if (handler == nullptr)
        return;

    addChildComponent (sizeBox);
    sizeBox.setLookAndFeel (&comboLookAndFeel);
    sizeBox.addListener (this);
    sizeBox.setEditableText (true);
    // Item IDs start at 1, so "50%" is ID 1 and "200%" is ID 6.
    sizeBox.addItemList ({ "50%", "75%", "100%", "125%", "150%", "200%" }, 1);

    for (auto* toggle : { &dynamicToggle, &fixedToggle })
    {
        addAndMakeVisible (*toggle);
        toggle->setLookAndFeel (&radioLookAndFeel);
        toggle->addListener (this);
        // A click takes no keyboard focus: Return and space stay with the host. Tab still reaches it.
        toggle->setMouseClickGrabsKeyboardFocus (false);
    }

    init();
}

WindowSizeManager::~WindowSizeManager()
{
    // Members are destroyed in reverse order, so both looks go before sizeBox and the toggles;
    // clearing the looks first stops the children from pointing at dead looks.
    dynamicToggle.setLookAndFeel (nullptr);
    fixedToggle.setLookAndFeel (nullptr);
    sizeBox.setLookAndFeel (nullptr);
    // Weak references die here, so a queued init retry finds null and does nothing.
    masterReference.clear();
}

juce::AudioProcessorEditor* WindowSizeManager::findEditor() const
{
    return findParentComponentOfClass<juce::AudioProcessorEditor>();
}

int WindowSizeManager::getCurrentPercentage() const
{
    auto* editor = findEditor();

    if (editor == nullptr || handler == nullptr || handler->baseWidth == 0)
        return 100;

    // Rounds to the nearest percent: a 625-wide editor on a 500 base gives 125.0 + 0.5, which is
    // 125.
    return (int) ((double) editor->getWidth() / handler->baseWidth * 100.0 + 0.5);
}

void WindowSizeManager::setSizeText (int percent)
{
    sizeBox.setText (juce::String (percent) + "%", juce::dontSendNotification);
}

void WindowSizeManager::init()
{
    auto* editor = findEditor();

    if (editor == nullptr || handler == nullptr)
    {
        // The first five misses retry on the next message loop pass; after that the timer polls
        // every two seconds until the editor appears.
        if (initRetries < maxInitRetries)
        {
            ++initRetries;
            juce::WeakReference<WindowSizeManager> weakThis (this);

            juce::MessageManager::callAsync ([weakThis]
            {
                if (auto* panel = weakThis.get())
                    panel->init();
            });
        }
        else if (! isTimerRunning())
        {
            startTimer (2000);
        }

        return;
    }

    stopTimer();

    const bool writable = handler->isBoundsFileWritable();
    // initialised is still false here, so this call shows the mode without storing a size.
    buttonClicked (writable ? &dynamicToggle : &fixedToggle);

    // The handler may have gone while the mode was being applied.
    if (handler == nullptr)
        return;

    int percent = 100;

    if (writable)
    {
        const auto [width, height] = WindowSettingsFile::sizeFromBoundsText (
            PluginWindowHandler::readSettingsText (handler->settingsFile));
        juce::ignoreUnused (height);

        // A stored width of 750 on a 500 base gives 150.
        if (handler->baseWidth != 0)
            percent = (int) ((double) width / handler->baseWidth * 100.0 + 0.5);
    }
    else if (handler->getFixedSizeFile().existsAsFile())
    {
        percent = WindowSettingsFile::integerFrom (PluginWindowHandler::readSettingsText (handler->getFixedSizeFile()));
    }
    else
    {
        // Nothing chosen yet: the size the editor has.
        percent = getCurrentPercentage();
    }

    setSizeText (percent);

    tooltips = std::make_unique<WindowSizeTooltips> (editor);
    // From now on a switch to "Fixed" applies and stores the box's size.
    initialised = true;
}

void WindowSizeManager::buttonClicked (juce::Button* button)
{
    // The clicked toggle turns on and the other turns off, without calling this method again.
    dynamicToggle.setToggleState (button == &dynamicToggle, juce::dontSendNotification);
    fixedToggle.setToggleState (button == &fixedToggle, juce::dontSendNotification);
    const bool dynamic = dynamicToggle.getToggleState();

    if (handler != nullptr)
    {
        if (handler->settingsFile.existsAsFile())
        {
            const bool locked = ! handler->isBoundsFileWritable();

            // Only a mismatch changes the lock: "Dynamic" needs a writable bounds file and "Fixed"
            // needs a locked one.
            if (dynamic == locked)
                handler->setPositionFileLocked (! dynamic);
        }
        else if (dynamic)
        {
            handler->setPositionFileLocked (false);
        }
    }

    sizeBox.setVisible (! dynamic);
    setSizeText (getCurrentPercentage());

    if (dynamic)
    {
        // Each switch to "Dynamic" builds a new overlay, and resized() places it exactly over the
        // hidden box.
        auto overlay = std::make_unique<ComboBoxDisabledOverlay>();

        if (auto picture = WindowSizeComboBoxLAF::createDisabledPicture())
            overlay->outline = picture->getOutlineAsPath();

        overlay->setInterceptsMouseClicks (true, true);
        overlay->setAlwaysOnTop (true);
        disabledOverlay = std::move (overlay);
        addAndMakeVisible (*disabledOverlay);
        resized();
        sizeBox.setColour (juce::Label::textColourId, juce::Colour (0xff747474));
    }
    else
    {
        disabledOverlay.reset();
        sizeBox.setColour (juce::Label::textColourId, juce::Colour (0xffe1e1e1));

        // Only a choice stores a size. Opening the page shows the mode the files give, and the editor's current
        // size may be one shrunk to fit a smaller screen: stored, it would replace the size chosen for a larger one.
        if (initialised)
        {
            applySizeFromComboBox();

            if (handler != nullptr)
                handler->writeFixedSize (PluginWindowHandler::readInteger (sizeBox.getText().upToFirstOccurrenceOf ("%", false, false)));
        }
    }

    repaint();
}

void WindowSizeManager::applySizeFromComboBox()
{
    const auto text = sizeBox.getText();

    if (! text.containsChar ('%'))
    {
        // The async notification calls this method again, so "150" becomes "150%" and is then
        // applied.
        sizeBox.setText (text + "%", juce::sendNotificationAsync);
        return;
    }

    if (! text.endsWithChar ('%'))
    {
        // A "%" anywhere but the end is removed, and the next call adds it back: "%150" becomes
        // "150", then "150%".
        sizeBox.setText (text.removeCharacters ("%"), juce::sendNotificationAsync);
        return;
    }

    auto percent = PluginWindowHandler::readInteger (text.upToFirstOccurrenceOf ("%", false, false));

    if (handler != nullptr)
    {
        // The editor's own limits, which its resize corner stops at too: one smallest and one largest size for both.
        percent = juce::jlimit ((int) std::ceil (handler->minScale * 100.0 - 1.0e-9),
                                (int) std::floor (handler->maxScale * 100.0 + 1.0e-9), percent);

        if (handler->editor != nullptr)
            handler->applySize ((int) (handler->baseWidth * (percent / 100.0)),
                                (int) (handler->baseHeight * (percent / 100.0)));

        // Resizing the editor may have closed the page that holds this panel.
        if (handler != nullptr)
        {
            handler->saveBoundsNow();
            handler->writeFixedSize (percent);
        }
    }

    setSizeText (percent);
}

void WindowSizeManager::comboBoxChanged (juce::ComboBox*)
{
    applySizeFromComboBox();
}

void WindowSizeManager::timerCallback()
{
    init();
}

void WindowSizeManager::resized()
{
    // In "Dynamic" mode the greyed text follows the editor as it is resized.
    if (dynamicToggle.getToggleState() && initialised)
        setSizeText (getCurrentPercentage());

    const float W = (float) getWidth(), H = (float) getHeight();
    topLine = { 0.0f, 0.0f, W, 0.0f };

    const int tw = (int) (0.25f * W), th = (int) (0.47f * H);
    const int y = (int) (0.59f * H) - th / 2;

    // Each toggle is centred in a quarter-width slot, at 0.455W and 0.745W; for W = 800 the
    // toggles are 200 wide at x 264 and 496.
    dynamicToggle.setBounds ((int) ((double) (0.33f * W) + 0.5 * (double) (0.25f * W)) - tw / 2, y, tw, th);
    fixedToggle.setBounds ((int) ((double) (0.62f * W) + 0.5 * (double) (0.25f * W)) - tw / 2, y, tw, th);
    sizeBox.setBounds ((int) (0.815f * W), (int) (0.25f * H), (int) (0.184f * W), (int) (0.7f * H));

    if (disabledOverlay != nullptr)
        disabledOverlay->setBounds (sizeBox.getBounds());
}

void WindowSizeManager::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff707070));
    g.drawLine (topLine, 1.0f);

    const auto font = getWindowSizeFont().withHeight (0.85f * (float) dynamicToggle.getHeight());
    g.setFont (font);
    g.setColour (juce::Colour (0xffd0d0d0));
    g.drawText ("Window Size:", juce::Rectangle<int> ((int) (0.01 * getWidth()), dynamicToggle.getY(),
                                                      dynamicToggle.getWidth(), dynamicToggle.getHeight()),
                juce::Justification::centredLeft, true);

    if (! sizeBox.isVisible())
    {
        // With the box hidden, its last text is drawn greyed in its place, inset by 15% of its
        // width on each side.
        const int d = (int) (0.15 * sizeBox.getWidth());
        const auto area = sizeBox.getBounds().withTrimmedLeft (d).withWidth (juce::jmax (0, sizeBox.getWidth() - 2 * d));
        g.setColour (juce::Colour (0xff747474));
        g.drawText (sizeBox.getText(), area, juce::Justification::centredLeft, true);
    }
}

} // namespace ZelkAudio
