/*
 * Checks XdgOpener against a shell script standing in for the desktop launcher, which records each
 * argument it gets on its own line. Each test makes a fresh folder holding the launcher and its
 * record, hands the opener files, folders or links, and then waits for the record to read what
 * arrived. The tests cover arguments that must reach the launcher unchanged, refusals made before
 * anything is launched, links limited to web and mail, launchers that cannot be found, and failed
 * launches reported through onOpenFailed.
 */
#include "platform/XdgOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using ZelkAudio::XdgOpener;

namespace
{
    // A stand-in launcher that writes each argument it receives on its own line.
    struct LauncherFixture : ::testing::Test
    {
        // Only used for a unique path, which the constructor turns into a folder.
        juce::TemporaryFile folder;
        juce::File launcher, record, workspace;

        LauncherFixture()
        {
            workspace = folder.getFile();
            workspace.createDirectory();
            record = workspace.getChildFile ("arguments.txt");
            launcher = workspace.getChildFile ("launcher");
            // printf writes each of "$@" on its own line, so one argument gives exactly one line.
            // The record is overwritten on every launch, and its path sits in single quotes inside
            // the script.
            launcher.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
            launcher.setExecutePermission (true);
        }

        // Removes the whole folder, launcher and record included.
        ~LauncherFixture() override { workspace.deleteRecursively(); }

        // The launcher runs apart from the test, so this polls for up to 500 × 10 ms, then waits
        // another 20 ms so printf can finish writing. It returns an empty string if nothing was
        // ever launched.
        juce::String waitForArguments()
        {
            for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
                juce::Thread::sleep (10);
            juce::Thread::sleep (20);
            return record.loadFileAsString();
        }
    };
}

TEST_F (LauncherFixture, PathsReachTheLauncherAsOneUntouchedArgument)
{
    // The quotes, $(...) and backticks would run touch and leave files named pwned if the path
    // passed through a shell.
    const auto document = workspace.getChildFile ("it's a \"manual\" $(touch pwned) `touch pwned2`.pdf");
    ASSERT_TRUE (document.create());

    XdgOpener opener (launcher.getFullPathName());
    ASSERT_TRUE (opener.openFile (document));

    // A single line means the whole path arrived as one argument.
    EXPECT_EQ (waitForArguments(), document.getFullPathName() + "\n");
    EXPECT_FALSE (workspace.getChildFile ("pwned").exists());
    // A shell would run touch in its own current folder, so that folder is checked too, not just
    // the workspace.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());
}

TEST_F (LauncherFixture, FoldersAreRevealedAndMissingFilesRefused)
{
    XdgOpener opener (launcher.getFullPathName());
    const auto file = workspace.getChildFile ("preset.hushswaymachinepreset");
    ASSERT_TRUE (file.create());

    EXPECT_FALSE (opener.openFile (workspace.getChildFile ("missing.pdf")));
    EXPECT_FALSE (opener.revealFolder (workspace.getChildFile ("missing").getChildFile ("x")));
    // Both refusals must happen before launching, so the record must not even exist.
    EXPECT_FALSE (record.exists()) << "nothing may be launched for what does not exist";

    ASSERT_TRUE (opener.revealFolder (file));
    // Revealing a file opens the folder that contains it.
    EXPECT_EQ (waitForArguments(), workspace.getFullPathName() + "\n");
}

