// The preset browser: which rows it builds from the presets folder, their order, folders opening and closing, the
// layout of the rows and what a click on a row does.

#include "PresetTestSupport.h"

#include "tests/controls/MouseEvents.h"

using namespace hush::test;
using ZelkPresetMenu::PresetBrowser::Element;

namespace
{
    class PresetBrowserRows : public PresetFixture
    {
    protected:
        PresetBrowserRows() : PresetFixture (true) {}

        ZelkPresetMenu::PresetBrowser::ElementContainer& container() { return presets().getBrowser().container; }
        juce::OwnedArray<Element>& topRows() { return container().root.children; }

        // Rebuilds the rows, as opening the browser does, and lays them out in a browser of 300 x 400.
        void rebuild()
        {
            presets().refreshPresetList();
            presets().getBrowser().setBounds (0, 0, 300, 400);
            presets().getBrowser().resized();
        }

        static juce::StringArray namesOf (const juce::OwnedArray<Element>& rows)
        {
            juce::StringArray names;
            for (auto* row : rows)
                names.add (row->displayedName() + (row->isFolder() ? "/" : ""));
            return names;
        }

        Element* rowNamed (const juce::OwnedArray<Element>& rows, const juce::String& name)
        {
            for (auto* row : rows)
                if (row->displayedName() == name)
                    return row;
            return nullptr;
        }

        // A row directly in the factory folder.
        Element* factoryRow (const juce::String& name) { return rowNamed (topRows()[0]->children, name); }

        // A point on the row's name.
        static juce::Point<float> onName (const Element& row)
        {
            return { (float) row.clickableArea().getRight() - 10.0f, 10.0f };
        }

        // The bar in an editor of its base size, with the browser open below the editor's band.
        void openInEditor (juce::Component& editor)
        {
            editor.setSize (786, 320);
            editor.setVisible (true);
            editor.addAndMakeVisible (presets());
            presets().browserTop = 29;
            presets().setBounds (217, 5, 353, 19);
            presets().showPresetBrowser (true);
        }
    };
}

TEST_F (PresetBrowserRows, FirstBuildOpensTheFactoryFolderWithItsSubFolderFirstAndClosed)
{
    // A stray Finder file and look-alikes of presets beside the factory presets.
    writeFile (presetsFolder().getChildFile ("Factory Presets/.DS_Store"), "\x00\x01");
    writeFile (presetsFolder().getChildFile ("Factory Presets/Tiny Sway 01.hushswaymachinepreset.bak"), "old");
    writeFile (presetsFolder().getChildFile ("Factory Presets/notes.txt"), "text");
    rebuild();

    ASSERT_EQ (namesOf (topRows()), juce::StringArray ({ "Factory Presets/" }));
    auto* factory = topRows()[0];
    EXPECT_TRUE (factory->expanded);

    const auto names = namesOf (factory->children);
    ASSERT_EQ (names.size(), 40);
    EXPECT_EQ (names[0], "Lo-Fi Beats/");
    EXPECT_FALSE (factory->children[0]->expanded);
    EXPECT_EQ (factory->children[0]->children.size(), 6);
    EXPECT_EQ (names[1], "Broken Radio 01");
    EXPECT_EQ (names[39], "Wide & Clean Chorus 02");

    for (const auto* stray : { ".DS_Store", "Tiny Sway 01.hushswaymachinepreset", "notes" })
        EXPECT_FALSE (names.contains (stray)) << stray;

    // The browser offers exactly what previous and next step through.
    EXPECT_EQ (presets().getPresetFiles().size(), 45);
}

TEST_F (PresetBrowserRows, SortsFoldersFirstThenNamesInNaturalOrderIgnoringCase)
{
    presetsFolder().deleteRecursively();
    for (const auto* name : { "Preset 2", "preset 10", "Preset 1" })
        writeFile (preset (name), legacyPresetText ({ { "noise", 1 } }));
    writeFile (presetsFolder().getChildFile ("Zoo/inside.HUSHSWAYMACHINEPRESET"), legacyPresetText ({ { "noise", 1 } }));
    rebuild();

    EXPECT_EQ (namesOf (topRows()), juce::StringArray ({ "Zoo/", "Preset 1", "Preset 2", "preset 10" }));
    // More than one entry at the top: nothing opens by itself.
    EXPECT_FALSE (topRows()[0]->expanded);
}

TEST_F (PresetBrowserRows, KeepsOpenFoldersOpenAcrossARebuild)
{
    // With a preset of the user's beside the factory folder, a build with nothing open opens nothing.
    writeFile (preset ("Mine"), legacyPresetText ({ { "noise", 1 } }));
    rebuild();
    auto* factory = rowNamed (topRows(), "Factory Presets");
    ASSERT_NE (factory, nullptr);
    factory->expanded = false;
    rebuild();

    factory = rowNamed (topRows(), "Factory Presets");
    EXPECT_FALSE (factory->expanded);

    factory->expanded = true;
    rowNamed (factory->children, "Lo-Fi Beats")->expanded = true;
    rebuild();

    factory = rowNamed (topRows(), "Factory Presets");
    EXPECT_TRUE (factory->expanded);
    EXPECT_TRUE (rowNamed (factory->children, "Lo-Fi Beats")->expanded);
}

