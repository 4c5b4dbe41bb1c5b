// Saving the sound as a preset file and loading preset files: the format, the dialogs, and what a failed save or a
// broken file must never do.

#include "PresetTestSupport.h"

#include <sys/stat.h>

using namespace hush::test;

namespace
{
    // A damaged preset in the class of one that made JUCE's XML reader loop for good: an XML declaration repeated
    // inside an attribute value and again before some text, and elements left open.
    juce::String hangingFile()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMS>\n  <PARAM id=\"noise\" value=\"1.0\"/>\n"
               "  <PARAM id=\"dark\" value=\"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\"/>\n"
               "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>x\n  <PARAM id=\"warble\" value=\"2.0\"";
    }

    // Adds two helpers to PresetFixture: one drives the save dialog as a user would, and one
    // leaves a loaded preset in the modified state that a failed operation must keep.
    class PresetFiles : public PresetFixture
    {
    protected:
        // Saves through the save dialog as a user would, answering it with chosen.
        void saveAs (const juce::File& chosen)
        {
            // The dialog is opened first and only then answered. The tests read the outcome once
            // answerSave has returned, or after runPostedWork where a step is posted.
            presets().saveCurrentStateAsPreset();
            dialogs->answerSave (chosen);
        }

        // A preset of this user's that is loaded and then changed: what a failure must leave exactly as it is.
        juce::File loadThenChange (const Values& changes)
        {
            // readPresetFile loads at once and returns a Result, so no posted work has to run. The
            // changes applied afterwards make currentPresetModified true. The returned file is
            // what every failure case checks is still current.
            const auto file = writeFile (preset ("Mine"), legacyPresetText ({ { "noise", 20 }, { "warble", 30 } }));
            EXPECT_TRUE (presets().readPresetFile (file).wasOk());
            setAll (*processor, changes);
            EXPECT_TRUE (presets().currentPresetModified);
            return file;
        }
    };
}

TEST_F (PresetFiles, SaveWritesTheFileFormatAndLoadingItBringsBackAllTwentyValues)
{
    // Gives every parameter a value of its own, so the reload at the end can only pass if each of
    // the twenty values comes back from the file.
    setAll (*processor, distinctValues);
    // With no extension typed, the file gets ".hushswaymachinepreset" appended, which is why the
    // next line looks for preset ("My Sound"). No file had that name, so no overwrite question is
    // expected.
    saveAs (presetsFolder().getChildFile ("My Sound"));   // typed without the extension

    const auto saved = preset ("My Sound");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (dialogs->overwriteQuestions.isEmpty());
    EXPECT_TRUE (dialogs->failures.isEmpty());

    const auto text = saved.loadFileAsString();
    // The saved form is an XML declaration, a blank line, and a ZelkyParamTree root whose first
    // child is PARAMS. Every line ends in CR LF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZelkyParamTree>\r\n  <PARAMS>\r\n"));
    EXPECT_TRUE (text.endsWith ("</ZelkyParamTree>\r\n"));
    // Removing every CR LF pair first means that any CR or LF still found would be a line break of
    // the wrong kind.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The root holds exactly one child, PARAMS, with one PARAM per parameter (twenty). The session
    // properties seen in the saved form of a later test are left out of a preset.
    ASSERT_EQ (xml->getNumChildElements(), 1) << "no preset bookkeeping in a preset";
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 20);

    // A successful save makes the new file current and unmodified, and adds it to the preset list
    // without a separate refresh.
    EXPECT_EQ (presets().getCurrentPresetFile(), saved);
    EXPECT_FALSE (presets().currentPresetModified);
    EXPECT_TRUE (presets().getPresetFiles().contains (saved));

    // Nothing is applied again after the save: a change made right after it stays, and marks the preset modified.
    set (*processor, "noise", 55);
    // Draining posted work here would undo the 55 if the save had posted a reapply of the saved
    // state. The checks after it prove that nothing of the kind happens.
    runPostedWork();
    EXPECT_EQ (get (*processor, "noise"), 55.0f);
    EXPECT_TRUE (presets().currentPresetModified);

    // getDefaultValue is normalised, so convertFrom0to1 turns it into the plain value that set
    // takes. This puts every parameter back to its default before the reload.
    for (const auto& [id, value] : distinctValues)
        set (*processor, id, parameter (*processor, id).convertFrom0to1 (parameter (*processor, id).getDefaultValue()));

    // false marks a load the user asked for rather than a session restore. The load is posted, so
    // runPostedWork must run before its effects can be checked.
    presets().loadCurrentStateFromPreset (saved, false);
    runPostedWork();

    expectValues (*processor, distinctValues);
    EXPECT_FALSE (presets().currentPresetModified);
}

