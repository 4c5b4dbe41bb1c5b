// Installing the factory presets into a user's presets folder, and the factory presets themselves.

#include "PresetTestSupport.h"

#include "engine/bridge/GenWrapper.h"
#include "presets/PresetFile.h"

using namespace hush::test;

namespace
{
    // The 39 presets expected directly in the factory folder. The first test checks that each one
    // exists and that the folder holds exactly 39 presets, so a name added here must come with a
    // new count there.
    const char* const namedFactoryPresets[] = {
        "Broken Radio 01", "Broken Radio 02", "Character Machine 01", "Character Machine 02", "Character Machine 03",
        "Character Machine 04", "Character Widener 01", "Character Widener 02", "Dark and Rusty",
        "Flutter Generator 01", "Flutter Generator 02", "Flutter or Warble", "Old Rotary 01", "Old Rotary 02",
        "Old Tape Player 01", "Old Tape Player 02", "Outside the Speakers 01", "Outside the Speakers 02",
        "Saturation Driven Tape 01", "Saturation Driven Tape 02", "Saturation Subtle Tape 01",
        "Saturation Subtle Tape 02", "Sneaking around the Top", "Subtle Stereo Chorus 01", "Subtle Stereo Chorus 02",
        "Synth Hush Love", "Synth Rusty and Vintage", "Synth Wide and Warm", "Tiny Sway 01", "Tiny Sway 02",
        "Vibrato Vox 01", "Vibrato Vox 02", "Vibrato Vox Wide 01", "Vibrato Vox Wide 02", "Vocal Widener 01",
        "Vocal Widener 02", "Vocal Widener 03", "Wide & Clean Chorus 01", "Wide & Clean Chorus 02",
    };

    // Lists every file and folder at any depth, without following symbolic links, so a link cannot
    // bring files from elsewhere into the check for leftovers.
    juce::Array<juce::File> filesBelow (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, true, "*",
                                      juce::File::FollowSymlinks::no);
    }

    // Matches only files directly in the folder, with the lowercase extension; sub-folders are not
    // searched.
    juce::Array<juce::File> presetsDirectlyIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, false, "*.hushswaymachinepreset");
    }

    class FactoryInstallation : public PresetFixture
    {
    protected:
        // Tests of this fixture find the factory presets already installed when their body runs;
        // the first test asserts that the factory folder exists.
        FactoryInstallation() : PresetFixture (true) {}

        juce::File factoryFolder() { return presetsFolder().getChildFile ("Factory Presets"); }

        // The one sub-folder of the factory folder.
        juce::File factorySubFolder()
        {
            // Both files and hidden entries are left out, so only real folders are counted.
            const auto folders = factoryFolder().findChildFiles (juce::File::findDirectories, false);
            // Anything other than exactly one sub-folder gives an empty File, so a missing or
            // extra folder fails the ASSERT_NE in the first test instead of passing by chance.
            return folders.size() == 1 ? folders.getFirst() : juce::File();
        }
    };
}

TEST_F (FactoryInstallation, FirstRunInstallsThirtyNineAndSixPresetsWithNothingElse)
{
    // The presets folder lies under the test's own home folder, so installing never writes into a
    // real user's configuration.
    EXPECT_EQ (presets().presetsFolder, home.folder.getChildFile (".config/Zelk Audio/Hush - Sway Machine/Presets"));
    EXPECT_EQ (presets().presetExtension, ".hushswaymachinepreset");
    ASSERT_TRUE (factoryFolder().isDirectory());

    const auto topLevel = presetsDirectlyIn (factoryFolder());
    // The 39 presets here plus the 6 in the sub-folder make the 45 that getPresetFiles must report
    // at the end.
    EXPECT_EQ (topLevel.size(), 39);

    for (const auto* name : namedFactoryPresets)
        EXPECT_TRUE (preset (juce::String ("Factory Presets/") + name).existsAsFile()) << name;

    ASSERT_NE (factorySubFolder(), juce::File());
    EXPECT_EQ (presetsDirectlyIn (factorySubFolder()).size(), 6);

    // Folders and presets only: no macOS companions or other leftovers.
    for (const auto& file : filesBelow (presetsFolder()))
        EXPECT_TRUE (file.isDirectory() || file.hasFileExtension (presets().presetExtension)) << file.getFullPathName();

    // 39 + 6 = 45, so the preset list must reach into sub-folders.
    EXPECT_EQ (presets().getPresetFiles().size(), 45);
}

TEST_F (FactoryInstallation, AnotherProcessorLeavesEditedAndDeletedFactoryPresetsAlone)
{
    const auto edited = preset ("Factory Presets/Old Tape Player 01");
    const auto deleted = preset ("Factory Presets/Broken Radio 01");
    writeFile (edited, legacyPresetText ({ { "noise", 42 } }));
    ASSERT_TRUE (deleted.deleteFile());

    // A second processor starts while the factory folder still holds presets. It must not
    // reinstall them, so the edit stays and the deleted preset stays gone.
    HushSwayMachineAudioProcessor second;

    EXPECT_EQ (edited.loadFileAsString(), legacyPresetText ({ { "noise", 42 } }));
    EXPECT_FALSE (deleted.exists());
}

