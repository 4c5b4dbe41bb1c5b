#pragma once

#include "editor/EditorKeyboardFocus.h"
#include "editor/GenEditor.h"
#include "editor/PluginWindowHandler.h"
#include "platform/HostThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ZelkAudioProcessor;
namespace ZelkPresetMenu { class Presets; }
namespace ZelkAudio { class X11QueuedEvents; }

/** The maker's base for the plug-in editor. It builds the generic parameter panel (shown when there is no custom
    content), remembers the window's size through a PluginWindowHandler created once the editor is constructed,
    takes the keyboard focus once it is on screen and hands the kernel's output levels to updateVisualiser.
    Its posted and timed work runs only on the host's thread (see HostThread). */
class ZelkAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public ZelkAudio::HostThread,
                                 private juce::Timer
{
public:
    /** customUI is only tested for null: null shows the generic panel, anything else means the subclass adds its
        own content (a product editor passes itself). */
    ZelkAudioProcessorEditor (ZelkAudioProcessor& processorToEdit, juce::Component* customUI);
    ~ZelkAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    /** Subclasses call this first in their own resized. */
    void resized() override;
    /** Subclasses that override this call the base's: the editor's deferred work starts here when it was built
        before the host drove the message queue (the host's attachment changes the hierarchy), and under JUCE's LV2
        wrapper the window handler is made here, as the wrapper takes the editor in. */
    void parentHierarchyChanged() override;
    /** A key nothing in the editor used goes on to the host's window, where the window system allows it (see
        EditorKeyboardFocus::passToHost). */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Walks the controls the user can see; a click on a part of the editor that takes no focus gives the focus to
        the editor, never to a control. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    /** The index of the host parameter whose display name equals the component's name. */
    int getControlParameterIndex (juce::Component& component) override;

    /** The answer for a component that no parameter name matches. */
    virtual int getUnlistedControlParameterIndex (juce::Component& component);
    /** The editor's size at 100 %, width first; read once, after construction. */
    virtual std::pair<int, int> getBaseSize();
    /** Receives the level of each kernel output (0 to 3) of the last processed block, every 66 ms. */
    virtual void updateVisualiser (int outputIndex, float peakLevel);

    /** The window handler, or null until the initialisation after construction has run. */
    ZelkAudio::PluginWindowHandler* getPluginWindowHandler() const noexcept { return windowHandler.get(); }

    /** Where the window handler keeps its settings for this product. */
    static juce::File getWindowSettingsFile();

    /** Shows the window-size panel over the editor; a click beside the panel closes it. Does nothing before the
        window handler exists. */
    void showWindowSizePage();
    /** Closes the window-size panel, if it is open. */
    void hideWindowSizePage();
    /** The open window-size page, or null. */
    juce::Component* getWindowSizePage() const noexcept { return windowSizePage.get(); }
    /** The parts of the page open over the editor (the window-size page, or else the preset browser with its
        backdrop and close button); none while neither is open. Tab goes round their controls alone. */
    std::vector<juce::Component*> getOpenPageParts();

    /** Where clicks and Tab leave the keyboard focus, and the mark on the control Tab reached. */
    ZelkAudio::EditorKeyboardFocus& getKeyboardFocus() noexcept { return *keyboardFocus; }

protected:
    std::unique_ptr<GenEditor> genEditor;
    std::unique_ptr<ZelkAudio::PluginWindowHandler> windowHandler;
    /** Left for subclasses to configure; never installed, so that the window handler's limits keep applying. */
    juce::ComponentBoundsConstrainer sizeConstrainer;
    juce::CriticalSection editorLock;
    ZelkAudioProcessor& audioProcessor;

private:
    class VisualiserFramerate : public juce::Timer
    {
    public:
        explicit VisualiserFramerate (std::function<void()> tick) : onTick (std::move (tick)) {}
        ~VisualiserFramerate() override { stopTimer(); }
        void timerCallback() override { if (onTick) onTick(); }

    private:
        std::function<void()> onTick;
    };

    void timerCallback() override;
    void postWindowHandlerInitialisation();
    void startDeferredWorkOnHostThread();
    void initialiseWindowHandler();
    bool isInLv2Host() const;
    void grabFocusWhenShowing();
    void layoutOverlays();

    std::unique_ptr<VisualiserFramerate> visualiserFramerate;
    std::unique_ptr<ZelkAudio::EditorKeyboardFocus> keyboardFocus;
    // Started with the visualiser: the display's events the toolkit left waiting (a size the window was given).
    std::unique_ptr<ZelkAudio::X11QueuedEvents> queuedDisplayEvents;
    // Set while the editor waits for the thread that built it to drive the message queue.
    std::atomic<bool> awaitingHostThread { false };
    std::unique_ptr<juce::Component> windowSizePage;
    std::unique_ptr<juce::Button> windowSizeButton;
    // The generic panel's preset bar (the processor's; never deleted here) and the band it sits in.
    ZelkPresetMenu::Presets* presetBar = nullptr;
    static constexpr int presetBandHeight = 30;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZelkAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkAudioProcessorEditor)
};
