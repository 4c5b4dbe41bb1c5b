// The preset list, stepping through it, and tracking whether the current preset was changed.

#include "PresetTestSupport.h"

#include "platform/XdgOpener.h"
#include "support/AllocationCounter.h"
#include "support/CapturingLogger.h"
#include "tests/platform/FakeSystemOpener.h"

#include <filesystem>
#include <thread>

using namespace hush::test;

namespace
{
    // Adds helpers to PresetFixture that list presets as paths relative to the presets folder and
    // take a single step through the list.
    class PresetList : public PresetFixture
    {
    protected:
        // Relative paths let the expected list be written as plain strings, whatever folder the
        // fixture uses.
        juce::StringArray listedPaths()
        {
            juce::StringArray paths;
            for (const auto& file : presets().getPresetFiles())
                paths.add (file.getRelativePathFrom (presetsFolder()));
            return paths;
        }

        // Posts a step and lets it run; returns the preset that is current afterwards.
        juce::File step (bool next)
        {
            // Stepping is posted, so the step only takes effect once runPostedWork has drained it.
            if (next)
                presets().loadNextPreset();
            else
                presets().loadPreviousPreset();

            runPostedWork();
            return presets().getCurrentPresetFile();
        }
    };

    // Records each folder it is asked to reveal and refuses to open files or URLs.
    class FakeOpener : public ZelkAudio::SystemOpener
    {
    public:
        bool openFile (const juce::File&) override { return false; }
        bool openUrl (const juce::URL&) override { return false; }
        bool revealFolder (const juce::File& folder) override { revealed.add (folder); return true; }

        juce::Array<juce::File> revealed;
    };
}

TEST_F (PresetList, IsSortedWithoutRegardToCaseAndHoldsOnlyPresetFiles)
{
    // The list must take files ending in the extension in any case, hidden names and files in
    // sub-folders. It must leave out notes.txt, the .bak file and inside.txt, which sits in a
    // directory whose name ends in the extension.
    for (const auto* relative : { "Zeta.hushswaymachinepreset", "alpha.hushswaymachinepreset", "Alpha.hushswaymachinepreset",
                                  "Factory Presets/b.hushswaymachinepreset", "Factory Presets X/a.hushswaymachinepreset",
                                  "Factory Presets/Sub/c.HUSHSWAYMACHINEPRESET", "Factory Presets/.hidden.hushswaymachinepreset",
                                  "notes.txt", "Old.hushswaymachinepreset.bak", "Folder.hushswaymachinepreset/inside.txt" })
        writeFile (presetsFolder().getChildFile (relative), legacyPresetText ({ { "noise", 1 } }));

    // A link back up the tree must neither hang the walk nor list anything twice.
    ASSERT_TRUE (presetsFolder().createSymbolicLink (presetsFolder().getChildFile ("Factory Presets/Sub/Loop"), true));

    // Rereads the folder. Files written after the fixture started are not seen until this runs.
    presets().refreshPresetList();

    // The two alpha names compare equal when case is ignored, and the list keeps them in the order
    // shown. The space after "Factory Presets" sorts before "/", so the X folder comes first. The
    // Loop link adds no second copy of any entry.
    EXPECT_EQ (listedPaths(), juce::StringArray ({
        "Alpha.hushswaymachinepreset", "alpha.hushswaymachinepreset",   // a tie, kept in a fixed order
        "Factory Presets X/a.hushswaymachinepreset",                    // the blank sorts before the separator
        "Factory Presets/.hidden.hushswaymachinepreset",
        "Factory Presets/b.hushswaymachinepreset",
        "Factory Presets/Sub/c.HUSHSWAYMACHINEPRESET",
        "Zeta.hushswaymachinepreset" }));
}

