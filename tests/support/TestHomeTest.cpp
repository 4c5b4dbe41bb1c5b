// The suite's manners: whoever runs it finds nothing of it in their home or temporary folder afterwards.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>


TEST (TestHome, ARunLeavesNothingInTheUsersHomeOrTemporaryFolder)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("hush-test-home-check-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    const auto home = scratch.getChildFile ("home");
    const auto temporary = scratch.getChildFile ("tmp");
    ASSERT_TRUE (home.createDirectory());
    ASSERT_TRUE (temporary.createDirectory());

    // Making a processor installs the factory presets into the user's folder: this run must take its own.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const juce::StringArray command { "env", "HOME=" + home.getFullPathName(), "TMPDIR=" + temporary.getFullPathName(), self,
                                      "--gtest_filter=BusLayout.DefaultBusesAreOneStereoInputAndOutput" };

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (command));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;

    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "in the home folder";
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "in the temporary folder";

    scratch.deleteRecursively();
}
