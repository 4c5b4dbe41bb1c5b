/*
 * Lays itself over the plug-in editor and places the notification bubble and panel relative to the
 * plug-in logo. Construction starts a chain of steps. addToEditor waits for an editor ancestor on
 * which the host thread allows UI work and moves the client into it. findPluginLogo then searches
 * the editor for the logo, and initializeSize waits until both have a size. Each step reschedules
 * itself every retryMs until it succeeds. resized turns place's rectangles into bounds, and
 * togglePanel fades panel and bubble through the shared animator and switches which parts take
 * clicks.
 */
#include "notifications/views/Client.h"

#include "controls/PluginLogo.h"
#include "platform/HostThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ZelkAudio::PluginNotifications
{
    Client::Client (const Config& c)
        : config (c),
          notificationManager (config),
          bubble (notificationManager),
          panel (notificationManager, &pluginLogo)
    {
        addAndMakeVisible (bubble);
        addAndMakeVisible (panel);
        // The panel's close button goes through the same toggle, so on an open panel it closes it.
        panel.closeButton.onClick = [this] { togglePanel(); };

        // Transparent to clicks itself until the panel opens; the bubble and panel decide for themselves.
        setInterceptsMouseClicks (false, true);
        setAlwaysOnTop (true);
        addToEditor();

        // If addToEditor finished at once, the parts were placed with both ratios still 0. Each
        // resized call here places them again with the config's values, and it returns early while
        // logo or editor are unknown.
        panelAspectRatio = config.panelAspectRatio;
        resized();
        bubbleScale = config.bubbleScale;
        resized();
    }

    Client::~Client()
    {
        // Pending attachment retries find nothing from here on.
        masterReference.clear();
    }

    // The weak reference makes a callback that arrives after destruction do nothing. Otherwise the
    // given step runs again on the live client.
    void Client::retry (void (Client::*step)())
    {
        juce::WeakReference<Client> weak (this);
        juce::Timer::callAfterDelay (retryMs, [weak, step]
                                     {
                                         if (auto* client = weak.get())
                                             (client->*step)();
                                     });
    }

    void Client::addToEditor()
    {
        // Only the client's ancestors are searched. Until one of them is an editor, the step is
        // tried again later.
        auto* found = findParentComponentOfClass<juce::AudioProcessorEditor>();

        // An editor that the host has not attached yet may be served by a wrapper's own thread: joining it from
        // there would change the editor off the host's thread.
        if (found == nullptr || ! HostThread::allowsUiWorkFor (*found))
        {
            retry (&Client::addToEditor);
            return;
        }

        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);

        // Held weakly, so a deleted editor makes resized and parentSizeChanged do nothing.
        editor = found;
        setVisible (true);
        found->addAndMakeVisible (this);
        findPluginLogo();
    }

    // Depth first with the root checked before its children, so the first logo in that order wins.
    PluginLogo* Client::searchForPluginLogo (juce::Component& root)
    {
        if (auto* logo = dynamic_cast<PluginLogo*> (&root))
            return logo;

        for (auto* child : root.getChildren())
            if (auto* logo = searchForPluginLogo (*child))
                return logo;

        return nullptr;
    }

    void Client::findPluginLogo()
    {
        auto* parent = getParentComponent();
        // The search starts at the parent, which is the editor after addToEditor, so a logo nested
        // anywhere in it is found.
        auto* logo = parent != nullptr ? searchForPluginLogo (*parent) : nullptr;

        if (logo == nullptr)
        {
            retry (&Client::findPluginLogo);
            return;
        }

        pluginLogo = logo;
        initializeSize();
    }

    void Client::initializeSize()
    {
        auto* e = editor.get();
        auto* logo = pluginLogo.get();

        // place derives every size from the logo's height and the editor's size, so a zero size
        // would give empty rectangles. The step waits until both are positive.
        if (e == nullptr || logo == nullptr || e->getWidth() < 1 || e->getHeight() < 1
            || logo->getWidth() < 1 || logo->getHeight() < 1)
        {
            retry (&Client::initializeSize);
            return;
        }

        // Sizing the client to the editor changes its size and so brings resized.
        parentSizeChanged();
    }

    void Client::parentSizeChanged()
    {
        if (auto* e = editor.get())
            setBounds (0, 0, e->getWidth(), e->getHeight());
    }

    Client::Placement Client::place (juce::Rectangle<int> logo, int editorWidth, int editorHeight,
                                     float r, float s, float bubbleAspectRatio)
    {
        Placement result;
        const int logoBottom = logo.getY() + logo.getHeight();

        // Example with logo {10, 10, 40, 20} and s = 1 and no bubble picture: the bubble is 20
        // high and 1.5 × 20 = 30 wide. Its centre is at x 30 and y 30 + 0.55 × 20 = 41, giving
        // {15, 31, 30, 20}.
        const float bubbleHeight = (float) logo.getHeight() * s;
        const float a = bubbleAspectRatio > 0.0f ? bubbleAspectRatio : 1.5f;
        const int bubbleWidth = (int) (a * bubbleHeight);
        const int bubbleHeightInt = (int) bubbleHeight;
        const int bubbleCentreX = logo.getX() + logo.getWidth() / 2;
        const int bubbleCentreY = (int) ((double) logoBottom + 0.55 * (double) bubbleHeight);
        result.bubble = { bubbleCentreX - bubbleWidth / 2, bubbleCentreY - bubbleHeightInt / 2,
                          bubbleWidth, bubbleHeightInt };

        const float ew = (float) editorWidth;
        const float available = (float) editorHeight - ((float) logoBottom + 20.0f);
        // In an 800 × 600 editor with r = 0.8: the room is 600 − 50 = 550 and the cap is 12.5 × 20
        // = 250, so h = 250 and w = 200. A panel wider than 98% of the editor shrinks to that
        // width and keeps its ratio.
        float h = juce::jmin (available, 12.5f * bubbleHeight);
        float w = r * h;

        if (0.98f * ew < w)
        {
            w = 0.98f * ew;
            h = w / r;
        }

        // A panel wider than 80% of the editor is centred. Otherwise its right edge sits 10 pixels
        // from the editor's: in the example x = 790 − 200 = 590, giving {590, 40, 200, 250}.
        const float centreX = 0.8f * ew < w ? ew * 0.5f : (ew - 10.0f) - w * 0.5f;
        const float centreY = h * 0.5f + ((float) logoBottom + 10.0f);
        const int wi = (int) w, hi = (int) h, cx = (int) centreX, cy = (int) centreY;
        result.panel = { cx - wi / 2, cy - hi / 2, wi, hi };

        return result;
    }

    void Client::resized()
    {
        auto* logo = pluginLogo.get();
        auto* e = editor.get();

        if (logo == nullptr || e == nullptr)
            return;

        // The logo may be nested deep in the editor, so its bounds are converted into the client's
        // coordinates.
        const auto logoBounds = getLocalArea (logo, logo->getLocalBounds());
        const auto placement = place (logoBounds, e->getWidth(), e->getHeight(), panelAspectRatio, bubbleScale,
                                      bubble.getBackgroundAspectRatio());

        bubble.setBounds (placement.bubble);
        panel.setBounds (placement.panel);

        // Fades running now end at the new places, not at the ones they started from.
        bubble.keepPlacementDuringFade();
        animator.keepPlacement (bubble);
        animator.keepPlacement (panel);
    }

    void Client::togglePanel()
    {
        // Alpha of exactly 0 or 1 means a panel at rest. Any other value means a fade is running,
        // and panelOpen tells which way it is reversed. Only opening from rest also fades the
        // bubble out, after stopping its own fade.
        const float alpha = panel.getAlpha();

        if (alpha == 0.0f)
        {
            panelOpen = true;
            animator.fade (panel, 1.0f, panelFadeMs);
            bubble.stopOwnFade();
            animator.fade (bubble, 0.0f, panelFadeMs);
        }
        else if (alpha == 1.0f)
        {
            panelOpen = false;
            animator.fade (panel, 0.0f, panelFadeMs);
        }
        else
        {
            animator.fade (panel, panelOpen ? 0.0f : 1.0f, panelFadeMs);
            panelOpen = ! panelOpen;
        }

        // The client takes clicks only while the panel is open, so a click beside the panel
        // reaches mouseDown and closes it.
        setInterceptsMouseClicks (panelOpen, true);
        panel.setInterceptsMouseClicks (panelOpen, panelOpen);
    }

    void Client::mouseDown (const juce::MouseEvent&)
    {
        togglePanel();
    }
}
