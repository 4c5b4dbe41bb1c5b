#include "tests/editor/EditorTestSupport.h"

#include "editor/PluginWindowHandler.h"

#include <gtest/gtest.h>

using namespace hush::test;
using ZelkAudio::PluginWindowHandler;

namespace
{
    struct BareEditor : juce::AudioProcessorEditor
    {
        explicit BareEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setBounds (30, 40, 200, 100); }
    };

    struct WindowHandlerFixture : ::testing::Test
    {
        HushSwayMachineAudioProcessor processor;
        BareEditor editor { processor };
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();
        juce::File settings = folder.getChildFile ("Zelk Audio").getChildFile ("Product").getChildFile ("WindowSettings");
        juce::File fixedSize = settings.getSiblingFile ("WindowSettings_Fixed");
        std::unique_ptr<PluginWindowHandler> handler;

        ~WindowHandlerFixture() override
        {
            handler.reset();
            folder.deleteRecursively();
        }

        void writeSettings (const juce::String& text)
        {
            settings.getParentDirectory().createDirectory();
            settings.replaceWithText (text);
        }

        PluginWindowHandler& open()
        {
            handler = std::make_unique<PluginWindowHandler> (editor, settings, 786, 320, true, true, 0.4, 4.0);
            dispatchFor (20); // the deferred start-up step
            return *handler;
        }

        bool locked() const { return (permissionBits (settings) & 0222) == 0; }
    };
}

TEST_F (WindowHandlerFixture, FirstOpeningCreatesTheFileAndOpensAtTheBaseSizeInPlace)
{
    open();

    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, 786, 320));
    EXPECT_EQ (settings.loadFileAsString(), editor.getScreenBounds().toString());
    EXPECT_TRUE (handler->isThreadRunning());
    EXPECT_EQ (handler->getThreadName(), "ZelkPluginWindowHandlerWorker");

    // Limits from 0.4 to 4 times the base size, with its aspect ratio.
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 314);
    EXPECT_EQ (constrainer->getMinimumHeight(), 128);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3144);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1280);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 786.0 / 320.0);
}

TEST_F (WindowHandlerFixture, TheBoundsFileGivesTheSizeClampedAndNeverThePosition)
{
    struct Case { const char* text; int width, height; };

    const Case cases[] = {
        { "10 20 5000 100", 3144, 128 },
        { "10 20 1000 400", 1000, 400 },  // another aspect ratio is kept
        { "1  2 800 400", 314, 800 },     // the empty field shifts the rest
        { " \t5 6 900 500", 900, 500 },   // leading white space is skipped
        { "", 314, 128 },
        { "wide and tall", 314, 128 },
        { "0 0 -900 99999999999", 314, 1280 },
    };

    for (const auto& c : cases)
    {
        writeSettings (c.text);
        editor.setBounds (30, 40, 200, 100);
        open();
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height)) << c.text;
        handler.reset();
    }
}

TEST_F (WindowHandlerFixture, OldCommaFormatAndOversizedFilesAreReplacedAtTheBaseSize)
{
    for (const auto& text : { juce::String ("10, 20, 1000, 400"), juce::String::repeatedString ("7 ", 100000) })
    {
        writeSettings (text);
        open();
        EXPECT_EQ (editor.getWidth(), 786);
        EXPECT_EQ (editor.getHeight(), 320);
        EXPECT_EQ (settings.loadFileAsString(), editor.getScreenBounds().toString());
        handler.reset();
    }
}

TEST_F (WindowHandlerFixture, TheFixedSizeFileDecidesWhateverTheBoundsFileHolds)
{
    struct Case { const char* text; int width, height; };

    const Case cases[] = {
        { "150", 1179, 480 },
        { "10", 314, 128 },
        { "0", 314, 128 },
        { "letters", 314, 128 },
        { "-50", 314, 128 },
        { "400", 3144, 1280 },
        { "99999999999999999999", 3144, 1280 },
    };

    for (const auto& c : cases)
    {
        writeSettings ("0 0 1000 400");
        fixedSize.replaceWithText (c.text);
        open();
        EXPECT_EQ (editor.getWidth(), c.width) << c.text;
        EXPECT_EQ (editor.getHeight(), c.height) << c.text;
        handler.reset();
    }

    // A folder in its place is ignored.
    fixedSize.deleteFile();
    fixedSize.createDirectory();
    open();
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 400);
}

