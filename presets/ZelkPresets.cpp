#include "ZelkPresets.h"

#include "engine/ZelkAudioProcessor.h"
#include "engine/gen/GenWrapper.h"

namespace ZelkPresetMenu
{
    namespace
    {
        juce::String extensionForProduct (const juce::String& productName)
        {
            return "." + productName.toLowerCase().removeCharacters (" -") + "preset";
        }
    }

    Presets::Presets (ZelkAudioProcessor& owner, const juce::String& initialPath)
        : initialPresetPath (initialPath), processor (owner)
    {
        presetsFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Zelk Audio")
                            .getChildFile ("Hush - Sway Machine")
                            .getChildFile ("Presets");
        presetExtension = extensionForProduct ("Hush - Sway Machine");
    }

    Presets::~Presets()
    {
        // The parameter state is gone by now (the processor deletes it first), so only our own trees are touched.
        internalsTree.removeListener (this);
        masterReference.clear();
    }

    void Presets::connectAPVTSListener (juce::AudioProcessorValueTreeState& parameters)
    {
        if (parameters.state.getNumChildren() == 0)
        {
            juce::WeakReference<Presets> weakThis (this);
            juce::Timer::callAfterDelay (10, [weakThis, &parameters]
            {
                if (weakThis != nullptr)
                    weakThis->connectAPVTSListener (parameters);
            });
            return;
        }

        connectedParameters = &parameters;

        for (const auto& child : parameters.state)
            parameters.addParameterListener (child.getProperty ("id").toString(), this);

        internalsTree = processor.genWrapper->internals;
        if (internalsTree.isValid())
            internalsTree.addListener (this);

        if (initialPresetPending && initialPresetPath.isNotEmpty())
        {
            const auto file = presetsFolder.getChildFile (initialPresetPath);

            if (file.existsAsFile())
                loadCurrentStateFromPreset (file, false);
        }
    }

    void Presets::parameterChanged (const juce::String&, float)
    {
        // May run on the audio thread under automation: only the flag changes here.
        currentPresetModified = true;
    }

    void Presets::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
    {
        currentPresetModified = true;
    }

    void Presets::loadCurrentStateFromPreset (juce::File file, bool direct)
    {
        if (direct)
        {
            loadNow (file);
            return;
        }

        juce::WeakReference<Presets> weakThis (this);
        juce::MessageManager::callAsync ([weakThis, file]
        {
            if (weakThis != nullptr)
                weakThis->loadNow (file);
        });
    }

    void Presets::loadNow (const juce::File& file)
    {
        if (file.existsAsFile())
        {
            if (auto xml = juce::parseXML (file))
            {
                auto tree = juce::ValueTree::fromXml (*xml);

                if (tree.isValid())
                {
                    for (auto child = tree.getChildWithName ("ZelkyProperties"); child.isValid();
                         child = tree.getChildWithName ("ZelkyProperties"))
                        tree.removeChild (child, nullptr);

                    juce::MemoryOutputStream stream;
                    tree.writeToStream (stream);
                    processor.setStateInformation (stream.getData(), (int) stream.getDataSize());

                    currentPresetFile = file;
                    currentPresetModified = false;
                }
            }
        }

        juce::WeakReference<Presets> weakThis (this);
        juce::MessageManager::callAsync ([weakThis]
        {
            if (weakThis != nullptr)
                weakThis->repaint();
        });
    }
}