TEST_F (PresetFiles, TheSaveDialogStartsAtTheChangedPresetOrInTheFolder)
{
    // With no preset loaded, the dialog starts in the presets folder. Answering with an empty File
    // cancels it.
    presets().saveCurrentStateAsPreset();
    EXPECT_EQ (dialogs->saveStart, presetsFolder());
    dialogs->answerSave ({});

    const auto mine = writeFile (preset ("Mine"), legacyPresetText ({ { "noise", 20 } }));
    ASSERT_TRUE (presets().readPresetFile (mine).wasOk());
    presets().saveCurrentStateAsPreset();
    // Loading a preset without changing it still starts the dialog in the folder. Only once the
    // preset is modified does the dialog start at the preset's own file, as the next block shows.
    EXPECT_EQ (dialogs->saveStart, presetsFolder()) << "an unchanged preset";
    dialogs->answerSave ({});

    set (*processor, "noise", 21);
    presets().saveCurrentStateAsPreset();
    EXPECT_EQ (dialogs->saveStart, mine);
    dialogs->answerSave ({});

    // After three cancelled dialogs, the file on disk still holds exactly the text written to it.
    EXPECT_EQ (mine.loadFileAsString(), legacyPresetText ({ { "noise", 20 } })) << "a cancelled dialog writes nothing";
}

