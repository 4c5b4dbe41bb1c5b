#pragma once

// What the preset tests share: a home folder of their own, the processor with fake dialogs, and a few helpers.

#include "engine/HushSwayMachineAudioProcessor.h"
#include "host/TemporaryHome.h"
#include "platform/SystemOpener.h"
#include "presets/FactoryInstaller.h"
#include "presets/PresetFolder.h"
#include "presets/ZelkPresets.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace hush::test
{
    using Values = std::map<juce::String, float>;

    // A legal value other than the default for every host parameter.
    inline const Values distinctValues = {
        { "bright", 37 },          { "dark", 12 },            { "flutter", 64 },        { "flutterspeedsync", 3 },
        { "flutterspeedtime", 250 }, { "fluttertimemode", 1 }, { "instability", 5 },    { "instabilitytype", 1 },
        { "intensity", 71 },       { "noise", 9 },            { "saturate", 88 },       { "tapefluttertype", 3 },
        { "tonecontrol", 0 },      { "volume", -0.8f },       { "warble", 77 },         { "warblespeedsync", 20 },
        { "warblespeedtime", 4321 }, { "warbletimemode", 1 }, { "warblewidth", 42 },    { "width", 150 },
    };

    /** A home folder of the preset tests' own while it lives. */
    class ScopedHome : public host::TemporaryHome
    {
    public:
        ScopedHome() : TemporaryHome ("hush-presets-home") {}
    };

    /** Dialogs that keep their callbacks until the test answers them. */
    class FakeDialogs : public ZelkPresetMenu::PresetFileDialogs
    {
    public:
        void chooseFileToSave (const juce::File& start, const juce::String&, FileCallback done) override
        {
            ++saveDialogs;
            saveStart = start;
            pendingSave = std::move (done);
        }

        void chooseFileToLoad (const juce::File& start, const juce::String&, FileCallback done) override
        {
            ++loadDialogs;
            loadStart = start;
            pendingLoad = std::move (done);
        }

        void confirmOverwrite (const juce::File& file, std::function<void (bool)> done) override
        {
            overwriteQuestions.add (file);
            pendingOverwrite = std::move (done);
        }

        void showFailure (const juce::String& title, const juce::String& message) override
        {
            failures.add (title + ": " + message);
        }

        void answerSave (const juce::File& file)   { auto done = std::exchange (pendingSave, {}); ASSERT_TRUE (done); done (file); }
        void answerLoad (const juce::File& file)   { auto done = std::exchange (pendingLoad, {}); ASSERT_TRUE (done); done (file); }
        void answerOverwrite (bool replace)        { auto done = std::exchange (pendingOverwrite, {}); ASSERT_TRUE (done); done (replace); }

        int saveDialogs = 0, loadDialogs = 0;
        juce::File saveStart, loadStart;
        juce::Array<juce::File> overwriteQuestions;
        juce::StringArray failures;

    private:
        FileCallback pendingSave, pendingLoad;
        std::function<void (bool)> pendingOverwrite;
    };

    /** Lets queued messages (posted loads) run. */
    inline void runPostedWork()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    inline void setAll (juce::AudioProcessor& p, const Values& values)
    {
        for (const auto& [id, value] : values)
            set (p, id, value);
    }

    inline void expectValues (juce::AudioProcessor& p, const Values& values)
    {
        for (const auto& [id, value] : values)
            EXPECT_NEAR (get (p, id), value, 1.0e-4f) << id;
    }

    inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** A preset file of the legacy form, as the factory presets hold it. */
    inline juce::String legacyPresetText (const Values& values, const char* lineEnd = "\n")
    {
        juce::String text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << lineEnd << lineEnd << "<PARAMS>" << lineEnd;

        for (const auto& [id, value] : values)
            text << "  <PARAM id=\"" << id << "\" value=\"" << juce::String (value, 1) << "\"/>" << lineEnd;

        return text + "</PARAMS>" + lineEnd;
    }

    inline juce::File writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr)) << file.getFullPathName();
        return file;
    }

    /** The generated factory presets archive of this build. */
    inline juce::File factoryArchive()
    {
        return juce::File (HUSH_FACTORY_PRESETS_ZIP_PATH);
    }

    /** A processor in a home of its own, with fake dialogs. The factory archive is the generated one, or none. */
    class PresetFixture : public ::testing::Test
    {
    protected:
        explicit PresetFixture (bool withFactoryPresets = false)
        {
            // A file that does not exist is no archive: nothing is installed, whatever the product store holds.
            ZelkPresetMenu::FactoryArchive::useFile (withFactoryPresets ? factoryArchive() : home.folder.getChildFile ("no archive.zip"));
        }

        ~PresetFixture() override
        {
            ZelkPresetMenu::FactoryArchive::useFile ({});
        }

        void SetUp() override
        {
            processor = std::make_unique<HushSwayMachineAudioProcessor>();
            auto fake = std::make_unique<FakeDialogs>();
            dialogs = fake.get();
            presets().setFileDialogs (std::move (fake));
        }

        ZelkPresetMenu::Presets& presets() { return *processor->presets; }
        // Both work while no processor exists.
        static juce::File presetsFolder() { return ZelkPresetMenu::defaultPresetsFolder(); }
        static juce::File preset (const juce::String& name) { return presetsFolder().getChildFile (name + ".hushswaymachinepreset"); }

        ScopedHome home;
        std::unique_ptr<HushSwayMachineAudioProcessor> processor;
        FakeDialogs* dialogs = nullptr;
    };
}