TEST_F (PresetList, TheCurrentPresetIsFoundByItsPathAndOnlyThenIgnoringCase)
{
    const auto upper = writeFile (preset ("Take"), legacyPresetText ({ { "noise", 1 } }));
    const auto lower = writeFile (preset ("take"), legacyPresetText ({ { "noise", 2 } }));
    presets().refreshPresetList();
    // On a file system that tells case apart, Take and take are separate entries, with Take first.
    ASSERT_EQ (presets().getPresetFiles(), juce::Array<juce::File> ({ upper, lower }));

    // Both stay reachable where the file system tells them apart.
    ASSERT_TRUE (presets().readPresetFile (lower).wasOk());
    // take is found by its exact path at index 1, so stepping goes from 1 to 0 and wraps back to
    // 1.
    EXPECT_EQ (presets().indexOfCurrentPreset(), 1);
    EXPECT_EQ (step (true), upper);
    EXPECT_EQ (step (true), lower);

    // A path that matches no entry exactly is the first that matches it without regard to case.
    presets().setCurrentPresetFile (preset ("TAKE"));
    // TAKE matches no entry exactly, so the first entry that matches it without regard to case,
    // index 0, is taken.
    EXPECT_EQ (presets().indexOfCurrentPreset(), 0);
}

TEST_F (PresetList, SteppingPassesBothALinkedPresetAndTheOriginal)
{
    struct Case
    {
        const char* what;
        bool symbolic;
    };

    // Both kinds of link to a single file are tried.
    for (const auto& c : { Case { "hard link", false }, Case { "symbolic link", true } })
    {
        SCOPED_TRACE (c.what);
        presetsFolder().deleteRecursively();   // the test's own home

        // The A, B and C prefixes make the list sort the link between the original and the last
        // preset.
        const auto original = writeFile (preset ("A Original"), legacyPresetText ({ { "noise", 1 } }));
        const auto link = preset ("B Link");
        const auto last = writeFile (preset ("C Last"), legacyPresetText ({ { "noise", 3 } }));

        if (c.symbolic)
        {
            ASSERT_TRUE (original.createSymbolicLink (link, true));
        }
        else
        {
            std::error_code error;
            // The error_code overload reports failure through error rather than by throwing.
            std::filesystem::create_hard_link (original.getFullPathName().toStdString(), link.getFullPathName().toStdString(), error);
            ASSERT_FALSE (error) << error.message();
        }

        presets().refreshPresetList();
        // The link is listed as an entry of its own beside the original.
        ASSERT_EQ (presets().getPresetFiles(), juce::Array<juce::File> ({ original, link, last }));
        ASSERT_TRUE (presets().readPresetFile (original).wasOk());

        // Stepping must follow list positions. If the current preset were matched by the file the
        // link leads to, stepping from the link would land back on the original and never reach C
        // Last.
        EXPECT_EQ (step (true), link);
        EXPECT_EQ (step (true), last);
        EXPECT_EQ (step (true), original);
        EXPECT_EQ (step (false), last);
        EXPECT_EQ (step (false), link);
        EXPECT_EQ (step (false), original);
        EXPECT_TRUE (dialogs->failures.isEmpty()) << dialogs->failures.joinIntoString ("\n");
    }
}

TEST_F (PresetList, TheArrowsStepPastAPresetThatFailsToLoad)
{
    const auto good1 = writeFile (preset ("1 Good"), legacyPresetText ({ { "noise", 1 } }));
    const auto broken = writeFile (preset ("2 Broken"), "not a preset");
    const auto good3 = writeFile (preset ("3 Good"), legacyPresetText ({ { "noise", 3 } }));
    const auto vanished = writeFile (preset ("4 Vanished"), legacyPresetText ({ { "noise", 4 } }));
    const auto good5 = writeFile (preset ("5 Good"), legacyPresetText ({ { "noise", 5 } }));
    presets().refreshPresetList();
    // The file is deleted after the list was read, so the list still holds an entry that no longer
    // exists on disk.
    ASSERT_TRUE (vanished.deleteFile());   // deleted after the list was read
    ASSERT_TRUE (presets().readPresetFile (good1).wasOk());

    // Each failing entry is offered once on the way: the broken one shows its failure, the vanished one the
    // "Load Preset" dialog, which the user closes.
    EXPECT_EQ (step (true), good1);
    // The step from good1 tried broken, which failed. good1 stays current, and the failure is
    // reported once.
    EXPECT_EQ (dialogs->failures.size(), 1);
    EXPECT_EQ (presets().getFailedPreset(), broken);
    // getFailedPreset had recorded broken, so this step goes past it to good3 and clears the
    // record.
    EXPECT_EQ (step (true), good3);
    EXPECT_EQ (presets().getFailedPreset(), juce::File());
    // The step from good3 tried vanished. Its missing file opens the load dialog and good3 stays
    // current.
    EXPECT_EQ (step (true), good3);
    EXPECT_EQ (dialogs->loadDialogs, 1);
    // Cancelling the dialog lets the next step move past vanished to good5.
    dialogs->answerLoad ({});
    EXPECT_EQ (step (true), good5);

    // Going back, vanished is tried again and opens a second dialog, while good5 stays current.
    EXPECT_EQ (step (false), good5);
    EXPECT_EQ (dialogs->loadDialogs, 2);
    dialogs->answerLoad ({});
    EXPECT_EQ (step (false), good3);
    // broken is tried again on the way back, which is the second failure counted below.
    EXPECT_EQ (step (false), good3);
    EXPECT_EQ (dialogs->failures.size(), 2);
    EXPECT_EQ (step (false), good1);
    // noise at 1 shows that good1's own values were loaded, not just its file made current.
    EXPECT_EQ (get (*processor, "noise"), 1.0f);
}