TEST_F (PresetFiles, ReplacingAFileTheDialogDidNotShowIsAskedFirst)
{
    // exists means the target is on disk beforehand, asked means one overwrite question is
    // expected, answer is given only when asked, and replaced means the target must end up holding
    // the new save.
    struct Case
    {
        const char* what;
        const char* chosenName;
        bool exists;
        bool asked;
        std::optional<bool> answer;
        bool replaced;
    };

    // The dialog's own warning only covers a name it showed. A name typed without the extension
    // gets one appended, which can hit an existing file the dialog never saw, so the code asks
    // first. The extension check ignores case, so "Song.HUSHSWAYMACHINEPRESET" is saved as it
    // stands, with nothing appended and no question.
    const Case cases[] = {
        { "typed without the extension, declined", "Song", true, true, false, false },
        { "typed without the extension, agreed", "Song", true, true, true, true },
        { "chosen with the extension: the dialog itself warned", "Song.hushswaymachinepreset", true, false, {}, true },
        { "extension in capitals counts as the extension", "Song.HUSHSWAYMACHINEPRESET", false, false, {}, true },
        { "a new name", "Song", false, false, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs->overwriteQuestions.clear();

        const auto chosen = presetsFolder().getChildFile (c.chosenName);
        // The target is the chosen file when its name already ends in the extension, in any case.
        // Otherwise it is the name with the extension appended, which is preset ("Song").
        const auto target = chosen.getFileName().endsWithIgnoreCase (".hushswaymachinepreset") ? chosen : preset ("Song");
        const auto old = legacyPresetText ({ { "noise", 1 } });

        // Deleting first means each case starts from its own exists flag, whatever the case before
        // it left behind.
        target.deleteFile();
        if (c.exists)
            writeFile (target, old);

        set (*processor, "noise", 77);
        saveAs (chosen);

        // *c.answer is dereferenced only inside the asked branch, where each such case sets it.
        EXPECT_EQ (dialogs->overwriteQuestions.size(), c.asked ? 1 : 0);
        if (c.asked)
        {
            EXPECT_EQ (dialogs->overwriteQuestions.getFirst(), target);
            dialogs->answerOverwrite (*c.answer);
        }

        if (c.replaced)
        {
            EXPECT_TRUE (target.loadFileAsString().contains ("<ZelkyParamTree>"));
            EXPECT_EQ (presets().getCurrentPresetFile(), target);
        }
        else
        {
            // A declined replace leaves the old file as it was, keeps the earlier preset current
            // and keeps the unsaved change marked.
            EXPECT_EQ (target.loadFileAsString(), old);
            EXPECT_NE (presets().getCurrentPresetFile(), target);
            EXPECT_TRUE (presets().currentPresetModified);
        }
    }
}

TEST_F (PresetFiles, AFailedSaveIsReportedAndLosesNothing)
{
    // A name the file system takes, but not with the temporary file's longer name beside it.
    const auto longName = juce::String::repeatedString ("x", 250 - juce::String (".hushswaymachinepreset").length());

    struct Case
    {
        const char* what;
        juce::String chosen;
        bool existingFile;
    };

    // longName holds 250 minus the extension's 22 characters, so 228 x's, and the full name is 250
    // characters. The name itself is accepted, but the longer temporary name written beside it,
    // which the "*_temp*" check below looks for, is not. The other two cases fail because the
    // parent folder is missing and because the target is a directory.
    const Case cases[] = {
        { "overwriting an existing preset", longName + ".hushswaymachinepreset", true },
        { "into a folder that does not exist", "Missing Folder/Sound.hushswaymachinepreset", false },
        { "onto a folder", "Folder.hushswaymachinepreset", false },
    };

    // A directory with a preset's name, so the third case tries to save onto a folder.
    presetsFolder().getChildFile ("Folder.hushswaymachinepreset").createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto target = presetsFolder().getChildFile (c.chosen);
        const auto old = legacyPresetText ({ { "noise", 3 } });

        if (c.existingFile)
        {
            // Written in place: JUCE's own replacing goes through a longer temporary name too.
            juce::FileOutputStream out (target);
            ASSERT_TRUE (out.openedOk());
            out << old;
        }

        // Each case starts from Mine, loaded and then changed in noise and volume. That gives a
        // failed save an unsaved sound and a current preset to leave alone.
        const auto current = loadThenChange ({ { "noise", 66 }, { "volume", -4 } });
        const auto before = stateOf (*processor);
        // Cleared so that the count checked below comes from this case alone.
        dialogs->failures.clear();

        saveAs (target);
        runPostedWork();

        // Exactly one failure is reported. stateOf compares the whole processor state, so any
        // value touched by the failed save would show here.
        EXPECT_EQ (dialogs->failures.size(), 1);
        EXPECT_EQ (stateOf (*processor), before) << "the unsaved sound is still playing";
        EXPECT_EQ (presets().getCurrentPresetFile(), current);
        EXPECT_TRUE (presets().currentPresetModified);

        // Only the overwrite case had a file on disk to begin with, and it must still hold its old
        // text.
        if (c.existingFile)
            EXPECT_EQ (target.loadFileAsString(), old);

        // No temporary file is left behind.
        EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
    }
}

