// Presets folders holding entries whose names are not UTF-8: the processor, the preset list, previous and next
// and the browser leave them out, and nothing else changes.

#include "PresetTestSupport.h"

#include "support/NotUtf8Names.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace hush::test;

namespace
{
    const std::string extension = ".hushswaymachinepreset";

    /** A home whose presets folder is filled by the test before any processor exists. */
    class PresetNames : public ::testing::Test
    {
    public:
        explicit PresetNames (bool withFactoryPresets = false)
        {
            ZelkPresetMenu::FactoryArchive::useFile (withFactoryPresets ? factoryArchive() : home.folder.getChildFile ("no archive.zip"));
            folder = ZelkPresetMenu::defaultPresetsFolder();
            folder.createDirectory();
            root = folder.getFullPathName().toStdString();
        }

        ~PresetNames() override { ZelkPresetMenu::FactoryArchive::useFile ({}); }

        void makeFolder (const std::string& relative) const
        {
            ASSERT_EQ (::mkdir ((root + "/" + relative).c_str(), 0700), 0) << relative;
        }

        void writePreset (const std::string& relative, float noise = 1) const
        {
            std::ofstream (root + "/" + relative) << legacyPresetText ({ { "noise", noise } });
        }

        juce::File preset (const std::string& relative) const
        {
            return folder.getChildFile (juce::String::fromUTF8 (relative.c_str()));
        }

        void makeProcessor()
        {
            processor = std::make_unique<HushSwayMachineAudioProcessor>();
            processor->presets->setFileDialogs (std::make_unique<FakeDialogs>());
        }

        ZelkPresetMenu::Presets& presets() { return *processor->presets; }

        ScopedHome home;
        juce::File folder;
        std::string root;
        std::unique_ptr<HushSwayMachineAudioProcessor> processor;
    };

    class PresetNamesWithFactoryPresets : public PresetNames
    {
    protected:
        PresetNamesWithFactoryPresets() : PresetNames (true) {}
    };

    // Where an entry with a bad name sits in the presets folder.
    struct Placement
    {
        const char* what;
        int entriesPerName;
        std::function<void (PresetNames&, const std::string& name)> make;
    };
}

TEST_F (PresetNames, EntriesNamedInBytesThatAreNotUtf8AreLeftOutWhereverTheyAre)
{
    const Placement placements[] = {
        { "a preset file",               1, [] (PresetNames& t, const std::string& n) { t.writePreset (n + extension); } },
        { "a text file",                 1, [] (PresetNames& t, const std::string& n) { std::ofstream (t.root + "/" + n + ".txt") << "notes"; } },
        { "an empty folder",             1, [] (PresetNames& t, const std::string& n) { t.makeFolder (n); } },
        { "a folder holding a preset",   1, [] (PresetNames& t, const std::string& n) { t.makeFolder (n); t.writePreset (n + "/Inside" + extension); } },
        { "a sub-folder and a preset of a good folder",
                                         2, [] (PresetNames& t, const std::string& n) { t.makeFolder ("Good/" + n);
                                                                                     t.writePreset ("Good/" + n + "/Inside" + extension);
                                                                                     t.writePreset ("Good/" + n + extension); } },
    };

    for (const auto& placement : placements)
    {
        SCOPED_TRACE (placement.what);
        processor.reset();
        std::filesystem::remove_all (root);
        folder.createDirectory();
        makeFolder ("Good");
        writePreset ("Good/Kept" + extension);

        for (const auto& bad : namesNotUtf8)
            placement.make (*this, bad.bytes);

        // Constructing the processor walks the presets folder; the old conversion overran its buffer here.
        makeProcessor();

        EXPECT_EQ (presets().getPresetFiles(), juce::Array<juce::File> ({ preset ("Good/Kept" + extension) }));

        const auto search = ZelkPresetMenu::searchPresetFiles (folder, ZelkPresetMenu::productPresetExtension());
        EXPECT_EQ (search.namesNotUtf8, placement.entriesPerName * (int) namesNotUtf8.size());
        EXPECT_TRUE (search.firstNameNotUtf8.contains ("\\x")) << search.firstNameNotUtf8;
        EXPECT_TRUE (search.cutShort.isEmpty()) << "a left-out name is no limit of the walk";
    }
}

