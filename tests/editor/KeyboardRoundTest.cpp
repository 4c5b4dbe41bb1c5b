// Which controls Tab goes round, on a small editor of buttons, boxes and what may lie over them.

#include "editor/KeyboardRound.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using ZelkAudio::KeyboardRound;

namespace
{
    // Takes the clicks meant for what is below it, as the tone section's cover and the browser's backdrop do.
    struct Cover : juce::Component
    {
    };

    // Draws over the controls and lets the clicks through, as the rows of names do.
    struct Names : juce::Component
    {
        Names() { setInterceptsMouseClicks (false, false); }
    };

    struct SmallEditor : juce::Component
    {
        SmallEditor()
        {
            // Left to right on one row: the order Tab takes.
            first.setBounds (0, 0, 60, 30);
            second.setBounds (100, 0, 60, 30);
            typedBox.setBounds (200, 0, 60, 30);
            doubleClickBox.setBounds (300, 0, 60, 30);
            typedBox.setEditable (true, true, false);
            doubleClickBox.setEditable (false, true, false);

            for (auto* c : std::initializer_list<juce::Component*> { &first, &second, &typedBox, &doubleClickBox })
                addAndMakeVisible (c);

            setSize (400, 100);
        }

        juce::TextButton first { "first" }, second { "second" };
        juce::Label typedBox { "typed" }, doubleClickBox { "double-click" };
        Cover cover;
        Names names;
    };
}

TEST (KeyboardRound, TakesTheControlsInSightThatAnswerKeys)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    hush::test::tolerateXErrors();

    struct Case
    {
        const char* name;
        std::function<void (SmallEditor&)> arrange;
        std::vector<juce::String> reached;
    };

    const Case cases[] = {
        { "nothing over them (a box whose field opens on a double-click answers no key)",
          [] (SmallEditor&) {}, { "first", "second", "typed" } },
        { "a cover over the first",
          [] (SmallEditor& e) { e.addAndMakeVisible (e.cover); e.cover.setBounds (0, 0, 80, 40); }, { "second", "typed" } },
        { "a cover over half of the first",
          [] (SmallEditor& e) { e.addAndMakeVisible (e.cover); e.cover.setBounds (0, 0, 30, 40); }, { "first", "second", "typed" } },
        { "a cover behind the first",
          [] (SmallEditor& e) { e.addAndMakeVisible (e.cover); e.cover.setBounds (0, 0, 80, 40); e.cover.toBehind (&e.first); },
          { "first", "second", "typed" } },
        { "names drawn over all of them",
          [] (SmallEditor& e) { e.addAndMakeVisible (e.names); e.names.setBounds (e.getLocalBounds()); }, { "first", "second", "typed" } },
        { "the first hidden, the second without size",
          [] (SmallEditor& e) { e.first.setVisible (false); e.second.setSize (0, 0); }, { "typed" } },
        { "a cover over the second, inside a layer that lets clicks through",
          [] (SmallEditor& e)
          {
              e.addAndMakeVisible (e.names);
              e.names.setBounds (e.getLocalBounds());
              e.names.setInterceptsMouseClicks (false, true);
              e.names.addAndMakeVisible (e.cover);
              e.cover.setBounds (e.second.getBounds());
          }, { "first", "typed" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmallEditor editor;
        c.arrange (editor);
        editor.addToDesktop (0);
        editor.setVisible (true);

        KeyboardRound round (editor);
        std::vector<juce::String> reached;

        for (auto* control : round.getControls())
            reached.push_back (control->getName());

        EXPECT_EQ (reached, c.reached);
    }
}

TEST (KeyboardRound, GoesRoundTheOpenPageAloneAndOnFromAnOpenField)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display; run under xvfb-run";

    hush::test::tolerateXErrors();
    SmallEditor editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    KeyboardRound round (editor);

    // From the editor itself, both ways, and round again past either end.
    EXPECT_EQ (round.step (editor, true), &editor.first);
    EXPECT_EQ (round.step (editor, false), &editor.typedBox);
    EXPECT_EQ (round.step (editor.typedBox, true), &editor.first);
    EXPECT_EQ (round.step (editor.first, false), &editor.typedBox);

    // From a control out of the round (the double-click box, focused by a click), on to the next in the round.
    EXPECT_EQ (round.step (editor.doubleClickBox, true), &editor.first);
    EXPECT_EQ (round.step (editor.doubleClickBox, false), &editor.typedBox);

    // From inside a box's open field, as from the box.
    editor.typedBox.showEditor();
    auto* field = editor.typedBox.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (round.reaches (*field));
    EXPECT_EQ (round.step (*field, true), &editor.first);
    EXPECT_EQ (round.step (*field, false), &editor.second);
    editor.typedBox.hideEditor (true);

    // A page of one button is the whole round while it is open, whatever lies beside it.
    round.setOpenPage ([&] { return std::vector<juce::Component*> { &editor.second }; });
    EXPECT_EQ (round.getControls(), std::vector<juce::Component*> { &editor.second });
    EXPECT_EQ (round.step (editor.first, true), &editor.second);
    EXPECT_EQ (round.step (editor.second, true), &editor.second);
    EXPECT_FALSE (round.reaches (editor.first));

    round.setOpenPage ([] { return std::vector<juce::Component*>(); });
    EXPECT_EQ (round.getControls().size(), 3u);
}
