#pragma once

#include "NotificationTestSupport.h"
#include "tests/platform/FakeSystemOpener.h"

#include "controls/PluginLogo.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "notifications/views/Client.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace NotificationTestSupport
{
    inline std::unique_ptr<juce::Drawable> plainDrawing()
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        drawable->setPath (path);
        drawable->setFill (juce::Colours::grey);
        return drawable;
    }

    /** An editor holding a product logo beside other content, like the product editor but placed by the test:
        placeLogo gives the logo's bounds for an editor size. */
    struct LogoEditor : juce::AudioProcessorEditor
    {
        explicit LogoEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
        {
            // Visible like an open editor, so clicks can be hit-tested.
            setVisible (true);
            addAndMakeVisible (content);
            content.addAndMakeVisible (logo);
            auto fake = std::make_unique<hush::test::FakeSystemOpener>();
            opener = fake.get();
            logo.setSystemOpener (std::move (fake));
        }

        void resized() override
        {
            content.setBounds (getLocalBounds());
            logo.setBounds (placeLogo (getWidth(), getHeight()));
        }

        std::function<juce::Rectangle<int> (int, int)> placeLogo = [] (int, int) { return juce::Rectangle<int> (700, 5, 42, 20); };
        juce::Component content;
        PluginLogo logo { plainDrawing(), plainDrawing(), plainDrawing() };
        hush::test::FakeSystemOpener* opener = nullptr;
    };

    /** A processor and a LogoEditor whose logo made a client from a config on a fresh data folder. The address is
        one where nothing listens, so the one request fails and changes nothing. */
    struct ClientInEditor
    {
        explicit ClientInEditor (juce::Rectangle<int> editorBounds = { 0, 0, 786, 320 })
        {
            editor.setBounds (editorBounds);
            editor.logo.setNotificationConfig (makeConfig (temp.folder));
        }

        Client& client() { return *editor.logo.getNotificationClient(); }

        /** Runs the loop until the client covers the editor (attached, logo found, sized). */
        bool attach()
        {
            return runUntil ([this] { return client().getBounds() == editor.getLocalBounds(); });
        }

        TemporaryFolder temp;
        HushSwayMachineAudioProcessor processor;
        LogoEditor editor { processor };
    };

    /** The component a click at p (editor coordinates) would reach. */
    inline juce::Component* clickTarget (juce::Component& editor, juce::Point<int> p)
    {
        return editor.getComponentAt (p);
    }

    /** Runs the loop until c's fade has ended at alpha (a fade sets the exact value only at its end). */
    inline bool fadedTo (juce::Component& c, float alpha, int timeoutMs = 3000)
    {
        return runUntil ([&] { return c.getAlpha() == alpha; }, timeoutMs);
    }
}
