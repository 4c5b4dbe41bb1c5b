#pragma once

#include "platform/WindowKeyboard.h"

#include <vector>

namespace hush::test
{
    /** Stands in for the window system's keyboard: the focus is wherever `focus` says, and every key handed over for
        the host is kept in `passed` (the vector outlives the fake, which the editor owns). */
    class FakeWindowKeyboard : public ZelkAudio::WindowKeyboard
    {
    public:
        explicit FakeWindowKeyboard (std::vector<juce::KeyPress>& passedKeys) : passed (passedKeys) {}

        Focus findFocus (void*) override { return focus; }
        void watchKeys (void*) override {}

        bool passToHost (void*, const juce::KeyPress& key) override
        {
            passed.push_back (key);
            return true;
        }

        Focus focus = Focus::unknown;

    private:
        std::vector<juce::KeyPress>& passed;
    };
}
