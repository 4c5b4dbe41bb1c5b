#include "XdgOpener.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelkAudio
{
    std::unique_ptr<SystemOpener> SystemOpener::createDefault()
    {
        return std::make_unique<XdgOpener>();
    }

    XdgOpener::XdgOpener (juce::String launcherToUse)
        : launcher (std::move (launcherToUse))
    {
    }

    XdgOpener::~XdgOpener()
    {
        stopTimer();
        forgetFinishedLaunches();
    }

    bool XdgOpener::openFile (const juce::File& file)
    {
        // A full path always starts with "/", so the launcher can never read it as an option.
        if (! file.existsAsFile())
            return false;

        return launch (file.getFullPathName());
    }

    bool XdgOpener::isOpenableLink (const juce::String& link)
    {
        // Links may come from a web service; anything that could start a local program or read local files stays
        // closed.
        const auto scheme = link.upToFirstOccurrenceOf (":", false, false).toLowerCase();

        if (! link.containsChar (':'))
            return false;

        if (scheme == "http" || scheme == "https")
            return link.substring (scheme.length()).startsWith ("://") && link.length() > scheme.length() + 3;

        return scheme == "mailto" && link.length() > 7;
    }

    bool XdgOpener::openUrl (const juce::URL& url)
    {
        const auto link = url.toString (true);

        if (! isOpenableLink (link))
            return false;

        return launch (link);
    }

    bool XdgOpener::revealFolder (const juce::File& folderOrFile)
    {
        const auto folder = folderOrFile.isDirectory() ? folderOrFile : folderOrFile.getParentDirectory();

        if (! folder.isDirectory())
            return false;

        return launch (folder.getFullPathName());
    }

    bool XdgOpener::isLauncherInstalled() const
    {
        const auto isProgram = [] (const std::string& path)
        {
            struct stat status {};
            return ::stat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode) && ::access (path.c_str(), X_OK) == 0;
        };

        const auto name = launcher.toStdString();

        if (name.empty())
            return false;

        if (name.find ('/') != std::string::npos)
            return isProgram (name);

        // The search execvp makes; the folders are only handed back to the system, never made into strings here.
        const char* path = std::getenv ("PATH");
        const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";

        for (size_t start = 0;;)
        {
            const auto end = folders.find (':', start);
            const auto folder = folders.substr (start, end == std::string::npos ? std::string::npos : end - start);

            if (isProgram ((folder.empty() ? std::string (".") : folder) + "/" + name))
                return true;

            if (end == std::string::npos)
                return false;

            start = end + 1;
        }
    }

    bool XdgOpener::launch (const juce::String& argument)
    {
        // The child process looks for the launcher only after it has been started, so a desktop without one would
        // otherwise count as opened.
        if (! isLauncherInstalled())
            return false;

        auto process = std::make_unique<juce::ChildProcess>();

        // No stream is wanted: the launcher's output goes to /dev/null.
        if (! process->start (juce::StringArray { launcher, argument }, 0))
            return false;

        launches.push_back ({ std::move (process), argument });

        // The launcher hands the file over and ends within moments; its exit status says whether that worked.
        if (! isTimerRunning())
            startTimer (100);

        return true;
    }

    juce::StringArray XdgOpener::forgetFinishedLaunches()
    {
        juce::StringArray failed;

        for (auto i = launches.size(); i-- > 0;)
        {
            auto& process = *launches[i].process;

            if (process.isRunning())
                continue;

            if (process.getExitCode() != 0)
                failed.add (launches[i].argument);

            launches.erase (launches.begin() + (std::ptrdiff_t) i);
        }

        return failed;
    }

    void XdgOpener::timerCallback()
    {
        const auto failed = forgetFinishedLaunches();

        if (launches.empty())
            stopTimer();

        for (const auto& pathOrLink : failed)
            if (onOpenFailed)
                onOpenFailed (pathOrLink);
    }
} // namespace ZelkAudio