TEST_F (FactoryInstallation, AFactoryFolderWithoutAnyPresetIsFilledAgain)
{
    // what labels the trace, filesInFactoryFolder holds paths relative to the factory folder, and
    // refilled says whether the next setup must install the factory presets.
    struct Case
    {
        const char* what;
        juce::StringArray filesInFactoryFolder;
        bool refilled;
    };

    // A file with the preset extension counts at any depth and in any case, even when it is
    // hidden. A .bak suffix, a folder carrying the extension, or other files leave the folder
    // counted as empty.
    const Case cases[] = {
        { "empty", {}, true },
        { "only other files", { "Read Me.txt", "Old Tape Player 01.hushswaymachinepreset.bak" }, true },
        { "a folder named like a preset", { "Folder.hushswaymachinepreset/inside.txt" }, true },
        { "a user preset in a sub-folder, extension in capitals", { "Mine/Keep.HUSHSWAYMACHINEPRESET" }, false },
        { "a hidden preset", { ".hidden.hushswaymachinepreset" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The processor is dropped before the folder is deleted and rebuilt, so nothing it holds
        // outlives the files underneath it.
        processor.reset();
        presetsFolder().deleteRecursively();   // the test's own home, not a user's folder

        factoryFolder().createDirectory();
        for (const auto& relative : c.filesInFactoryFolder)
            writeFile (factoryFolder().getChildFile (relative), legacyPresetText ({ { "noise", 1 } }));

        // A preset outside the factory folder does not count.
        writeFile (preset ("Elsewhere"), legacyPresetText ({ { "noise", 2 } }));

        // Runs the fixture's setup again by hand, so installation meets the folder this case
        // prepared.
        SetUp();

        // The first and last factory presets stand as samples for the whole set.
        EXPECT_EQ (preset ("Factory Presets/Old Tape Player 01").existsAsFile(), c.refilled);
        EXPECT_EQ (preset ("Factory Presets/Wide & Clean Chorus 02").existsAsFile(), c.refilled);

        // Refilled or not, every file the case wrote keeps its text, so installing adds files but
        // never overwrites one.
        for (const auto& relative : c.filesInFactoryFolder)
            EXPECT_EQ (factoryFolder().getChildFile (relative).loadFileAsString(), legacyPresetText ({ { "noise", 1 } }))
                << "a file of the user's was replaced";
    }
}

TEST_F (FactoryInstallation, HostileArchiveEntriesAreSkippedAndNothingIsDeleted)
{
    const auto outside = home.folder.getChildFile ("Outside.hushswaymachinepreset");
    const auto good = legacyPresetText ({ { "noise", 5 } });

    juce::ZipFile::Builder builder;
    auto add = [&builder] (const juce::String& name, const juce::String& text)
    {
        // The true asks the stream to keep its own copy of the bytes, so it stays valid after text
        // goes out of scope. Compression level 0 stores the entry as it is.
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                          juce::Time::getCurrentTime());
    };

    // Entries to skip: macOS companions under __MACOSX, at the top or inside the factory folder,
    // two paths that climb out with "..", and an absolute path. Only Good is meant to land.
    add ("__MACOSX/Factory Presets/._Good.hushswaymachinepreset", "resource fork");
    add ("Factory Presets/Good.hushswaymachinepreset", good);
    add ("Factory Presets/__MACOSX/._Good.hushswaymachinepreset", "resource fork");
    add ("../Escaped.hushswaymachinepreset", good);
    add ("Factory Presets/../../Climbed.hushswaymachinepreset", good);
    add (outside.getFullPathName(), good);

    juce::MemoryOutputStream zipped;
    ASSERT_TRUE (builder.writeToStream (zipped, nullptr));

    // A folder of the user's that happens to carry the companions' name stays.
    processor.reset();
    // The folder is cleared so that the only __MACOSX folder present is the user's own, written
    // next.
    presetsFolder().deleteRecursively();
    const auto usersOwn = writeFile (presetsFolder().getChildFile ("__MACOSX/Mine.txt"), "mine");

    juce::MemoryInputStream archive (zipped.getData(), zipped.getDataSize(), false);
    // The return value of 1 counts the single preset written out of the six entries.
    EXPECT_EQ (ZelkPresetMenu::installFactoryPresets (presetsFolder(), ".hushswaymachinepreset", &archive), 1);

    EXPECT_EQ (preset ("Factory Presets/Good").loadFileAsString(), good);
    EXPECT_FALSE (presetsFolder().getChildFile ("Factory Presets/__MACOSX").exists());
    EXPECT_EQ (usersOwn.loadFileAsString(), "mine");
    // Mine.txt is still its only child, so nothing was added to the user's folder or removed from
    // it.
    EXPECT_EQ (presetsFolder().getChildFile ("__MACOSX").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // The ".." entries would resolve beside the presets folder, which is where these two checks
    // look.
    EXPECT_FALSE (presetsFolder().getSiblingFile ("Escaped.hushswaymachinepreset").exists());
    EXPECT_FALSE (presetsFolder().getSiblingFile ("Climbed.hushswaymachinepreset").exists());
    EXPECT_FALSE (outside.exists());
}

TEST_F (FactoryInstallation, EveryFactoryPresetHoldsAllTwentyParametersWithinRangeAndLoadsThem)
{
    const auto& wrapper = processor->getGenWrapper();
    auto ids = wrapper.getParameterList().ids;
    // Sorted case-sensitively in ascending order. Each file must list its parameters in this same
    // order.
    ids.sort (false);
    ASSERT_EQ (ids.size(), 20);

    const auto files = presets().getPresetFiles();
    ASSERT_EQ (files.size(), 45);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());

        const auto text = file.loadFileAsString();
        // Only LF line ends may appear; a CR anywhere fails the preset.
        EXPECT_FALSE (text.contains ("\r")) << "factory presets keep the legacy LF line ends";

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PARAMS"));

        Values values;
        juce::StringArray idsInFile;

        for (const auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            const auto valueText = param->getStringAttribute ("value");
            const auto value = valueText.getFloatValue();
            auto& hostParameter = parameter (*processor, id);
            const auto range = hostParameter.getNormalisableRange();

            idsInFile.add (id);
            values[id] = value;

            // Every value is written with a decimal point, never as a bare integer.
            EXPECT_TRUE (valueText.containsChar ('.')) << id;
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;
            // A value off the range's step grid moves when snapped. With a step of 1, for example,
            // 57.5 would snap away and fail here.
            EXPECT_FLOAT_EQ (range.snapToLegalValue (value), value) << id << " is between the parameter's steps";
        }

        EXPECT_EQ (idsInFile, ids) << "all twenty parameters, in ascending order of their IDs";

        // Loading must give the processor exactly the values read from the file, make the file
        // current and leave it unmodified.
        ASSERT_TRUE (presets().readPresetFile (file).wasOk());
        expectValues (*processor, values);
        EXPECT_EQ (presets().getCurrentPresetFile(), file);
        EXPECT_FALSE (presets().currentPresetModified);
    }
}

