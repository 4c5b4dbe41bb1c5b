#include "ZelkAudioProcessor.h"

#include "StateStream.h"
#include "engine/bridge/GenWrapper.h"
#include "engine/bridge/SwitchParameter.h"
#include "presets/ZelkPresets.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
    // A preset file larger than this is not something the preset manager wrote; reading it would only stall the
    // thread that restores the session.
    constexpr std::uintmax_t maximumPresetFileBytes = 1024 * 1024;

    // Counts the restores running on this thread: the preset that a session names is restored from inside the
    // session's restore, and that inner restore must never load a preset of its own.
    thread_local int restoresInProgress = 0;

    struct RestoreScope
    {
        RestoreScope() noexcept { ++restoresInProgress; }
        ~RestoreScope() noexcept { --restoresInProgress; }
    };

    // Only a regular file (a FIFO or a device would block the reader or never end) with the preset extension and
    // a preset's size is worth loading.
    bool isLoadablePresetFile (const juce::String& path, const juce::String& presetExtension)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return false;

        const juce::File file (path);

        if (! file.hasFileExtension (presetExtension))
            return false;

        std::error_code error;
        const std::filesystem::path fsPath (file.getFullPathName().toStdString());

        if (! std::filesystem::is_regular_file (fsPath, error) || error)
            return false;

        const auto size = std::filesystem::file_size (fsPath, error);
        return ! error && size <= maximumPresetFileBytes;
    }

    // The installed parameter tree is written back by every later save, one level further down, beside the preset
    // properties and with a PARAM child added for each parameter it lacks. It must leave room for all that under
    // the stream limits, or the next restore of such a save would be refused and the session lost.
    bool fitsIntoLaterSaves (const juce::ValueTree& parameterTree, int numParameters)
    {
        juce::MemoryOutputStream stream;
        parameterTree.writeToStream (stream);

        // The properties node with a preset path of the longest length Linux allows, and an added PARAM child per
        // parameter with an ID and a value.
        constexpr std::size_t bytesBesideParameters = 128 + 4096;
        constexpr std::size_t bytesPerAddedParameter = 64;

        StateStream::Limits limits;
        limits.maxBytes -= bytesBesideParameters + bytesPerAddedParameter * (std::size_t) numParameters;
        limits.maxDepth -= 1;
        limits.maxItems -= (std::size_t) (4 + 3 * numParameters);

        return StateStream::check (stream.getData(), stream.getDataSize(), limits) == StateStream::Verdict::ok;
    }

    // JUCE writes a number as text through a conversion to int, which is undefined for NaN and infinity, and the
    // parameter state writes every "id" as text. No property of the state has a use for such a number, so it is
    // dropped wherever it appears. The tree has been checked to be shallow, so the recursion is too.
    void removeNonFiniteProperties (juce::ValueTree& tree)
    {
        for (int i = tree.getNumProperties(); --i >= 0;)
        {
            const auto name = tree.getPropertyName (i);
            const auto& value = tree.getProperty (name);

            if (value.isDouble() && ! std::isfinite (static_cast<double> (value)))
                tree.removeProperty (name, nullptr);
        }

        for (auto child : tree)
            removeNonFiniteProperties (child);
    }

    // A value saved as text (a hand-edited or foreign state) is read here, not by JUCE, whose conversion overflows
    // an int on a long exponent ("1e0006148914691", undefined behaviour) and stops quietly at the first character
    // it cannot take ("12 dB" would be 12, "1,5e2" 1). The whole text, spaces around it aside, must be one plain
    // decimal number; anything else, or a number out of range, becomes NaN, so the parameter keeps the value it
    // had, as for any other non-finite value.
    void readTextValues (juce::ValueTree& parameterTree)
    {
        static const juce::Identifier valueProperty ("value");

        for (auto child : parameterTree)
        {
            const auto& value = child.getProperty (valueProperty);

            if (! value.isString())
                continue;

            const auto text = value.toString().trim().toStdString();
            const auto* first = text.data();
            const auto* last = text.data() + text.size();

            // from_chars takes a minus sign only; a plus is allowed here, but not in front of another sign.
            if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
                ++first;

            double number = 0.0;
            const auto [end, error] = std::from_chars (first, last, number);

            if (error != std::errc() || first == last || end != last)
                number = std::numeric_limits<double>::quiet_NaN();

            child.setProperty (valueProperty, number, nullptr);
        }
    }

    // A switch holds 0 or 1; a raw value in between (a hand-edited or foreign state) means the state it is nearer.
    void settleSwitchValues (juce::ValueTree& parameterTree, juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty ("id"), valueProperty ("value");

        for (auto child : parameterTree)
        {
            const auto& id = child.getProperty (idProperty);
            const auto& value = child.getProperty (valueProperty);

            if (! id.isString() || ! (value.isDouble() || value.isInt() || value.isInt64() || value.isBool()))
                continue;

            if (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (id.toString())) != nullptr)
                child.setProperty (valueProperty, SwitchParameter::settled (static_cast<float> (value)), nullptr);
        }
    }

    // A non-finite value would reach the parameter, the kernel and every later save. Such an entry keeps the value
    // the parameter had before the restore began; the rest of the state is still restored.
    void replaceNonFiniteValues (juce::ValueTree& parameterTree, juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty ("id"), valueProperty ("value");

        for (auto child : parameterTree)
        {
            if (! child.hasProperty (valueProperty))
                continue;

            const auto value = static_cast<float> (static_cast<double> (child.getProperty (valueProperty)));

            if (std::isfinite (value))
                continue;

            // Only a text can name a parameter; turning anything else into text may not even be defined.
            const auto& id = child.getProperty (idProperty);

            if (auto* current = id.isString() ? parameters.getRawParameterValue (id.toString()) : nullptr)
                child.setProperty (valueProperty, current->load(), nullptr);
            else
                child.removeProperty (valueProperty, nullptr);
        }
    }
}

void ZelkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree root ("ZelkyParamTree");
    juce::ValueTree properties ("ZelkyProperties");

    auto presetPath = presets->getCurrentPresetFile().getFullPathName();
    bool presetModified = presets->currentPresetModified.load();

    {
        // Until the preset manager moves on, a restored session that named a preset it could not load is saved
        // as it came: a host that saves right after restoring gets the same state back.
        const juce::ScopedLock lock (restoredPresetLock);

        if (restoredPreset.has_value())
        {
            if (presetPath == restoredPreset->pathAfterRestore && presetModified == restoredPreset->modifiedAfterRestore)
            {
                presetPath = restoredPreset->savedPath;
                presetModified = restoredPreset->savedModified;
            }
            else
            {
                restoredPreset.reset();
            }
        }
    }

    properties.setProperty ("currentlySelectedPreset", presetPath, nullptr);
    properties.setProperty ("currentlySelectedPresetModified", presetModified, nullptr);
    root.appendChild (properties, nullptr);

    // The parameter state's own tree is only brought up to date on a message-thread timer; a copy taken now holds
    // every parameter's current value, also when the host saves on another thread or before the timer has run.
    root.appendChild (genWrapper->getParameters().copyState(), nullptr);

    if (genWrapper->getInternals().getNumChildren() > 0)
        root.appendChild (genWrapper->getInternals().createCopy(), nullptr);

    juce::MemoryOutputStream stream (destData, true);
    root.writeToStream (stream);
}

void ZelkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool ZelkAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    // JUCE's reader trusts every count in the data and recurses once per level; hostile or corrupt bytes must be
    // refused before it sees them. It also overflows its buffer on some text that is not UTF-8, which only ever
    // comes from a hand-edited or foreign state: such text is dropped and the rest restored, so a preset path
    // made of it names no preset.
    std::vector<std::uint8_t> readable;

    if (StateStream::readableCopy (data, (size_t) sizeInBytes, readable) != StateStream::Verdict::ok)
        return false;

    auto tree = juce::ValueTree::readFromData (readable.data(), readable.size());

    if (! tree.isValid())
        return false;

    const RestoreScope restoreScope;
    auto& parameters = genWrapper->getParameters();

    // Everything is checked before anything changes, so a refused state leaves the processor as it was.
    auto acceptParameterTree = [&] (juce::ValueTree& candidate)
    {
        readTextValues (candidate);
        replaceNonFiniteValues (candidate, parameters);
        removeNonFiniteProperties (candidate);
        settleSwitchValues (candidate, parameters);
        return fitsIntoLaterSaves (candidate, getParameters().size());
    };

    // Replacing the parameters is the restore, not a change of the current preset: change tracking must not see
    // it, or a save right after a restore would differ from what was restored.
    auto replaceParameters = [&] (const juce::ValueTree& restoredParameters, bool modifiedAfterwards)
    {
        parameters.replaceState (restoredParameters);
        presets->currentPresetModified = modifiedAfterwards;
    };

    const bool modifiedBefore = presets->currentPresetModified.load();

    if (! tree.hasType ("ZelkyParamTree"))
    {
        // A bare parameter tree, as the factory presets hold it. Any other tree would become the parameter state
        // and break every later save.
        if (! tree.hasType ("PARAMS") || ! acceptParameterTree (tree))
            return false;

        forgetRestoredPreset();
        replaceParameters (tree, modifiedBefore);
        return true;
    }

    const auto properties = tree.getChildWithName ("ZelkyProperties");
    auto params = tree.getChildWithName ("PARAMS");
    const auto savedInternals = tree.getChildWithName ("PluginSpecificInternals");

    if (params.isValid() && ! acceptParameterTree (params))
        return false;

    removeNonFiniteProperties (tree);

    presets->initialPresetPending = false;

    if (params.isValid())
    {
        forgetRestoredPreset();
        bool modifiedAfterwards = modifiedBefore;

        if (properties.isValid() && restoresInProgress == 1)
        {
            const auto path = properties.getProperty ("currentlySelectedPreset").toString();
            const bool savedModified = properties.getProperty ("currentlySelectedPresetModified", false);
            bool presetLoaded = false;

            // The preset goes first and the session's own values are applied over it, so the session sounds as it
            // was saved even when the preset file has changed since, and the preset bar still names the file.
            if (isLoadablePresetFile (path, presets->presetExtension))
            {
                const juce::File file (path);
                presets->loadCurrentStateFromPreset (file, true);

                // A file that turned out not to be a preset leaves the previous current preset, whose flag stays.
                presetLoaded = presets->getCurrentPresetFile() == file;
                modifiedAfterwards = presetLoaded ? savedModified : presets->currentPresetModified.load();
            }

            if (! presetLoaded)
            {
                const juce::ScopedLock lock (restoredPresetLock);
                restoredPreset = RestoredPreset { path, savedModified,
                                                  presets->getCurrentPresetFile().getFullPathName(), modifiedAfterwards };
            }
        }

        replaceParameters (params, modifiedAfterwards);
    }

    if (savedInternals.isValid())
    {
        for (const auto& saved : savedInternals)
        {
            auto current = genWrapper->getInternals().getChildWithName (saved.getType());
            const auto value = saved.getProperty ("value");

            if (current.isValid() && std::isfinite (static_cast<double> (value)))
                current.setProperty ("value", value, nullptr);
        }
    }

    return true;
}

void ZelkAudioProcessor::forgetRestoredPreset()
{
    const juce::ScopedLock lock (restoredPresetLock);
    restoredPreset.reset();
}
