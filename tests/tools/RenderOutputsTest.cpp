// What hush-render's outputs may name besides a plain file (links, pipes, non-blocking ones too, devices,
// read-only files, sockets), and what --state-in may name.

#include "RenderToolSupport.h"
#include "support/RawChildProcess.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace hush::test;

TEST_F (RenderFixture, ALinkIsFollowedAndTheFileItNamesReplaced)
{
    const auto reference = file ("reference.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", reference.getFullPathName() }).exitCode, 0);

    const auto target = file ("target.wav");
    target.replaceWithText ("the previous render");

    struct Case
    {
        const char* link;
        const char* pointsTo;
        const char* option;
    };

    // Relative and absolute links, one to a file not made yet, and a link to a link.
    const Case cases[] = {
        { "relative.wav", "target.wav", "--out" },
        { "absolute.wav", nullptr, "--out" },
        { "to-be-made.wav", "made.wav", "--out" },
        { "second.wav", "relative.wav", "--out" },
        { "settings.state", "saved.state", "--state-out" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        const auto link = file (c.link);
        const juce::String pointsTo = c.pointsTo != nullptr ? c.pointsTo : target.getFullPathName().toRawUTF8();
        ASSERT_EQ (::symlink (pointsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        const bool isAudio = juce::String (c.option) == "--out";
        juce::StringArray args { "--seconds", "0.1", "--out", isAudio ? link.getFullPathName() : file ("plain.wav").getFullPathName() };
        if (! isAudio)
            args.addArray ({ c.option, link.getFullPathName() });
        const auto result = runRender (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        EXPECT_TRUE (S_ISLNK (statusOf (link).st_mode)) << "the link was replaced";
        const juce::File written (std::filesystem::canonical (link.getFullPathName().toStdString()).string());
        EXPECT_TRUE (S_ISREG (statusOf (written).st_mode)) << written.getFullPathName();

        if (isAudio)
            EXPECT_EQ (bytesOf (written), bytesOf (reference));
        else
            EXPECT_FALSE (savedValue (written, "volume").isVoid()) << "not a state";
    }

    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "absolute.wav", "made.wav", "plain.wav", "reference.wav", "relative.wav",
                                                      "saved.state", "second.wav", "settings.state", "target.wav", "to-be-made.wav" }))
        << namesIn (folder).joinIntoString (" ");
}

