/*
 * Tests the window handler and the settings-file reader against a real temporary folder. The
 * fixture builds an editor at 30,40 sized 200 x 100 and opens a handler for a base size of 786 x
 * 320 with limits from 0.4 to 4 times that. The tests then check four things: how the bounds file
 * and its sibling fixed-size file decide the opening size, how sizes are squeezed onto the screen,
 * how locking clears the owner's write bit, and how a worker thread saves resizes. Each test
 * writes its files before calling open, and resets the handler before reopening so only one
 * handler owns the files at a time.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/PluginWindowHandler.h"
#include "editor/WindowSettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hush::test;
using ZelkAudio::PluginWindowHandler;
using ZelkAudio::WindowSettingsFile;

namespace
{
    // Starts at a position and size unlike any the handler picks, so the tests can tell that the
    // handler changed only the size and kept the position.
    struct BareEditor : juce::AudioProcessorEditor
    {
        explicit BareEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setBounds (30, 40, 200, 100); }
    };

    // Members are built in declaration order. The processor comes before the editor that refers to
    // it, and the temporary file comes before the folder path taken from it.
    struct WindowHandlerFixture : ::testing::Test
    {
        HushSwayMachineAudioProcessor processor;
        BareEditor editor { processor };
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();
        // Nested below the temporary folder, so createDirectory in writeSettings has to make the
        // whole chain of folders.
        juce::File settings = folder.getChildFile ("Zelk Audio").getChildFile ("Product").getChildFile ("WindowSettings");
        juce::File fixedSize = settings.getSiblingFile ("WindowSettings_Fixed");
        // Held by pointer so a test can close the handler and open another over the same files.
        std::unique_ptr<PluginWindowHandler> handler;

        ~WindowHandlerFixture() override
        {
            // Resetting here, in the destructor body, makes sure the handler and its worker are
            // gone before the folder they write into is deleted.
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
            // The last two arguments are the smallest and largest scale. For example, 786 × 0.4 =
            // 314.4 truncates to a minimum width of 314, and 786 × 4 gives a maximum width of
            // 3144.
            handler = std::make_unique<PluginWindowHandler> (editor, settings, 786, 320, true, true, 0.4, 4.0);
            dispatchFor (20); // the deferred start-up step
            return *handler;
        }

        // True only when nobody (owner, group or others) has the write bit, not just the owner.
        bool locked() const { return (permissionBits (settings) & 0222) == 0; }

        // A size as the handler opens this editor, which has no window around it: as it is when it fits the usable
        // area of the screen, else the largest size of the base aspect within both (not below the minimum).
        static juce::Point<int> onScreen (int width, int height)
        {
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

            // With no primary display, or a size that fits both sides of the usable area, the size
            // is expected as asked.
            if (display == nullptr || (width <= display->userArea.getWidth() && height <= display->userArea.getHeight()))
                return { width, height };

            // Takes the smallest of the four ratios, raised to 0.4. For example, 3144 x 1280 on a
            // 1916 x 1051 area gives ratios 2.438, 3.284, 4 and 4; scale 2.438 yields 1916 x 780.
            const auto scale = juce::jmax (0.4, std::min ({ display->userArea.getWidth() / 786.0,
                                                            display->userArea.getHeight() / 320.0,
                                                            width / 786.0, height / 320.0 }));
            // The tiny nudge keeps a product that should be whole, such as 786 × (396 / 786), from
            // truncating one pixel short.
            return { (int) (786 * scale + 1.0e-6), (int) (320 * scale + 1.0e-6) };
        }

        juce::StringArray filesBesideTheSettings() const
        {
            juce::StringArray names;
            // Lists only the direct children of the settings folder, files and folders alike, so a
            // stray temporary file from a failed write would show up.
            for (const auto& f : settings.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.add (f.getFileName());
            // Sorted so the comparison does not depend on the order the directory lists its
            // entries in.
            names.sort (false);
            return names;
        }
    };

    // Makes every file write past its first byte fail, as a full disk does.
    struct ScopedFullDisk
    {
        // The soft file-size limit is set to one byte. Going past it raises SIGXFSZ, which would
        // end the test process by default. Ignoring the signal makes the write fail with an error
        // instead.
        ScopedFullDisk()
        {
            ::getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            // Starts from the current limits so only the soft limit changes and the hard limit
            // stays as it was.
            rlimit tiny = previous;
            tiny.rlim_cur = 1;
            ::setrlimit (RLIMIT_FSIZE, &tiny);
        }

        // Restores the limit before the signal handler, so no write can raise the signal while it
        // is still ignored but no longer expected.
        ~ScopedFullDisk()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
}

// With no settings file, opening keeps the editor's position, sets the base size, writes the
// screen bounds to a new file and starts the worker.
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

// Only the last two numbers are used, each clamped to the limits on its own. "1  2 800 400" splits
// into 1, empty, 2, 800, 400, so the width is 2 (raised to 314) and the height is 800.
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
        // Put back before each opening so the size from the previous case cannot carry over.
        editor.setBounds (30, 40, 200, 100);
        open();
        // Passed through onScreen because a small test screen may shrink sizes that the limits
        // alone allow.
        const auto size = onScreen (c.width, c.height);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, size.x, size.y)) << c.text;
        handler.reset();
    }
}

// Both the bounds file and the fixed-size file must give way to the usable area of the primary
// display.
TEST_F (WindowHandlerFixture, ARememberedSizeNeverOpensPastTheUsableScreen)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "windowed tests run with a screen";
    const auto usable = display->userArea;

    // The largest size the limits allow is larger than any test screen (3144 x 1280).
    for (const auto& text : { juce::String ("0 0 3144 1280"), "0 0 " + juce::String (usable.getWidth() + 50) + " 300" })
    {
        writeSettings (text);
        open();
        EXPECT_LE (editor.getWidth(), usable.getWidth()) << text;
        EXPECT_LE (editor.getHeight(), usable.getHeight()) << text;
        handler.reset();
    }

    fixedSize.replaceWithText ("400");
    open();
    EXPECT_LE (editor.getWidth(), usable.getWidth());
    EXPECT_LE (editor.getHeight(), usable.getHeight());
    // A fixed size shrunk to fit must keep the base aspect ratio.
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 786.0 / 320.0, 0.01) << editor.getBounds().toString();
}

// Each case is the fixture's onScreen rule with the room given directly. For "200 % on 1366 x
// 768", the ratios are 1362/786 = 1.733, 739/320 = 2.309, 2 and 2. Scale 1.733 gives a height of
// 554.5, truncated to 554.
TEST_F (WindowHandlerFixture, ASizeThatDoesNotFitShrinksToTheLargestOfTheBaseAspectThatDoes)
{
    struct Case
    {
        const char* what;
        juce::Point<int> asked, room, given;
    };

    const Case cases[] = {
        { "200 % on a large screen", { 1572, 640 }, { 1916, 1051 }, { 1572, 640 } },
        { "another aspect that fits is left alone", { 1000, 400 }, { 1916, 1051 }, { 1000, 400 } },
        { "200 % on 1366 x 768 under twm", { 1572, 640 }, { 1362, 739 }, { 1362, 554 } },
        { "400 % on 1920 x 1080 under twm", { 3144, 1280 }, { 1916, 1051 }, { 1916, 780 } },
        { "too tall for a wide screen", { 1572, 640 }, { 3000, 500 }, { 1228, 500 } },
        { "another aspect that does not fit", { 2000, 400 }, { 1362, 739 }, { 982, 400 } },
        { "never below the smallest size", { 786, 320 }, { 200, 100 }, { 314, 128 } },
        { "no screen known", { 3144, 1280 }, { 0, 0 }, { 3144, 1280 } },
        // Rooms whose width, scaled from the base width and back, lands a hair below a whole pixel count.
        { "a room 396 wide", { 3144, 1280 }, { 396, 1000 }, { 396, 161 } },
        { "a room 437 wide", { 3144, 1280 }, { 437, 1000 }, { 437, 177 } },
        { "a room 1023 wide", { 3144, 1280 }, { 1023, 1000 }, { 1023, 416 } },
        { "a room 1599 wide", { 3144, 1280 }, { 1599, 1000 }, { 1599, 650 } },
    };

    // The room is passed in, so these results do not depend on the screen the tests run on.
    auto& opened = open();

    for (const auto& c : cases)
        EXPECT_EQ (opened.sizeThatFits (c.asked.x, c.asked.y, c.room), c.given) << c.what;
}

// The reader returns the exact bytes of a regular file made only of digits, minus signs and the
// separators shown, up to largestText long. Anything else reads as no value, and empty text counts
// as accepted.
TEST_F (WindowHandlerFixture, OnlyRegularFilesOfNumbersAndSeparatorsAreRead)
{
    struct Case { const char* what; std::string bytes; bool accepted; };
    // The zero-byte case is built with an explicit length so the byte after "120" stays in the
    // string.
    const Case cases[] = {
        { "bounds", "120 80 786 320", true },
        { "old format", "1, 2, 3, 4", true },
        { "percentage", "-150", true },
        { "every separator", " 1,;2\t3\r\n4", true },
        { "empty", "", true },
        { "letters", "wide", false },
        { "malformed UTF-8", std::string ("\xc3\x28 \xe2\x82 120 80 \xf0\x28\x8c\x28 786 320 \xff\xfe\xfd 1"), false },
        { "a zero byte", std::string ("120\0 80 786 320", 15), false },
        { "too long", std::string (WindowSettingsFile::largestText + 1, '7'), false },
    };

    const auto file = folder.getChildFile ("bytes");
    folder.createDirectory();

    for (const auto& c : cases)
    {
        file.deleteFile();
        // The bytes are appended to an empty file so they reach the disk unchanged, with no text
        // conversion.
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (file.appendData (c.bytes.data(), c.bytes.size()));
        const auto read = WindowSettingsFile::read (file);
        EXPECT_EQ (read.has_value(), c.accepted) << c.what;
        if (c.accepted)
            EXPECT_EQ (*read, c.bytes) << c.what;
    }

    // Refused text reads as no numbers at all: the smallest size, as for an empty file.
    const std::string malformed ("\xc3\x28 \xe2\x82 120 80 \xf0\x28\x8c\x28 786 320 \xff\xfe\xfd 1");
    settings.getParentDirectory().createDirectory();
    ASSERT_TRUE (settings.replaceWithData (malformed.data(), malformed.size()));
    open();
    EXPECT_EQ (editor.getWidth(), 314);
    EXPECT_EQ (editor.getHeight(), 128);
    handler.reset();

    // Neither a folder nor a FIFO is read; a FIFO without a writer would block the message thread in open.
    file.deleteFile();
    // A folder with the same name must be refused.
    file.createDirectory();
    EXPECT_FALSE (WindowSettingsFile::read (file).has_value());
    file.deleteRecursively();
    // The test can only finish if read returns without opening the FIFO for a read that waits for
    // a writer.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_FALSE (WindowSettingsFile::read (file).has_value());
}

// Both settings files are FIFOs with no writer. The reader refuses both, so the editor opens at
// the smallest size, as for an empty bounds file.
TEST_F (WindowHandlerFixture, FifosInPlaceOfTheSettingsFilesDoNotHangTheEditor)
{
    settings.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (settings.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::mkfifo (fixedSize.getFullPathName().toRawUTF8(), 0644), 0);

    open();   // returns: nothing blocks on the FIFOs
    EXPECT_EQ (editor.getWidth(), 314);
    EXPECT_EQ (editor.getHeight(), 128);
}

// The comma text passes the reader, yet the handler opens at the base size and overwrites the file
// with fresh screen bounds. The same happens for a text far longer than the reader accepts.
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

// The fixed-size file holds a percentage of the base size and overrides the bounds file's 1000 x
// 400. For example, 150 gives 786 × 1.5 = 1179 by 480, and 10 falls below the minimum and rises to
// 314 x 128.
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
        const auto size = onScreen (c.width, c.height);
        EXPECT_EQ (editor.getWidth(), size.x) << c.text;
        EXPECT_EQ (editor.getHeight(), size.y) << c.text;
        handler.reset();
    }

    // A folder in its place is ignored.
    fixedSize.deleteFile();
    fixedSize.createDirectory();
    open();
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 400);
}

// Locking clears only bit 0200, so 0664 becomes 0464, and unlocking gives back exactly the mode
// that was there.
TEST_F (WindowHandlerFixture, LockingChangesOnlyTheOwnersWriteBitOfTheFileItself)
{
    open();

    for (const unsigned mode : { 0644u, 0640u, 0600u, 0664u })
    {
        setPermissionBits (settings, mode);
        handler->setPositionFileLocked (true);
        EXPECT_EQ (permissionBits (settings), mode & ~0200u) << std::oct << mode;
        handler->setPositionFileLocked (false);
        EXPECT_EQ (permissionBits (settings), mode) << std::oct << mode;
    }

    // A link in place of the bounds file: the file it points at is never changed through it.
    const auto target = folder.getChildFile ("elsewhere");
    target.replaceWithText ("0 0 800 400");
    setPermissionBits (target, 0644);
    ASSERT_TRUE (settings.deleteFile());
    // The bounds file becomes a symbolic link. Changing its mode through the path would follow the
    // link and alter the target, which the test rules out.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), settings.getFullPathName().toRawUTF8()), 0);

    handler->setPositionFileLocked (true);
    EXPECT_EQ (permissionBits (target), 0644u);
    handler->setPositionFileLocked (false);
    EXPECT_EQ (permissionBits (target), 0644u);
}

// The fixed-size file is written first so there is an old version of each file to keep.
TEST_F (WindowHandlerFixture, AFailedWriteKeepsTheOldFiles)
{
    open();
    handler->writeFixedSize (150);
    const auto bounds = settings.loadFileAsString();
    const auto before = filesBesideTheSettings();
    ASSERT_FALSE (bounds.isEmpty());

    {
        ScopedFullDisk full;
        editor.setSize (1000, 407);
        // Both writes run while every write past one byte fails, and neither may truncate a file
        // or leave a partial copy beside it.
        handler->saveBoundsNow();
        handler->writeFixedSize (175);
    }

    EXPECT_EQ (settings.loadFileAsString(), bounds);
    EXPECT_EQ (fixedSize.loadFileAsString(), "150");
    EXPECT_EQ (filesBesideTheSettings(), before) << "no temporary file is left behind";

    // Once there is room again, writes go through.
    handler->saveBoundsNow();
    EXPECT_EQ (settings.loadFileAsString(), editor.getScreenBounds().toString());
}

TEST_F (WindowHandlerFixture, ResizesAreSavedByTheWorkerAfterTheCountdown)
{
    open();
    editor.setSize (900, 400);
    // Called directly so the test does not wait for the countdown; the worker then writes on its
    // own thread while messages are dispatched.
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
    // A lock stops the worker, so a later resize passed to the timer must leave the file as it
    // was.
    EXPECT_TRUE (dispatchUntil ([&] { return ! handler->isThreadRunning(); }));

    const auto saved = settings.loadFileAsString();
    editor.setSize (1000, 407);
    handler->timerCallback();
    dispatchFor (100);
    EXPECT_EQ (settings.loadFileAsString(), saved);

    // The bits are changed behind the handler's back, so isBoundsFileWritable has to read the
    // file's current mode rather than a remembered state.
    setPermissionBits (settings, 0644);
    EXPECT_TRUE (handler->isBoundsFileWritable());
    setPermissionBits (settings, 0444);
    EXPECT_FALSE (handler->isBoundsFileWritable());
}

// Unlocking does three things: it deletes the fixed-size file, gives the owner write access back
// and starts the worker again.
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

// Unlocking straight after a lock, before the stop has finished, must still leave a running worker
// once the pending work has been dispatched.
TEST_F (WindowHandlerFixture, UnlockingWhileAStopIsPendingEndsWithTheWorkerRunning)
{
    open();
    handler->setPositionFileLocked (true);
    handler->setPositionFileLocked (false);

    dispatchFor (100);
    EXPECT_TRUE (handler->isThreadRunning());
    EXPECT_TRUE (handler->isBoundsFileWritable());
}

// A file locked before opening still sets the size, but no worker starts. An explicit
// saveBoundsNow still writes the file and leaves it locked.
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
        // Checked both right after locking and after the worker has had time to finish a save that
        // may already have been under way.
        ASSERT_TRUE (locked()) << i;
        dispatchFor (1);
        ASSERT_TRUE (locked()) << i;
        handler->setPositionFileLocked (false);
    }
}

// Each round queues a save and destroys the handler straight away, so the destructor has to stop
// the worker while it may be writing.
TEST_F (WindowHandlerFixture, DestroyingDuringASaveStopsTheWorkerFirst)
{
    // Passes by surviving: a handler deleted mid-save stops its worker before its members go (sanitizers: no race).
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
    // On a handler with no file and no worker, these calls must simply return.
    handler->saveBoundsNow();
    handler->setPositionFileLocked (true);
    handler->setPositionFileLocked (false);
}
