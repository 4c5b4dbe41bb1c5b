// The factory installer against a failing disk, damaged earlier installations and archives made to harm.

#include "PresetTestSupport.h"
#include "RawZip.h"

#include "presets/PresetFile.h"

#include <csignal>
#include <sys/resource.h>

using namespace hush::test;

namespace
{
    // Every installed or expected preset name ends with this suffix.
    const juce::String extension (".hushswaymachinepreset");

    // Symlinks are not followed, so anything the installer created is counted itself and not
    // through what it points at.
    juce::Array<juce::File> everythingBelow (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
    }

    bool readsAsPreset (const juce::File& file)
    {
        juce::ValueTree tree;
        // A file counts as a preset only if PresetFile can read it into a tree without error.
        return ZelkPresetMenu::PresetFile::read (file, tree).wasOk();
    }

    // Every write that would make a file larger than maximumBytes fails as on a full disk (EFBIG instead of
    // ENOSPC), without filling anything.
    class ScopedFileSizeLimit
    {
    public:
        // SIGXFSZ is ignored first; its default action would end the test process when a write
        // crosses the limit, instead of making the write fail. Only the soft limit is lowered.
        explicit ScopedFileSizeLimit (rlim_t maximumBytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            ::getrlimit (RLIMIT_FSIZE, &previous);
            rlimit limited = previous;
            limited.rlim_cur = maximumBytes;
            EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
        }

