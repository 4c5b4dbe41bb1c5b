#include "editor/ZelkAudioProcessorEditor.h"

#include "editor/HostWindowFit.h"
#include "editor/WindowSizeManager.h"
#include "engine/ZelkAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "platform/OutsideText.h"
#include "platform/X11QueuedEvents.h"
#include "presets/ZelkPresets.h"

namespace
{
    // Fills the editor, dims what lies beneath and holds the window-size panel; a click beside the panel closes it.
    class WindowSizePage : public juce::Component
    {
    public:
        WindowSizePage (ZelkAudio::PluginWindowHandler& handler, std::function<void()> closeRequested)
            : panel (handler), onClose (std::move (closeRequested))
        {
            addAndMakeVisible (panel);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xc0000000));
            g.setColour (juce::Colour (0xff141414));
            g.fillRect (panel.getBounds().expanded (0, panel.getHeight() / 4).withTrimmedTop (panel.getHeight() / 4));
        }

        void resized() override
        {
            // A strip across the lower part of the editor, wide enough for its text at any size the editor allows.
            const int height = juce::jlimit (24, 60, getHeight() / 12);
            panel.setBounds (0, getHeight() - height * 2, getWidth(), height);
        }

        void mouseDown (const juce::MouseEvent& event) override
        {
            if (! panel.getBounds().contains (event.getPosition()) && onClose)
                juce::MessageManager::callAsync ([close = onClose] { close(); });
        }

        ZelkAudio::WindowSizeManager panel;

    private:
        std::function<void()> onClose;
    };
}

ZelkAudioProcessorEditor::ZelkAudioProcessorEditor (ZelkAudioProcessor& processorToEdit, juce::Component* customUI)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit)
{
    genEditor = std::make_unique<GenEditor> (audioProcessor.getGenWrapper());

    // A wrapper that builds the editor on the host's thread while a thread of its own still runs the message queue
    // (JUCE's Linux VST3 wrapper, until the host attaches the editor) would run posted work and timers on that other
    // thread, and a resize from there reaches the host's window. The work waits until the host drives the queue.
    awaitingHostThread.store (! isHostDrivingTheMessageQueue());

    if (! awaitingHostThread.load())
        postWindowHandlerInitialisation();

    if (customUI == nullptr)
    {
        addAndMakeVisible (*genEditor);

        // The processor's preset bar in a band above the generic panel; it stays the processor's when we close.
        if (audioProcessor.presets != nullptr)
        {
            presetBar = audioProcessor.presets.get();
            addAndMakeVisible (presetBar);
        }

        auto button = std::make_unique<juce::TextButton> ("Window Size");
        button->setTooltip ("How the window gets its size when it opens");
        button->onClick = [this] { showWindowSizePage(); };
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*button);
        windowSizeButton = std::move (button);
    }

    // JUCE's LV2 wrapper describes the editor to hosts from one built this way, before any deferred work: an editor
    // that is not resizable then is declared one the host may not resize, and the host keeps its first size.
    // The same wrapper then gives the editor the size of the host's window through the editor's constrainer, which
    // would keep the aspect ratio by reaching past that window.
    if (isInLv2Host())
    {
        setResizable (true, true);
        setPositioner (new ZelkAudio::HostWindowFit (*this));
    }

    // The focus taken on opening is the editor's own, not its first focusable child's (a preset arrow would take
    // Return), so that keys it does not use go on to the host (see keyPressed).
    setWantsKeyboardFocus (true);
    keyboardFocus = std::make_unique<ZelkAudio::EditorKeyboardFocus> (*this);
    keyboardFocus->setOpenPage ([this] { return getOpenPageParts(); });
    setSize (800, 500);

    visualiserFramerate = std::make_unique<VisualiserFramerate> ([this]
    {
        const auto& wrapper = audioProcessor.getGenWrapper();

        for (int output = 0; output < GenWrapper::numKernelOutputs; ++output)
            updateVisualiser (output, wrapper.getOutputLevel (output));
    });

    if (! awaitingHostThread.load())
    {
        visualiserFramerate->startTimer (66);
        queuedDisplayEvents = std::make_unique<ZelkAudio::X11QueuedEvents>();
    }
}

ZelkAudioProcessorEditor::~ZelkAudioProcessorEditor()
{
    {
        const juce::ScopedLock sl (editorLock);
        stopTimer();
    }

    masterReference.clear();
    queuedDisplayEvents.reset();
    // It watches the controls and leaves a mark beside one of them: it goes before any of them.
    keyboardFocus.reset();
    // The page's tooltip window lives inside the editor and its panel refers to the handler: both go first.
    windowSizePage.reset();
    windowSizeButton.reset();
    visualiserFramerate.reset();
    windowHandler.reset();
    genEditor.reset();
}

juce::File ZelkAudioProcessorEditor::getWindowSettingsFile()
{
    // JUCE reads HOME without checking it; with no usable HOME the size is neither restored nor saved.
    const auto dataFolder = ZelkAudio::OutsideText::userApplicationDataFolder();

    if (! dataFolder.has_value())
        return {};

    auto folder = *dataFolder;

   #if JUCE_MAC
    folder = folder.getChildFile ("Application Support");
   #endif

    // Beside the presets, in the maker's folder of the user's settings.
    return folder.getChildFile ("Zelk Audio")
        .getChildFile ("Hush - Sway Machine")
        .getChildFile ("WindowSettings");
}

void ZelkAudioProcessorEditor::postWindowHandlerInitialisation()
{
    juce::WeakReference<ZelkAudioProcessorEditor> weakThis (this);

    // Deferred so that a subclass's getBaseSize applies: its constructor has returned by the time this runs.
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* editor = weakThis.get())
            if (editor->windowHandler == nullptr)
                editor->initialiseWindowHandler();
    });
}