TEST (FactoryPresetTable, OldTapePlayer01HasTheValuesItIsKnownBy)
{
    juce::ZipFile zip (factoryArchive());
    // A negative index means the archive has no such entry.
    const auto index = zip.getIndexOfFileName ("Factory Presets/Old Tape Player 01.hushswaymachinepreset");
    ASSERT_GE (index, 0);

    // The stream for the entry belongs to the caller, so the unique_ptr frees it.
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    const auto expected = legacyPresetText ({
        { "bright", 57 }, { "dark", 0 }, { "flutter", 0 }, { "flutterspeedsync", 8 }, { "flutterspeedtime", 100 },
        { "fluttertimemode", 0 }, { "instability", 50 }, { "instabilitytype", 0 }, { "intensity", 100 },
        { "noise", 0 }, { "saturate", 6 }, { "tapefluttertype", 1 }, { "tonecontrol", 1 }, { "volume", 0 },
        { "warble", 48 }, { "warblespeedsync", 17 }, { "warblespeedtime", 1000 }, { "warbletimemode", 0 },
        { "warblewidth", 0 }, { "width", 100 } });

    EXPECT_EQ (in->readEntireStreamAsString(), expected);

    // Every entry sits under Factory Presets/, so installing places nothing anywhere else in the
    // presets folder.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        EXPECT_TRUE (zip.getEntry (i)->filename.startsWith ("Factory Presets/")) << zip.getEntry (i)->filename;
}

TEST (FactoryPresetTable, TheArchiveAProcessorInstallsByDefaultIsTheGeneratedOne)
{
    // With an empty File given, open is expected to return the archive built into the program, as
    // the assertion's message assumes.
    ZelkPresetMenu::FactoryArchive::useFile ({});
    const auto embedded = ZelkPresetMenu::FactoryArchive::open();
    ASSERT_NE (embedded, nullptr) << "this build carries no factory presets archive";

    juce::MemoryBlock embeddedBytes, generatedBytes;
    embedded->readIntoMemoryBlock (embeddedBytes);
    ASSERT_TRUE (factoryArchive().loadFileAsData (generatedBytes));
    // The two archives must match byte for byte, so a rebuilt archive that is out of date fails
    // here.
    EXPECT_TRUE (embeddedBytes == generatedBytes);
}