        // The limit is restored before the handler, so no write can cross the old limit while
        // SIGXFSZ would stop the process.
        ~ScopedFileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    class FactoryInstaller : public PresetFixture
    {
    protected:
        FactoryInstaller() : PresetFixture (true) {}

        // Left empty because making a processor runs the installer, and each test needs to control
        // when that happens.
        void SetUp() override {}   // each test makes its processors itself

        juce::Array<juce::File> installedPresets()
        {
            return presetsFolder().findChildFiles (juce::File::findFiles, true, "*" + extension);
        }

        // Feeds the archive's bytes to the installer as a stream; the result is the number of
        // presets it installed.
        int install (const RawZip& zip)
        {
            const auto bytes = zip.bytes();
            juce::MemoryInputStream in (bytes, false);
            return ZelkPresetMenu::installFactoryPresets (presetsFolder(), extension, &in);
        }
    };
}

TEST_F (FactoryInstaller, AFullDiskLeavesNoHalfPresetAndTheNextRunInstallsThemAll)
{
    {
        // The factory presets are 860 to 867 bytes long: some fit, the others are cut off.
        ScopedFileSizeLimit diskFull (864);
        // Making the processor runs the factory install while the limit is in force.
        HushSwayMachineAudioProcessor firstRun;
    }

    EXPECT_TRUE (installedPresets().isEmpty()) << "a partial set would count as installed and never be completed";

    // Only folders may remain: neither a cut preset nor any temporary file from the failed writes.
    for (const auto& file : everythingBelow (presetsFolder()))
        EXPECT_TRUE (file.isDirectory()) << "left behind: " << file.getFullPathName();

    HushSwayMachineAudioProcessor withRoom;
    const auto installed = installedPresets();
    // With the limit gone, the next processor installs the full set of 45 presets, each readable.
    EXPECT_EQ (installed.size(), 45);

    for (const auto& file : installed)
        EXPECT_TRUE (readsAsPreset (file)) << file.getFullPathName();
}

TEST_F (FactoryInstaller, ALaterRunRepairsEmptyAndUnreadableFactoryPresetsOnly)
{
    { HushSwayMachineAudioProcessor firstRun; }

    // Read before the file is emptied, so the repair can be compared with the original text.
    const auto original = preset ("Factory Presets/Tiny Sway 01").loadFileAsString();
    const auto empty = preset ("Factory Presets/Tiny Sway 01");
    const auto cutOff = preset ("Factory Presets/Old Rotary 02");
    const auto garbage = preset ("Factory Presets/Vocal Widener 03");
    const auto edited = preset ("Factory Presets/Old Tape Player 01");
    const auto deleted = preset ("Factory Presets/Broken Radio 01");
    // The first 300 characters, short enough that the file no longer reads as a preset.
    const auto cutOffText = cutOff.loadFileAsString().substring (0, 300);

    ASSERT_TRUE (empty.deleteFile() && empty.create().wasOk());
    ASSERT_TRUE (cutOff.replaceWithText (cutOffText));
    ASSERT_TRUE (garbage.replaceWithText ("\x01\x02 not a preset"));
    // Still a readable preset, only different from the factory one, so it counts as the user's
    // edit and must stay.
    writeFile (edited, legacyPresetText ({ { "noise", 42 } }));
    ASSERT_TRUE (deleted.deleteFile());

    HushSwayMachineAudioProcessor laterRun;

    // The empty file is rewritten with exactly the original factory text.
    EXPECT_EQ (empty.loadFileAsString(), original);
    EXPECT_TRUE (readsAsPreset (cutOff));
    EXPECT_NE (cutOff.loadFileAsString(), cutOffText);
    EXPECT_TRUE (readsAsPreset (garbage));
    EXPECT_EQ (edited.loadFileAsString(), legacyPresetText ({ { "noise", 42 } })) << "the user's own edit stays";
    EXPECT_FALSE (deleted.exists()) << "a preset the user deleted stays deleted";
}

TEST_F (FactoryInstaller, EntryNamesAreJudgedAsBytes)
{
    const std::string good = legacyPresetText ({ { "noise", 5 } }).toStdString();
    const std::string presetSuffix = extension.toStdString();

    // Each name here is given the good contents and must still be skipped: invalid UTF-8, control
    // and zero bytes, climbing out of the folder, absolute or drive paths, empty parts, macOS
    // companion entries, and sizes far past any real name or depth.
    const std::vector<std::pair<const char*, std::string>> refused = {
        { "a lone continuation byte", "Factory Presets/\x80" + presetSuffix },
        { "a lead byte at the very end", "Factory Presets/x" + presetSuffix + "\xc3" },
        { "a lead byte before a separator", "Factory Presets/\xe2/x" + presetSuffix },
        { "an overlong slash", "Factory Presets/\xc0\xaf..\xc0\xaf" "x" + presetSuffix },
        { "a surrogate", "Factory Presets/\xed\xa0\x80" + presetSuffix },
        { "a byte UTF-8 never uses", "Factory Presets/\xff\xfe" + presetSuffix },
        { "a control character", "Factory Presets/new\nline" + presetSuffix },
        { "a zero byte", std::string ("Factory Presets/a\0b", 19) + presetSuffix },
        { "climbing out", "../Escaped" + presetSuffix },
        { "climbing out from inside", "Factory Presets/../../Climbed" + presetSuffix },
        { "climbing out with backslashes", "Factory Presets\\..\\..\\Back" + presetSuffix },
        { "absolute", "/tmp/Absolute" + presetSuffix },
        { "a drive letter", "C:Drive" + presetSuffix },
        { "an empty part", "Factory Presets//Double" + presetSuffix },
        { "macOS companions", "__MACOSX/Factory Presets/._Good" + presetSuffix },
        { "a name far too long", "Factory Presets/" + std::string (60000, 'x') + presetSuffix },
        { "nested far too deep", [] { std::string s; for (int i = 0; i < 20000; ++i) s += "a/"; return s + "x.hushswaymachinepreset"; }() },
    };

    RawZip zip;
    zip.addMember ("Factory Presets/Good" + presetSuffix, good);
    // The entries named Link and Pipe carry the modes 0120777 and 010644; neither may install.
    zip.addMember ("Factory Presets/Link" + presetSuffix, "/etc/passwd", 0120777);
    zip.addMember ("Factory Presets/Pipe" + presetSuffix, "", 010644);

    for (const auto& [what, name] : refused)
        zip.addMember (name, good);

    // Out of every entry in the archive, only Good installs.
    ASSERT_EQ (install (zip), 1);

    EXPECT_EQ (preset ("Factory Presets/Good").loadFileAsString(), juce::String (good));
    const auto written = everythingBelow (home.folder);
    // The five folders from home down to Factory Presets, plus Good, make six.
    EXPECT_EQ (written.size(), 6) << "the five folders down to Factory Presets, and Good";

    for (const auto& file : written)
        EXPECT_TRUE (file.isDirectory() || file == preset ("Factory Presets/Good")) << file.getFullPathName();

    // The absolute name must not have been written at its own path either.
    EXPECT_FALSE (juce::File ("/tmp/Absolute" + extension).exists());
}

TEST_F (FactoryInstaller, ArchivesBeyondTheBoundsWriteNothing)
{
    const std::string good = legacyPresetText ({ { "noise", 5 } }).toStdString();

    struct Case
    {
        const char* what;
        int entries;
        std::size_t memberBytes;
    };

    // The first case has 2000 entries sharing one member's data; the second unpacks to 600 × 16 ×
    // 1024 = 9,830,400 bytes.
    const Case cases[] = {
        { "thousands of entries pointing at one member", 2000, good.size() },
        { "entries that unpack to more than any set of presets", 600, 16 * 1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty presets folder.
        presetsFolder().deleteRecursively();   // the test's own home

        RawZip zip;
        auto contents = good;
        // Pads the good preset with spaces up to memberBytes, which changes nothing in the first
        // case, where memberBytes is the preset's own size.
        contents.resize (c.memberBytes, ' ');
        const auto member = zip.addMember ("Factory Presets/0" + extension.toStdString(), contents);

        for (int i = 1; i < c.entries; ++i)
            zip.addEntryFor (member, "Factory Presets/" + std::to_string (i) + extension.toStdString());

        // Even the entries within the bounds are not installed, so the whole archive is refused.
        EXPECT_EQ (install (zip), 0);
        EXPECT_TRUE (installedPresets().isEmpty());
    }
}

TEST_F (FactoryInstaller, ADamagedArchiveWritesNothingAndDoesNotCrash)
{
    RawZip zip;
    zip.addMember ("Factory Presets/Good" + extension.toStdString(), legacyPresetText ({ { "noise", 5 } }).toStdString());
    const auto whole = zip.bytes();

    // Every prefix of the archive, in steps of 7 bytes starting with the empty one, must install
    // nothing.
    for (std::size_t cut = 0; cut < whole.getSize(); cut += 7)
    {
        juce::MemoryInputStream in (whole.getData(), cut, false);
        ZelkPresetMenu::installFactoryPresets (presetsFolder(), extension, &in);
        EXPECT_TRUE (installedPresets().isEmpty()) << "cut at " << cut;
    }

    // A changed byte in the member is caught by its checksum.
    auto flipped = whole;
    // Past the 30-byte local header and the 42-byte name (16 for "Factory Presets/", 4 for "Good",
    // 22 for the suffix), this lands 10 bytes into the member's data.
    static_cast<char*> (flipped.getData())[30 + 42 + 10] ^= 0x20;   // inside the member, after its header and name
    juce::MemoryInputStream in (flipped, false);
    EXPECT_EQ (ZelkPresetMenu::installFactoryPresets (presetsFolder(), extension, &in), 0);

    // Headers claiming more packed bytes than the archive holds: trusted, the stored entry would be copied from
    // far past the archive's end, and the deflated one, whose stream ends in time, installed as if whole.
    const std::pair<const char*, RawZip::Packing> lies[] = {
        { "stored, claiming a million bytes", { false, 1000000, 1000000 } },
        { "deflated, claiming a million packed bytes", { true, 1000000, std::nullopt } },
    };

    for (const auto& [what, packing] : lies)
    {
        SCOPED_TRACE (what);
        RawZip lying;
        lying.addMember ("Factory Presets/Good" + extension.toStdString(), legacyPresetText ({ { "noise", 5 } }).toStdString(),
                         0100644, packing);
        // Neither entry installs, although the deflated one's data would still unpack.
        EXPECT_EQ (install (lying), 0);
        EXPECT_TRUE (installedPresets().isEmpty());
    }
}
