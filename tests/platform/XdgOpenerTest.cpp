#include "platform/XdgOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using ZelkAudio::XdgOpener;

namespace
{
    // A stand-in launcher that writes each argument it receives on its own line.
    struct LauncherFixture : ::testing::Test
    {
        juce::TemporaryFile folder;
        juce::File launcher, record, workspace;

        LauncherFixture()
        {
            workspace = folder.getFile();
            workspace.createDirectory();
            record = workspace.getChildFile ("arguments.txt");
            launcher = workspace.getChildFile ("launcher");
            launcher.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
            launcher.setExecutePermission (true);
        }

        ~LauncherFixture() override { workspace.deleteRecursively(); }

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
    const auto document = workspace.getChildFile ("it's a \"manual\" $(touch pwned) `touch pwned2`.pdf");
    ASSERT_TRUE (document.create());

    XdgOpener opener (launcher.getFullPathName());
    ASSERT_TRUE (opener.openFile (document));

    EXPECT_EQ (waitForArguments(), document.getFullPathName() + "\n");
    EXPECT_FALSE (workspace.getChildFile ("pwned").exists());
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
    EXPECT_FALSE (record.exists()) << "nothing may be launched for what does not exist";

    ASSERT_TRUE (opener.revealFolder (file));
    EXPECT_EQ (waitForArguments(), workspace.getFullPathName() + "\n");
}

TEST_F (LauncherFixture, OnlyWebAndMailLinksAreOpened)
{
    struct Case
    {
        const char* link;
        bool opened;
    };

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

    const char* previousPath = std::getenv ("PATH");
    const std::string keptPath = previousPath != nullptr ? previousPath : "";
    ::setenv ("PATH", (workspace.getFullPathName() + ":" + keptPath).toRawUTF8(), 1);

    struct Case
    {
        juce::String launcher;
        bool opens;
    };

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
