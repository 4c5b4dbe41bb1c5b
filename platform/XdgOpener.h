#pragma once

#include "SystemOpener.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace ZelkAudio
{
    /** Opens files, links and folders through the freedesktop launcher. The launcher is started directly with an
        argument vector, never through a shell, so quotes, $ or backticks in a path or link are only characters.
        A launcher that ends with a failure (no application for the file, one that would not start) is reported
        through onOpenFailed; it is watched from the message thread while it runs. */
    class XdgOpener : public SystemOpener,
                      private juce::Timer
    {
    public:
        /** launcher is the program started with the path or link as its only argument. */
        explicit XdgOpener (juce::String launcher = "xdg-open");
        ~XdgOpener() override;

        bool openFile (const juce::File& file) override;
        bool openUrl (const juce::URL& url) override;
        bool revealFolder (const juce::File& folderOrFile) override;

        /** True for the links openUrl hands over: http, https and mailto. */
        static bool isOpenableLink (const juce::String& link);

    private:
        // True when the launcher is an executable file: at its path, or in a folder of PATH for a bare name.
        bool isLauncherInstalled() const;
        bool launch (const juce::String& argument);
        // Returns what the finished launches that failed were given.
        juce::StringArray forgetFinishedLaunches();
        void timerCallback() override;

        struct Launch
        {
            std::unique_ptr<juce::ChildProcess> process;
            juce::String argument;
        };

        const juce::String launcher;
        // Launches still running; asking a finished one whether it runs collects its exit status, so no defunct
        // processes pile up in a long host session.
        std::vector<Launch> launches;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XdgOpener)
    };
} // namespace ZelkAudio
