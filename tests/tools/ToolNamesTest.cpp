// hush-render and editor-snapshot as a user starts them: arguments, current folders and presets whose names are
// not UTF-8, editor-snapshot's kept home, and its scratch home when a signal stops it.

#include "host/TemporaryHome.h"
#include "support/NotUtf8Names.h"
#include "support/RawChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace hush::test;
namespace fs = std::filesystem;

namespace
{
    const std::string presetsPath = "/.config/Zelk Audio/Hush - Sway Machine/Presets";

    // Strips trailing newlines, then looks for any newline left: "a\n\n" passes, "a\nb\n" fails,
    // and output that is empty or only newlines fails, since there is no last character.
    bool isOneLine (const std::string& output)
    {
        const auto end = output.find_last_not_of ('\n');
        return end != std::string::npos && output.substr (0, end + 1).find ('\n') == std::string::npos;
    }

    class ToolNames : public ::testing::Test
    {
    protected:
        // scratch is declared before root, and home, temporary and badFolder after it, so member
        // order lets each one build on the one before.
        ToolNames() : root (scratch.folder.getFullPathName().toStdString())
        {
            fs::create_directories (home + presetsPath);
            fs::create_directories (badFolder);
        }

        /** Fills the home's presets folder with entries whose names are not UTF-8, beside one good preset. */
        void fillPresetsWithBadNames() const
        {
            const auto presets = home + presetsPath;
            std::ofstream (presets + "/Good.hushswaymachinepreset") << "<PARAMS/>";

            for (const auto& bad : namesNotUtf8)
            {
                std::ofstream (presets + "/" + bad.bytes + ".hushswaymachinepreset") << "<PARAMS/>";
                fs::create_directory (presets + "/" + bad.bytes + " folder");
            }
        }

        // The program path becomes the first argument; each child gets HOME and TMPDIR inside the
        // scratch folder and starts in badFolder, whose name is not UTF-8.
        RawChildProcess::Setup tool (const char* path, std::vector<std::string> arguments) const
        {
            arguments.insert (arguments.begin(), path);
            return { arguments, { { "HOME", home }, { "TMPDIR", temporary } }, badFolder };
        }

        const hush::host::TemporaryHome scratch { "hush-tool-names" };
        const std::string root;
        const std::string home = root + "/home";
        const std::string temporary = root + "/tmp";
        // The escaped byte makes this folder's name not UTF-8, so every run's current folder has
        // such a name.
        const std::string badFolder = root + "/Voil\xe0 Tape";
    };
}

TEST_F (ToolNames, ArgumentsThatAreNotUtf8AreRefusedWithOneLine)
{
    // Each tool is paired with the prefix its refusal must start with.
    for (const auto& [program, name] : { std::pair { HUSH_RENDER_PATH, "hush-render: " },
                                         std::pair { HUSH_EDITOR_SNAPSHOT_PATH, "editor-snapshot: " } })
    {
        // Each name in one of the places an argument can take.
        for (size_t i = 0; i < namesNotUtf8.size(); ++i)
        {
            const auto& bad = namesNotUtf8[i];
            // i % 3 cycles through the places: name 0 goes to --out, name 1 to --preset, name 2 as
            // a bare argument, and name 3 back to --out.
            const std::vector<std::string> places[] = { { "--out", bad.bytes + ".out" },
                                                        { "--preset", bad.bytes, "--out", "x.out" },
                                                        { bad.bytes } };
            const auto ended = runRawChild (tool (program, places[i % 3]));
            SCOPED_TRACE (std::string (program) + " " + bad.what + ": " + ended.output);

            EXPECT_EQ (ended.exitCode, 2);
            // rfind with a start of 0 can only match at the very beginning, so this checks that
            // the output starts with the prefix.
            EXPECT_EQ (ended.output.rfind (name, 0), 0u);
            EXPECT_NE (ended.output.find ("is not UTF-8 text"), std::string::npos);
            EXPECT_TRUE (isOneLine (ended.output));
        }
    }

    // Every run starts in badFolder, so an empty folder shows that no refused run left an output
    // behind.
    EXPECT_TRUE (fs::is_empty (badFolder)) << "nothing written";
}