TEST_F (RenderFixture, PipesAndDevicesAreWrittenStraightThroughWithTheSameBytesAsAFile)
{
    // Mono 24-bit audio of an odd number of frames, so that the data ends in a pad byte.
    const auto in = file ("in.wav");
    writeSine (in, 1, 44100.0, 0.1);
    const juce::StringArray render { "--in", in.getFullPathName(), "--seconds", "0.02002", "--set", "warble=80" };

    auto args = render;
    args.addArray ({ "--out", file ("reference.wav").getFullPathName(), "--state-out", file ("reference.state").getFullPathName() });
    ASSERT_EQ (runRender (args).exitCode, 0);
    const auto reference = bytesOf (file ("reference.wav"));
    ASSERT_EQ (readWav (file ("reference.wav"))->lengthInSamples, 883);

    // Standard output into a pipe; what the tool says goes to its error output, never into the audio. Named as
    // /dev/fd/1 rather than /dev/stdout: a writer that replaced what it names could not replace that one.
    const auto piped = file ("piped.wav");
    juce::StringArray pipeArgs { piped.getFullPathName() };
    pipeArgs.addArray (render);
    auto result = runShell ("\"$0\" \"${@:2}\" --out /dev/fd/1 | cat > \"$1\"", pipeArgs);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("wrote")) << result.output;
    EXPECT_EQ (bytesOf (piped), reference);

    // A named pipe, for the audio and the state, each read by a program of its own.
    const auto audioFifo = file ("audio.fifo"), stateFifo = file ("state.fifo");
    ASSERT_EQ (::mkfifo (audioFifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (stateFifo.getFullPathName().toRawUTF8(), 0600), 0);
    juce::StringArray fifoArgs { audioFifo.getFullPathName(), file ("from-fifo.wav").getFullPathName(),
                                 stateFifo.getFullPathName(), file ("from-fifo.state").getFullPathName() };
    fifoArgs.addArray (render);
    // A reader whose pipe was never opened would wait for good: on a failure the readers are ended.
    result = runShell ("cat \"$1\" > \"$2\" & audio=$!; cat \"$3\" > \"$4\" & state=$!; \"$0\" \"${@:5}\" --out \"$1\" --state-out \"$3\"; "
                       "status=$?; [ $status -eq 0 ] || kill $audio $state; wait; exit $status",
                       fifoArgs);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (bytesOf (file ("from-fifo.wav")), reference);
    EXPECT_EQ (bytesOf (file ("from-fifo.state")), bytesOf (file ("reference.state")));
    EXPECT_TRUE (S_ISFIFO (statusOf (audioFifo).st_mode));
    EXPECT_TRUE (S_ISFIFO (statusOf (stateFifo).st_mode));

    // A character device: a node of the system's null device of our own, so that a fault replaces only that.
    const auto null = file ("null");
    if (::mknod (null.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
    {
        args = render;
        args.addArray ({ "--out", null.getFullPathName(), "--state-out", null.getFullPathName() });
        result = runRender (args);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (S_ISCHR (statusOf (null).st_mode)) << "the device was replaced";
    }

    EXPECT_FALSE (namesIn (folder).joinIntoString (" ").contains (".part")) << namesIn (folder).joinIntoString (" ");
}

TEST_F (RenderFixture, NonBlockingPipesAreWaitedOnAndGetTheSameBytes)
{
    const juce::StringArray render { "--seconds", "3", "--set", "warble=80" };
    auto args = render;
    args.addArray ({ "--out", file ("reference.wav").getFullPathName(), "--state-out", file ("reference.state").getFullPathName() });
    ASSERT_EQ (runRender (args).exitCode, 0);

    // Handed over as a program built on an event loop hands them: the writing ends non-blocking.
    int audio[2], state[2];
    ASSERT_EQ (::pipe2 (audio, O_CLOEXEC), 0);
    ASSERT_EQ (::pipe2 (state, O_CLOEXEC), 0);
    ::fcntl (audio[1], F_SETFL, O_NONBLOCK);
    ::fcntl (state[1], F_SETFL, O_NONBLOCK);

    RawChildProcess::Setup setup { { HUSH_RENDER_PATH } };
    for (const auto& argument : render)
        setup.arguments.push_back (argument.toStdString());
    setup.arguments.insert (setup.arguments.end(), { "--out", "/dev/stdout", "--state-out", "/dev/fd/3" });
    setup.descriptors = { { 1, audio[1] }, { 3, state[1] } };

    RawChildProcess child (setup);
    ::close (audio[1]);
    ::close (state[1]);
    ASSERT_TRUE (child.started());

    // Read a little at a time, so that the pipes fill and the render has to wait for room, until both close.
    std::string received[2];
    pollfd readers[2] = { { audio[0], POLLIN, 0 }, { state[0], POLLIN, 0 } };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while ((readers[0].fd >= 0 || readers[1].fd >= 0) && std::chrono::steady_clock::now() < deadline)
    {
        if (::poll (readers, 2, 100) <= 0)
            continue;

        for (int i = 0; i < 2; ++i)
        {
            if (readers[i].fd < 0 || readers[i].revents == 0)
                continue;

            char buffer[4096];
            const auto n = ::read (readers[i].fd, buffer, sizeof (buffer));

            if (n > 0)
                received[i].append (buffer, (size_t) n);
            else
            {
                ::close (readers[i].fd);
                readers[i].fd = -1;
            }
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (const auto& reader : readers)
        if (reader.fd >= 0)
            ::close (reader.fd);

    const auto& ending = child.waitForEnd (std::chrono::seconds (30));
    ASSERT_TRUE (ending.finished) << "still running";
    EXPECT_EQ (ending.exitCode, 0) << ending.output;

    const auto expected = bytesOf (file ("reference.wav")), expectedState = bytesOf (file ("reference.state"));
    EXPECT_EQ (received[0].size(), expected.getSize());
    EXPECT_TRUE (juce::MemoryBlock (received[0].data(), received[0].size()) == expected);
    EXPECT_TRUE (juce::MemoryBlock (received[1].data(), received[1].size()) == expectedState);
}

TEST_F (RenderFixture, ReadOnlyFilesAndWhatIsNoFileAreRefusedAndKept)
{
    // Neutral names, so that no reason is met by the name it quotes.
    const auto readOnly = file ("a.wav");
    readOnly.replaceWithText ("keep me");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);

    const auto readOnlyState = file ("b.state");
    readOnlyState.replaceWithText ("keep me");
    ::chmod (readOnlyState.getFullPathName().toRawUTF8(), 0444);

    const auto subfolder = file ("c.wav");
    subfolder.createDirectory();

    const auto socketFile = file ("d.wav");
    const int listening = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    struct Case
    {
        const char* option;
        juce::File target;
        const char* reason;
    };

    std::vector<Case> cases {
        { "--out", readOnly, "it is read-only" },
        { "--state-out", readOnlyState, "it is read-only" },
        { "--out", subfolder, "it is a folder" },
        { "--out", socketFile, "it is a socket, not a file" },
        { "--state-out", socketFile, "it is a socket, not a file" },
    };

    // A block device node of our own, of a device number no driver has taken, so that a writer that took it for a
    // device to write through would find nothing to harm. Making one needs the right to make device nodes.
    const auto blockDevice = file ("e.wav");
    juce::StringArray expectedNames { "a.wav", "b.state", "c.wav", "d.wav" };

    if (::mknod (blockDevice.getFullPathName().toRawUTF8(), S_IFBLK | 0666, makedev (240, 99)) == 0)
    {
        cases.push_back ({ "--out", blockDevice, "it is a block device, not a file" });
        expectedNames.add ("e.wav");
    }
    else
    {
        std::cerr << "no block device case: a device node cannot be made here (" << std::strerror (errno) << ")\n";
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.getFileName() + " as " + c.option);
        const auto before = statusOf (c.target);
        juce::StringArray args { "--seconds", "0.1", "--out", file ("out.wav").getFullPathName() };
        args.addArray ({ c.option, c.target.getFullPathName() });

        const auto result = runRender (args);
        EXPECT_TRUE (isOneErrorLine (result)) << result.output;
        const juce::String what = juce::String (c.option) == "--out" ? "output" : "state";
        EXPECT_EQ (result.output.trim(), "hush-render: cannot write " + what + " '" + c.target.getFullPathName() + "': " + c.reason);

        const auto after = statusOf (c.target);
        EXPECT_EQ (after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ (after.st_mode, before.st_mode);
        EXPECT_FALSE (file ("out.wav").exists());
    }

    ::close (listening);
    EXPECT_EQ (readOnly.loadFileAsString(), "keep me");
    EXPECT_EQ (readOnlyState.loadFileAsString(), "keep me");
    EXPECT_EQ (namesIn (folder), expectedNames) << namesIn (folder).joinIntoString (" ");
}

TEST_F (RenderFixture, TwoOutputsNamingOneFileAreRefusedWhileRenderingInPlaceWorks)
{
    const auto keep = [this] (const char* name) { file (name).replaceWithText (juce::String ("old ") + name); };

    keep ("both.bin");
    keep ("a.wav");
    ASSERT_EQ (::symlink ("a.wav", file ("la.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("b.wav", file ("lb.wav").getFullPathName().toRawUTF8()), 0);   // to a file not made yet
    keep ("c.wav");
    ASSERT_EQ (::link (file ("c.wav").getFullPathName().toRawUTF8(), file ("hc.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", file ("here").getFullPathName().toRawUTF8()), 0);        // a folder link

    struct Case
    {
        const char* out;
        const char* state;
    };

    // One name twice; a link and what it names, which exists or is still to be made; two names of one file; and
    // one file still to be made, reached through a linked folder.
    const Case cases[] = {
        { "both.bin", "both.bin" },
        { "a.wav", "la.wav" },
        { "la.wav", "a.wav" },
        { "b.wav", "lb.wav" },
        { "c.wav", "hc.wav" },
        { "here/d.wav", "d.wav" },
    };

    const auto before = namesIn (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.out) + " and " + c.state);
        const auto result = runRender ({ "--seconds", "0.1", "--out", file (c.out).getFullPathName(), "--state-out", file (c.state).getFullPathName() });

        EXPECT_TRUE (isOneErrorLine (result)) << result.output;
        EXPECT_TRUE (result.output.contains ("name the same file")) << result.output;
        EXPECT_EQ (namesIn (folder), before) << namesIn (folder).joinIntoString (" ");
    }

    for (const char* name : { "both.bin", "a.wav", "c.wav" })
        EXPECT_EQ (file (name).loadFileAsString(), juce::String ("old ") + name);

    // One file as the input and the output, another as the state read and written.
    const auto audio = file ("audio.wav"), state = file ("settings.state");
    writeSine (audio, 1, 48000.0, 0.1);
    const auto original = bytesOf (audio);
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", file ("first.wav").getFullPathName(), "--set", "warble=90",
                            "--state-out", state.getFullPathName() }).exitCode, 0);

    const auto result = runRender ({ "--in", audio.getFullPathName(), "--out", audio.getFullPathName(),
                                     "--state-in", state.getFullPathName(), "--state-out", state.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (bytesOf (audio), original);
    EXPECT_EQ (readWav (audio)->lengthInSamples, 4800);
    EXPECT_EQ ((float) savedValue (state, "warble"), 90.0f);
}

TEST_F (RenderFixture, AStateInputIsReadOnlyAsFarAsAStateCanGo)
{
    const auto good = file ("good.state");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", file ("first.wav").getFullPathName(), "--set", "warble=90",
                            "--state-out", good.getFullPathName() }).exitCode, 0);

    // Three gigabytes without a byte on the disk: refused before reading, so even a process that cannot hold
    // them says why. (The address sanitizer needs far more address space than any such limit.)
    const auto huge = file ("huge.state");
    huge.create();
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 3LL << 30), 0);

   #if defined(__SANITIZE_ADDRESS__)
    const juce::StringArray limit;
   #else
    const juce::StringArray limit { "prlimit", "--as=" + juce::String (2LL << 30) };
   #endif

    for (const auto& source : { huge.getFullPathName(), juce::String ("/dev/zero") })
    {
        SCOPED_TRACE (source);
        auto command = limit;
        command.addArray ({ HUSH_RENDER_PATH, "--seconds", "0.1", "--state-in", source, "--out", file ("never.wav").getFullPathName() });
        const auto result = runCommand (command);
        EXPECT_TRUE (isOneErrorLine (result)) << result.output;
        EXPECT_TRUE (result.output.contains ("larger than a saved state")) << result.output;
        EXPECT_FALSE (file ("never.wav").exists());
    }

    // A state through a pipe is read.
    const auto result = runShell ("\"$0\" --seconds 0.1 --state-in <(cat \"$1\") --out \"$2\" --state-out \"$3\"",
                                  { good.getFullPathName(), file ("second.wav").getFullPathName(), file ("second.state").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ ((float) savedValue (file ("second.state"), "warble"), 90.0f);
}