TEST_F (PresetFiles, ANameOfSpacesOnlySavesNothingAndOpensTheDialogAgainWhereTheUserWas)
{
    // The answer is given inside the sub-folder Mine, and the reopened dialog must start there
    // rather than at the current preset.
    const auto folder = presetsFolder().getChildFile ("Mine");
    folder.createDirectory();
    const auto current = loadThenChange ({ { "noise", 66 } });

    // Each name is only whitespace, one of them apart from the extension, and each is turned away
    // without a failure message.
    for (const auto* name : { "   ", " ", "   .hushswaymachinepreset", "\t \t" })
    {
        SCOPED_TRACE ("\"" + juce::String (name) + "\"");
        presets().saveCurrentStateAsPreset();
        // Remembered so the check below proves exactly one more save dialog opened in reply to the
        // blank answer.
        const auto opened = dialogs->saveDialogs;
        dialogs->answerSave (folder.getChildFile (name));
        runPostedWork();

        EXPECT_EQ (dialogs->saveDialogs, opened + 1) << "the dialog opens again";
        EXPECT_EQ (dialogs->saveStart, folder);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing is written";
        EXPECT_TRUE (dialogs->failures.isEmpty());
        EXPECT_EQ (presets().getCurrentPresetFile(), current);
        EXPECT_TRUE (presets().currentPresetModified);
    }

    // A name with spaces around it is a name.
    dialogs->answerSave (folder.getChildFile (" Pad "));
    // Spaces around a real name are kept in the file name, and the extension goes after the
    // trailing space.
    EXPECT_TRUE (folder.getChildFile (" Pad .hushswaymachinepreset").existsAsFile());
}

TEST_F (PresetFiles, AnAlertsTextIsBrokenOnlyWhereALineWouldBeTooWide)
{
    // One fixed font, so each width check compares strings measured the same way as the wrapping.
    const juce::Font font (15.0f);
    const auto longName = juce::String::repeatedString ("a", 300);

    struct Case
    {
        const char* what;
        juce::String text;
        float width;
        bool broken;
    };

    // The 300-character name has no space in it and cannot fit 500, so it must be broken inside
    // the name. The sentence case needs breaks at spaces, and the last case has runs of spaces
    // within a narrow width.
    const Case cases[] = {
        { "lines that fit", "\"Pad.hushswaymachinepreset\" could not be saved.\n\nThe sound is unchanged.", 600.0f, false },
        { "a name longer than a line", "\"" + longName + ".hushswaymachinepreset\" could not be saved. File name too long", 500.0f, true },
        { "a sentence longer than a line", "The sound and any existing file are unchanged, whatever the dialog said.", 150.0f, true },
        { "spaces in a name", "\"Two  spaces   and more\" could not be saved.", 80.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // wrapText is static on PresetFileDialogs, so it is tested without opening an alert.
        const auto wrapped = ZelkPresetMenu::PresetFileDialogs::wrapText (c.text, font, c.width);

        // Every character stays; only line breaks come in, and only where needed.
        EXPECT_EQ (wrapped.removeCharacters ("\n"), c.text.removeCharacters ("\n"));
        // The output differs from the input exactly when some line had to be broken.
        EXPECT_EQ (wrapped != c.text, c.broken) << wrapped;

        // Trailing spaces are trimmed before measuring, because a break made at a space may leave
        // them at the end of a line.
        for (const auto& line : juce::StringArray::fromLines (wrapped))
            EXPECT_LE (font.getStringWidthFloat (line.trimEnd()), c.width) << line;
    }
}

TEST_F (PresetFiles, LegacyAndSavedFormsLoadAndBecomeCurrent)
{
    // Other has saturate at 99. The saved-form case names it as the current preset, so a saturate
    // still at 0 afterwards proves that name is not followed.
    const auto other = writeFile (preset ("Other"), legacyPresetText ({ { "saturate", 99 } }));

    // The forms are the legacy PARAMS root with either line ending, the saved ZelkyParamTree form
    // with session properties, and one with an extra element nested as deep as the reader accepts.
    // That depth is six a elements inside Extra, one less than the case refused in the next test.
    const std::pair<const char*, juce::String> cases[] = {
        { "factory form, LF", legacyPresetText ({ { "noise", 11 }, { "volume", -2.5f } }) },
        { "factory form, CR LF", legacyPresetText ({ { "noise", 11 }, { "volume", -2.5f } }, "\r\n") },
        { "saved form naming another preset, which is ignored",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZelkyParamTree>\r\n"
          "  <ZelkyProperties currentlySelectedPreset=\"" + other.getFullPathName() + "\" currentlySelectedPresetModified=\"1\"/>\r\n"
          "  <PARAMS>\r\n    <PARAM id=\"noise\" value=\"11.0\"/>\r\n    <PARAM id=\"volume\" value=\"-2.5\"/>\r\n  </PARAMS>\r\n"
          "</ZelkyParamTree>\r\n" },
        { "saved form with a part nested as deep as the reader goes, which is ignored",
          "<ZelkyParamTree><Extra>" + juce::String::repeatedString ("<a>", 6) + juce::String::repeatedString ("</a>", 6)
          + "</Extra><PARAMS><PARAM id=\"noise\" value=\"11\"/><PARAM id=\"volume\" value=\"-2.5\"/></PARAMS></ZelkyParamTree>" },
    };

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        // Reset before each case, so every case must set noise itself and leave saturate at 0.
        set (*processor, "noise", 0);
        set (*processor, "saturate", 0);

        const auto file = writeFile (preset ("Legacy"), text);
        presets().loadCurrentStateFromPreset (file, false);
        runPostedWork();

        // saturate at 0 shows that nothing beyond the file's own values was applied.
        expectValues (*processor, { { "noise", 11 }, { "volume", -2.5f }, { "saturate", 0 } });
        // A good load makes the file current and unmodified, and reports nothing.
        EXPECT_EQ (presets().getCurrentPresetFile(), file);
        EXPECT_FALSE (presets().currentPresetModified);
        EXPECT_TRUE (dialogs->failures.isEmpty());
    }
}

