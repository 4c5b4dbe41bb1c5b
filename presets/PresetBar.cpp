// The visible half of the preset manager: the bar's layout, painting, mouse handling, buttons and the browser it
// opens in its parent.

#include "ZelkPresets.h"

#include "PresetBarIcons.h"
#include "engine/ZelkAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "platform/HostThread.h"

namespace ZelkPresetMenu
{
    namespace
    {
        // Below this the text cannot be read anyway; the ellipsis takes over. It also ends the shrinking when the
        // name field has no room at all.
        constexpr float smallestNameFontHeight = 1.0f;
    }

    void Presets::setUpBar()
    {
        // Hidden until an editor holds the bar: a component that appears asks the desktop where the mouse is, and
        // that opens the display.
        for (auto* button : barButtons())
            addChildComponent (button);

        saveButton.setTooltip ("save");
        saveButton.onClick = [this] { saveCurrentStateAsPreset(); };
        manageButton.onClick = [this] { revealPresetsFolder(); };

        undoButton.onClick = [this]
        {
            if (auto* undoManager = processor.getUndoManager())
                undoManager->undo();

            updateUndoRedoButtons();
        };

        redoButton.onClick = [this]
        {
            if (auto* undoManager = processor.getUndoManager())
                undoManager->redo();

            updateUndoRedoButtons();
        };

        previousButton.onClick = [this] { loadPreviousPreset(); };
        nextButton.onClick = [this] { loadNextPreset(); };

        closeButton.setAlwaysOnTop (true);
        closeButton.onClick = [this] { hidePresetBrowser(); };
    }

    std::array<juce::Button*, 6> Presets::barButtons()
    {
        // Undo and redo are kept up to date but get no room in the bar (see resized).
        return { { &saveButton, &manageButton, &undoButton, &redoButton, &previousButton, &nextButton } };
    }

    void Presets::showBarParts()
    {
        for (auto* button : barButtons())
            button->setVisible (true);
    }

    //==============================================================================
    void Presets::resized()
    {
        const int h = getHeight();
        const int gap = (int) ((float) h * 0.2f);

        auto area = getLocalBounds();
        nextButton.setBounds (area.removeFromRight (juce::jmin (h, area.getWidth())));
        area.removeFromRight (juce::jmin (gap, area.getWidth()));
        previousButton.setBounds (area.removeFromRight (juce::jmin (h, area.getWidth())));
        area.removeFromRight (juce::jmin (gap, area.getWidth()));

        nameArea = area.reduced (1);

        const int side = nameArea.getHeight();
        const int manageLeft = (int) ((float) nameArea.getX() + (float) side * 0.5f + (float) h * 0.2f) - side / 2;
        const int saveLeft = (int) ((float) nameArea.getRight() - (float) side * 0.5f - (float) h * 0.2f) - side / 2;
        manageButton.setBounds (manageLeft, nameArea.getY(), side, side);
        saveButton.setBounds (saveLeft, nameArea.getY(), side, side);

        // The bar's layout has no room for undo and redo; they stay out of sight (the host offers its own).
        undoButton.setBounds ({});
        redoButton.setBounds ({});

        if (auto* parent = getParentComponent())
        {
            const int pw = parent->getWidth(), ph = parent->getHeight();

            if (browserOverlay != nullptr)
            {
                browserOverlay->setBounds (0, 0, pw, ph);
                browserOverlay->browserTop = browserTop;
                browserOverlay->resized();
            }

            if (browser != nullptr)
            {
                const int top = juce::jmin (browserTop, ph);
                browser->setBounds (browser->getX(), browser->getY(), 0, 0);
                browser->setBounds (0, top, pw, juce::jmax (ph - top, 0));
            }

            closeButton.setBounds (pw - 44, browserTop + 16, 28, 28);
        }
    }

    juce::String Presets::getDisplayedName() const
    {
        const auto current = getCurrentPresetFile();

        if (! current.existsAsFile())
            return "PRESETS";

        return current.getFileNameWithoutExtension() + (currentPresetModified ? "*" : "");
    }

    float Presets::fittedNameFontHeight (const juce::String& text) const
    {
        auto font = getPresetBarFont();
        font.setHeight (juce::jmin ((float) getHeight() * 0.55f, 23.0f));

        const int available = nameArea.getWidth() - 2 * saveButton.getWidth() - 25;

        while (juce::roundToInt (std::ceil (font.getStringWidthFloat (text))) > available
               && font.getHeight() - 0.1f >= smallestNameFontHeight)
            font.setHeight (font.getHeight() - 0.1f);

        return font.getHeight();
    }

