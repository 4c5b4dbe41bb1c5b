// Test main: JUCE's message manager and GUI support exist for the whole run, without any display.

#include "host/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Whatever a test writes under ~/.config lands in a folder of this run's own, removed at the end.
    // GLib's settings client, loaded with the display libraries, would otherwise create ~/.cache/dconf from a
    // thread of its own, possibly after the folder is gone.
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);
    hush::host::TemporaryHome home ("hush-tests-home");
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