TEST_F (PresetFiles, AFileThatIsNoPresetChangesNothingAndSaysWhy)
{
    const auto valid = legacyPresetText ({ { "noise", 90 } });

    // Entity a is ten characters. Each of b to j is ten references to the level before it, so nine
    // tenfold levels make &j; stand for 10^10 characters.
    juce::String laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE PARAMS [\n <!ENTITY a \"aaaaaaaaaa\">\n";
    // level - 1 is the letter before the current one, so b refers to a, c to b, and so on up to j.
    for (char level = 'b'; level <= 'j'; ++level)
        laughs << " <!ENTITY " << level << " \"" << juce::String::repeatedString (juce::String ("&") + (char) (level - 1) + ";", 10) << "\">\n";
    laughs << "]>\n<PARAMS><PARAM id=\"noise\" value=\"&j;\"/></PARAMS>\n";

    // 4096 bytes from a Random with the fixed seed 7, so the same bytes are written on every run.
    juce::MemoryBlock garbage;
    juce::Random random (7);
    for (int i = 0; i < 4096; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        garbage.append (&byte, 1);
    }

    // 65 empty attributes, a0 to a64, on PARAMS, around a PARAM that would otherwise load. Only
    // the attribute count can cause the refusal.
    juce::String manyAttributes = "<PARAMS";
    for (int i = 0; i < 65; ++i)
        manyAttributes << " a" << i << "=\"\"";
    manyAttributes << "><PARAM id=\"noise\" value=\"90\"/></PARAMS>";

    // Each text must be refused, either by the reader or by the checks on what it read. They cover
    // non-XML text, the wrong root or children, no values, entity expansion, deep or hidden
    // nesting, sheer size, an overflowing exponent, the reader's depth, element and attribute
    // limits, and a value given twice.
    const std::pair<const char*, juce::String> texts[] = {
        { "empty", "" },
        { "plain text", "just a few words" },
        { "cut off", valid.substring (0, valid.length() / 2) },
        { "another kind of document", "<?xml version=\"1.0\"?>\n<html><body>hello</body></html>\n" },
        { "another root holding parameter values", "<Settings><PARAM id=\"noise\" value=\"90\"/></Settings>" },
        { "a session without values", "<ZelkyParamTree><ZelkyProperties currentlySelectedPreset=\"\"/></ZelkyParamTree>" },
        { "values that are not PARAMs", "<PARAMS><Script src=\"x\"/><PARAM id=\"noise\" value=\"90\"/></PARAMS>" },
        { "nested values", "<PARAMS><PARAM id=\"noise\" value=\"90\"><PARAM id=\"dark\" value=\"1\"/></PARAM></PARAMS>" },
        { "no values at all", "<PARAMS/>" },
        { "entities that expand without end", laughs },
        { "nesting deep enough to exhaust the stack",
          "<PARAMS>" + juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000) + "</PARAMS>" },
        { "far too large", valid + "<!--" + juce::String::repeatedString (" ", 1100 * 1000) + "-->" },
        { "a declaration inside a value and text after another: JUCE's reader loops on it", hangingFile() },
        { "deep nesting hidden behind a quote in a comment inside a start tag",
          "<PARAMS <!--\"-->>" + juce::String::repeatedString ("<a>", 50000) },
        { "many elements hidden behind a quote in a processing instruction inside a start tag",
          "<PARAMS <?x \"?>>" + juce::String::repeatedString ("<a/>", 200000) + "</PARAMS>" },
        { "a number whose exponent overflows JUCE's conversion", "<PARAMS><PARAM id=\"noise\" value=\"1e0006148914691\"/></PARAMS>" },
        // The reader's own limits, each shown where nothing after it would refuse the file.
        { "nesting one level deeper than the reader goes, in a part the restore ignores",
          "<ZelkyParamTree><Extra>" + juce::String::repeatedString ("<a>", 7) + juce::String::repeatedString ("</a>", 7)
          + "</Extra><PARAMS><PARAM id=\"noise\" value=\"90\"/></PARAMS></ZelkyParamTree>" },
        { "more elements than the reader takes, in a part the restore ignores",
          "<ZelkyParamTree><Extra>" + juce::String::repeatedString ("<a/>", 4100)
          + "</Extra><PARAMS><PARAM id=\"noise\" value=\"90\"/></PARAMS></ZelkyParamTree>" },
        { "an element with more attributes than the reader takes", manyAttributes },
        { "a value given twice", "<PARAMS><PARAM id=\"noise\" value=\"90.0\" value=\"1.0\"/></PARAMS>" },
        { "a value given twice, once in base64",
          "<PARAMS><PARAM id=\"noise\" value=\"90.0\" base64:value=\"" + juce::MemoryBlock ("x", 1).toBase64Encoding() + "\"/></PARAMS>" },
    };

    // One preset is loaded and changed. Every bad file below must leave this state, this current
    // file and the modified flag exactly as they are.
    const auto current = loadThenChange ({ { "volume", -4 } });
    const auto before = stateOf (*processor);

    auto expectNothingChanged = [&]
    {
        EXPECT_EQ (stateOf (*processor), before);
        EXPECT_EQ (presets().getCurrentPresetFile(), current);
        EXPECT_TRUE (presets().currentPresetModified);
    };

    // Each text is written as a preset named "Bad " plus its description, which SCOPED_TRACE then
    // shows through the file name.
    juce::Array<juce::File> files;
    for (const auto& [what, text] : texts)
        files.add (writeFile (preset (juce::String ("Bad ") + what), text));

    // Written as raw data, since the random bytes need not form valid text for a String.
    files.add (preset ("Bad binary garbage"));
    ASSERT_TRUE (files.getLast().replaceWithData (garbage.getData(), garbage.getSize()));

    // A directory carrying a preset's name and extension.
    files.add (preset ("Bad folder"));
    files.getLast().createDirectory();

    files.add (preset ("Bad pipe"));
    // mkfifo returns 0 on success. Mode 0600 lets only the owner read and write.
    ASSERT_EQ (::mkfifo (files.getLast().getFullPathName().toRawUTF8(), 0600), 0);   // reading one would block forever

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        dialogs->failures.clear();

        // true means a session restore, which runs at once without posted work. It must refuse
        // silently: no failure shown and no dialog.
        presets().loadCurrentStateFromPreset (file, true);
        expectNothingChanged();
        EXPECT_TRUE (dialogs->failures.isEmpty()) << "a session restore has nobody to tell";

        // The same file loaded on the user's behalf is posted and must report exactly one failure.
        // The load dialog never opens, because the file exists even when it is not a preset.
        presets().loadCurrentStateFromPreset (file, false);
        runPostedWork();
        expectNothingChanged();
        EXPECT_EQ (dialogs->failures.size(), 1);
        EXPECT_EQ (dialogs->loadDialogs, 0);
    }

    // What is left is a state a host can save and restore.
    HushSwayMachineAudioProcessor restored;
    // The state left after every refusal must round-trip through a fresh processor byte for byte.
    const auto saved = stateOf (*processor);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (restored), saved);
}