TEST_F (PresetList, SteppingWrapsAtBothEnds)
{
    // Written outside the presets folder, so it is never listed and serves as a current preset
    // that is not in the list.
    const auto outsider = writeFile (home.folder.getChildFile ("Outsider.hushswaymachinepreset"), legacyPresetText ({ { "noise", 9 } }));

    struct Case
    {
        const char* what;
        int presetCount;
        int current;       // -1: a preset that is not in the list
        bool next;
        int expected;
    };

    // From a preset outside the list, next lands on index 1 and previous on index 2 of three. A
    // single preset steps to itself either way.
    const Case cases[] = {
        { "next on the last", 3, 2, true, 0 },
        { "previous on the first", 3, 0, false, 2 },
        { "next in the middle", 3, 1, true, 2 },
        { "previous in the middle", 3, 1, false, 0 },
        { "next with one preset", 1, 0, true, 0 },
        { "previous with one preset", 1, 0, false, 0 },
        { "next from outside the list", 3, -1, true, 1 },
        { "previous from outside the list", 3, -1, false, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetsFolder().deleteRecursively();   // the test's own home

        juce::Array<juce::File> files;
        // Step i has noise i, so the noise value after a step shows which file was loaded.
        for (int i = 0; i < c.presetCount; ++i)
            files.add (writeFile (preset ("Step " + juce::String (i)), legacyPresetText ({ { "noise", (float) i } })));

        presets().refreshPresetList();
        // Loads the case's current preset by index, or the outsider for -1.
        ASSERT_TRUE (presets().readPresetFile (c.current >= 0 ? files[c.current] : outsider).wasOk());

        EXPECT_EQ (step (c.next), files[c.expected]);
        EXPECT_EQ (get (*processor, "noise"), (float) c.expected);
        // No case opens the load dialog, not even a single preset stepping onto itself.
        EXPECT_EQ (dialogs->loadDialogs, 0);
    }
}

TEST_F (PresetList, SteppingThroughAnEmptyListOpensTheLoadDialog)
{
    presets().refreshPresetList();
    ASSERT_TRUE (presets().getPresetFiles().isEmpty());

    // With nothing to step to, both directions open the load dialog. Cancelling it leaves no
    // preset current.
    step (true);
    EXPECT_EQ (dialogs->loadDialogs, 1);
    dialogs->answerLoad ({});

    step (false);
    EXPECT_EQ (dialogs->loadDialogs, 2);
    EXPECT_EQ (presets().getCurrentPresetFile(), juce::File());
}

TEST_F (PresetList, AParameterChangeOnAnotherThreadMarksThePresetModifiedWithoutAllocating)
{
    const auto file = writeFile (preset ("Clean"), legacyPresetText ({ { "noise", 1 } }));
    ASSERT_TRUE (presets().readPresetFile (file).wasOk());
    ASSERT_FALSE (presets().currentPresetModified);

    // As the audio thread under automation: the listener may only flip a flag.
    std::size_t allocations = 1;
    // Built before the thread starts, so making the String is not counted.
    const juce::String id ("noise");
    std::thread automation ([this, &allocations, &id]
    {
        ScopedAllocationCounter counter;
        // Called directly, as the parameter listener would be. The count is read inside the thread
        // while the counter is still in scope.
        presets().parameterChanged (id, 0.5f);
        allocations = counter.count();
    });
    automation.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (presets().currentPresetModified);

    // The same through the parameter itself, as automation reaches it.
    ASSERT_TRUE (presets().readPresetFile (file).wasOk());
    // Sets the parameter from another thread, so the flag is raised through the parameter's own
    // notification rather than a direct call.
    std::thread host ([this] { set (*processor, "warble", 3); });
    host.join();
    EXPECT_TRUE (presets().currentPresetModified);

    // Loading clears it again.
    ASSERT_TRUE (presets().readPresetFile (file).wasOk());
    // Reading the preset again puts currentPresetModified back to false.
    EXPECT_FALSE (presets().currentPresetModified);
}

TEST_F (PresetList, ManageRevealsThePresetsFolderThroughTheDesktop)
{
    auto opener = std::make_unique<FakeOpener>();
    auto* fake = opener.get();
    // setSystemOpener takes ownership. fake stays valid only while presets holds that opener.
    presets().setSystemOpener (std::move (opener));

    presets().revealPresetsFolder();

    // Exactly one reveal is requested, and it is of the presets folder.
    EXPECT_EQ (fake->revealed, juce::Array<juce::File> ({ presetsFolder() }));
}

TEST_F (PresetList, AFolderTheDesktopCannotShowIsReportedToTheUserWithItsPath)
{
    // Refused at once (no launcher), or given up on later (a launcher that fails).
    for (const bool refusedAtOnce : { true, false })
    {
        SCOPED_TRACE (refusedAtOnce ? "refused" : "given up on");
        dialogs->failures.clear();
        auto opener = std::make_unique<FakeSystemOpener>();
        auto* fake = opener.get();
        // With succeeds false, the open is refused at once. With it true, the open is accepted and
        // then given up on through onOpenFailed.
        opener->succeeds = ! refusedAtOnce;
        presets().setSystemOpener (std::move (opener));

        presets().revealPresetsFolder();

        // In the accepted case nothing is reported until onOpenFailed runs, and it is called here
        // with the folder's path.
        if (! refusedAtOnce)
        {
            EXPECT_TRUE (dialogs->failures.isEmpty());
            ASSERT_TRUE (fake->onOpenFailed);
            fake->onOpenFailed (presetsFolder().getFullPathName());
        }

        // Either way, exactly one failure is reported, with the "Presets Folder Not Opened: "
        // title and the folder's path.
        ASSERT_EQ (dialogs->failures.size(), 1);
        EXPECT_TRUE (dialogs->failures[0].startsWith ("Presets Folder Not Opened: ")) << dialogs->failures[0];
        EXPECT_TRUE (dialogs->failures[0].contains (presetsFolder().getFullPathName())) << dialogs->failures[0];
    }
}

TEST_F (PresetList, ALauncherThatGivesUpOnlyAfterAWhileIsStillReported)
{
    // The desktop's launcher takes longer than the opener's first look at it; this one gives up after about 0.3 s.
    const auto launcher = home.folder.getChildFile ("slow-launcher");
    // The script sleeps 0.3 s and then exits with status 3, a failure that only arrives after the
    // opener's first check.
    ASSERT_TRUE (launcher.replaceWithText ("#!/bin/sh\nsleep 0.3\nexit 3\n", false, false, "\n"));
    ASSERT_TRUE (launcher.setExecutePermission (true));
    // A real XdgOpener is pointed at the script, so the delayed failure takes the same path a
    // desktop launcher's would.
    presets().setSystemOpener (std::make_unique<ZelkAudio::XdgOpener> (launcher.getFullPathName()));

    presets().revealPresetsFolder();
    EXPECT_TRUE (dialogs->failures.isEmpty()) << "told only once the launcher has ended";

    // Runs the message loop in 10 ms slices, for up to 10 s, until the failure has been delivered.
    for (int waited = 0; waited < 10000 && dialogs->failures.isEmpty(); waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_EQ (dialogs->failures.size(), 1);
    EXPECT_TRUE (dialogs->failures[0].contains (presetsFolder().getFullPathName())) << dialogs->failures[0];
}

TEST_F (PresetList, TheFolderWalkIsBoundedWhateverTheLinksDo)
{
    // A fixture tree in the test's own home: presets at the top, a link loop, two links to one large tree outside
    // the presets folder, and a chain of folders deeper than any bound.
    const auto outside = home.folder.getChildFile ("Shared Drive");
    // 300 presets in ten packs of 30 each, since i / 30 runs from 0 to 9.
    for (int i = 0; i < 300; ++i)
        writeFile (outside.getChildFile ("Pack " + juce::String (i / 30) + "/" + juce::String (i) + ".hushswaymachinepreset"), "x");

    const auto top = writeFile (preset ("Top"), "x");
    const auto nested = writeFile (preset ("Mine/Nested"), "x");
    // Back Up leads back to the presets folder, making a loop. Shared and Shared Again both lead
    // to the one outside tree.
    ASSERT_TRUE (presetsFolder().createSymbolicLink (presetsFolder().getChildFile ("Mine/Back Up"), true));
    ASSERT_TRUE (outside.createSymbolicLink (presetsFolder().getChildFile ("Shared"), true));
    ASSERT_TRUE (outside.createSymbolicLink (presetsFolder().getChildFile ("Mine/Shared Again"), true));

    // Forty nested d folders, so Bottom lies deeper than any bound and is never listed.
    auto deep = presetsFolder().getChildFile ("Deep");
    for (int level = 0; level < 40; ++level)
        deep = deep.getChildFile ("d");
    const auto deepest = writeFile (deep.getChildFile ("Bottom.hushswaymachinepreset"), "x");

    struct Case
    {
        const char* what;
        ZelkPresetMenu::FolderWalkLimits limits;
        int expectedFiles;
        bool cutShort;
    };

    // Each limit is changed alone: 40 entries in one, depth 1 in the other, and the rest left at
    // their defaults.
    ZelkPresetMenu::FolderWalkLimits defaults, fewEntries, shallow;
    fewEntries.maximumEntries = 40;
    shallow.maximumDepth = 1;

    // The default walk lists the 300 outside files once, plus Top and Nested, which makes 302. It
    // is cut short by the deep chain. At depth 1 only Top and Mine/Nested are reached, which makes
    // 2.
    const Case cases[] = {
        { "default bounds: each folder once, the deep chain left out", defaults, 302, true },
        { "few entries: the top of the tree first", fewEntries, -1, true },
        { "one level", shallow, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto search = ZelkPresetMenu::searchPresetFiles (presetsFolder(), ".hushswaymachinepreset", c.limits);

        // The walk never visits more entries than maximumEntries allows.
        EXPECT_LE (search.entriesVisited, c.limits.maximumEntries);
        EXPECT_EQ (search.cutShort.isNotEmpty(), c.cutShort) << search.cutShort;
        // Top is listed under every limit, even 40 entries, because the top of the tree is read
        // first.
        EXPECT_TRUE (search.files.contains (top));
        EXPECT_FALSE (search.files.contains (deepest));

        if (c.expectedFiles >= 0)
        {
            EXPECT_EQ (search.files.size(), c.expectedFiles);
        }

        // Nothing is listed twice, however many ways lead to it.
        juce::StringArray canonical;
        // Resolving each listed path shows whether the same file was reached through two links.
        for (const auto& file : search.files)
            canonical.add (std::filesystem::canonical (file.getFullPathName().toStdString()).string());
        canonical.removeDuplicates (false);
        // An unchanged count after removing duplicates means no file was reached twice through
        // Shared, Shared Again or Back Up.
        EXPECT_EQ (canonical.size(), search.files.size());
    }

    // Without the deep chain and with enough room, the walk is complete.
    presetsFolder().getChildFile ("Deep").deleteRecursively();
    // With the deep chain gone, the default limits cover everything: 302 files and nothing cut
    // short.
    const auto whole = ZelkPresetMenu::searchPresetFiles (presetsFolder(), ".hushswaymachinepreset");
    EXPECT_TRUE (whole.cutShort.isEmpty()) << whole.cutShort;
    EXPECT_TRUE (whole.files.contains (nested));
    EXPECT_EQ (whole.files.size(), 302);
}

TEST_F (PresetList, AWalkCutShortIsListedAsFarAsItGotAndSaysSoInTheLog)
{
    struct CapturingLogger : public juce::Logger
    {
        void logMessage (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    // Forty levels of folders, deeper than the 16 the log message names.
    auto deep = presetsFolder();
    for (int level = 0; level < 40; ++level)
        deep = deep.getChildFile ("d");
    // Bottom lies beyond the depth limit, so only Top can be listed, and the log must say that one
    // folder was left out.
    writeFile (deep.getChildFile ("Bottom.hushswaymachinepreset"), "x");
    const auto top = writeFile (preset ("Top"), "x");

    CapturingLogger logger;
    // The logger is installed only around the refresh and removed before it goes out of scope.
    juce::Logger::setCurrentLogger (&logger);
    presets().refreshPresetList();
    juce::Logger::setCurrentLogger (nullptr);

    // Only Top is listed, and the cut is logged in exactly one message.
    EXPECT_EQ (presets().getPresetFiles(), juce::Array<juce::File> ({ top }));
    ASSERT_EQ (logger.messages.size(), 1);
    EXPECT_TRUE (logger.messages[0].contains ("listed 1 presets")) << logger.messages[0];
    EXPECT_TRUE (logger.messages[0].contains ("deeper than 16")) << logger.messages[0];
    EXPECT_TRUE (logger.messages[0].endsWith ("left out: 1 folder.")) << logger.messages[0];
}

TEST_F (PresetList, AFullFolderStillListsEveryFactoryPresetAndSaysHowMuchWasLeftOut)
{
    // The factory tree, sub-folder included, beside far more presets of the user's than the walk may look at.
    juce::Array<juce::File> factory;
    // Three factory presets, one of them in the sub-folder Pack.
    for (const auto* relative : { "Factory Presets/F1", "Factory Presets/F2", "Factory Presets/Pack/F3" })
        factory.add (writeFile (preset (relative), "x"));

    // The top level ends up with 62 entries: 60 user presets, User Folder and Factory Presets.
    for (int i = 0; i < 60; ++i)
        writeFile (preset ("User " + juce::String (i)), "x");
    writeFile (preset ("User Folder/Deeper"), "x");

    ZelkPresetMenu::FolderWalkLimits limits;
    limits.maximumEntries = 40;
    // Naming the factory folder makes the walk cover it before the entry limit runs out on the
    // user's presets.
    const auto search = ZelkPresetMenu::searchPresetFiles (presetsFolder(), ".hushswaymachinepreset", limits,
                                                           { ZelkPresetMenu::factoryFolderName });

    for (const auto& file : factory)
        EXPECT_TRUE (search.files.contains (file)) << file.getFullPathName();

    // Factory Presets: F1, F2, Pack; Pack: F3; then 36 of the top's 62 entries. Whether "User Folder" was among
    // them, and so waits unwalked, depends on the order the disk lists them in.
    EXPECT_EQ (search.entriesLeftOut, 26);
    // The walk spends 4 of its 40 entries inside the factory tree (F1, F2, Pack and F3), leaving
    // 36 for the top level. That leaves 62 − 36 = 26 entries out, counted exactly.
    EXPECT_FALSE (search.entriesLeftOutUncounted);
    // The summary names the entry count and folder, and adds " and 1 folder" only when User Folder
    // was among the 36 entries read and so left unwalked.
    EXPECT_EQ (ZelkPresetMenu::describeWhatWasLeftOut (search),
               "26 more entries of " + presetsFolder().getFullPathName() + (search.foldersLeftOut == 1 ? " and 1 folder" : ""));
}
