// The editor base and the window system's keyboard: the focus the editor takes as it opens inside a host's window
// that becomes visible only later, the keys it gives back to the host, and where a click in the generic view leaves
// the focus. These tests run on a display of their own (see tests/CMakeLists.txt), with windows standing in for a
// host's as X11 sees them.

#include "tests/panel/ProductEditorFixture.h"

#include "platform/X11WindowKeyboard.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace hush::test;

namespace
{
    // Xlib's name for a key event hides the toolkit's class of the same name.
    constexpr int xKeyPress = KeyPress;
#undef KeyPress

    /** A connection of the test's own that makes windows as a host would, moves the focus as a window manager or
        the user would, and types on the keyboard. */
    class HostWindows
    {
    public:
        HostWindows() : display (XOpenDisplay (nullptr)) {}

        ~HostWindows()
        {
            if (display == nullptr)
                return;

            for (auto w = made.rbegin(); w != made.rend(); ++w)
                XDestroyWindow (display, *w);

            XCloseDisplay (display);
        }

        bool isOpen() const { return display != nullptr; }

        ::Window makeWindow (::Window parent, bool mapped)
        {
            const auto w = XCreateSimpleWindow (display, parent != 0 ? parent : DefaultRootWindow (display),
                                                 0, 0, 900, 500, 0, 0, 0);
            made.push_back (w);

            if (mapped)
                XMapWindow (display, w);

            XSync (display, False);
            return w;
        }

        void map (::Window w)
        {
            XMapWindow (display, w);
            XSync (display, False);
        }

        void focus (::Window w)
        {
            XSetInputFocus (display, w, RevertToParent, CurrentTime);
            XSync (display, False);
        }

        ::Window focused()
        {
            ::Window w = 0;
            int revertTo = 0;
            XGetInputFocus (display, &w, &revertTo);
            return w;
        }

        // Presses and lets go of a key through the keyboard the server has, holding the modifiers given.
        void type (KeySym key, std::vector<KeySym> held = {})
        {
            for (auto modifier : held)
                XTestFakeKeyEvent (display, XKeysymToKeycode (display, modifier), True, CurrentTime);

            XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), True, CurrentTime);
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), False, CurrentTime);

            for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
                XTestFakeKeyEvent (display, XKeysymToKeycode (display, *modifier), False, CurrentTime);

            XSync (display, False);
        }

        // The next key press another program sent to one of our windows, if one has come.
        std::optional<XKeyEvent> keySentTo (::Window w)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == xKeyPress && event.xkey.window == w)
                    return event.xkey;
            }

            return std::nullopt;
        }

        // Sends a key press to a window as a host does that hands the keys it holds to the plug-in's window.
        void sendKey (::Window w, XKeyEvent key)
        {
            XEvent event {};
            event.xkey = key;
            event.xkey.window = w;
            XSendEvent (display, w, False, NoEventMask, &event);
            XSync (display, False);
        }

        KeyCode keycodeOf (KeySym key) { return XKeysymToKeycode (display, key); }

    private:
        ::Display* display;
        std::vector<::Window> made;
    };

    struct EditorKeyboard : ProductEditorFixture
    {
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty() || ! windows.isOpen())
                GTEST_SKIP() << "needs a display; run under xvfb-run";

            tolerateXErrors();
        }

        // The product editor in a window of the host's, as JUCE's plug-in wrappers put it there.
        std::unique_ptr<HushSwayMachineAudioProcessorEditor> openInside (::Window holder)
        {
            auto editor = open();
            editor->addToDesktop (0, (void*) holder);
            editor->setVisible (true);
            return editor;
        }

        // The generic view on the desktop, once it has taken the focus as it opens and the window system has said
        // so (until it says so, the toolkit gives the focus back to the editor when the word comes).
        static void showWithTheFocus (ZelkAudioProcessorEditor& editor)
        {
            editor.addToDesktop (0);
            editor.setVisible (true);
            ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));
            ASSERT_TRUE (dispatchUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == &editor; }));
            dispatchFor (200);
        }

        // The product editor in a host's window that has the focus, once the editor has taken it.
        std::unique_ptr<HushSwayMachineAudioProcessorEditor> openFocusedInside (::Window host)
        {
            windows.focus (host);
            auto editor = openInside (host);
            EXPECT_TRUE (dispatchUntil ([&] { return editor->hasKeyboardFocus (true) && windows.focused() == windowOf (*editor); }));
            return editor;
        }

        static ::Window windowOf (juce::Component& editor)
        {
            return (::Window) (juce::pointer_sized_uint) editor.getPeer()->getNativeHandle();
        }

        HostWindows windows;
    };
}