TEST_F (ToolNames, HushRenderRunsFromAnyFolderAndLeavesOutPresetsNamedInBytesThatAreNotUtf8)
{
    fillPresetsWithBadNames();

    // Every run constructs the processor, which walks the presets folder: one run was enough to corrupt the heap.
    for (int run = 0; run < 3; ++run)
    {
        // The relative out.wav lands in the current folder, badFolder.
        const auto ended = runRawChild (tool (HUSH_RENDER_PATH, { "--seconds", "0.1", "--out", "out.wav" }));
        ASSERT_EQ (ended.exitCode, 0) << ended.output;

        // Each bad name adds both a preset file and a folder, so with 4 names the expected text is
        // "left out 8 entries".
        const auto leftOut = "left out " + std::to_string (2 * namesNotUtf8.size()) + " entries";
        EXPECT_NE (ended.output.find (leftOut), std::string::npos) << ended.output;
        // The search restarts just past the first match, so a second "left out" anywhere later
        // fails the test.
        EXPECT_EQ (ended.output.find ("left out", ended.output.find (leftOut) + 1), std::string::npos) << "said once";
        EXPECT_TRUE (fs::is_regular_file (badFolder + "/out.wav"));
    }
}

TEST_F (ToolNames, EditorSnapshotKeepsTheHomeItIsGivenAndRunsFromAnyFolder)
{
    // Prepared beforehand: presets with bad names among good ones; the home is given relative to the current folder.
    fillPresetsWithBadNames();
    // The given home lies inside the current folder, so the relative "--home given home" must
    // resolve against badFolder.
    const auto givenHome = badFolder + "/given home";
    fs::create_directories (givenHome + presetsPath);
    fs::copy (home + presetsPath, givenHome + presetsPath, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    const auto ended = runRawChild (tool (HUSH_EDITOR_SNAPSHOT_PATH, { "--home", "given home", "--out", "shot.png", "--browser" }));
    ASSERT_EQ (ended.exitCode, 0) << ended.output;

    EXPECT_TRUE (fs::is_regular_file (badFolder + "/shot.png"));
    EXPECT_TRUE (fs::is_regular_file (givenHome + presetsPath + "/Good.hushswaymachinepreset"));
    EXPECT_TRUE (fs::is_regular_file (givenHome + presetsPath + "/" + namesNotUtf8[0].bytes + ".hushswaymachinepreset"));
    EXPECT_TRUE (fs::is_directory (givenHome + presetsPath + "/Factory Presets")) << "what the run wrote stays";
    // The untouched HOME has no factory presets, which shows that the run wrote only into the
    // given home.
    EXPECT_FALSE (fs::exists (home + presetsPath + "/Factory Presets")) << "HOME itself is not used";
    EXPECT_TRUE (! fs::exists (temporary) || fs::is_empty (temporary)) << "no scratch home";

    // A home that does not exist is refused with the same exit code as a bad argument.
    const auto missing = runRawChild (tool (HUSH_EDITOR_SNAPSHOT_PATH, { "--home", "no such folder", "--out", "shot.png" }));
    EXPECT_EQ (missing.exitCode, 2) << missing.output;
}

TEST_F (ToolNames, EditorSnapshotStoppedByASignalRemovesItsScratchHome)
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (::strsignal (signal));
        // This folder is recreated for each signal because the end of the previous pass removes
        // it.
        fs::create_directories (temporary);
        RawChildProcess snapshot (tool (HUSH_EDITOR_SNAPSHOT_PATH, { "--out", "shot.png" }));
        ASSERT_TRUE (snapshot.started());

        // Once the processor has written into the scratch home, the snapshot still renders for a second or more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        bool written = false;

        // Polls every 5 ms, for up to 60 s, until some entry under TMPDIR holds the processor's
        // config folder, which marks the scratch home as made.
        while (! written && std::chrono::steady_clock::now() < deadline)
        {
            // The error_code overloads keep a missing or vanishing folder from throwing while the
            // child is still creating it.
            std::error_code ignored;

            for (const auto& entry : fs::directory_iterator (temporary, ignored))
                written = written || fs::is_directory (entry.path() / ".config" / "Zelk Audio", ignored);

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        ASSERT_TRUE (written) << "the snapshot made no scratch home";
        // The signal is sent only after the scratch home exists, so its removal is actually
        // tested.
        snapshot.sendSignal (signal);
        const auto& ended = snapshot.waitForEnd();

        EXPECT_EQ (ended.signal, signal) << ended.output;
        EXPECT_TRUE (fs::is_empty (temporary)) << "the scratch home is gone";
        // Clears anything the child left behind, so a failure in one pass does not carry into the
        // next signal's check.
        fs::remove_all (temporary);
    }
}