TEST_F (PresetBrowserRows, LaysRowsOutTwentyPixelsHighWithRoomBelowTheLast)
{
    rebuild();
    auto* factory = topRows()[0];
    auto* subFolder = factory->children[0];

    // Factory Presets, Lo-Fi Beats and the 39 presets beside it show; the sub-folder's six do not.
    EXPECT_EQ (container().countVisibleRows(), 41);
    EXPECT_EQ (container().getHeight(), 20 * (41 + 2));
    EXPECT_EQ (factory->getBounds(), juce::Rectangle<int> (0, 0, 300, 20));
    EXPECT_EQ (subFolder->getBounds(), juce::Rectangle<int> (0, 20, 300, 20));
    EXPECT_EQ (factory->children[1]->getBounds(), juce::Rectangle<int> (0, 40, 300, 20));
    EXPECT_TRUE (subFolder->children[0]->getBounds().isEmpty());
    EXPECT_EQ (factory->depth(), 1);
    EXPECT_EQ (subFolder->children[0]->depth(), 3);

    // A click on the folder opens it and moves the rows below.
    subFolder->mouseUp (mouseEvent (*subFolder, onName (*subFolder), leftButton));
    EXPECT_TRUE (subFolder->expanded);
    EXPECT_EQ (container().getHeight(), 20 * (47 + 2));
    EXPECT_EQ (subFolder->children[0]->getBounds(), juce::Rectangle<int> (0, 40, 300, 20));
    EXPECT_EQ (factory->children[1]->getBounds(), juce::Rectangle<int> (0, 160, 300, 20));
    EXPECT_TRUE (presets().getBrowser().viewport.isVerticalScrollBarShown());
}

