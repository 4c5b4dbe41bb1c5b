// Takes plug-in instances through what a host does without ever opening an editor: create, prepare, process,
// automate, save and restore the state (a session naming a preset, and one restored twice), load a preset, run the
// message queue meanwhile, delete. With --editor, one more instance then opens its editor on the desktop, as a
// host's first editor does. It prints each step as it begins, so that whoever watches it knows where it stopped:
//
//     STEP <name>
//
// and ends with "DONE" and status 0. It works in a home folder of its own. Used by HostWithoutDisplayTest.
//
//     hush-host-lifecycle [--editor]

#include "PluginHost.h"
#include "TemporaryHome.h"
#include "engine/ZelkAudioProcessor.h"
#include "presets/ZelkPresets.h"
#include "support/TolerateXErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
    void step (const char* name) { std::cout << "STEP " << name << std::endl; }

    // Posted calls and timers run as a host's message thread would run them between its own calls.
    void dispatchFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void processSomeBlocks (hush::host::PluginHost& host)
    {
        juce::AudioBuffer<float> block (2, 512);

        for (int i = 0; i < 20; ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < 512; ++n)
                    block.setSample (channel, n, 0.25f * std::sin ((float) (i * 512 + n) * 0.05f));

            host.processBlock (block);
        }
    }

    ZelkPresetMenu::Presets& presetsOf (hush::host::PluginHost& host)
    {
        return *dynamic_cast<ZelkAudioProcessor&> (host.processor()).presets;
    }

    int run (bool openEditor)
    {
        juce::MemoryBlock session;

        {
            step ("create");
            auto host = std::make_unique<hush::host::PluginHost>();
            dispatchFor (200);

            step ("prepare");
            host->setChannelLayout (2, 2);
            host->prepare (48000.0, 512);

            step ("process");
            processSomeBlocks (*host);
            host->setParameter ("volume", -6.0f);
            processSomeBlocks (*host);
            dispatchFor (200);

            step ("load a preset");
            const auto presets = presetsOf (*host).getPresetFiles();

            if (presets.isEmpty() || presetsOf (*host).readPresetFile (presets.getFirst()).failed())
            {
                std::cerr << "no factory preset to load\n";
                return 1;
            }

            host->setParameter ("volume", -3.0f);
            dispatchFor (200);

            step ("get state");
            session = host->getState();

            step ("delete");
        }

        {
            step ("create and restore");
            auto host = std::make_unique<hush::host::PluginHost>();
            host->setState (session);
            host->prepare (44100.0, 256);
            processSomeBlocks (*host);
            host->setState (host->getState());
            dispatchFor (300);

            step ("delete");
        }

        if (openEditor)
        {
            step ("editor");
            hush::host::PluginHost host;
            hush::test::tolerateXErrors();
            std::unique_ptr<juce::AudioProcessorEditor> editor (host.processor().createEditorIfNeeded());
            editor->addToDesktop (0);
            editor->setVisible (true);
            dispatchFor (200);
            editor.reset();
        }

        std::cout << "DONE" << std::endl;
        return 0;
    }
}

int main (int argc, char** argv)
{
    const bool openEditor = argc > 1 && juce::String (argv[1]) == "--editor";
    hush::host::TemporaryHome home ("hush-host-lifecycle");
    juce::ScopedJuceInitialiser_GUI juce;
    return run (openEditor);
}
