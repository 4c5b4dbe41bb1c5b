/*
 * Tests the clickable logo that writes its embedded manual to disk and opens it. The manual goes
 * to `Manual.pdf` in a product folder under a company folder in the user application data
 * directory. A fake system opener records what would be opened, or simulates failures. Failures
 * reach the user through `onFailure` and reach the log with the path involved. Further tests cover
 * click handling, the drawable shown for each state, and weak references.
 */
#include "MouseEvents.h"
#include "tests/platform/FakeSystemOpener.h"
#include "support/CapturingLogger.h"

#include "controls/PluginLogo.h"

#include <gtest/gtest.h>

using namespace hush::test;

namespace
{
    // A 10 x 10 square in one colour, so the logo's centre pixel shows which state drawable was
    // painted.
    std::unique_ptr<juce::Drawable> filled (juce::Colour colour)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        drawable->setPath (path);
        drawable->setFill (colour);
        return drawable;
    }

    // Three distinct opaque greys, so a single pixel identifies the state.
    const juce::Colour normalLook (0xff101010), hoverLook (0xff202020), pressedLook (0xff303030);

    // A logo with a small stand-in manual, writing under its own company folder in the test home.
    struct LogoFixture : ::testing::Test
    {
        // The drawables are passed in normal, hover, pressed order.
        PluginLogo logo { filled (normalLook), filled (hoverLook), filled (pressedLook) };
        // A non-owning pointer kept after ownership moves into the logo. It stays valid only while
        // the logo lives.
        FakeSystemOpener* opener = nullptr;
        juce::MemoryBlock manual;
        juce::File companyFolder;

        LogoFixture()
        {
            auto fake = std::make_unique<FakeSystemOpener>();
            opener = fake.get();
            logo.setSystemOpener (std::move (fake));

            // A fixed seed gives the same 100000 bytes every run. Random content makes any
            // truncated or stale file differ from the expected data.
            juce::Random random (7);
            manual.setSize (100000);
            for (size_t i = 0; i < manual.getSize(); ++i)
                manual[i] = (char) random.nextInt (256);

            // The logo reads directly from this block, so nothing is copied until it writes the
            // file.
            logo.manualData = manual.getData();
            logo.manualDataSize = (int) manual.getSize();
            // A random company name keeps each fixture's folder separate inside the real user data
            // directory. The destructor deletes that folder.
            logo.companyName = "Zelk Audio Test " + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
            logo.productName = "Hush - Sway Machine";
            companyFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile (logo.companyName);

            logo.setBounds (0, 0, 100, 40);
        }

        ~LogoFixture() override { companyFolder.deleteRecursively(); }

        juce::MemoryBlock writtenManual() const
        {
            juce::MemoryBlock contents;
            // If the file cannot be read, the returned block stays empty and so cannot match the
            // manual.
            logo.getManualFile().loadFileAsData (contents);
            return contents;
        }
    };
}

TEST_F (LogoFixture, TheManualIsWrittenWholeAndReplacedOnEveryOpening)
{
    const auto target = companyFolder.getChildFile ("Hush - Sway Machine").getChildFile ("Manual.pdf");
    ASSERT_EQ (logo.getManualFile(), target);

    // An older, longer file in its place must be replaced, not appended to or left with a tail.
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    // 20000 copies of an 11-character phrase make 220000 bytes, more than twice the manual. Any
    // write that does not truncate would leave a tail.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old manual ", 20000)));

    // Each opening must rewrite the file and hand the same path to the opener again.
    for (int opening = 1; opening <= 2; ++opening)
    {
        SCOPED_TRACE (opening);
        const auto result = logo.openManual();
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (writtenManual(), manual);
        ASSERT_EQ (opener->openedFiles.size(), (size_t) opening);
        EXPECT_EQ (opener->openedFiles.back(), target);
    }

    // A non-recursive listing of the product folder must find only `Manual.pdf`.
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file is left behind";
}