TEST_F (PresetNames, NamesThatDifferOnlyInBytesThatAreNotUtf8NeverBecomeOnePreset)
{
    writePreset ("A first" + extension, 1);
    writePreset ("bad \xc3" "A lead" + extension, 2);   // beside "bad \x03A lead", which is UTF-8

    for (const auto& odd : oddNamesThatAreUtf8)
        writePreset (odd.bytes + extension, 3);

    makeProcessor();
    const auto listed = presets().getPresetFiles();
    ASSERT_EQ (listed.size(), 1 + (int) oddNamesThatAreUtf8.size());

    for (const auto& odd : oddNamesThatAreUtf8)
        EXPECT_TRUE (listed.contains (preset (odd.bytes + extension))) << odd.what;

    // Next and previous each visit every listed preset once per round, in the list's order.
    for (const bool next : { true, false })
    {
        SCOPED_TRACE (next ? "next" : "previous");
        ASSERT_TRUE (presets().readPresetFile (listed[0]).wasOk());
        juce::Array<juce::File> visited;

        for (int step = 0; step < listed.size(); ++step)
        {
            next ? presets().loadNextPreset() : presets().loadPreviousPreset();
            runPostedWork();
            visited.add (presets().getCurrentPresetFile());
        }

        juce::Array<juce::File> expected;

        for (int i = 1; i <= listed.size(); ++i)
            expected.add (listed[(next ? i : listed.size() - i) % listed.size()]);

        EXPECT_EQ (visited, expected);
    }
}

TEST_F (PresetNamesWithFactoryPresets, TheBrowserShowsWhatIsLeftAndOpensTheOnlyFolderAtTheTop)
{
    // Empty folders and stray files beside the factory folder: only the factory folder counts as an entry.
    for (const auto& bad : namesNotUtf8)
    {
        makeFolder (bad.bytes);
        std::ofstream (root + "/" + bad.bytes + ".txt") << "notes";
    }

    makeProcessor();
    presets().getBrowser().setBounds (0, 0, 300, 400);
    presets().getBrowser().container.rebuildPresetTree();

    const auto& rows = presets().getBrowser().container.root.children;
    ASSERT_EQ (rows.size(), 1);
    EXPECT_EQ (rows[0]->file, folder.getChildFile ("Factory Presets"));
    EXPECT_TRUE (rows[0]->expanded);
    EXPECT_EQ (presets().getPresetFiles().size(), 45);
}

TEST_F (PresetNames, AFolderNamedLikeAHomeIsAFolderOfThePresets)
{
    makeFolder ("~");
    writePreset ("~/Inside" + extension);
    makeProcessor();
    presets().getBrowser().container.rebuildPresetTree();

    const auto& rows = presets().getBrowser().container.root.children;
    ASSERT_EQ (rows.size(), 1);
    // juce::File::getChildFile ("~") would be the home folder itself.
    EXPECT_EQ (rows[0]->file, juce::File (folder.getFullPathName() + "/~")) << rows[0]->file.getFullPathName();
    EXPECT_EQ (presets().getPresetFiles(), juce::Array<juce::File> ({ rows[0]->file.getChildFile ("Inside" + extension) }));
}

TEST (PresetNamesOfHome, AHomeThatIsNotUtf8LeavesThePresetsOffAndWritesNothing)
{
    const hush::host::TemporaryHome scratch ("hush-bad-home");
    const auto badHome = scratch.folder.getFullPathName().toStdString() + "/Voil\xe0 Home";
    const auto badPresets = badHome + "/.config/Zelk Audio/Hush - Sway Machine/Presets";
    std::filesystem::create_directories (badPresets);
    std::ofstream (badPresets + "/Mine" + extension) << legacyPresetText ({ { "noise", 1 } });
    ::setenv ("HOME", badHome.c_str(), 1);

    auto processor = std::make_unique<HushSwayMachineAudioProcessor>();
    auto& presets = *processor->presets;
    ZelkPresetMenu::installFactoryPresets();

    EXPECT_EQ (ZelkPresetMenu::defaultPresetsFolder(), juce::File());
    EXPECT_TRUE (presets.getPresetFiles().isEmpty());
    EXPECT_FALSE (std::filesystem::exists (badPresets + "/Factory Presets"));
    EXPECT_FALSE (juce::File ("/Zelk Audio").exists()) << "an empty folder must not become the root";

    // JUCE's own dialogs start in the home folder when the given place does not exist.
    auto dialogs = std::make_unique<FakeDialogs>();
    auto& fake = *dialogs;
    presets.setFileDialogs (std::move (dialogs));
    presets.saveCurrentStateAsPreset();
    EXPECT_TRUE (fake.saveStart.isDirectory()) << fake.saveStart.getFullPathName();
}
