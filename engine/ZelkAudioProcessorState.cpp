#include "ZelkAudioProcessor.h"

#include "engine/gen/GenWrapper.h"
#include "presets/ZelkPresets.h"

void ZelkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree root ("ZelkyParamTree");
    juce::ValueTree properties ("ZelkyProperties");

    properties.setProperty ("currentlySelectedPreset", presets->currentPresetFile.getFullPathName(), nullptr);
    properties.setProperty ("currentlySelectedPresetModified", presets->currentPresetModified, nullptr);
    root.appendChild (properties, nullptr);

    // The parameter state's own tree is only brought up to date on a message-thread timer; a copy taken now holds
    // every parameter's current value.
    root.appendChild (genWrapper->parameters.copyState(), nullptr);

    if (genWrapper->internals.getNumChildren() > 0)
        root.appendChild (genWrapper->internals.createCopy(), nullptr);

    juce::MemoryOutputStream stream (destData, true);
    root.writeToStream (stream);
}

void ZelkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto tree = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);

    if (! tree.isValid())
        return;

    if (! tree.hasType ("ZelkyParamTree"))
    {
        if (tree.hasType ("PARAMS"))
            genWrapper->parameters.replaceState (tree);

        return;
    }

    presets->initialPresetPending = false;

    const auto properties = tree.getChildWithName ("ZelkyProperties");
    const auto params = tree.getChildWithName ("PARAMS");
    const auto savedInternals = tree.getChildWithName ("PluginSpecificInternals");

    if (params.isValid())
    {
        if (properties.isValid())
        {
            const auto path = properties.getProperty ("currentlySelectedPreset").toString();
            const bool savedModified = properties.getProperty ("currentlySelectedPresetModified", false);

            if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            {
                const juce::File file (path);

                if (file.exists())
                {
                    presets->loadCurrentStateFromPreset (file, true);
                    presets->currentPresetModified = savedModified;
                }
            }
        }

        genWrapper->parameters.replaceState (params);
    }

    if (savedInternals.isValid())
    {
        for (const auto& saved : savedInternals)
        {
            auto current = genWrapper->internals.getChildWithName (saved.getType());

            if (current.isValid())
                current.setProperty ("value", saved.getProperty ("value"), nullptr);
        }
    }
}