void ZelkAudioProcessorEditor::parentHierarchyChanged()
{
    // The host attaching the editor puts its window on the desktop, which reaches here on the host's thread.
    startDeferredWorkOnHostThread();

    // JUCE's LV2 wrapper takes the editor in and at once sizes the host's window to it. A host need not follow a
    // later change (jalv keeps a larger window and hands its size back to the editor), so the editor takes its
    // remembered size now, before the host sees it.
    if (isInLv2Host() && getParentComponent() != nullptr && windowHandler == nullptr && ! awaitingHostThread.load())
        initialiseWindowHandler();
}

bool ZelkAudioProcessorEditor::isInLv2Host() const
{
    return audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

void ZelkAudioProcessorEditor::startDeferredWorkOnHostThread()
{
    if (! awaitingHostThread.load() || ! isHostDrivingTheMessageQueue())
        return;

    awaitingHostThread.store (false);
    postWindowHandlerInitialisation();

    if (visualiserFramerate != nullptr)
        visualiserFramerate->startTimer (66);

    queuedDisplayEvents = std::make_unique<ZelkAudio::X11QueuedEvents>();
    grabFocusWhenShowing();
}

void ZelkAudioProcessorEditor::initialiseWindowHandler()
{
    const auto [width, height] = getBaseSize();
    windowHandler = std::make_unique<ZelkAudio::PluginWindowHandler> (*this, getWindowSettingsFile(), width, height,
                                                                      true, true, 0.4, 4.0);
}

bool ZelkAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The last stop inside the editor: Tab was taken on the way (EditorKeyboardFocus), and nothing below used this
    // key. An editor in a host's window holds the keyboard the host would otherwise have had.
    return keyboardFocus != nullptr && keyboardFocus->passToHost (key);
}

std::unique_ptr<juce::ComponentTraverser> ZelkAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return keyboardFocus != nullptr ? keyboardFocus->createTraverser()
                                    : ZelkAudio::KeyboardRound::createTraverserWithoutRound();
}

std::vector<juce::Component*> ZelkAudioProcessorEditor::getOpenPageParts()
{
    // The window-size page lies above everything, the open preset browser included.
    if (windowSizePage != nullptr)
        return { windowSizePage.get() };

    if (auto* bar = audioProcessor.presets.get(); bar != nullptr && bar->getParentComponent() == this)
        return bar->getOpenBrowserParts();

    return {};
}

void ZelkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff23272a));
}

void ZelkAudioProcessorEditor::grabFocusWhenShowing()
{
    if (keyboardFocus == nullptr)
        return;

    // Once settled, takeOpeningFocus answers at once without trying again.
    if ((isShowing() || isOnDesktop()) && keyboardFocus->takeOpeningFocus())
    {
        stopTimer();
        return;
    }

    if (! isTimerRunning())
        startTimer (100);
}

void ZelkAudioProcessorEditor::resized()
{
    if (! awaitingHostThread.load())
        grabFocusWhenShowing();

    const int band = presetBar != nullptr ? presetBandHeight : 0;

    if (genEditor->isVisible() && genEditor->getParentComponent() != nullptr)
        genEditor->setBounds (0, band, getWidth(), getHeight() - band);

    if (presetBar != nullptr)
    {
        const int barWidth = (int) ((float) getWidth() * 0.45f);
        const int barHeight = (int) ((float) band * 0.68f);
        presetBar->browserTop = band;
        presetBar->setBounds (getWidth() / 2 - barWidth / 2, band / 2 - barHeight / 2, barWidth, barHeight);
    }

    layoutOverlays();

    if (windowHandler != nullptr)
    {
        const juce::ScopedLock sl (windowHandler->boundsLock);
        // A resize from anywhere (the resizer corner, the window manager, the panel) reaches the window that holds
        // the editor only after this returns.
        windowHandler->holdWindowPosition();
        windowHandler->paintWindowOnceResized();
        windowHandler->startTimer (500);
    }
}

void ZelkAudioProcessorEditor::layoutOverlays()
{
    if (windowSizeButton != nullptr)
    {
        // Bottom left: the bottom right holds the resizer corner.
        windowSizeButton->setBounds (4, getHeight() - 26, 100, 22);
        windowSizeButton->toFront (false);
    }

    if (windowSizePage != nullptr)
    {
        windowSizePage->setBounds (getLocalBounds());
        // Above everything a product keeps on top of its panel (the preset bar, notifications).
        windowSizePage->setAlwaysOnTop (true);
        windowSizePage->toFront (false);
    }
}

void ZelkAudioProcessorEditor::timerCallback()
{
    grabFocusWhenShowing();
}

int ZelkAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto& names = audioProcessor.getGenWrapper().getParameterList().names;
    const auto name = component.getName();

    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;

    return getUnlistedControlParameterIndex (component);
}

int ZelkAudioProcessorEditor::getUnlistedControlParameterIndex (juce::Component&) { return -1; }

std::pair<int, int> ZelkAudioProcessorEditor::getBaseSize() { return { 500, 500 }; }

void ZelkAudioProcessorEditor::updateVisualiser (int, float) {}

void ZelkAudioProcessorEditor::showWindowSizePage()
{
    if (windowHandler == nullptr || windowSizePage != nullptr)
        return;

    juce::WeakReference<ZelkAudioProcessorEditor> weakThis (this);
    auto page = std::make_unique<WindowSizePage> (*windowHandler, [weakThis]
    {
        if (auto* editor = weakThis.get())
            editor->hideWindowSizePage();
    });

    windowSizePage = std::move (page);
    addAndMakeVisible (*windowSizePage);
    layoutOverlays();
}

void ZelkAudioProcessorEditor::hideWindowSizePage()
{
    windowSizePage.reset();
}