TEST_F (PresetFiles, TheFileThatHungTheReaderComesBackWithAClearError)
{
    const auto file = writeFile (preset ("Hanging"), hangingFile());

    // readPresetFile returns its Result directly, so the message can be checked without posted
    // work.
    const auto result = presets().readPresetFile (file);

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("It is not a readable XML document (line 5: ")) << result.getErrorMessage();
    // The fixture starts with no current preset, and the failed read must not make this file
    // current.
    EXPECT_EQ (presets().getCurrentPresetFile(), juce::File());
}

TEST_F (PresetFiles, AMissingFileOpensTheLoadDialogWhoseChoiceIsLoaded)
{
    const auto picked = writeFile (preset ("Picked"), legacyPresetText ({ { "noise", 44 } }));

    // A session restore of a missing file neither opens a dialog nor reports anything.
    presets().loadCurrentStateFromPreset (preset ("Gone"), true);
    EXPECT_EQ (dialogs->loadDialogs, 0) << "a session restore opens no dialog";

    // A user's load of a missing file opens the load dialog, starting in the presets folder.
    presets().loadCurrentStateFromPreset (preset ("Gone"), false);
    runPostedWork();
    ASSERT_EQ (dialogs->loadDialogs, 1);
    EXPECT_EQ (dialogs->loadStart, presetsFolder());

    // Cancelling leaves no preset current.
    dialogs->answerLoad ({});
    EXPECT_EQ (presets().getCurrentPresetFile(), juce::File()) << "cancelled";

    // An empty File is handled like a missing one. The file picked in the dialog is loaded as soon
    // as answerLoad returns, so its value can be read without running posted work again.
    presets().loadCurrentStateFromPreset ({}, false);
    runPostedWork();
    ASSERT_EQ (dialogs->loadDialogs, 2);
    dialogs->answerLoad (picked);

    EXPECT_EQ (get (*processor, "noise"), 44.0f);
    EXPECT_EQ (presets().getCurrentPresetFile(), picked);
}

TEST_F (PresetFiles, APostedLoadOutlivingTheProcessorDoesNothing)
{
    // Passes by surviving: posted loads that run after the processor is gone leave it alone (sanitizers: no use-after-free).
    const auto file = writeFile (preset ("Late"), legacyPresetText ({ { "noise", 44 } }));
    // Two loads are posted and still pending: one of a real file, and one of an empty File that
    // would open the load dialog.
    presets().loadCurrentStateFromPreset (file, false);
    presets().loadCurrentStateFromPreset ({}, false);

    // The processor is destroyed before either posted load runs.
    processor.reset();
    runPostedWork();
}