TEST_F (PresetBrowserRows, EveryKindOfRowDrawsItsIcon)
{
    // Rows whose names are blank, so that only an icon can put anything on them.
    const auto folder = presets().presetsFolder.getChildFile ("   ");
    ASSERT_TRUE (folder.createDirectory());
    Element folderRow (folder, &presets());
    Element presetRow (presets().presetsFolder.getChildFile ("   .hushswaymachinepreset"), &presets());

    auto drawsSomething = [] (Element& row)
    {
        row.setBounds (0, 0, 300, 20);
        juce::Image image (juce::Image::ARGB, 300, 20, true);
        {
            juce::Graphics g (image);
            row.paint (g);
        }

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 300; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                    return true;
        return false;
    };

    struct Case { const char* name; Element& row; bool expanded, hovered; };
    const Case cases[] = {
        { "closed folder", folderRow, false, false }, { "closed folder, hovered", folderRow, false, true },
        { "open folder", folderRow, true, false },    { "open folder, hovered", folderRow, true, true },
        { "preset", presetRow, false, false },        { "preset, hovered", presetRow, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.row.expanded = c.expanded;
        c.row.hovered = c.hovered;
        EXPECT_TRUE (drawsSomething (c.row));
    }
}

TEST_F (PresetBrowserRows, ALeftClickOnARowsNameLoadsItsPresetAndADoubleClickAlsoClosesTheBrowser)
{
    juce::Component editor;
    openInEditor (editor);
    auto* row = factoryRow ("Old Tape Player 01");
    ASSERT_NE (row, nullptr);
    const auto file = row->file;

    // Another button, or a release after the pointer left the row or its name, loads nothing.
    row->mouseUp (mouseEvent (*row, onName (*row), rightButton));
    row->mouseUp (mouseEvent (*row, onName (*row) + juce::Point<float> (0, 20), leftButton));
    row->mouseUp (mouseEvent (*row, { 700, 10 }, leftButton));
    runPostedWork();
    EXPECT_EQ (presets().getCurrentPresetFile(), juce::File());

    row->mouseUp (mouseEvent (*row, onName (*row), leftButton));
    runPostedWork();
    EXPECT_EQ (presets().getCurrentPresetFile(), file);
    EXPECT_EQ (get (*processor, "bright"), 57.0f);
    EXPECT_TRUE (row->isCurrentPreset());
    EXPECT_FALSE (factoryRow ("Old Tape Player 02")->isCurrentPreset());
    EXPECT_TRUE (presets().isPresetBrowserShowing());

    auto* other = factoryRow ("Dark and Rusty");
    other->mouseDoubleClick (mouseEvent (*other, onName (*other), leftButton, 2));
    runPostedWork();
    EXPECT_EQ (presets().getCurrentPresetFile(), other->file);
    EXPECT_FALSE (presets().isPresetBrowserShowing());
    editor.removeChildComponent (&presets());
}

TEST_F (PresetBrowserRows, AClickBesideTheNamesClosesTheBrowserAndKeepsTheEdits)
{
    juce::Component editor;
    openInEditor (editor);
    auto* row = factoryRow ("Broken Radio 01");
    ASSERT_NE (row, nullptr);

    const auto rowInEditor = editor.getLocalArea (row, row->getLocalBounds());
    const auto nameInEditor = editor.getLocalArea (row, row->clickableArea());
    // The row spans the editor; its icon and name take its left end, a little margin included.
    ASSERT_EQ (rowInEditor.getWidth(), 786);
    ASSERT_GT (nameInEditor.getX(), 40);
    ASSERT_LT (nameInEditor.getRight(), 220);

    struct Case
    {
        const char* what;
        juce::Point<int> at;   // in the editor
        bool loads;
    };

    const Case cases[] = {
        { "on the name", nameInEditor.getCentre(), true },
        { "on the icon", { nameInEditor.getX() + 12, rowInEditor.getCentreY() }, true },
        { "on the dimmed panel at the right", { 700, rowInEditor.getCentreY() }, false },
        { "just past the name", { nameInEditor.getRight() + 4, rowInEditor.getCentreY() }, false },
        { "left of the icon", { rowInEditor.getX() + 20, rowInEditor.getCentreY() }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Unsaved edits on another preset.
        const auto start = factoryRow ("Dark and Rusty")->file;
        ASSERT_TRUE (presets().readPresetFile (start).wasOk());
        set (*processor, "noise", 7.0f);
        ASSERT_TRUE (presets().currentPresetModified);
        if (! presets().isPresetBrowserShowing())
            presets().showPresetBrowser (true);
        row = factoryRow ("Broken Radio 01");

        // The click goes where JUCE would send it.
        auto* target = editor.getComponentAt (c.at);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (&editor, c.at).toFloat();
        target->mouseDown (mouseEvent (*target, local, leftButton, 1, local));
        target->mouseUp (mouseEvent (*target, local, leftButton, 1, local));
        runPostedWork();

        EXPECT_EQ (target == row, c.loads);
        EXPECT_EQ (presets().getCurrentPresetFile(), c.loads ? row->file : start);
        EXPECT_EQ (presets().currentPresetModified.load(), ! c.loads);
        EXPECT_EQ (presets().isPresetBrowserShowing(), c.loads);

        if (! c.loads)
            EXPECT_EQ (get (*processor, "noise"), 7.0f);
    }

    // Below the last row, where the browser shows only the backdrop, a click closes it too.
    presets().showPresetBrowser (true);
    topRows()[0]->expanded = false;
    presets().resized();
    ASSERT_EQ (container().getHeight(), 20 * (1 + 2));
    const juce::Point<int> below (400, 29 + 200);
    auto* target = editor.getComponentAt (below);
    ASSERT_NE (target, nullptr);
    target->mouseUp (mouseEvent (*target, target->getLocalPoint (&editor, below).toFloat(), leftButton));
    EXPECT_FALSE (presets().isPresetBrowserShowing());

    // The scroll bar keeps its clicks.
    presets().showPresetBrowser (true);
    topRows()[0]->expanded = true;
    presets().resized();
    auto& scrollBar = presets().getBrowser().viewport.getVerticalScrollBar();
    ASSERT_TRUE (scrollBar.isVisible());
    const auto onScrollBar = editor.getLocalArea (&scrollBar, scrollBar.getLocalBounds()).getCentre();
    EXPECT_EQ (editor.getComponentAt (onScrollBar), &scrollBar);
    editor.removeChildComponent (&presets());
}

TEST_F (PresetBrowserRows, APresetSavedWhileTheBrowserIsOpenGetsARowThatShows)
{
    juce::Component editor;
    openInEditor (editor);
    const int rowsBefore = container().countVisibleRows();

    // Saving comes back to the list with new rows: three, so that they need more than the room left below.
    for (const auto* name : { "Mine 1", "Mine 2", "Mine 3" })
    {
        set (*processor, "noise", 3.0f);
        presets().writePresetFile (preset (name));
    }

    ASSERT_TRUE (presets().isPresetBrowserShowing());
    ASSERT_EQ (container().countVisibleRows(), rowsBefore + 3);
    EXPECT_EQ (container().getHeight(), 20 * (rowsBefore + 3 + 2));

    auto* saved = rowNamed (topRows(), "Mine 3");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getHeight(), 20);
    EXPECT_TRUE (saved->isCurrentPreset());
    EXPECT_TRUE (container().getLocalBounds().contains (saved->getBounds()));
    editor.removeChildComponent (&presets());
}