TEST_F (EditorKeyboard, TheEditorTakesTheFocusOnceTheHostsWindowIsSeenUnlessTheFocusMovedOn)
{
    using Step = std::function<void (HostWindows&, ::Window host)>;

    struct Case
    {
        const char* name;
        // Where the focus is as the editor opens, and what happens between its first try and the host showing the
        // window that holds it.
        Step atOpening, beforeShowing;
        int showAfterMs;
        bool takesTheFocus;
    };

    const auto limit = (int) ZelkAudio::EditorKeyboardFocus::openingFocusTime;
    const Step hostFocused = [] (HostWindows& w, ::Window host) { w.focus (host); };
    const Step otherFocused = [] (HostWindows& w, ::Window) { w.focus (w.makeWindow (0, true)); };
    const Step nothing = [] (HostWindows&, ::Window) {};

    const Case cases[] = {
        { "the host shows it a moment later", hostFocused, nothing, 400, true },
        { "the user went to another program's window and back to the host's", hostFocused,
          [&] (HostWindows& w, ::Window host)
          {
              otherFocused (w, host);
              dispatchFor (150);
              w.focus (host);
          }, 500, false },
        { "another program's window kept the focus", otherFocused, nothing, 400, false },
        { "the host shows it only after the editor's time to try", hostFocused, nothing, limit + 500, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The window that holds the editor's is not shown yet (jalv maps the plug-in's window before its own).
        const auto host = windows.makeWindow (0, true);
        const auto holder = windows.makeWindow (host, false);
        c.atOpening (windows, host);

        auto editor = openInside (holder);
        ASSERT_TRUE (editor->isShowing());
        dispatchFor (150);
        c.beforeShowing (windows, host);
        ASSERT_FALSE (editor->hasKeyboardFocus (true)) << "its window cannot be seen yet";

        dispatchFor (c.showAfterMs - 150);
        const auto focusedBefore = windows.focused();
        windows.map (holder);

        if (c.takesTheFocus)
        {
            EXPECT_TRUE (dispatchUntil ([&] { return editor->hasKeyboardFocus (true); }, 1500));
            EXPECT_EQ (windows.focused(), windowOf (*editor));
        }
        else
        {
            dispatchFor (limit + 300 - juce::jmin (c.showAfterMs, limit));
            EXPECT_FALSE (editor->hasKeyboardFocus (true));
            EXPECT_EQ (windows.focused(), focusedBefore);
        }

        editor.reset();
    }
}

TEST_F (EditorKeyboard, TheEditorTakesNoFocusBackFromTheHostThatMovedItOn)
{
    const auto host = windows.makeWindow (0, true);
    auto editor = openFocusedInside (host);

    // The host gives the focus to its own window soon after, well within the editor's time to try.
    dispatchFor (200);
    windows.focus (host);
    dispatchFor ((int) ZelkAudio::EditorKeyboardFocus::openingFocusTime / 2);

    EXPECT_EQ (windows.focused(), host);

    editor.reset();
}