    void Presets::paint (juce::Graphics& g)
    {
        const float h = (float) getHeight();
        const float corner = juce::jmax (h - 4.0f, 0.0f) * 0.2f;
        const auto field = nameArea.toFloat();

        g.setColour (backgroundColour.withAlpha (juce::jlimit (0.0f, 1.0f, backgroundAlpha)));
        g.fillRoundedRectangle (field, corner);

        const auto colour = textColour.withAlpha ((juce::uint8) (namePressed ? 0xff : nameHovered ? 0xe6 : 0xbf));
        g.setColour (colour);
        g.drawRoundedRectangle (field, corner, 1.0f);

        auto font = getPresetBarFont();
        const auto text = getDisplayedName();
        const bool hasPreset = getCurrentPresetFile().existsAsFile();
        font.setHeight (hasPreset ? fittedNameFontHeight (text) : juce::jmin (h * 0.55f, 23.0f));

        g.setFont (font);
        g.drawText (text, nameArea, juce::Justification::centred, true);
    }

    //==============================================================================
    void Presets::mouseMove (const juce::MouseEvent& event)
    {
        nameHovered = nameArea.contains (event.getPosition());
        repaint();
    }

    void Presets::mouseExit (const juce::MouseEvent&)
    {
        nameHovered = false;
        repaint();
    }

    void Presets::mouseDown (const juce::MouseEvent& event)
    {
        if (! nameArea.contains (event.getPosition()))
            return;

        namePressed = true;
        repaint();
    }

    void Presets::mouseUp (const juce::MouseEvent& event)
    {
        if (! nameArea.contains (event.getPosition()))
            return;

        if (getParentComponent() != nullptr)
            showPresetBrowser (! isPresetBrowserShowing());

        namePressed = false;
        repaint();
    }

    //==============================================================================
    bool Presets::isPresetBrowserShowing() const
    {
        const auto* parent = getParentComponent();
        return parent != nullptr && browser != nullptr && browser->isVisible() && browser->getParentComponent() == parent;
    }

    PresetBrowser::Browser& Presets::getBrowser()
    {
        if (browser == nullptr)
        {
            browser = std::make_unique<PresetBrowser::Browser> (*this);
            browser->container.rebuildPresetTree();
        }

        return *browser;
    }

    std::vector<juce::Component*> Presets::getOpenBrowserParts()
    {
        if (! isPresetBrowserShowing())
            return {};

        return { browserOverlay.get(), browser.get(), &closeButton };
    }

    void Presets::showPresetBrowser (bool show)
    {
        if (! show)
        {
            hidePresetBrowser();
            return;
        }

        auto* parent = getParentComponent();

        if (parent == nullptr)
            return;

        getBrowser().setVisible (true);
        refreshPresetList();

        browserOverlay = std::make_unique<PresetsBgOverlay>();
        browserOverlay->onClick = [this] { hidePresetBrowser(); };

        parent->addAndMakeVisible (*browserOverlay);
        parent->addAndMakeVisible (*browser);
        parent->addAndMakeVisible (closeButton);
        resized();
    }

    void Presets::hidePresetBrowser()
    {
        if (getParentComponent() == nullptr)
            return;

        closeBrowserParts();
    }

    void Presets::closeBrowserParts()
    {
        if (browser != nullptr)
            browser->setVisible (false);

        // Each part leaves whatever parent holds it, which after an editor change need not be the bar's.
        for (juce::Component* part : { static_cast<juce::Component*> (browserOverlay.get()),
                                       static_cast<juce::Component*> (browser.get()),
                                       static_cast<juce::Component*> (&closeButton) })
            if (part != nullptr)
                if (auto* holder = part->getParentComponent())
                    holder->removeChildComponent (part);

        browserOverlay.reset();
    }

    //==============================================================================
    void Presets::updateUndoRedoButtons()
    {
        auto* undoManager = processor.getUndoManager();
        const bool canUndo = undoManager != nullptr && undoManager->canUndo();
        const bool canRedo = undoManager != nullptr && undoManager->canRedo();

        redoButton.setEnabledClearingState (canRedo);
        undoButton.setEnabledClearingState (canUndo);
    }

    void Presets::requestUndoRedoUpdate()
    {
        // A session restore loads its preset on the host's thread; buttons are only touched on the message thread,
        // and inside an editor only on the host's thread (a wrapper's own queue thread can run this before the host
        // has attached the editor).
        if (ZelkAudio::HostThread::allowsUiWorkFor (*this))
        {
            undoRedoUpdatePending.store (false);
            updateUndoRedoButtons();
            return;
        }

        undoRedoUpdatePending.store (true);

        juce::WeakReference<Presets> weakThis (this);
        juce::MessageManager::callAsync ([weakThis]
        {
            if (weakThis != nullptr)
                weakThis->applyPendingUndoRedoUpdate();
        });
    }

    void Presets::applyPendingUndoRedoUpdate()
    {
        // Otherwise the editor's attachment to the host, which changes the bar's parent hierarchy, comes back here.
        if (ZelkAudio::HostThread::allowsUiWorkFor (*this) && undoRedoUpdatePending.exchange (false))
            updateUndoRedoButtons();
    }
}
