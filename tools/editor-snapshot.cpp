// Renders the real product editor, without a window, to a PNG: to look at the panel at any size and to make the
// manual's pictures from what the plug-in really draws.

#include "engine/HushSwayMachineAudioProcessor.h"
#include "host/TemporaryHome.h"
#include "engine/bridge/GenWrapper.h"
#include "notifications/views/Client.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"
#include "platform/OutsideText.h"
#include "presets/ZelkPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    const char* const usage =
        "usage: editor-snapshot --out FILE.png [--width W] [--tone off] [--browser] [--preset FILE]\n"
        "                       [--notifications URL [--panel]] [--home DIR]\n"
        "  --width W      editor width in pixels, 315 to 3144 (default 786, 100 %); the height follows the aspect\n"
        "  --tone off     the tone section switched off (its cover closed)\n"
        "  --browser      the preset browser open\n"
        "  --preset FILE  a preset loaded first\n"
        "  --notifications URL\n"
        "                 ask this notification service (https, or http to this machine, e.g. the stand-in\n"
        "                 tools/notification-service.py) and show its bubble\n"
        "  --panel        the notification panel open (needs --notifications)\n"
        "  --home DIR     an existing folder used as the home folder and kept (presets, window settings and caches\n"
        "                 prepared in it beforehand are read, and what the plug-in writes stays); without it, a\n"
        "                 scratch home is made and removed, also when INT, TERM or HUP stops the snapshot\n";

    struct UsageError
    {
        juce::String message;
    };

    struct Options
    {
        juce::File output;
        int width = 786;
        bool toneOff = false;
        bool browser = false;
        std::optional<juce::File> preset;
        std::optional<juce::URL> notifications;
        bool panel = false;
        std::optional<juce::File> home;
    };

    Options parseArguments (const juce::StringArray& args)
    {
        Options options;
        const auto cwd = ZelkAudio::OutsideText::currentFolder();

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto value = [&]
            {
                if (i + 1 >= args.size())
                    throw UsageError { arg + " needs a value" };

                return args[++i];
            };

            if (arg == "--out")
            {
                options.output = cwd.getChildFile (value());
            }
            else if (arg == "--width")
            {
                const auto text = value().trim();
                const int width = text.getIntValue();

                if (! text.containsOnly ("0123456789") || text.isEmpty() || width < 315 || width > 3144)
                    throw UsageError { "--width expects a whole number from 315 to 3144, got '" + text + "'" };

                options.width = width;
            }
            else if (arg == "--tone")
            {
                if (value() != "off")
                    throw UsageError { "--tone takes only 'off'" };

                options.toneOff = true;
            }
            else if (arg == "--browser")
            {
                options.browser = true;
            }
            else if (arg == "--preset")
            {
                options.preset = cwd.getChildFile (value());
            }
            else if (arg == "--notifications")
            {
                const juce::URL url (value());

                if (! ZelkAudio::PluginNotifications::Config::isAcceptableServiceUrl (url))
                    throw UsageError { "--notifications expects an https address, or http to this machine" };

                // Made anew, so that a second --notifications is no URL assignment either.
                options.notifications.reset();
                options.notifications.emplace (url);
            }
            else if (arg == "--panel")
            {
                options.panel = true;
            }
            else if (arg == "--home")
            {
                const auto home = cwd.getChildFile (value());

                if (! home.isDirectory())
                    throw UsageError { "--home expects an existing folder, got '" + home.getFullPathName() + "'" };

                options.home = home;
            }
            else
            {
                throw UsageError { "unknown option '" + arg + "'" };
            }
        }

        if (options.output == juce::File())
            throw UsageError { "--out is required" };

        if (options.panel && ! options.notifications.has_value())
            throw UsageError { "--panel needs --notifications" };

        return options;
    }

    void dispatchFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Audio through the processor at real-time pace with a scope refresh after each block, so the display shows
        traces as it would on screen. */
    void runScope (HushSwayMachineAudioProcessor& processor, HushSwayMachineUI::UI& panel)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 800;   // one screen refresh at 60 Hz
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        for (int block = 0; block < 90; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = (float) (0.25 * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            panel.scopeDisplay.onVBlank();
            dispatchFor (16);
        }
    }

    int run (const Options& options)
    {
        HushSwayMachineAudioProcessor processor;

        if (options.preset.has_value())
            if (const auto loaded = processor.presets->readPresetFile (*options.preset); loaded.failed())
                throw UsageError { "cannot load preset '" + options.preset->getFullPathName()
                                   + "': " + loaded.getErrorMessage() };

        if (options.toneOff)
            if (auto* tone = processor.getGenWrapper().getParameters().getParameter ("tonecontrol"))
                tone->setValueNotifyingHost (0.0f);

        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<HushSwayMachineAudioProcessorEditor*> (created.get());

        if (editor == nullptr)
            throw UsageError { "the processor did not make the product editor" };

        // The window handler comes a moment after construction and sizes the editor; the size asked for wins.
        for (int waited = 0; editor->getPluginWindowHandler() == nullptr && waited < 2000; waited += 10)
            dispatchFor (10);

        const auto [baseWidth, baseHeight] = editor->getBaseSize();
        const int height = juce::roundToInt ((double) options.width * baseHeight / baseWidth);
        editor->setSize (options.width, height);

        ZelkAudio::PluginNotifications::Client* client = nullptr;

        if (options.notifications.has_value())
        {
            // The panel's own configuration, asking the given service instead of the build's.
            auto& logo = editor->mainPanel.productLogo;
            auto config = *logo.getNotificationConfig();
            // A copy moved in, never assigned: JUCE's assignment of a URL copies its empty post data from null.
            config.serviceUrl = juce::URL (*options.notifications);
            logo.setNotificationConfig (config);
            client = logo.getNotificationClient();
        }

        runScope (processor, editor->mainPanel);

        if (client != nullptr)
        {
            // The one request goes out a second after the client is made; its answer passes the cache worker.
            for (int waited = 0; client->notificationManager.visible.isEmpty() && waited < 10000; waited += 10)
                dispatchFor (10);

            if (client->notificationManager.visible.isEmpty())
                std::cerr << "editor-snapshot: no notifications from " << options.notifications->toString (true)
                          << std::endl;

            if (options.panel)
                client->togglePanel();
        }

        if (options.browser && editor->presetBar != nullptr)
            editor->presetBar->showPresetBrowser (true);

        // Cover slides and name fades settle.
        dispatchFor (400);
        editor->resized();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        options.output.deleteFile();
        juce::FileOutputStream stream (options.output);

        if (stream.failedToOpen() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::cerr << "editor-snapshot: cannot write " << options.output.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << options.output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")"
                  << std::endl;
        return 0;
    }

    // INT, TERM and HUP end the snapshot as they would anyway, but not before its scratch home is gone. The
    // plug-in's threads write into that home at any time, so it can only be removed for good once they are all
    // gone: the snapshot is made in a child process, and the parent waits for it, removes the home after it and
    // ends the way the child ended, or by the signal that stopped it. A signal ignored from the start (as in a
    // background job) stays ignored.
    [[noreturn]] void endBySignal (int signal)
    {
        sigset_t justThis;
        sigemptyset (&justThis);
        sigaddset (&justThis, signal);
        std::signal (signal, SIG_DFL);
        ::pthread_sigmask (SIG_UNBLOCK, &justThis, nullptr);
        ::raise (signal);
        std::_Exit (128 + signal);
    }

    int endedAs (int status, const hush::host::TemporaryHome& home)
    {
        home.remove();

        if (WIFSIGNALED (status))
            endBySignal (WTERMSIG (status));

        return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
    }

    /** Returns nothing in the child, which goes on to make the snapshot, and the exit status in the parent. Called
        before any thread starts. */
    std::optional<int> snapshotInAChildProcess (const hush::host::TemporaryHome& home)
    {
        sigset_t watched;
        sigemptyset (&watched);
        sigaddset (&watched, SIGCHLD);

        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        {
            struct sigaction current {};

            if (::sigaction (signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset (&watched, signal);
        }

        sigset_t before;
        ::pthread_sigmask (SIG_BLOCK, &watched, &before);
        const pid_t child = ::fork();

        if (child < 0)
        {
            std::cerr << "editor-snapshot: cannot start the snapshot process: " << std::strerror (errno) << std::endl;
            return 1;
        }

        if (child == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            ::pthread_sigmask (SIG_SETMASK, &before, nullptr);
            return std::nullopt;
        }

        for (;;)
        {
            int signal = 0;

            if (::sigwait (&watched, &signal) != 0)
                continue;

            int status = 0;

            if (signal == SIGCHLD)
            {
                if (::waitpid (child, &status, WNOHANG) == child)
                    return endedAs (status, home);

                continue;
            }

            ::kill (child, SIGKILL);

            while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

            home.remove();
            endBySignal (signal);
        }
    }
}

int main (int argc, char* argv[])
{
    juce::String refusal;
    const auto args = ZelkAudio::OutsideText::argumentsAsText (argc, argv, refusal);

    if (! args.has_value())
    {
        std::cerr << "editor-snapshot: " << refusal << std::endl;
        return 2;
    }

    if (args->contains ("--help") || args->contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;

    try
    {
        options = parseArguments (*args);
    }
    catch (const UsageError& error)
    {
        std::cerr << "editor-snapshot: " << error.message << "\n" << usage;
        return 2;
    }

    std::optional<hush::host::TemporaryHome> scratchHome;

    if (options.home.has_value())
    {
        ::setenv ("HOME", options.home->getFullPathName().toRawUTF8(), 1);
    }
    else
    {
        // Without it the plug-in would install presets and settings into the user's own home.
        try
        {
            scratchHome.emplace ("editor-snapshot");
        }
        catch (const std::runtime_error&)
        {
            std::cerr << "editor-snapshot: cannot make a scratch home folder" << std::endl;
            return 1;
        }

        if (const auto parentsResult = snapshotInAChildProcess (*scratchHome))
            return *parentsResult;
    }

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        try
        {
            result = run (options);
        }
        catch (const UsageError& error)
        {
            std::cerr << "editor-snapshot: " << error.message << "\n" << usage;
            result = 2;
        }
    }

    return result;
}