TEST_F (LauncherFixture, OnlyWebAndMailLinksAreOpened)
{
    struct Case
    {
        const char* link;
        bool opened;
    };

    // The scheme is matched without regard to case. file and javascript links are refused,
    // "--help" would be read as an option, and a bare scheme or a link without one is refused.
    const Case cases[] = {
        { "https://zelkaudio.example/news?id=3&x=$(id)", true },
        { "HTTP://zelkaudio.example", true },
        { "mailto:support@zelkaudio.example", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "--help", false },
        { "https:", false },
        { "zelkaudio.example/news", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XdgOpener::isOpenableLink (c.link), c.opened) << c.link;

    XdgOpener opener (launcher.getFullPathName());
    EXPECT_FALSE (opener.openUrl (juce::URL ("file:///etc/passwd")));
    ASSERT_TRUE (opener.openUrl (juce::URL ("https://zelkaudio.example/news")));
    EXPECT_EQ (waitForArguments(), "https://zelkaudio.example/news\n");
}

TEST_F (LauncherFixture, NothingCountsAsOpenedWithoutALauncher)
{
    const auto document = workspace.getChildFile ("manual.pdf");
    ASSERT_TRUE (document.create());

    // The workspace is put first on PATH so the bare name "launcher" finds the fixture's script;
    // the old PATH is put back afterwards.
    const char* previousPath = std::getenv ("PATH");
    const std::string keptPath = previousPath != nullptr ? previousPath : "";
    ::setenv ("PATH", (workspace.getFullPathName() + ":" + keptPath).toRawUTF8(), 1);

    struct Case
    {
        juce::String launcher;
        bool opens;
    };

    // Every case must give the same answer from all three calls, since each call needs the
    // launcher in the same way.
    const Case cases[] = {
        { "launcher", true },                                               // found on the PATH
        { workspace.getChildFile ("missing").getFullPathName(), false },
        { "hush-no-such-launcher", false },
        { workspace.getFullPathName(), false },                             // a folder, not a program
        { document.getFullPathName(), false },                              // not executable
    };

    for (const auto& c : cases)
    {
        XdgOpener opener (c.launcher);
        EXPECT_EQ (opener.openFile (document), c.opens) << c.launcher;
        EXPECT_EQ (opener.revealFolder (document), c.opens) << c.launcher;
        EXPECT_EQ (opener.openUrl (juce::URL ("https://zelkaudio.example")), c.opens) << c.launcher;
    }

    ::setenv ("PATH", keptPath.c_str(), 1);
}

TEST_F (LauncherFixture, ALauncherThatFailsIsReportedWithWhatItWasGiven)
{
    const auto document = workspace.getChildFile ("manual.pdf");
    const auto documentHandled = workspace.getChildFile ("document handled");
    ASSERT_TRUE (document.create());

    // xdg-open ends with 3 when no application handles what it was given and 4 when the application failed.
    const auto launching = workspace.getChildFile ("ending-launcher");
    // The script ends well for the .pdf and leaves a marker; the https link exits with 4, and
    // anything else, here the folder, exits with 3.
    launching.replaceWithText ("#!/bin/sh\ncase \"$1\" in\n"
                               "  *.pdf) touch '" + documentHandled.getFullPathName() + "'; exit 0 ;;\n"
                               "  https:*) exit 4 ;;\n"
                               "  *) exit 3 ;;\n"
                               "esac\n", false, false, "\n");
    launching.setExecutePermission (true);

    XdgOpener opener (launching.getFullPathName());
    juce::StringArray failed;
    opener.onOpenFailed = [&failed] (const juce::String& pathOrLink) { failed.add (pathOrLink); };
    // Failures arrive through the message loop, so it is run in 10 ms slices until done() holds or
    // about 10000 ms have passed; the last check is returned.
    const auto dispatchUntil = [] (const std::function<bool()>& done)
    {
        for (int waited = 0; waited < 10000 && ! done(); waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    };

    // The document's launcher has ended well before the others start.
    ASSERT_TRUE (opener.openFile (document));
    ASSERT_TRUE (dispatchUntil ([&] { return documentHandled.existsAsFile(); }));
    ASSERT_TRUE (opener.revealFolder (workspace));
    ASSERT_TRUE (opener.openUrl (juce::URL ("https://zelkaudio.example/manual")));

    ASSERT_TRUE (dispatchUntil ([&] { return failed.size() >= 2; })) << failed.joinIntoString (", ");
    // The two failures may arrive in either order. After sorting, the folder's path, which starts
    // with '/', comes before the link starting with 'h'.
    failed.sort (false);
    // Only the two failing launches are reported; the document that opened well is not.
    EXPECT_EQ (failed, juce::StringArray (workspace.getFullPathName(), "https://zelkaudio.example/manual"));
}
