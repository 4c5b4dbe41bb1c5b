#pragma once

#include "SystemOpener.h"

namespace ZelkAudio
{
    /** Opens files, links and folders through the freedesktop launcher. The launcher is started directly with an
        argument vector, never through a shell, so quotes, $ or backticks in a path or link are only characters. */
    class XdgOpener : public SystemOpener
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
        void forgetFinishedLaunches();

        const juce::String launcher;
        // Launches still running; asking a finished one whether it runs collects its exit status, so no defunct
        // processes pile up in a long host session.
        juce::OwnedArray<juce::ChildProcess> launches;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XdgOpener)
    };
} // namespace ZelkAudio