TEST_F (EditorKeyboard, KeysTheEditorDoesNotUseGoToTheHostsWindowOnceAndOnlyFromTheKeyboard)
{
    const auto host = windows.makeWindow (0, true);
    auto editor = openFocusedInside (host);

    // The host's own shortcut reaches the host's window, modifiers and all.
    windows.type (XK_q, { XK_Control_L });
    std::optional<XKeyEvent> passed;
    ASSERT_TRUE (dispatchUntil ([&] { return (passed = windows.keySentTo (host)).has_value(); }, 2000));
    EXPECT_EQ (passed->keycode, windows.keycodeOf (XK_q));
    EXPECT_NE (passed->state & ControlMask, 0u);

    // A host that hands the keys it gets to the plug-in's window (as jalv's does) gives it back: that copy does not
    // go round again.
    windows.sendKey (windowOf (*editor), *passed);
    dispatchFor (300);
    EXPECT_FALSE (windows.keySentTo (host).has_value()) << "the key came back to the host";

    // Keys of the numeric keypad, which the toolkit gives the symbols of their twins on the main keyboard.
    for (const auto key : { XK_KP_Add, XK_KP_Enter, XK_KP_Subtract })
    {
        SCOPED_TRACE (XKeysymToString (key));
        windows.type (key);
        std::optional<XKeyEvent> keypad;
        EXPECT_TRUE (dispatchUntil ([&] { return (keypad = windows.keySentTo (host)).has_value(); }, 2000));
        EXPECT_EQ (keypad.has_value() ? keypad->keycode : 0u, windows.keycodeOf (key));
    }

    // Tab moves through the editor's controls and stays there.
    windows.type (XK_Tab);
    ASSERT_TRUE (dispatchUntil ([&] { return editor->isParentOf (juce::Component::getCurrentlyFocusedComponent()); }, 2000));
    dispatchFor (100);
    EXPECT_FALSE (windows.keySentTo (host).has_value()) << "Tab went to the host";

    editor.reset();
}

TEST_F (EditorKeyboard, AClickOnAChoiceBoxOfTheGenericViewLeavesTheFocusWithTheEditor)
{
    ZelkAudioProcessorEditor editor (processor, nullptr);
    showWithTheFocus (editor);

    // The first choice box in sight in the panel's scrolling list.
    juce::ComboBox* box = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* candidate = dynamic_cast<juce::ComboBox*> (child);
                box == nullptr && candidate != nullptr && candidate->isShowing()
                && editor.getComponentAt (editor.getLocalPoint (candidate, candidate->getLocalBounds().getCentre())) != nullptr
                && editor.getLocalArea (candidate, candidate->getLocalBounds()).getBottom() < editor.getHeight())
                box = candidate;

            find (*child);
        }
    };
    find (editor);
    ASSERT_NE (box, nullptr);
    const auto choice = box->getSelectedId();

    // As the click is handled; its menu opens a moment later, and holds the keys while it is open.
    clickThroughWindow (*box);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor) << "the choice box kept the focus";

    // Once its menu has gone, Return, space and the arrows work no choice box.
    ASSERT_TRUE (dispatchUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    ASSERT_TRUE (dispatchUntil ([&] { return ! box->isPopupActive(); }));
    EXPECT_FALSE (box->hasKeyboardFocus (true));

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::downKey })
        editor.getPeer()->handleKeyPress (juce::KeyPress (key));

    dispatchFor (50);
    EXPECT_EQ (box->getSelectedId(), choice);
    EXPECT_FALSE (box->isPopupActive());
}

TEST_F (EditorKeyboard, APageOpenedFromTheKeyboardTakesTheFocusOffTheControlsItCovers)
{
    ZelkAudioProcessorEditor editor (processor, nullptr);
    showWithTheFocus (editor);

    // Shift-Tab from the editor reaches the last control, the generic view's "Window Size" button; Return opens
    // the page over it.
    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_NE (focused(), nullptr);
    ASSERT_EQ (focused()->getName(), "Window Size");
    editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([&] { return editor.getWindowSizePage() != nullptr; }));

    // The covered button lets go; Tab then starts on the page.
    EXPECT_TRUE (dispatchUntil ([&] { return focused() == &editor; }, 1000));
    editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (editor.getWindowSizePage()->isParentOf (focused()));
}