TEST_F (LogoFixture, AManualThatCannotBeWrittenIsReportedAndNotOpened)
{
    struct Case
    {
        const char* what;
        std::function<void()> obstruct;
    };

    // Case one puts a plain file where the product folder belongs, so the folder cannot be
    // created. Case two puts a non-empty folder at the manual's path, so the file cannot be
    // written there.
    const Case cases[] = {
        { "a file where the product folder belongs",
          [this] { companyFolder.getChildFile ("Hush - Sway Machine").create(); } },
        { "a folder with contents where the manual belongs",
          [this] { companyFolder.getChildFile ("Hush - Sway Machine/Manual.pdf/notes.txt").create(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty company folder.
        companyFolder.deleteRecursively();
        ASSERT_TRUE (companyFolder.createDirectory());
        c.obstruct();

        EXPECT_TRUE (logo.openManual().failed());
        // A failed write must never reach the opener.
        EXPECT_TRUE (opener->openedFiles.empty());
    }
}

TEST_F (LogoFixture, AManualThatCannotBeOpenedIsReportedToTheUserAndInTheLogWithItsPath)
{
    struct Case
    {
        const char* what;
        std::function<void()> obstruct;
        juce::File named;
    };

    const auto productFolder = companyFolder.getChildFile ("Hush - Sway Machine");
    // The three ways opening can fail: the opener refuses, the product folder is blocked (the
    // reported path is then that folder rather than the manual), or the opener accepts and then
    // reports failure through `onOpenFailed`.
    const Case cases[] = {
        { "no desktop opener", [this] { opener->succeeds = false; }, logo.getManualFile() },
        { "a file where the product folder belongs", [productFolder] { productFolder.create(); }, productFolder },
        { "a desktop that gives up on it after it was handed over",
          [this] { opener->afterOpening = [this] (const juce::String& path) { opener->onOpenFailed (path); }; },
          logo.getManualFile() },
    };

    juce::StringArray told;
    logo.onFailure = [&told] (const juce::String& title, const juce::String& message) { told.add (title + ": " + message); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        companyFolder.deleteRecursively();
        ASSERT_TRUE (companyFolder.createDirectory());
        // Cases change the opener's behaviour, so it is reset before each one.
        opener->succeeds = true;
        opener->afterOpening = nullptr;
        told.clear();
        c.obstruct();

        // Through a click, as the user reaches it.
        CapturingLogger log;
        // A left-button press and release inside the 100 x 40 bounds, the path a real click takes.
        logo.mouseDown (mouseEvent (logo, { 50.0f, 20.0f }, leftButton));
        logo.mouseUp (mouseEvent (logo, { 50.0f, 20.0f }, leftButton));

        ASSERT_EQ (log.messages.size(), 1) << log.messages.joinIntoString ("\n");
        EXPECT_TRUE (log.messages[0].contains (c.named.getFullPathName())) << log.messages[0];
        ASSERT_EQ (told.size(), 1);
        // `onFailure` gets the title and the message, joined here with ": ".
        EXPECT_TRUE (told[0].startsWith ("Manual Not Opened: ")) << told[0];
        EXPECT_TRUE (told[0].contains (c.named.getFullPathName())) << told[0];
    }

    opener->afterOpening = nullptr;
    told.clear();

    // With the folder gone and the opener working, the logo must create the folders again and
    // report nothing.
    companyFolder.deleteRecursively();
    opener->succeeds = true;
    CapturingLogger quiet;
    EXPECT_TRUE (logo.openManual().wasOk());
    EXPECT_TRUE (quiet.messages.isEmpty()) << "a manual that opens is not reported";
    EXPECT_TRUE (told.isEmpty());
}

TEST_F (LogoFixture, WithoutManualDataNothingHappens)
{
    // With no manual data, opening succeeds without touching the disk or the opener.
    logo.manualData = nullptr;
    logo.manualDataSize = 0;

    EXPECT_TRUE (logo.openManual().wasOk());
    EXPECT_FALSE (companyFolder.exists());
    EXPECT_TRUE (opener->openedFiles.empty());
}

TEST_F (LogoFixture, AClickOpensTheManualUnlessItEndsOutsideOrAHandlerIsSet)
{
    logo.mouseDown (mouseEvent (logo, { 50.0f, 20.0f }, leftButton));
    EXPECT_TRUE (logo.pressed.load());
    // x = 150 is outside the 100-pixel width. The press flag still clears, but nothing opens.
    logo.mouseUp (mouseEvent (logo, { 150.0f, 20.0f }, leftButton));
    EXPECT_FALSE (logo.pressed.load());
    EXPECT_TRUE (opener->openedFiles.empty()) << "released outside";

    logo.mouseDown (mouseEvent (logo, { 50.0f, 20.0f }, leftButton));
    logo.mouseUp (mouseEvent (logo, { 50.0f, 20.0f }, leftButton));
    EXPECT_EQ (opener->openedFiles.size(), 1u);

    int clicks = 0;
    // Once `onClick` is set, a click calls it instead of opening the manual. The right button is
    // accepted here too.
    logo.onClick = [&clicks] { ++clicks; };
    logo.mouseDown (mouseEvent (logo, { 50.0f, 20.0f }, rightButton));
    logo.mouseUp (mouseEvent (logo, { 50.0f, 20.0f }, rightButton));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (opener->openedFiles.size(), 1u);
}

TEST_F (LogoFixture, DrawsTheLookOfItsStateAndForgetsItsWeakReferences)
{
    // (50, 20) is the centre of the 100 x 40 logo.
    const auto centre = [this] { return logo.createComponentSnapshot (logo.getLocalBounds()).getPixelAt (50, 20); };

    EXPECT_EQ (centre(), normalLook);
    logo.mouseEnter (mouseEvent (logo, { 50.0f, 20.0f }));
    EXPECT_EQ (centre(), hoverLook);
    logo.mouseDown (mouseEvent (logo, { 50.0f, 20.0f }, leftButton));
    EXPECT_EQ (centre(), pressedLook);

    // Null drawables are accepted. The weak reference must read null once the logo is destroyed.
    auto owned = std::make_unique<PluginLogo> (nullptr, nullptr, nullptr);
    juce::WeakReference<PluginLogo> weak (owned.get());
    EXPECT_EQ (weak.get(), owned.get());
    owned.reset();
    EXPECT_EQ (weak.get(), nullptr);
}