TEST_F (WindowHandlerFixture, ResizesAreSavedByTheWorkerAfterTheCountdown)
{
    open();
    editor.setSize (900, 400);
    handler->timerCallback();

    EXPECT_TRUE (dispatchUntil ([&] { return settings.loadFileAsString() == editor.getScreenBounds().toString(); }));
}

TEST_F (WindowHandlerFixture, LockingIsDecidedByTheOwnersWriteBitEvenForRoot)
{
    open();
    handler->setPositionFileLocked (true);

    EXPECT_EQ (permissionBits (settings) & 0222, 0u);
    // Root would still open the file for writing; the handler must call it locked all the same.
    EXPECT_FALSE (handler->isBoundsFileWritable());
    EXPECT_TRUE (dispatchUntil ([&] { return ! handler->isThreadRunning(); }));

    const auto saved = settings.loadFileAsString();
    editor.setSize (1000, 407);
    handler->timerCallback();
    dispatchFor (100);
    EXPECT_EQ (settings.loadFileAsString(), saved);

    setPermissionBits (settings, 0644);
    EXPECT_TRUE (handler->isBoundsFileWritable());
    setPermissionBits (settings, 0444);
    EXPECT_FALSE (handler->isBoundsFileWritable());
}

TEST_F (WindowHandlerFixture, UnlockingDeletesTheFixedSizeAndSavesResizesAgain)
{
    open();
    handler->setPositionFileLocked (true);
    handler->writeFixedSize (150);
    EXPECT_EQ (fixedSize.loadFileAsString(), "150");
    ASSERT_TRUE (dispatchUntil ([&] { return ! handler->isThreadRunning(); }));

    handler->setPositionFileLocked (false);
    EXPECT_FALSE (fixedSize.exists());
    EXPECT_NE (permissionBits (settings) & 0200, 0u);
    EXPECT_TRUE (handler->isThreadRunning());

    editor.setSize (1000, 407);
    handler->timerCallback();
    EXPECT_TRUE (dispatchUntil ([&] { return settings.loadFileAsString() == editor.getScreenBounds().toString(); }));
}

TEST_F (WindowHandlerFixture, UnlockingWhileAStopIsPendingEndsWithTheWorkerRunning)
{
    open();
    handler->setPositionFileLocked (true);
    handler->setPositionFileLocked (false);

    dispatchFor (100);
    EXPECT_TRUE (handler->isThreadRunning());
    EXPECT_TRUE (handler->isBoundsFileWritable());
}

TEST_F (WindowHandlerFixture, ALockedFileIsReadButNotSavedAtOpening)
{
    writeSettings ("0 0 1000 400");
    setPermissionBits (settings, 0444);
    open();

    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_FALSE (handler->isThreadRunning());

    editor.setSize (900, 300);
    handler->saveBoundsNow();
    EXPECT_EQ (settings.loadFileAsString(), editor.getScreenBounds().toString());
    EXPECT_TRUE (locked());
}

TEST_F (WindowHandlerFixture, ALockSetDuringSavesIsNeverDropped)
{
    // The worker replaces the file by renaming a new one over it, which would carry the default permissions; a
    // lock set between its check and its write must survive.
    open();

    for (int i = 0; i < 200; ++i)
    {
        editor.setSize (800 + i, 400);
        handler->timerCallback();
        handler->setPositionFileLocked (true);
        ASSERT_TRUE (locked()) << i;
        dispatchFor (1);
        ASSERT_TRUE (locked()) << i;
        handler->setPositionFileLocked (false);
    }
}

TEST_F (WindowHandlerFixture, DestroyingDuringASaveStopsTheWorkerFirst)
{
    for (int i = 0; i < 50; ++i)
    {
        open();
        editor.setSize (700 + i, 300);
        handler->timerCallback();
        handler.reset();
    }

    SUCCEED();
}

TEST_F (WindowHandlerFixture, AnUncreatableFileLeavesTheBaseSizeAndNoWorker)
{
    // A file in place of the folder makes the settings file impossible to create.
    settings.getParentDirectory().getParentDirectory().createDirectory();
    settings.getParentDirectory().replaceWithText ("in the way");
    open();

    EXPECT_FALSE (settings.existsAsFile());
    EXPECT_EQ (editor.getWidth(), 786);
    EXPECT_FALSE (handler->isThreadRunning());
    handler->saveBoundsNow();
    handler->setPositionFileLocked (true);
    handler->setPositionFileLocked (false);
}
